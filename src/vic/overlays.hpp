#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <span>

#include "framework/memory.hpp"

namespace zelk::vic {

/// A line of text in the machine's own characters, drawn over the picture.
struct Overlay {
    static constexpr int kMaxCodes = 80;

    uint8_t colour = 0;
    std::array<uint32_t, kMaxCodes> codes{};
    int count = 0;
    int row = 0;  ///< of the glyphs, drawn next
    int y = 0;    ///< the raster line of row 0
    int x = 0;    ///< the column in the plane
};

/// The overlays by their keys, which give the order of drawing. Any thread may change them.
class Overlays {
public:
    void setCharacterRom(NativeMemory* rom) { characterRom_ = rom; }

    void add(int key, int x, int y, uint8_t colour, int count, const uint32_t* codes);
    void setText(int key, uint8_t colour, int count, const uint32_t* codes);
    void setPosition(int key, int x, int y);
    void remove(int key);

    void draw(int line, std::span<uint8_t> pixels) {
        if (any_.load(std::memory_order_relaxed)) drawAll(line, pixels);
    }

private:
    void drawAll(int line, std::span<uint8_t> pixels);
    void drawRow(const Overlay& overlay, std::span<uint8_t> pixels) const;

    std::atomic<bool> any_ = false;
    NativeMemory* characterRom_ = nullptr;
    std::mutex mutex_;
    std::map<int, Overlay> overlays_;
};

}  // namespace zelk::vic
