#pragma once

#include <glm/vec2.hpp>
#include <unordered_map>

#include "platform/graphics/texture.hpp"
#include "platform/text/font.hpp"

namespace zelk {

/// One texture with every shape that the overlays have needed so far.
class GlyphAtlas {
public:
    /// A shape's place in the texture. Once the texture is full, new shapes are empty.
    struct Entry {
        glm::vec2 offset{0};  ///< From the pen on the baseline to the top left corner, in pixels.
        glm::vec2 size{0};
        glm::vec2 uvFrom{0};
        glm::vec2 uvTo{0};
        float advance = 0;
    };

    /// Each character is kept at this many pen positions within a pixel, so that text is evenly spaced.
    static constexpr int kPhases = 3;

    explicit GlyphAtlas(platform::Font& font);

    const Entry& character(char32_t character, int size, int phase);
    const Entry& disc(int radius);

    /// A place where the texture is fully covered.
    glm::vec2 solid() const { return solid_; }

    void bind() const { texture_.bind(); }

private:
    Entry add(const platform::Glyph& glyph);

    platform::Font& font_;
    platform::Texture texture_;
    std::unordered_map<uint64_t, Entry> characters_;
    std::unordered_map<int, Entry> discs_;
    glm::ivec2 next_{0};
    int shelfHeight_ = 0;
    glm::vec2 solid_;
};

}  // namespace zelk
