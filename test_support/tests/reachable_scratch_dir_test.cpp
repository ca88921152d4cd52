// The scratch folder of the checks that run as "nobody": reachable by that user wherever TMPDIR
// points, a private one (0700) included, and removed with what that user made in it.
#include "reachable_scratch_dir.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include "child_process.h"
#include "requirements.h"
#include "scoped_env.h"
#include "test_support.h"

namespace velt::test {
namespace {

namespace fs = std::filesystem;

TEST(ReachableScratchDir, NobodyReachesItFromAPrivateTmpdir) {
    if (geteuid() != 0) VELT_SKIP_BECAUSE("the folder is for \"nobody\" only under root");
    const passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr) << "no user \"nobody\"";
    TempDir privateTemp;  // 0700, as mkdtemp makes it
    const ScopedEnv tmpdir("TMPDIR", privateTemp.path().string());
    fs::path made;
    {
        const ReachableScratchDir scratch;
        ASSERT_TRUE(scratch.made()) << scratch.whyNot();
        made = scratch.path();
        const fs::path theirs = scratch / "theirs";
        fs::create_directory(theirs);
        ASSERT_EQ(chown(theirs.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
        // As "nobody": a file made in the folder lent to it, and removed again.
        const ChildUser user{nobody->pw_uid, nobody->pw_gid};
        const int made = exitCodeOf(runInChild(
            [&] {
                const fs::path file = theirs / "file.txt";
                try {
                    writeFile(file, "x");
                    return readFile(file) == "x" && fs::remove(file) ? 0 : 1;
                } catch (const std::exception&) {
                    return 1;
                }
            },
            &user));
        EXPECT_EQ(made, 0);
        writeFile(theirs / "left.txt", "x");
        ASSERT_EQ(chown((theirs / "left.txt").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    }
    EXPECT_FALSE(fs::exists(made)) << "removed with what is in it";
}

}  // namespace
}  // namespace velt::test
