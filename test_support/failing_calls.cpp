#include "failing_calls.h"

#include "test_support.h"

namespace velt::test {

std::string failingCallsPrefix(const std::string& call, const std::filesystem::path& folder) {
    const std::filesystem::path library = libDir() / "libvelt_failing_calls.so";
    // A program built with AddressSanitizer wants its runtime first among the loaded libraries;
    // the preloaded one comes before it, which is harmless here.
    return "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0\" LD_PRELOAD=" +
           shellQuote(library.string()) + " VELT_FAIL_CALL=" + shellQuote(call) +
           " VELT_FAIL_IN=" + shellQuote(std::filesystem::canonical(folder).string()) + " ";
}

}  // namespace velt::test
