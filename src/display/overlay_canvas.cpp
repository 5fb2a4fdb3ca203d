/*
 * Gathers rectangles, rounded panels and text as quads in one vertex list and one index list, then
 * sends them to the GPU in a single draw. Every shape ends in addQuad; solid fills use one point
 * of the glyph atlas as their texture, so they share program and texture with the text. Quads keep
 * the order of the calls, so later shapes cover earlier ones. Nothing reaches the target before
 * flush, which empties both lists for the next round.
 */
#include "display/overlay_canvas.hpp"

#include <cmath>

#include "display/shaders.hpp"
#include "platform/graphics/draw_state.hpp"

namespace zelk {

OverlayCanvas::OverlayCanvas()
    : font_("Arial", platform::Font::Style::Regular),
      atlas_(font_),
      program_(loadProgram("overlay")),
      geometry_(sizeof(Vertex), {{offsetof(Vertex, pixel), 2},
                                 {offsetof(Vertex, texCoord), 2},
                                 {offsetof(Vertex, brush), 4, platform::VertexAttribute::Type::UnitByte}}) {}

void OverlayCanvas::addQuad(glm::vec2 from, glm::vec2 to, glm::vec2 uvFrom, glm::vec2 uvTo, Brush brush) {
    // Indices count from the vertices already there: the second quad starts at 4 and adds 4, 5, 6
    // and 4, 6, 7.
    const auto first = static_cast<uint32_t>(vertices_.size());
    vertices_.insert(vertices_.end(), {{from, uvFrom, brush},
                                       {{to.x, from.y}, {uvTo.x, uvFrom.y}, brush},
                                       {to, uvTo, brush},
                                       {{from.x, to.y}, {uvFrom.x, uvTo.y}, brush}});
    indices_.insert(indices_.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
}

void OverlayCanvas::fillRectangle(const Rect& rect, Brush brush) {
    addQuad({rect.left, rect.top}, {rect.right, rect.bottom}, atlas_.solid(), atlas_.solid(), brush);
}

void OverlayCanvas::fillRoundedRectangle(const Rect& rect, int radius, Brush brush) {
    const auto r = static_cast<float>(radius);
    // The three strips meet without overlapping, so a translucent brush is blended only once at
    // each pixel.
    const Rect inner{rect.left + r, rect.top + r, rect.right - r, rect.bottom - r};
    fillRectangle({inner.left, rect.top, inner.right, inner.top}, brush);
    fillRectangle({rect.left, inner.top, rect.right, inner.bottom}, brush);
    fillRectangle({inner.left, inner.bottom, inner.right, rect.bottom}, brush);

    // Each corner is the same quarter of a disc, mirrored.
    const GlyphAtlas::Entry& disc = atlas_.disc(radius);
    const glm::vec2 centre = (disc.uvFrom + disc.uvTo) / 2.0f;
    // The first point is the outer corner and the second the inner one, so swapped coordinates
    // mirror the disc's top left quarter.
    addQuad({rect.left, rect.top}, {inner.left, inner.top}, disc.uvFrom, centre, brush);
    addQuad({rect.right, rect.top}, {inner.right, inner.top}, disc.uvFrom, centre, brush);
    addQuad({rect.left, rect.bottom}, {inner.left, inner.bottom}, disc.uvFrom, centre, brush);
    addQuad({rect.right, rect.bottom}, {inner.right, inner.bottom}, disc.uvFrom, centre, brush);
}

void OverlayCanvas::drawText(TextFormat format, Brush brush, float x, float y, float width, std::string_view text) {
    const std::u32string characters = platform::decodeUtf8(text);
    const int size = static_cast<int>(format);
    addText(size, brushes::kBlack, {x - 1, y - 1}, width, characters);
    addText(size, brush, {x, y}, width, characters);
}

float OverlayCanvas::measure(int size, std::u32string_view text) {
    float width = 0;
    for (const char32_t character : text) width += atlas_.character(character, size, 0).advance;
    return width;
}

void OverlayCanvas::addText(int size, Brush brush, glm::vec2 corner, float width, std::u32string_view text) {
    glm::vec2 pen{corner.x, corner.y + font_.ascent(size)};
    for (size_t i = 0; i < text.size(); ++i) {
        const bool startsWord = i > 0 && text[i - 1] == ' ' && text[i] != ' ';
        // Only the start of a word after a space can break the line, so a word wider than the line
        // runs past its edge. For the last word find gives npos, and substr stops at the end of
        // the text.
        if (startsWord && pen.x + measure(size, text.substr(i, text.find(' ', i) - i)) > corner.x + width) {
            pen = {corner.x, pen.y + font_.lineHeight(size)};
        }

        const float column = std::floor(pen.x);
        // The fraction of the pen's column picks the glyph's phase: with 4 phases, 10.6 gives
        // column 10 and phase 2. A pen just below zero can round to a fraction of 1, which the
        // limit keeps in range.
        const int phase = std::min(static_cast<int>((pen.x - column) * GlyphAtlas::kPhases), GlyphAtlas::kPhases - 1);
        const GlyphAtlas::Entry& glyph = atlas_.character(text[i], size, phase);
        const glm::vec2 from = glm::vec2(column, std::round(pen.y)) + glyph.offset;
        if (glyph.size.x > 0) addQuad(from, from + glyph.size, glyph.uvFrom, glyph.uvTo, brush);
        pen.x += glyph.advance;
    }
}

void OverlayCanvas::flush(const platform::RenderTarget& target) {
    if (isEmpty()) return;
    target.bind();
    platform::setDrawState({.blended = true});
    program_.use();
    program_.set("targetSize", glm::vec2(target.width(), target.height()));
    atlas_.bind();
    geometry_.assign(vertices_, indices_);
    geometry_.draw();
    vertices_.clear();
    indices_.clear();
}

}  // namespace zelk
