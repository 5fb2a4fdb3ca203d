#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Paths are UTF-8 on every platform.
namespace zelk::platform {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::filesystem::path toPath(std::string_view utf8);
std::string fromPath(const std::filesystem::path& path);

/// The path of `name` inside `directory`; an empty directory is the current one.
std::string joinPath(std::string_view directory, std::string_view name);

/// Opens a file with a mode of `fopen`; null, with `errno` set, when that fails.
File openFile(std::string_view path, const char* mode);

/// The whole of a regular file. Nothing for a folder, a device or pipe (which might never end), a file of more
/// than a gigabyte, or one that cannot be read.
std::optional<std::vector<uint8_t>> readFile(std::string_view path);

/// Writes beside the target and renames over it, so that the old file stays whole on any failure.
/// Gives 0 or the error number.
[[nodiscard]] int replaceFile(std::string_view path, std::span<const uint8_t> bytes);
[[nodiscard]] int replaceFile(std::string_view path, std::string_view text);

}  // namespace zelk::platform
