#pragma once

#include <optional>
#include <string_view>

namespace zelk {

/// The contents of a file of the folder `resources`, named by its path there ("keymaps/us.txt"). They stay valid as
/// long as the library is loaded, and a zero byte follows them.
std::optional<std::string_view> findResource(std::string_view name);

}  // namespace zelk
