// Preloaded (LD_PRELOAD) by the tests of saving a file: makes one call fail with EIO for the
// files in one folder, as a failing disk or a network file system reports a lost write.
// VELT_FAIL_IN names the folder (as the kernel spells it, links resolved), VELT_FAIL_CALL the
// call: "fsync" or "close" of a file in it (the close still closes), "folder-fsync" of the folder
// itself, or "acl": setting a file's access list there (fsetxattr system.posix_acl_access).
#include <dlfcn.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

template <typename Function>
Function next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

bool failing(const char* call) {
    const char* chosen = std::getenv("VELT_FAIL_CALL");
    return chosen != nullptr && std::strcmp(chosen, call) == 0;
}

// Whether descriptor is open on a file in the folder (or, with itself, on the folder).
bool inFolder(int descriptor, bool itself) {
    const char* folder = std::getenv("VELT_FAIL_IN");
    if (folder == nullptr) return false;
    char path[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(descriptor);
    const ssize_t size = readlink(link.c_str(), path, sizeof path - 1);
    if (size <= 0) return false;
    const std::string open(path, size_t(size));
    const std::string wanted = folder;
    if (itself) return open == wanted;
    return open.size() > wanted.size() + 1 && open.compare(0, wanted.size(), wanted) == 0 &&
           open[wanted.size()] == '/';
}

int failed() {
    errno = EIO;
    return -1;
}

}  // namespace

extern "C" int fsync(int descriptor) {
    if ((failing("fsync") && inFolder(descriptor, false)) ||
        (failing("folder-fsync") && inFolder(descriptor, true)))
        return failed();
    return next<int (*)(int)>("fsync")(descriptor);
}

extern "C" int close(int descriptor) {
    const bool fail = failing("close") && inFolder(descriptor, false);
    const int closed = next<int (*)(int)>("close")(descriptor);
    return fail ? failed() : closed;
}

extern "C" int fsetxattr(int descriptor, const char* name, const void* value, size_t size,
                         int flags) {
    if (failing("acl") && std::strcmp(name, "system.posix_acl_access") == 0 &&
        inFolder(descriptor, false)) {
        errno = ENOTSUP;
        return -1;
    }
    return next<int (*)(int, const char*, const void*, size_t, int)>("fsetxattr")(
        descriptor, name, value, size, flags);
}
