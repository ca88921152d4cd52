/*
 * Forks children that may give up root for another user before running a program or a function,
 * and waits for their exit codes. Both ways of starting share becomeUser, and a child that cannot
 * switch users ends with 127.
 */
#include "child_process.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace velt::test {

namespace {

// In the child: becomes the user, leaving root's groups behind; false when it cannot.
bool becomeUser(const ChildUser* as) {
    // The supplementary groups go first and the group before the user, because after setuid the
    // process may no longer change its groups.
    return as == nullptr ||
           (setgroups(0, nullptr) == 0 && setgid(as->gid) == 0 && setuid(as->uid) == 0);
}

}  // namespace

pid_t startChild(const std::vector<std::string>& arguments, const ChildUser* as, int silenced) {
    if (arguments.empty()) return -1;
    // The arguments are copied because execv takes non-const char pointers.
    std::vector<std::string> args = arguments;
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (silenced >= 0) {
            const int quiet = open("/dev/null", O_WRONLY);
            if (quiet >= 0) dup2(quiet, silenced);
        }
        if (!becomeUser(as)) _exit(127);
        // execv returns only when it fails; the child then ends with 127, as when it cannot switch
        // users.
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

pid_t runInChild(const std::function<int()>& body, const ChildUser* as) {
    const pid_t pid = fork();
    // The child uses _exit, so it runs no atexit handlers and flushes no buffers inherited from
    // the test process.
    if (pid == 0) _exit(becomeUser(as) ? body() : 127);
    return pid;
}

int exitCodeOf(pid_t pid) {
    int status = 0;
    // The result is also -1 for a pid that is not positive (a failed start) or when the wait
    // fails.
    if (pid <= 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace velt::test
