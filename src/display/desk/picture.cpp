/*
 * Paints a picture on the CPU as rows of RGBA bytes. The constructor fills them from a colour
 * function, the fills and the text mix over them, and toTexture passes them on. All mixing goes
 * through blend, which clips to the picture, so shapes may reach over its edges.
 */
#include "display/desk/picture.hpp"

#include <glm/common.hpp>
#include <glm/geometric.hpp>

namespace zelk {
namespace {

/// The height of a capital letter as a share of the font's size.
constexpr float kCapitalHeight = 0.69f;

glm::u8vec4 toPixel(Picture::Colour colour) {
    // The added half turns truncation into rounding: 0.5 gives 128, and 1 gives 255.5, which is
    // cut to 255.
    return {glm::clamp(colour, 0.0f, 1.0f) * 255.0f + 0.5f, 255};
}

float measure(platform::Font& font, int size, std::u32string_view text) {
    float width = 0;
    for (const char32_t character : text) width += font.rasterise(character, size).advance;
    return width;
}

}  // namespace

Picture::Picture(int width, int height, const std::function<Colour(glm::vec2)>& colourAt)
    : width_(width), height_(height) {
    pixels_.reserve(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) pixels_.push_back(toPixel(colourAt({(x + 0.5f) / width, (y + 0.5f) / height})));
    }
}

void Picture::blend(int x, int y, Colour colour, float coverage) {
    if (x < 0 || x >= width_ || y < 0 || y >= height_ || coverage <= 0) return;
    glm::u8vec4& pixel = pixels_[y * width_ + x];
    pixel = toPixel(glm::mix(Colour(pixel) / 255.0f, colour, std::min(coverage, 1.0f)));
}

void Picture::fill(glm::ivec2 from, glm::ivec2 to, Colour colour) {
    for (int y = from.y; y < to.y; ++y) {
        for (int x = from.x; x < to.x; ++x) blend(x, y, colour, 1);
    }
}

void Picture::fillDisc(glm::vec2 centre, float radius, Colour colour) {
    const glm::ivec2 from = centre - radius - 1.0f;
    const glm::ivec2 to = centre + radius + 1.0f;
    for (int y = from.y; y <= to.y; ++y) {
        // With a radius of 5, a pixel 4.7 from the centre gets a coverage of 0.3, one within 4
        // gets the full colour, and blend skips what lies beyond 5.
        for (int x = from.x; x <= to.x; ++x) blend(x, y, colour, radius - glm::distance(centre, glm::vec2(x, y)));
    }
}

void Picture::write(platform::Font& font, int size, glm::vec2 centre, float room, Colour colour,
                    std::string_view text) {
    const std::u32string characters = platform::decodeUtf8(text);
    float width = measure(font, size, characters);
    if (width > room) {
        size = static_cast<int>(size * room / width);
        // Advances need not shrink in exact proportion to the size, so the centring needs a fresh
        // width.
        width = measure(font, size, characters);
    }

    float pen = centre.x - width / 2;
    // This centres the capitals: at size 100 the baseline lies 34.5 pixels below the centre,
    // before the cut to a whole pixel.
    const int baseline = static_cast<int>(centre.y + size * kCapitalHeight / 2);
    for (const char32_t character : characters) {
        const platform::Glyph glyph = font.rasterise(character, size);
        // Only the corner is rounded. The pen keeps its fraction, so errors do not add up along
        // the line.
        const glm::ivec2 corner{static_cast<int>(pen + 0.5f) + glyph.left, baseline - glyph.top};
        for (int y = 0; y < glyph.height; ++y) {
            for (int x = 0; x < glyph.width; ++x) {
                blend(corner.x + x, corner.y + y, colour, glyph.coverage[y * glyph.width + x] / 255.0f);
            }
        }
        pen += glyph.advance;
    }
}

platform::Texture Picture::toTexture() const {
    return {platform::PixelFormat::Rgba, width_, height_, platform::Filter::Mipmapped, pixels_.data()};
}

}  // namespace zelk
