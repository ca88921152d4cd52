// The status file in a folder other users share: no link planted at a name the engine writes is
// followed (another user's link anywhere, any link beside the file), and what killed runs left
// beside the file is removed by the next run, nothing else.
#include "status/status_replace.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <random>
#include <set>
#include <thread>

#include "child_process.h"
#include "engine_fixtures.h"
#include "reachable_scratch_dir.h"
#include "requirements.h"
#include "status/status_file.h"

namespace velt::engine::test {
namespace {

const std::string kVictim = "a file of the user's own\n";
constexpr uid_t kOtherUser = 4321;

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

StatusValues valuesAt(float percent) {
    StatusValues status;
    status.value = percent;
    return status;
}

// Runs `write` in a child process as the unprivileged user ("nobody" under root, the test's own
// user otherwise); gives its exit status, or -1 when it did not end by itself.
int runAsUnprivileged(const std::function<int()>& write) {
    if (geteuid() != 0) return velt::test::exitCodeOf(velt::test::runInChild(write));
    const passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr) return 127;
    const velt::test::ChildUser user{nobody->pw_uid, nobody->pw_gid};
    return velt::test::exitCodeOf(velt::test::runInChild(write, &user));
}

// Links at every name a run could be expected to write beside the status file, and (made by
// another user, as root only can) at the status file itself, all naming the victim: the victim
// stays as it was while the run writes its lines, and the status path ends as a file of its own
// holding the last line.
TEST(StatusFileLinks, NoLinkAtAPredictableNameIsWrittenThrough) {
    velt::test::TempDir dir;
    const fs::path victim = dir / "victim.txt";
    velt::test::writeFile(victim, kVictim);
    chmod(victim.c_str(), 0600);
    const fs::path status = dir / "status.txt";
    std::vector<std::string> planted = {status.string() + ".new", status.string() + ".tmp"};
    // This process's pid is the run's; the pids around it stand for runs to come.
    for (pid_t pid = std::max(1, getpid() - 20); pid < getpid() + 300; ++pid) {
        planted.push_back(status.string() + ".new" + std::to_string(pid));
    }
    if (geteuid() == 0) planted.push_back(status.string());
    for (const std::string& link : planted) {
        fs::create_symlink(victim, link);
        if (geteuid() == 0) {
            ASSERT_EQ(lchown(link.c_str(), kOtherUser, kOtherUser), 0);
        }
    }
    std::set<std::string> before = namesIn(dir.path());
    before.insert("status.txt");

    StatusFileState file(status.string());
    for (float percent : {1.0f, 2.0f, 35.5f}) {
        WriteStatusLine(file, valuesAt(percent));
        EXPECT_EQ(velt::test::readFile(victim), kVictim) << percent;
    }
    WriteFinalStatusLine(file, valuesAt(OutcomeStatusValue(0, 0)));
    EXPECT_FALSE(file.finalLineLost);
    EXPECT_EQ(velt::test::readFile(victim), kVictim);
    EXPECT_FALSE(fs::is_symlink(status)) << "another user's link at the status path is replaced";
    EXPECT_EQ(velt::test::readFile(status), FormatStatusLine(valuesAt(OutcomeStatusValue(0, 0))));
    EXPECT_EQ(namesIn(dir.path()), before) << "nothing left beside it, the links not removed";
}

// What the status path holds decides where the line goes, in a folder the user may write (the
// line is staged beside it) and in one it may not (the file is rewritten in place). The user's
// own link, or one the folder's owner made (as /dev/stdout is root's in root's /dev), is
// followed and stays; another user's link is never written through (replaced where it can be,
// else the line is lost), nor is a link that names no file (no file made through it); a FIFO is
// written in place, never replaced, and a FIFO nobody reads is not waited for. Root may write
// any folder, so under root the run is "nobody"'s.
TEST(StatusFileLinks, ALinkAtTheStatusPathIsFollowedOnlyWhenItIsTheUsersOwn) {
    const velt::test::ReachableScratchDir scratch;
    if (!scratch.made()) VELT_SKIP_BECAUSE(scratch.whyNot());
    const bool asRoot = geteuid() == 0;
    const passwd* nobody = asRoot ? getpwnam("nobody") : nullptr;
    ASSERT_TRUE(!asRoot || nobody != nullptr) << "no user \"nobody\" to run as";
    const uid_t user = asRoot ? nobody->pw_uid : geteuid();
    const gid_t group = asRoot ? nobody->pw_gid : getegid();

    enum class At { File, OwnLink, FolderOwnersLink, OtherUsersLink, OwnDanglingLink, Fifo };
    enum class Line { Written, Followed, Replaced, Lost };
    struct Case {
        const char* name;
        bool writableFolder;
        At at;
        Line line;
    };
    const Case cases[] = {
        {"the user's own link", true, At::OwnLink, Line::Followed},
        {"another user's link", true, At::OtherUsersLink, Line::Replaced},
        {"the user's own link to no file", true, At::OwnDanglingLink, Line::Replaced},
        {"a FIFO nobody reads", true, At::Fifo, Line::Lost},
        {"the user's file, rewritten in place", false, At::File, Line::Written},
        {"the user's own link, in place", false, At::OwnLink, Line::Followed},
        {"the folder owner's link, in place", false, At::FolderOwnersLink, Line::Followed},
        {"another user's link, in place", false, At::OtherUsersLink, Line::Lost},
        {"the user's own link to no file, in place", false, At::OwnDanglingLink, Line::Lost},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool madeByOthers = c.at == At::FolderOwnersLink || c.at == At::OtherUsersLink;
        if (madeByOthers && !asRoot) continue;
        // The status file's folder is the user's own when the user may write it; root's, or the
        // user's own made unwritable, otherwise. A link names a file in a folder of the user's.
        const fs::path folder = scratch / "status", own = scratch / "own";
        fs::create_directory(folder);
        fs::create_directory(own);
        ASSERT_EQ(chown(own.c_str(), user, group), 0);
        if (c.writableFolder) {
            ASSERT_EQ(chown(folder.c_str(), user, group), 0);
        }
        const fs::path status = folder / "status.txt", named = own / "named.txt";
        if (c.at != At::OwnDanglingLink) {
            velt::test::writeFile(named, kVictim);
            ASSERT_EQ(chown(named.c_str(), user, group), 0);
            chmod(named.c_str(), 0600);
        }
        if (c.at == At::File) {
            fs::rename(named, status);
        } else if (c.at == At::Fifo) {
            ASSERT_EQ(mkfifo(status.c_str(), 0600), 0);
            ASSERT_EQ(lchown(status.c_str(), user, group), 0);
        } else {
            fs::create_symlink(named, status);
            const uid_t maker = c.at == At::FolderOwnersLink ? geteuid()
                                : c.at == At::OtherUsersLink ? kOtherUser
                                                             : user;
            ASSERT_EQ(lchown(status.c_str(), maker, group), 0);
        }
        const bool fromLink = c.at != At::File && c.at != At::Fifo;
        chmod(folder.c_str(), c.writableFolder || asRoot ? 0755 : 0555);
        const std::set<std::string> before = namesIn(folder);

        const StatusValues last = valuesAt(OutcomeStatusValue(3, 8));
        const int lost = runAsUnprivileged([&] {
            StatusFileState file(status.string());
            WriteStatusLine(file, valuesAt(12.5f));
            WriteFinalStatusLine(file, last);
            return file.finalLineLost ? 1 : 0;
        });
        chmod(folder.c_str(), 0755);
        EXPECT_EQ(lost, c.line == Line::Lost ? 1 : 0);
        EXPECT_EQ(namesIn(folder), before) << "nothing made beside it, nothing removed";
        EXPECT_EQ(fs::is_symlink(status), fromLink && c.line != Line::Replaced);
        EXPECT_EQ(fs::is_fifo(status), c.at == At::Fifo) << "a FIFO is never replaced";
        if (c.line == Line::Replaced || c.line == Line::Written) {
            EXPECT_EQ(velt::test::readFile(status), FormatStatusLine(last));
        }
        if (c.at == At::OwnDanglingLink) {
            EXPECT_FALSE(fs::exists(named)) << "no file made through a link";
        } else if (c.at != At::File) {
            EXPECT_EQ(velt::test::readFile(named),
                      c.line == Line::Followed ? FormatStatusLine(last) : kVictim);
        }
        fs::remove_all(folder);
        fs::remove_all(own);
    }
    if (!asRoot) VELT_SKIP_BECAUSE("links made by other users are made as root only");
}

// The user's own link at the status path that leads on through a link another user planted in a
// shared sticky folder (as /tmp is) to a file of root's: the line never reaches that file, and the
// user's link stays. Root only: only root can make a link another user's.
TEST(StatusFileLinks, ALinkPlantedFurtherOnIsNotFollowed) {
    if (geteuid() != 0) VELT_SKIP_BECAUSE("links made by other users are made as root only");
    velt::test::TempDir dir;
    const fs::path victim = dir / "victim.txt";
    velt::test::writeFile(victim, kVictim);
    chmod(victim.c_str(), 0600);
    const fs::path shared = dir / "shared";
    fs::create_directory(shared);
    chmod(shared.c_str(), 01777);
    const fs::path planted = shared / "status.txt";
    fs::create_symlink(victim, planted);
    ASSERT_EQ(lchown(planted.c_str(), kOtherUser, kOtherUser), 0);
    const fs::path status = dir / "status.txt";
    fs::create_symlink(planted, status);

    StatusFileState file(status.string());
    WriteStatusLine(file, valuesAt(12.5f));
    WriteFinalStatusLine(file, valuesAt(OutcomeStatusValue(0, 0)));
    EXPECT_EQ(velt::test::readFile(victim), kVictim);
    EXPECT_TRUE(fs::is_symlink(status)) << "the user's own link stays";
    EXPECT_TRUE(fs::is_symlink(planted));
}

// What a killed run left beside the status file, and only that, goes at the next run's first
// write: the new files of exactly the form a run makes for this path, the user's own, that no
// running process holds. Names that only look alike, a held file, a link, another status file's
// and another user's stay.
TEST(StatusFileLinks, TheNextRunRemovesOnlyWhatKilledRunsLeft) {
    velt::test::TempDir dir;
    const fs::path status = dir / "status.txt";
    const std::string left = status.string() + ".new4242-0123456789abcdef";
    const std::vector<std::string> kept = {
        status.string() + ".new4242-0123456789ABCDEF",
        status.string() + ".new4242-0123456789abcde",
        status.string() + ".new4242-0123456789abcdef.txt",
        status.string() + ".new12345",
        status.string() + ".new-notes.txt",
        (dir / "other.txt.new4242-0123456789abcdef").string(),
        status.string() + ".new4242-00000000000000aa",  // held by a running process
    };
    for (const std::string& name : kept) velt::test::writeFile(name, kVictim);
    velt::test::writeFile(left, "12.000 128 -1");
    const fs::path linked = dir / "linked.txt";
    velt::test::writeFile(linked, kVictim);
    const std::string link = status.string() + ".new4242-00000000000000bb";
    fs::create_symlink(linked, link);
    const std::string othersFile = status.string() + ".new4242-00000000000000cc";
    if (geteuid() == 0) {
        velt::test::writeFile(othersFile, kVictim);
        ASSERT_EQ(chown(othersFile.c_str(), kOtherUser, kOtherUser), 0);
    }
    const FileDescriptor held(open(kept.back().c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_EQ(flock(held.get(), LOCK_EX), 0);

    StatusFileState file(status.string());
    WriteStatusLine(file, valuesAt(1.0f));
    EXPECT_FALSE(fs::exists(left));
    for (const std::string& name : kept) EXPECT_EQ(velt::test::readFile(name), kVictim) << name;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(velt::test::readFile(linked), kVictim);
    if (geteuid() == 0) {
        EXPECT_EQ(velt::test::readFile(othersFile), kVictim);
    }
}

// Runs killed at random moments while they replace the status file again and again leave at
// most their new files; the next run's first write removes every one of them.
TEST(StatusFileLinks, KilledRunsLeaveNothingForGood) {
    velt::test::TempDir dir;
    const fs::path status = dir / "status.txt";
    std::mt19937 random(std::random_device{}());
    for (int kill = 0; kill < 60; ++kill) {
        const pid_t pid = fork();
        if (pid == 0) {
            StatusFileState file(status.string());
            for (;;) WriteFinalStatusLine(file, valuesAt(float(kill)));
        }
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(500 + random() % 3000));
        ::kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    StatusFileState file(status.string());
    WriteStatusLine(file, valuesAt(1.0f));
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"status.txt"});
}

}  // namespace
}  // namespace velt::engine::test
