#pragma once

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <zelk/runtime.hpp>

namespace zelk64 {

/// The library writes a bitmap without saying how that went, so the file is looked at before and after. Both throw a
/// std::runtime_error.
class Screenshot {
public:
    explicit Screenshot(const std::string& path) : path_(path) {
        if (!std::ofstream(path_, std::ios::app)) fail();
    }

    void takeOfNextFrame(ZelkRuntime::Computer& computer) const { computer.saveNextFrame(path_); }

    void check(bool ntsc) const {
        const uintmax_t pixels = ntsc ? 520 * 263 : 504 * 312;
        std::error_code notRegular;
        const uintmax_t size = std::filesystem::file_size(path_, notRegular);
        if (!notRegular && size < pixels * sizeof(uint32_t)) fail();
    }

private:
    [[noreturn]] void fail() const { throw std::runtime_error(path_ + ": cannot be written"); }

    std::string path_;
};

}  // namespace zelk64
