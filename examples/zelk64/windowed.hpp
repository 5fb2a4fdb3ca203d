#pragma once

#include "machine.hpp"
#include "options.hpp"

namespace zelk64 {

/// Shows the machine in a window, with sound and a joystick where there are any, until Ctrl+C or the last of the
/// frames asked for. Gives false, with the machine untouched, when no window can be opened. Throws a
/// std::runtime_error that names a file which cannot be used.
bool runInWindow(Machine& machine, const Options& options);

}  // namespace zelk64
