// A small host for the library, on its public classes alone.

#include <cstdlib>
#include <exception>
#include <iostream>

#include "headless.hpp"
#include "machine.hpp"
#include "options.hpp"

int main(int argc, char** argv) {
    const auto parsed = zelk64::parseOptions(argc, argv);
    if (const int* status = std::get_if<int>(&parsed)) return *status;
    const auto& options = std::get<zelk64::Options>(parsed);

    try {
        zelk64::Machine machine(options);
        zelk64::runHeadless(machine, options);
    } catch (const std::exception& error) {
        std::cerr << "zelk64: " << error.what() << '\n';
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
