// What a save that replaces a user's file must keep, checked through a program's own save: a
// file the user may not write is refused and left as it was, the mode stays, a link is followed
// (it stays a link, and the file it names gets the new content) unless another user planted it
// in a shared sticky folder, the owner and group stay, and so do the extended attributes and the
// access list.
// save() saves to the target as the user does (scripting the program's boxes, the message of a
// refused save included where it is expected) and tells whether the save succeeded.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace velt::test {

using Save = std::function<bool()>;

// At the target: a file of mode 600 stays 600; a link to a file of mode 640 beside it stays a
// link, and that file gets the new content and keeps its mode.
void expectModeKeptAndLinkFollowed(const std::filesystem::path& target, const Save& save);

// Saves to the target given, as Save does.
using SaveTo = std::function<bool(const std::filesystem::path& target)>;

// A read-only file (chmod 444), and a link to one, at `name` in a scratch folder of the check's
// own: the save (which expects the program's message of a refusal) is refused and the file left
// as it was. Root may write any file, so as root the save runs as the user "nobody", the target's
// folder lent to it meanwhile; as any other user it runs as that user. The scratch folder lies
// where that user may reach it (a private TMPDIR lets no other user in); where there is none, the
// check skips with the reason.
void expectReadOnlyRefused(const std::filesystem::path& name, const SaveTo& refusedSave);

// Only root may give a file to another user: whether the owner check can run.
bool mayGiveFilesAway();

// A file of another user's at the target (owner 4321, group 8765, mode 640), directly and
// through a link: the saved file keeps its owner, group and mode. Run as root only.
void expectOwnerKept(const std::filesystem::path& target, const Save& save);

// A file with a user attribute (user.note) and an access list that lets one more user write it
// (the owning group may only read) at the target: the saved file keeps both, the same getfacl
// text. Where the target's file system takes neither, it says so and checks nothing; without
// setfacl and getfacl it does the same, or fails under VELTRANE_REQUIRE_ALL=1.
void expectAttributesKept(const std::filesystem::path& target, const Save& save);

// A link at the target that the user "nobody" planted, the target's folder made sticky and open
// to all meanwhile (as the system's temporary folder is), naming a file of root's (mode 600)
// beside it: the save (which expects the program's message of a refusal, "Permission denied")
// is refused, and the file and the link stay as they were. Run as root only.
void expectPlantedLinkRefused(const std::filesystem::path& target, const Save& refusedSave);

}  // namespace velt::test
