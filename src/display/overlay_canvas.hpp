#pragma once

#include <string_view>
#include <vector>

#include "display/brushes.hpp"
#include "display/glyph_atlas.hpp"
#include "platform/graphics/geometry.hpp"
#include "platform/graphics/program.hpp"
#include "platform/graphics/render_target.hpp"

namespace zelk {

/// In pixels from the top left corner of the target.
struct Rect {
    float left;
    float top;
    float right;
    float bottom;
};

/// The value is the size in pixels.
enum class TextFormat { Small = 12, Large = 16 };

/// Collects flat shapes and text, and draws them in that order with one call to the GPU.
class OverlayCanvas {
public:
    OverlayCanvas();

    void fillRectangle(const Rect& rect, Brush brush);
    void fillRoundedRectangle(const Rect& rect, int radius, Brush brush);

    /// Draws UTF-8 text from its top left corner, with a black shadow one pixel up and to the left. Lines break
    /// between words to keep within `width`; nothing is cut off.
    void drawText(TextFormat format, Brush brush, float x, float y, float width, std::string_view text);

    bool isEmpty() const { return vertices_.empty(); }

    /// Draws what has been collected, and forgets it.
    void flush(const platform::RenderTarget& target);

private:
    struct Vertex {
        glm::vec2 pixel;
        glm::vec2 texCoord;
        Brush brush;
    };

    void addQuad(glm::vec2 from, glm::vec2 to, glm::vec2 uvFrom, glm::vec2 uvTo, Brush brush);
    void addText(int size, Brush brush, glm::vec2 corner, float width, std::u32string_view text);
    float measure(int size, std::u32string_view text);

    platform::Font font_;
    GlyphAtlas atlas_;
    platform::Program program_;
    platform::Geometry geometry_;
    std::vector<Vertex> vertices_;
    std::vector<uint32_t> indices_;
};

}  // namespace zelk
