#pragma once

#include <string>

namespace zelk::platform {

/// The language that the user wants messages in, such as "de"; empty or "C" when there is no wish.
std::string userLanguage();

}  // namespace zelk::platform
