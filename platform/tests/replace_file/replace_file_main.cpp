// A save as a program makes it, for the tests of saving a file that need a process of its own
// (one to kill, or one under a preloaded library):
//   velt_replace_file FILE TEXT         saves TEXT as FILE
//   velt_replace_file FILE --bytes N    saves N bytes, written in blocks of 64 KiB
// Exit status 0 when saved; 1 when refused or failed (the file as it was), 2 when it failed
// with the new content in place; the reason goes to standard error.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/file_replace/file_replace.h"

int main(int argc, char** argv) {
    using velt::platform::file_replace::FileReplacement;
    const bool sized = argc == 4 && std::strcmp(argv[2], "--bytes") == 0;
    if (argc != 3 && !sized) {
        std::fprintf(stderr, "usage: %s FILE TEXT | FILE --bytes N\n", argv[0]);
        return 64;
    }
    FileReplacement save;
    bool done = save.begin(argv[1]);
    if (sized) {
        const std::string block(64 * 1024, 'x');
        for (long long left = std::atoll(argv[3]); done && left > 0; left -= block.size())
            done = save.write(
                std::string_view(block).substr(0, size_t(std::min<long long>(left, block.size()))));
    } else {
        done = done && save.write(argv[2]);
    }
    done = done && save.commit();
    if (done) return 0;
    std::fprintf(stderr, "%s\n", std::strerror(save.error()));
    return save.placed() ? 2 : 1;
}
