#include "platform/file_replace/file_attributes.h"

#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velt::platform::file_replace {

namespace fs = std::filesystem;

namespace {

constexpr const char* kAccessList = "system.posix_acl_access";

// The stored form of an access list: a 4-byte version (2), then entries of a 2-byte tag, a
// 2-byte permission set and a 4-byte id, all little-endian.
constexpr uint32_t kAccessListVersion = 2;
constexpr size_t kHeaderSize = 4;
constexpr size_t kEntrySize = 8;
constexpr uint16_t kGroupObjectTag = 0x04;
constexpr uint16_t kMaskTag = 0x10;

uint32_t littleEndian(const std::string& bytes, size_t at, size_t count) {
    uint32_t value = 0;
    for (size_t i = 0; i < count; ++i) value |= uint32_t(uint8_t(bytes[at + i])) << (8 * i);
    return value;
}

// The owning group's rights (0..7) in a stored access list, narrowed by its mask; nothing when
// the bytes are no access list.
std::optional<mode_t> owningGroupRights(const std::string& list) {
    if (list.size() < kHeaderSize || (list.size() - kHeaderSize) % kEntrySize != 0 ||
        littleEndian(list, 0, 4) != kAccessListVersion)
        return std::nullopt;
    std::optional<mode_t> group;
    mode_t mask = 7;
    for (size_t at = kHeaderSize; at < list.size(); at += kEntrySize) {
        const uint32_t tag = littleEndian(list, at, 2);
        const mode_t rights = mode_t(littleEndian(list, at + 2, 2) & 7);
        if (tag == kGroupObjectTag) group = rights;
        if (tag == kMaskTag) mask = rights;
    }
    if (!group) return std::nullopt;
    return *group & mask;
}

// What a call that fills a buffer gives (xattr's: asked first with no buffer for the size it
// needs), retried while the value grows between the two calls; nothing when it fails.
template <typename Fill>
std::optional<std::string> filled(const Fill& fill) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t size = fill(nullptr, 0);
        if (size < 0) return std::nullopt;
        std::string buffer(size_t(size), '\0');
        const ssize_t got = fill(buffer.data(), buffer.size());
        if (got < 0 && errno == ERANGE) continue;
        if (got < 0) return std::nullopt;
        buffer.resize(size_t(got));
        return buffer;
    }
    return std::nullopt;
}

// The names of file's extended attributes (a link not followed); nothing when they cannot be
// listed (none is supported, say).
std::vector<std::string> attributeNames(const fs::path& file) {
    const std::optional<std::string> names =
        filled([&](char* buffer, size_t size) { return llistxattr(file.c_str(), buffer, size); });
    std::vector<std::string> list;
    if (!names) return list;
    for (size_t at = 0; at < names->size();) {
        const size_t end = std::min(names->find('\0', at), names->size());
        if (end > at) list.push_back(names->substr(at, end - at));
        at = end + 1;
    }
    return list;
}

std::optional<std::string> attributeValue(const fs::path& file, const char* name) {
    return filled(
        [&](void* buffer, size_t size) { return lgetxattr(file.c_str(), name, buffer, size); });
}

}  // namespace

bool CopyAttributes(const fs::path& file, int descriptor) {
    bool hasList = false;
    bool listKept = false;
    for (const std::string& name : attributeNames(file)) {
        const bool isList = name == kAccessList;
        hasList = hasList || isList;
        const std::optional<std::string> value = attributeValue(file, name.c_str());
        const bool copied =
            value && fsetxattr(descriptor, name.c_str(), value->data(), value->size(), 0) == 0;
        if (isList) listKept = copied;
    }
    if (hasList) return listKept;
    // The folder's default list would open the file to users the replaced file did not name.
    return fremovexattr(descriptor, kAccessList) == 0 || errno == ENODATA || errno == ENOTSUP;
}

mode_t ReplacingMode(const fs::path& file, const struct stat& info, bool accessListKept) {
    const mode_t mode = info.st_mode & 0777;
    if (accessListKept) return mode;
    const std::optional<std::string> list = attributeValue(file, kAccessList);
    if (!list) {
        // No list (or none supported): the group bits are the group's own. One that is there but
        // cannot be read leaves the group nothing.
        const bool none = errno == ENODATA || errno == ENOTSUP;
        return none ? mode : mode & ~mode_t(070);
    }
    const std::optional<mode_t> group = owningGroupRights(*list);
    return (mode & ~mode_t(070)) | (group.value_or(0) << 3);
}

}  // namespace velt::platform::file_replace
