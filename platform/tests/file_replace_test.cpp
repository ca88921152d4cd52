// The shared step that replaces a user's file, by itself: what it refuses and leaves as it was,
// the links it follows and those it does not, the working files it makes and clears up, a
// failing write or flush, and the attributes and access list the new file keeps.
#include "platform/file_replace/file_replace.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <random>
#include <thread>

#include "child_process.h"
#include "failing_calls.h"
#include "reachable_scratch_dir.h"
#include "requirements.h"
#include "scoped_file_size_limit.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using velt::platform::file_replace::FileReplacement;
using velt::platform::file_replace::ReplaceFileContent;
using velt::test::exitCodeOf;
using velt::test::readFile;
using velt::test::runCommand;
using velt::test::shellQuote;
using velt::test::TempDir;
using velt::test::writeFile;

// The two texts differ so that reading a file afterwards tells whether the save reached it.
const std::string kEarlier = "the user's earlier file\n";
const std::string kSaved = "the saved content\n";

// Saves kSaved at path: 0, or the errno value of the refusal or failure.
int save(const fs::path& path) {
    int error = 0;
    // A failed save must report a reason, so a return of 0 can only mean success.
    if (!ReplaceFileContent(path, kSaved, error)) {
        EXPECT_NE(error, 0);
    }
    return error;
}

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // The names are sorted so that listings taken before and after a save compare equal whatever
    // order the folder yields.
    std::sort(names.begin(), names.end());
    return names;
}

// The names in folder of working files of a save (`<name>.~…`).
std::vector<std::string> workingFilesIn(const fs::path& folder) {
    std::vector<std::string> found;
    for (const std::string& name : namesIn(folder))
        if (name.find(".~") != std::string::npos) found.push_back(name);
    return found;
}

// The program that saves a file in a process of its own, beside this test program.
fs::path saveProgram() {
    // Resolving /proc/self/exe finds the helper beside the test binary whatever the working folder
    // is.
    return fs::read_symlink("/proc/self/exe").parent_path() / "velt_replace_file";
}

const passwd* nobody() {
    return getpwnam("nobody");
}

mode_t modeOf(const fs::path& file) {
    struct stat info {};
    // lstat reports a link's own mode, not the mode of what it names, so a refused save can be
    // checked to have left a link a link.
    EXPECT_EQ(lstat(file.c_str(), &info), 0) << file;
    return info.st_mode;
}

void link(const fs::path& text, const fs::path& at, uid_t owner = geteuid()) {
    // text is the link's content, resolved relative to the link's folder when relative.
    fs::create_symlink(text, at);
    if (owner != geteuid()) {
        // lchown changes the owner of the link itself, not of its target, and giving it to another
        // user needs root.
        ASSERT_EQ(lchown(at.c_str(), owner, gid_t(-1)), 0) << at;
    }
}

// A folder anybody may write, sticky (as /tmp is) or not, owned by owner.
fs::path sharedFolder(const fs::path& at, bool sticky, uid_t owner = geteuid()) {
    fs::create_directory(at);
    EXPECT_EQ(chown(at.c_str(), owner, gid_t(-1)), 0);
    // The mode is rwx for everyone, plus the sticky bit when sticky is set, as on /tmp.
    EXPECT_EQ(chmod(at.c_str(), sticky ? 01777 : 0777), 0);
    return at;
}

class FileReplace : public ::testing::Test {
  protected:
    TempDir dir;
    fs::path target = dir / "notes.txt";
};

// Each case builds something at target that is not a regular file. The save must fail with the
// case's errno and leave both the object's kind and the folder's listing unchanged.
TEST_F(FileReplace, WhatIsNoFileItMayReplaceIsRefusedAndLeftAsItWas) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        int refusal;
    };
    const std::vector<Case> cases = {
        {"a folder", [](const fs::path& at) { fs::create_directory(at); }, EISDIR},
        {"a FIFO", [](const fs::path& at) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); }, EPERM},
        {"a link to a folder",
         [this](const fs::path& at) {
             fs::create_directory(dir / "folder");
             link("folder", at);
         },
         EISDIR},
        {"a link to a FIFO",
         [this](const fs::path& at) {
             ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
             link(dir / "fifo", at);
         },
         EPERM},
        {"a link loop",
         [this](const fs::path& at) {
             // This builds the loop notes.txt -> loop-b -> loop-c -> notes.txt, three links deep,
             // so following it can only end in ELOOP.
             link("loop-b", at);
             link("loop-c", dir / "loop-b");
             link(at.filename(), dir / "loop-c");
         },
         ELOOP},
        {"a link to itself", [](const fs::path& at) { link(at.filename(), at); }, ELOOP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The object is made before the listing is taken, so before already includes it.
        c.make(target);
        const std::vector<std::string> before = namesIn(dir.path());
        const mode_t kind = modeOf(target);
        EXPECT_EQ(save(target), c.refusal);
        EXPECT_EQ(modeOf(target), kind) << "left as it was";
        EXPECT_EQ(namesIn(dir.path()), before) << "nothing left beside it";
        // The folder is emptied after each case because every case reuses the same target name.
        for (const auto& entry : fs::directory_iterator(dir.path())) fs::remove_all(entry);
    }
}

TEST_F(FileReplace, ALinkStaysALinkAndTheFileItNamesGetsTheContent) {
    struct Case {
        const char* what;
        std::function<fs::path()> make;  // makes the links at target; the file they name
    };
    const std::vector<Case> cases = {
        {"a chain of links, relative and absolute",
         [this] {
             fs::create_directory(dir / "deep");
             writeFile(dir / "deep" / "file.txt", kEarlier);
             // The chain runs target -> chain-1 (relative) -> dir/deep/chain-2 (absolute) ->
             // file.txt. That last step is relative to deep, not to dir, so each link must be
             // resolved in its own folder.
             link("chain-1", target);
             link(dir / "deep" / "chain-2", dir / "chain-1");
             link("file.txt", dir / "deep" / "chain-2");
             return dir / "deep" / "file.txt";
         }},
        {"a link to a folder on the way",
         [this] {
             fs::create_directory(dir / "real");
             link("real", dir / "via");
             writeFile(dir / "real" / "file.txt", kEarlier);
             // The path goes through "via", a link to a folder, so a link in the middle of the
             // path must be followed as well as the last one.
             link(dir / "via" / "file.txt", target);
             return dir / "real" / "file.txt";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = c.make();
        EXPECT_EQ(save(target), 0);
        EXPECT_EQ(readFile(file), kSaved);
        EXPECT_TRUE(fs::is_symlink(target)) << "still a link";
        // No working file may remain beside the file that took the content.
        EXPECT_TRUE(workingFilesIn(file.parent_path()).empty());
        for (const auto& entry : fs::directory_iterator(dir.path())) fs::remove_all(entry);
    }
}

TEST_F(FileReplace, ADanglingLinkIsReplacedByTheFile) {
    // The link's target does not exist. The save puts a regular file at target rather than
    // creating the file the link names.
    link("missing.txt", target);
    EXPECT_EQ(save(target), 0);
    EXPECT_FALSE(fs::is_symlink(target));
    EXPECT_EQ(readFile(target), kSaved);
    EXPECT_FALSE(fs::exists(dir / "missing.txt")) << "the name the link held is not made";
}

TEST_F(FileReplace, AFileWithTwoNamesGetsANewFileUnderTheNameSavedTo) {
    writeFile(target, kEarlier);
    // Both names share one file. After the save, only target shows the new content, so the save
    // puts a new file in place rather than writing into the old one.
    fs::create_hard_link(target, dir / "second-name.txt");
    EXPECT_EQ(save(target), 0);
    EXPECT_EQ(readFile(target), kSaved);
    EXPECT_EQ(readFile(dir / "second-name.txt"), kEarlier) << "the other name keeps the old file";
}

// A file that is a mount point of its own cannot be renamed over: refused, left as it was.
TEST_F(FileReplace, ABindMountedFileIsRefused) {
    if (geteuid() != 0) VELT_SKIP_BECAUSE("mounting needs root");
    writeFile(target, kEarlier);
    writeFile(dir / "mounted.txt", "the mounted file\n");
    if (mount((dir / "mounted.txt").c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0)
        VELT_SKIP_BECAUSE(std::string("no bind mount here: ") + std::strerror(errno));
    // Everything is read while the mount is up and checked only after umount, so the bind mount is
    // undone before any expectation can fail.
    const int error = save(target);
    const std::string seen = readFile(target);
    const std::vector<std::string> names = namesIn(dir.path());
    ASSERT_EQ(umount(target.c_str()), 0);
    EXPECT_EQ(error, EBUSY);
    EXPECT_EQ(seen, "the mounted file\n");
    EXPECT_EQ(readFile(target), kEarlier);
    // Only the two files remain; no working file is left behind.
    EXPECT_EQ(names, (std::vector<std::string>{"mounted.txt", "notes.txt"}));
}

// The kernel's rule for shared sticky folders, in the program: as root, with links given to
// "nobody".
TEST_F(FileReplace, ALinkAnotherUserPlantedInASharedStickyFolderIsNotFollowed) {
    if (geteuid() != 0) VELT_SKIP_BECAUSE("giving a link to another user needs root");
    ASSERT_NE(nobody(), nullptr);
    // In the cases below the links are owned by "nobody" and point at a root-only file. followed
    // tells whether the save is expected to go through them.
    const uid_t other = nobody()->pw_uid;
    const fs::path victim = dir / "root-only.txt";
    struct Case {
        const char* what;
        std::function<fs::path()> make;  // the name saved to
        bool followed;
    };
    const std::vector<Case> cases = {
        {"another user's link",
         [&] {
             // This sticky folder is owned by the running user (root), so the links given to
             // "nobody" are owned by neither the follower nor the folder's owner.
             const fs::path shared = sharedFolder(dir / "shared", true);
             link(victim, shared / "planted", other);
             return shared / "planted";
         },
         false},
        {"the running user's own link",
         [&] {
             const fs::path shared = sharedFolder(dir / "shared", true);
             link(victim, shared / "mine");
             return shared / "mine";
         },
         true},
        {"another user's link further down a chain",
         [&] {
             const fs::path shared = sharedFolder(dir / "shared", true);
             link(victim, shared / "planted", other);
             link(shared / "planted", shared / "mine");
             return shared / "mine";
         },
         false},
        {"another user's link to a folder on the way",
         [&] {
             const fs::path shared = sharedFolder(dir / "shared", true);
             link(dir.path(), shared / "planted-folder", other);
             return shared / "planted-folder" / victim.filename();
         },
         false},
        {"another user's dangling link",
         [&] {
             const fs::path shared = sharedFolder(dir / "shared", true);
             link(dir / "made-through-the-link", shared / "planted", other);
             return shared / "planted";
         },
         false},
        {"a link of the folder's owner",
         [&] {
             // Here the folder itself belongs to "nobody", so the owner of the link matches the
             // owner of the folder and the link is followed.
             const fs::path shared = sharedFolder(dir / "shared", true, other);
             link(victim, shared / "owners", other);
             return shared / "owners";
         },
         true},
        {"another user's link in a folder that is not sticky",
         [&] {
             // Without the sticky bit the rule does not apply, and another user's link is
             // followed.
             const fs::path shared = sharedFolder(dir / "shared", false);
             link(victim, shared / "planted", other);
             return shared / "planted";
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The victim is rewritten with mode 0600 in every case, so its content shows whether the
        // save went through, and its mode must survive either way.
        writeFile(victim, kEarlier);
        ASSERT_EQ(chmod(victim.c_str(), 0600), 0);
        const fs::path name = c.make();
        const std::vector<std::string> before = namesIn(name.parent_path());
        EXPECT_EQ(save(name), c.followed ? 0 : EACCES);
        EXPECT_EQ(readFile(victim), c.followed ? kSaved : kEarlier);
        EXPECT_EQ(modeOf(victim) & 07777, 0600u);
        EXPECT_EQ(namesIn(name.parent_path()), before) << "the links stay, nothing left";
        // In the dangling case, refusing the link must not create the file it names.
        EXPECT_FALSE(fs::exists(dir / "made-through-the-link"));
        fs::remove_all(dir / "shared");
    }
}

// Waits (up to a minute) for condition.
bool waitFor(const std::function<bool()>& condition) {
    // steady_clock keeps the deadline unaffected by changes to the wall clock. The condition is
    // polled every millisecond.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Starts the save program on arguments; as root, with asUser, as that user.
pid_t startSave(const std::vector<std::string>& arguments, const passwd* asUser = nullptr) {
    std::vector<std::string> args = {saveProgram().string()};
    args.insert(args.end(), arguments.begin(), arguments.end());
    if (asUser == nullptr) return velt::test::startChild(args, nullptr, 2);
    const velt::test::ChildUser user{asUser->pw_uid, asUser->pw_gid};
    return velt::test::startChild(args, &user, 2);
}

TEST_F(FileReplace, WorkingFilesOfKilledSavesAreRemovedByTheNextSave) {
    writeFile(target, kEarlier);
    // Names like a working file's that are not one stay.
    const std::vector<std::string> lookAlikes = {"notes.txt.~notes",
                                                 "notes.txt.~123-abc",
                                                 "notes.txt.~1-0123456789abcdef.bak",
                                                 "other.txt.~1-0123456789abcdef",
                                                 "notes.txt.~-0123456789abcdef",
                                                 "notes.txt.~12-0123456789ABCDEF"};
    // Each look-alike differs in one part from the leftover shape used below,
    // notes.txt.~1-0123456789abcdef: no number-and-hex part, short hex, a suffix, another file's
    // name, an empty number, or uppercase hex.
    for (const std::string& name : lookAlikes) writeFile(dir / name, "the user's\n");

    std::mt19937 random(std::random_device{}());
    size_t mostLeft = 0;  // the working files the kills left at a time
    for (int kill = 0; kill < 20; ++kill) {
        // Names are counted before the start, so any growth shows that the save's working file has
        // appeared.
        const size_t before = namesIn(dir.path()).size();
        // The save is large so that it runs long enough for a kill to land while it writes.
        const pid_t pid = startSave({target.string(), "--bytes", "16000000"});
        // Killed at a random point once its working file is there (or it ended).
        waitFor([&] {
            // Waiting also stops if the child has already ended. Otherwise waitFor would spin for
            // the full minute.
            return namesIn(dir.path()).size() > before || waitpid(pid, nullptr, WNOHANG) == pid;
        });
        // A random delay of up to 3 ms makes the kills land at different points of the save.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
        ::kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        // Leftovers pile up across kills, since nothing clears them. For example, 10 names minus 6
        // look-alikes minus notes.txt means 3 working files are left.
        mostLeft = std::max(mostLeft, namesIn(dir.path()).size() - lookAlikes.size() - 1);
    }
    // This guards that the kills really left something for the final save to clear.
    EXPECT_GT(mostLeft, 0u) << "the kills left working files";
    EXPECT_EQ(save(target), 0);
    EXPECT_EQ(readFile(target), kSaved);
    std::vector<std::string> expected = lookAlikes;
    expected.push_back(target.filename().string());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(namesIn(dir.path()), expected) << "no working file left";
}

TEST_F(FileReplace, AWorkingFileARunningSaveHoldsIsLeft) {
    writeFile(target, kEarlier);
    // A begun but uncommitted replacement holds its working file. A save in between must leave
    // that file, and the later commit must still place it and clear it.
    FileReplacement running;
    ASSERT_TRUE(running.begin(target));
    const std::vector<std::string> held = workingFilesIn(dir.path());
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(save(target), 0);
    EXPECT_EQ(workingFilesIn(dir.path()), held);
    ASSERT_TRUE(running.write("the later save\n"));
    EXPECT_TRUE(running.commit());
    EXPECT_EQ(readFile(target), "the later save\n");
    EXPECT_TRUE(workingFilesIn(dir.path()).empty());
}

TEST_F(FileReplace, WorkingFileNamesCannotBeGuessedAhead) {
    // The name a save of this process would have had, taken ahead (by another user, as root).
    writeFile(target, kEarlier);
    // The planted name is built from the process id alone. The save must pick another name,
    // succeed, and leave the planted file alone.
    const fs::path planted = dir / ("notes.txt.~" + std::to_string(getpid()));
    writeFile(planted, "planted\n");
    if (geteuid() == 0 && nobody() != nullptr) {
        ASSERT_EQ(chown(planted.c_str(), nobody()->pw_uid, nobody()->pw_gid), 0);
    }
    EXPECT_EQ(save(target), 0);
    EXPECT_EQ(readFile(target), kSaved);
    const std::vector<std::string> names = namesIn(dir.path());
    // Only target and the planted file remain.
    EXPECT_EQ(names.size(), 2u) << "the planted name stays, nothing else";
}

// The save runs as "nobody" in a shared sticky folder where root's leftover of a killed save
// lies, which nobody may remove.
TEST_F(FileReplace, ALeftoverTheUserMayNotRemoveDoesNotFailTheSave) {
    if (geteuid() != 0) VELT_SKIP_BECAUSE("a leftover of another user's needs root to make");
    ASSERT_NE(nobody(), nullptr);
    const velt::test::ReachableScratchDir scratch;
    // The child runs as "nobody" and needs a folder it can reach. The test is skipped where one
    // cannot be made.
    if (!scratch.made()) VELT_SKIP_BECAUSE(scratch.whyNot());
    const fs::path shared = sharedFolder(scratch / "shared", true);
    const fs::path file = shared / "notes.txt";
    writeFile(file, kEarlier);
    ASSERT_EQ(chown(file.c_str(), nobody()->pw_uid, nobody()->pw_gid), 0);
    const fs::path leftover = shared / "notes.txt.~1-0123456789abcdef";
    writeFile(leftover, "root's\n");
    ASSERT_EQ(chmod(leftover.c_str(), 0600), 0);
    // The child runs as "nobody". An exit code of 0 means that failing to remove root's leftover
    // does not fail the save.
    EXPECT_EQ(exitCodeOf(startSave({file.string(), kSaved}, nobody())), 0);
    EXPECT_EQ(readFile(file), kSaved);
    EXPECT_TRUE(fs::exists(leftover));
    // The only working-file name left is root's leftover.
    EXPECT_EQ(workingFilesIn(shared).size(), 1u) << "nothing else left";
}

TEST_F(FileReplace, AWorkingFileSwappedBeforeTheCommitIsNotPlaced) {
    for (const bool byLink : {false, true}) {
        SCOPED_TRACE(byLink ? "a link put in its place" : "a file put in its place");
        writeFile(target, kEarlier);
        FileReplacement replacement;
        ASSERT_TRUE(replacement.begin(target));
        ASSERT_TRUE(replacement.write(kSaved));
        const std::vector<std::string> working = workingFilesIn(dir.path());
        ASSERT_EQ(working.size(), 1u);
        const fs::path work = dir / working.front();
        // After the write, the working file is moved away and a file or a link is put at its name.
        // The commit must detect this, place nothing, and leave the swapped-in name where it is.
        fs::rename(work, dir / "moved-away");
        writeFile(dir / "swapped-in", "somebody else's\n");
        if (byLink)
            link("swapped-in", work);
        else
            fs::rename(dir / "swapped-in", work);
        EXPECT_FALSE(replacement.commit());
        EXPECT_FALSE(replacement.placed());
        EXPECT_EQ(readFile(target), kEarlier);
        EXPECT_TRUE(fs::exists(fs::symlink_status(work))) << "somebody else's name is left";
        for (const auto& entry : fs::directory_iterator(dir.path())) fs::remove_all(entry);
    }
}

TEST_F(FileReplace, AShortWriteLeavesTheFileAsItWas) {
    writeFile(target, kEarlier);
    int error = 0;
    {
        // With a file size limit of 4096 bytes, writing 65536 bytes fails with EFBIG. The limit
        // ends with the scope, before the checks read the folder.
        velt::test::ScopedFileSizeLimit limit(4096);
        ASSERT_TRUE(limit.held());
        EXPECT_FALSE(ReplaceFileContent(target, std::string(65536, 'x'), error));
    }
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(readFile(target), kEarlier);
    // Only notes.txt remains, so the partly written working file was removed.
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"notes.txt"});
}

// Runs the save program on target (saving kSaved) with call failing in the target's folder.
velt::tools::CommandResult saveFailing(const std::string& call, const fs::path& target) {
    // The prefix preloads the failing-calls library for the target's folder. 2>&1 captures the
    // save program's error text in run.output.
    return runCommand(velt::test::failingCallsPrefix(call, target.parent_path()) +
                      shellQuote(saveProgram().string()) + " " + shellQuote(target.string()) + " " +
                      shellQuote(kSaved) + " 2>&1");
}

TEST_F(FileReplace, AFailingFlushIsTheSavesFailure) {
    struct Case {
        const char* call;
        int exitCode;  // 1: failed, the file as it was; 2: failed with the new content in place
    };
    // fsync and close of the working file fail before the rename, so the old content stays (exit
    // 1). Flushing the folder fails after the rename, so the new content is already in place (exit
    // 2).
    for (const Case& c : {Case{"fsync", 1}, Case{"close", 1}, Case{"folder-fsync", 2}}) {
        SCOPED_TRACE(c.call);
        writeFile(target, kEarlier);
        const auto run = saveFailing(c.call, target);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        // "Input/output error" is the usual message for EIO.
        EXPECT_NE(run.output.find("Input/output error"), std::string::npos) << run.output;
        EXPECT_EQ(readFile(target), c.exitCode == 1 ? kEarlier : kSaved);
        EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"notes.txt"});
    }
}

// Whether the folder's file system takes user attributes and access lists.
std::string attributesUnsupported(const fs::path& folder) {
    const fs::path probe = folder / "probe";
    writeFile(probe, "");
    // Both a user attribute and an ACL entry are tried on a scratch file. An empty result means
    // both were taken.
    const bool taken =
        setxattr(probe.c_str(), "user.probe", "1", 1, 0) == 0 &&
        runCommand("setfacl -m u:0:r " + shellQuote(probe.string()) + " 2>/dev/null").exitCode == 0;
    fs::remove(probe);
    return taken ? "" : "the file system of " + folder.string() + " takes no attributes or ACLs";
}

std::string attributeOf(const fs::path& file, const char* name) {
    char value[256];
    // A value longer than 256 bytes makes getxattr fail, and it reads as "(none)".
    const ssize_t size = getxattr(file.c_str(), name, value, sizeof value);
    return size < 0 ? "(none)" : std::string(value, size_t(size));
}

std::string accessListOf(const fs::path& file) {
    // -p keeps the leading '/' in the file name and -n prints numeric ids, so two listings of the
    // same file compare exactly.
    return runCommand("getfacl -pn " + shellQuote(file.string()) + " 2>&1").output;
}

TEST_F(FileReplace, AttributesAndTheAccessListPassToTheNewFile) {
    VELT_REQUIRE(velt::test::missingTools({"setfacl", "getfacl"}));
    if (const std::string why = attributesUnsupported(dir.path()); !why.empty())
        VELT_SKIP_BECAUSE(why);
    const auto prepare = [&] {
        writeFile(target, kEarlier);
        ASSERT_EQ(chmod(target.c_str(), 0640), 0);
        ASSERT_EQ(setxattr(target.c_str(), "user.note", "kept", 4, 0), 0);
        // One user may write; the owning group may only read, the mask shows rw-.
        ASSERT_EQ(
            runCommand("setfacl -m u:4321:rw-,g::r-- " + shellQuote(target.string())).exitCode, 0);
    };
    prepare();
    const std::string list = accessListOf(target);
    ASSERT_NE(list.find("user:4321:rw-"), std::string::npos) << list;
    // The new file must carry the same ACL, the user attribute, and the mode listing as the old
    // one.
    EXPECT_EQ(save(target), 0);
    EXPECT_EQ(readFile(target), kSaved);
    EXPECT_EQ(accessListOf(target), list);
    EXPECT_EQ(attributeOf(target, "user.note"), "kept");

    // An access list that cannot be copied: the owning group keeps its own read right, not the
    // mask's rw-; the other attributes pass all the same.
    prepare();
    // With setting the ACL failing with ENOTSUP, the save still succeeds. The group bits come from
    // the owning group's own r--, giving 0640, where the mask would have given 0660.
    const auto run = saveFailing("acl", target);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(readFile(target), kSaved);
    EXPECT_EQ(modeOf(target) & 0777, 0640u) << accessListOf(target);
    EXPECT_EQ(attributeOf(target, "user.note"), "kept");
}

TEST_F(FileReplace, AFileWithoutAnAccessListGetsNoneFromItsFolder) {
    VELT_REQUIRE(velt::test::missingTools({"setfacl", "getfacl"}));
    if (const std::string why = attributesUnsupported(dir.path()); !why.empty())
        VELT_SKIP_BECAUSE(why);
    writeFile(target, kEarlier);
    ASSERT_EQ(chmod(target.c_str(), 0600), 0);
    const std::string list = accessListOf(target);
    // Added to the folder after the file was made: a new file would get u:4321:rw-.
    ASSERT_EQ(runCommand("setfacl -d -m u:4321:rw- " + shellQuote(dir.path().string())).exitCode,
              0);
    EXPECT_EQ(save(target), 0);
    EXPECT_EQ(accessListOf(target), list);
    EXPECT_EQ(modeOf(target) & 0777, 0600u);
}

}  // namespace
