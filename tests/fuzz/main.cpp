// The libFuzzer program that scripts/fuzz starts. ZELK_FUZZ_TARGET chooses what it feeds, and that target's seeds are
// written to the folder ZELK_FUZZ_SEEDS. Without a target it lists them.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/targets.hpp"
#include "support/support.hpp"

namespace {
zelk::fuzz::Target chosen;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    using namespace zelk::fuzz;
    const char* wanted = std::getenv("ZELK_FUZZ_TARGET");
    std::string names;
    for (const auto& group : {imageTargets(), machineTargets(), hostTargets()}) {
        for (const Target& target : group) {
            if (wanted && target.name == wanted) chosen = target;
            names.append(target.name).append("\n");
        }
    }
    if (!chosen.run) {
        std::fputs(names.c_str(), stdout);
        std::exit(wanted ? EXIT_FAILURE : EXIT_SUCCESS);
    }
    if (const char* folder = std::getenv("ZELK_FUZZ_SEEDS")) {
        int number = 0;
        for (const Bytes& seed : chosen.seeds()) {
            zelk::test::writeBytes(std::string(folder) + "/seed" + std::to_string(++number), seed);
        }
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    chosen.run({data, size});
    return 0;
}
