#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zelk {

/// A file that a front end names. Nothing when it cannot be read or its path is too long.
std::optional<std::vector<uint8_t>> readBinaryFile(const std::string& path);
/// The same with "\n" for its line ends.
std::optional<std::string> readTextFile(const std::string& path);

}  // namespace zelk
