// A small host for the library, on its public classes alone.

#include <cstdlib>
#include <iostream>
#include <stdexcept>

#include "headless.hpp"
#include "machine.hpp"
#include "options.hpp"
#include "windowed.hpp"

// Help or a bad option ends the program before the machine is built from any file.
int main(int argc, char** argv) {
    try {
        const auto parsed = zelk64::parseOptions(argc, argv);
        if (const int* status = std::get_if<int>(&parsed)) return *status;
        const auto& options = std::get<zelk64::Options>(parsed);

        zelk64::Machine machine(options);
        if (!options.headless) {
#ifdef ZELK64_HAS_WINDOW
            // A false result comes before the clock is started, so the same machine can still go
            // to runHeadless() below.
            if (zelk64::runInWindow(machine, options)) return EXIT_SUCCESS;
#endif
            // Recording needs the window, so this is an error rather than a headless run that
            // leaves no video.
            if (options.record) throw std::runtime_error("--record needs a window, and none can be opened");
            std::cerr << "zelk64: there is no display to open a window on, so it runs headless.\n";
        }
        zelk64::runHeadless(machine, options);
    } catch (const std::exception& error) {
        std::cerr << "zelk64: " << error.what() << '\n';
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
