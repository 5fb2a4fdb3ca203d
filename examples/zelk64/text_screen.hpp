#pragma once

#include <string>
#include <zelk/runtime.hpp>

namespace zelk64 {

/// The 25 lines of the screen that the video chip shows, in ASCII and without blanks at their ends.
std::string readTextScreen(ZelkRuntime::Computer& computer);

}  // namespace zelk64
