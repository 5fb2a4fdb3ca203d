#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zelk::platform {

/// One character as a grey picture.
struct Glyph {
    int left = 0;  ///< From the pen to the first column.
    int top = 0;   ///< From the baseline up to the first row.
    int width = 0;
    int height = 0;
    float advance = 0;
    std::vector<uint8_t> coverage;  ///< Packed rows, top row first.
};

/// An installed typeface. Sizes are the height of an em in pixels. For one thread at a time.
class Font {
public:
    enum class Style { Regular, Bold, BoldItalic };

    /// Takes the best match that is installed. Throws std::runtime_error when there is no font at all.
    Font(const std::string& family, Style style);
    ~Font();

    /// `shift` is the fraction of a pixel by which the pen stands to the right of a pixel's edge.
    Glyph rasterise(char32_t character, int size, float shift = 0);

    /// From the top of a line to its baseline.
    float ascent(int size) const;
    float lineHeight(int size) const;

private:
    struct Face;
    std::unique_ptr<Face> face_;
};

/// A byte that is no part of a valid sequence is taken as Latin-1.
std::u32string decodeUtf8(std::string_view text);

}  // namespace zelk::platform
