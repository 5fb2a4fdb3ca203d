#include "framework/shielded.hpp"

#include <cstdio>
#include <exception>

namespace zelk {

void reportException() noexcept {
    // Not through a log, which needs memory and calls the front end: either may be what failed.
    const char* reason = "unknown exception";
    try {
        throw;
    } catch (const std::exception& error) {
        reason = error.what();
    } catch (...) {
    }
    std::fprintf(stderr, "Zelk: E A call failed: %s\n", reason);
}

}  // namespace zelk
