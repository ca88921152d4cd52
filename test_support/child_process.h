// Child processes of a test: a program or a piece of the test run as another user (root giving
// itself up for "nobody", whom file permissions stop), and waited for.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace velt::test {

// The user a child runs as.
struct ChildUser {
    uid_t uid = 0;
    gid_t gid = 0;
};

// Starts the program `arguments` names first, with the rest as its arguments, in a child
// process. With `as`, the child gives up root for that user before the program runs (it ends
// with 127 when it cannot); the child's stream `silenced` (1 or 2; -1 for none) goes to
// /dev/null. The child's process id, or -1.
pid_t startChild(const std::vector<std::string>& arguments, const ChildUser* as = nullptr,
                 int silenced = -1);

// Runs `body` in a child process, as the user `as` when given (as startChild); the child ends
// with what `body` returns.
pid_t runInChild(const std::function<int()>& body, const ChildUser* as = nullptr);

// Waits for the child to end: its exit code, -1 when it did not exit by itself.
int exitCodeOf(pid_t pid);

}  // namespace velt::test
