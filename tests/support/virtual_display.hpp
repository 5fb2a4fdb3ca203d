#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zelk::test {

/// Pixels of 0xRRGGBB, the top row first.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    uint32_t at(int x, int y) const { return pixels.at(static_cast<size_t>(y) * width + x) & 0xFFFFFF; }
    Image crop(int x, int y, int cropWidth, int cropHeight) const;
    int count(uint32_t colour) const;

    bool operator==(const Image&) const = default;
};

/// An X server of its own, on which all windows of this process and of its children open, in English. Make it before
/// anything that starts a thread, and keep it until the last window has closed.
class VirtualDisplay {
public:
    static constexpr int kWidth = 1280;
    static constexpr int kHeight = 800;

    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    /// Fullscreen needs one. Without it a window has no frame and lies exactly where it is put.
    void startWindowManager();

    /// Runs xdotool, as in `input("keydown a")`, and gives what it prints.
    std::string input(const std::string& arguments) const;

    /// What a part of the screen shows now.
    Image grab(int x, int y, int width, int height) const;

private:
    std::vector<pid_t> processes_;
};

}  // namespace zelk::test
