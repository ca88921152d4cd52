/*
 * Shared checks that a save replacing a user's file keeps what protects it: its mode, a link to
 * it, its owner, its attributes and access list, and a refusal when the file is read-only or named
 * by a planted link. Each check places the earlier content with placeEarlier, either directly or
 * through a link, then runs the caller's save. It then inspects the file and its folder and
 * removes both with clearUp. The read-only check runs as "nobody" through AsUnprivilegedUser, so
 * file permissions stop the save even when the tests run as root.
 */
#include "replaced_file_checks.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <vector>

#include "reachable_scratch_dir.h"
#include "requirements.h"
#include "test_support.h"

namespace velt::test {

namespace fs = std::filesystem;

namespace {

// Every check places this content, and a save shows in the file no longer holding exactly it.
const std::string kEarlier = "; the user's earlier file\n";

struct Attributes {
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0;
};

Attributes attributesOf(const fs::path& file) {
    struct stat info {};
    EXPECT_EQ(stat(file.c_str(), &info), 0) << file;
    // Only the permission bits, including setuid, setgid and sticky, are kept. stat follows links,
    // so these are the named file's attributes.
    return {info.st_uid, info.st_gid, mode_t(info.st_mode & 07777)};
}

// The file a link at the target names: beside it, under a name of its own.
fs::path linkedFile(const fs::path& target) {
    // Example: for "settings.ini" the link names "named-by-link-settings.ini" in the same folder.
    return target.parent_path() / ("named-by-link-" + target.filename().string());
}

// Puts the earlier content at the target with the mode given, directly or through a link; the
// file that holds it is returned.
fs::path placeEarlier(const fs::path& target, mode_t mode, bool throughLink) {
    // Both names are removed first, so a leftover file or link from an earlier round does not take
    // the new content.
    fs::remove(target);
    const fs::path file = throughLink ? linkedFile(target) : target;
    fs::remove(file);
    writeFile(file, kEarlier);
    EXPECT_EQ(chmod(file.c_str(), mode), 0);
    // The link holds only the file name, so it is relative and resolves within the same folder.
    if (throughLink) fs::create_symlink(file.filename(), target);
    return file;
}

std::vector<fs::path> namesIn(const fs::path& folder) {
    std::vector<fs::path> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path());
    // The names are sorted so that two listings compare equal whatever order the folder lists them
    // in.
    std::sort(names.begin(), names.end());
    return names;
}

void clearUp(const fs::path& target) {
    fs::remove(target);
    fs::remove(linkedFile(target));
}

// The effective user and group become "nobody"'s while it is held, when the process runs as
// root; the target's folder is lent to that user and the folders down to it made passable.
class AsUnprivilegedUser {
  public:
    AsUnprivilegedUser(const fs::path& root, const fs::path& folder) {
        // A user who is not root is already stopped by file permissions, so nothing is changed.
        if (geteuid() != 0) {
            held_ = true;
            return;
        }
        const passwd* nobody = getpwnam("nobody");
        // Without a "nobody" account, held stays false and the caller's assertion fails.
        if (nobody == nullptr) return;
        // Walks from the folder up to root, or up to / if root is never met. Others' search bit is
        // added to each folder, and its mode is saved for restoring.
        for (fs::path at = folder;; at = at.parent_path()) {
            struct stat info {};
            if (stat(at.c_str(), &info) == 0) {
                passable_.push_back({at, info.st_mode & 07777});
                chmod(at.c_str(), (info.st_mode & 07777) | S_IXOTH);
            }
            if (at == root || at == at.parent_path()) break;
        }
        struct stat info {};
        if (stat(folder.c_str(), &info) != 0) return;
        folder_ = folder;
        saved_ = {info.st_uid, info.st_gid, 0};
        // The folder is lent to "nobody" so it can create files there; the earlier file placed
        // while held then belongs to that user.
        if (chown(folder.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) return;
        // The group is switched before the user, because once the effective user is no longer root
        // the group cannot be changed.
        if (setegid(nobody->pw_gid) != 0) return;
        if (seteuid(nobody->pw_uid) != 0) {
            (void)setegid(saved_.group);
            return;
        }
        switched_ = true;
        held_ = true;
    }
    ~AsUnprivilegedUser() {
        // Root is taken back first, since "nobody" could not restore the folder's owner or modes.
        if (switched_) {
            (void)seteuid(0);
            (void)setegid(0);
        }
        if (!folder_.empty()) (void)chown(folder_.c_str(), saved_.owner, saved_.group);
        for (const auto& [path, mode] : passable_) chmod(path.c_str(), mode);
    }
    AsUnprivilegedUser(const AsUnprivilegedUser&) = delete;
    AsUnprivilegedUser& operator=(const AsUnprivilegedUser&) = delete;
    bool held() const { return held_; }

  private:
    bool held_ = false;
    bool switched_ = false;
    fs::path folder_;
    Attributes saved_;
    std::vector<std::pair<fs::path, mode_t>> passable_;
};

}  // namespace

void expectModeKeptAndLinkFollowed(const fs::path& target, const Save& save) {
    for (const bool throughLink : {false, true}) {
        SCOPED_TRACE(throughLink ? "through a link" : "the file itself");
        // The two rounds use different modes, 0600 and 0640, so a mode carried over from the other
        // round cannot pass.
        const mode_t mode = throughLink ? 0640 : 0600;
        const fs::path file = placeEarlier(target, mode, throughLink);
        EXPECT_TRUE(save());
        // The file the link names must hold the new content, which shows the save wrote through
        // the link rather than replacing it.
        EXPECT_NE(readFile(file), kEarlier) << "the new content is in the file";
        EXPECT_EQ(attributesOf(file).mode, mode);
        if (throughLink) {
            EXPECT_TRUE(fs::is_symlink(target)) << "still a link";
        }
        clearUp(target);
    }
}

void expectReadOnlyRefused(const fs::path& name, const SaveTo& refusedSave) {
    const ReachableScratchDir scratch;
    if (!scratch.made()) VELT_SKIP_BECAUSE(scratch.whyNot());
    const fs::path root = scratch.path();
    const fs::path target = root / name;
    fs::create_directories(target.parent_path());
    for (const bool throughLink : {false, true}) {
        SCOPED_TRACE(throughLink ? "through a link" : "the file itself");
        {
            // Scoped so that identity and folder ownership are restored before clearUp runs.
            AsUnprivilegedUser user(root, target.parent_path());
            ASSERT_TRUE(user.held()) << "no user \"nobody\" to save as";
            // The file is placed while held, so as root it belongs to "nobody"; the save must then
            // be refused by the 0444 mode alone.
            const fs::path file = placeEarlier(target, 0444, throughLink);
            const std::vector<fs::path> before = namesIn(target.parent_path());
            EXPECT_FALSE(refusedSave(target));
            EXPECT_EQ(readFile(file), kEarlier) << "left as it was";
            EXPECT_EQ(attributesOf(file).mode, 0444u);
            if (throughLink) {
                EXPECT_TRUE(fs::is_symlink(target)) << "still a link";
            }
            // Comparing the listings catches any temporary file left beside the target.
            EXPECT_EQ(namesIn(target.parent_path()), before) << "nothing left beside it";
        }
        clearUp(target);
    }
}

bool mayGiveFilesAway() {
    return geteuid() == 0;
}

void expectOwnerKept(const fs::path& target, const Save& save) {
    // These ids need no account; giving a file to them takes root, which is why callers check
    // mayGiveFilesAway.
    constexpr uid_t kOwner = 4321;
    constexpr gid_t kGroup = 8765;
    for (const bool throughLink : {false, true}) {
        SCOPED_TRACE(throughLink ? "through a link" : "the file itself");
        const fs::path file = placeEarlier(target, 0640, throughLink);
        ASSERT_EQ(chown(file.c_str(), kOwner, kGroup), 0);
        EXPECT_TRUE(save());
        EXPECT_NE(readFile(file), kEarlier) << "the new content is in the file";
        const Attributes after = attributesOf(file);
        EXPECT_EQ(after.owner, kOwner);
        EXPECT_EQ(after.group, kGroup);
        EXPECT_EQ(after.mode, 0640u);
        clearUp(target);
    }
}

void expectAttributesKept(const fs::path& target, const Save& save) {
    if (const std::string missing = missingTools({"setfacl", "getfacl"}); !missing.empty()) {
        // Missing tools fail the test only when requireAll() says so; otherwise the check is
        // skipped with a message.
        if (requireAll()) ADD_FAILURE() << "missing: " << missing;
        std::cout << "attributes not checked: missing " << missing << "\n";
        return;
    }
    const fs::path file = placeEarlier(target, 0640, false);
    const bool taken =
        setxattr(file.c_str(), "user.note", "kept", 4, 0) == 0 &&
        runCommand("setfacl -m u:4321:rw-,g::r-- " + shellQuote(file.string()) + " 2>/dev/null")
                .exitCode == 0;
    // If the extended attribute or the access list cannot be set, the file system does not support
    // them and the check is skipped.
    if (!taken) {
        std::cout << "attributes not checked: the file system of " << file.parent_path()
                  << " takes no attributes or access lists\n";
        clearUp(target);
        return;
    }
    const auto accessList = [&] {
        // getfacl's -p keeps absolute names and -n prints numeric ids, so the before and after
        // outputs compare as text.
        return runCommand("getfacl -pn " + shellQuote(file.string())).output;
    };
    const std::string before = accessList();
    EXPECT_TRUE(save());
    EXPECT_NE(readFile(file), kEarlier) << "the new content is in the file";
    EXPECT_EQ(accessList(), before);
    char note[16] = {};
    // getxattr returns the value's length, 4 for "kept". The zeroed buffer leaves a terminating
    // zero after it.
    EXPECT_EQ(getxattr(file.c_str(), "user.note", note, sizeof note), 4);
    EXPECT_EQ(std::string(note), "kept");
    clearUp(target);
}

void expectPlantedLinkRefused(const fs::path& target, const Save& refusedSave) {
    const passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr) << "no user \"nobody\" to plant the link";
    const fs::path folder = target.parent_path();
    const Attributes saved = attributesOf(folder);
    // A world-writable sticky folder, as /tmp is, where a link owned by another user must not be
    // followed.
    ASSERT_EQ(chmod(folder.c_str(), 01777), 0);
    const fs::path file = placeEarlier(target, 0600, true);
    // lchown changes the link itself, so the link belongs to "nobody" while the file it names
    // keeps its owner.
    ASSERT_EQ(lchown(target.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    const std::vector<fs::path> before = namesIn(folder);
    EXPECT_FALSE(refusedSave());
    EXPECT_EQ(readFile(file), kEarlier) << "left as it was";
    EXPECT_EQ(attributesOf(file).mode, 0600u);
    EXPECT_TRUE(fs::is_symlink(target)) << "still a link";
    EXPECT_EQ(namesIn(folder), before) << "nothing left beside it";
    clearUp(target);
    // The folder's earlier mode is restored last, after the link and file are removed.
    chmod(folder.c_str(), saved.mode);
}

}  // namespace velt::test
