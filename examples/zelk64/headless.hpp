#pragma once

#include "machine.hpp"
#include "options.hpp"

namespace zelk64 {

/// Runs the frames, prints the text screen and writes the bitmap. Throws a std::runtime_error when that fails.
void runHeadless(Machine& machine, const Options& options);

}  // namespace zelk64
