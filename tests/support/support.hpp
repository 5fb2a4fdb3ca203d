#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// What all tests and benchmarks share. It links nothing of Zelk, so it suits tests of the shared libraries too.
namespace zelk::test {

/// A fresh folder that goes away with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    /// Ends with a separator, as a trace directory must.
    const std::string& path() const { return path_; }
    std::string file(std::string_view name) const { return path_ + std::string(name); }

private:
    std::string path_;
};

/// These throw when the file cannot be read or written.
std::vector<uint8_t> readBytes(const std::string& path);
std::string readText(const std::string& path);
void writeBytes(const std::string& path, std::span<const uint8_t> bytes);
void writeText(const std::string& path, std::string_view text);

/// The standard output of a shell command. Throws when it fails.
std::string outputOf(const std::string& command);

/// A 6502 program built by zelk_add_program.
std::string programPath(std::string_view name);

/// A free firmware image: "kernal", "basic" or "chargen".
std::string romPath(std::string_view name);

/// Polls until the condition holds. Gives false only after so long that it never will.
[[nodiscard]] bool eventually(const std::function<bool()>& condition);

}  // namespace zelk::test
