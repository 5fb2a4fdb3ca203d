#include "display/layers/layer_mesh.hpp"

#include <algorithm>

#include "zelk/runtime.hpp"

namespace zelk {
namespace {

using Cell = PixelGrid::Cell;

/// One of the four ways from a pixel to a neighbour, and the side of a block that faces that way.
struct Direction {
    glm::vec2 vector;
    int step;  ///< In the grid's indices.
    float shade;
};

/// Clockwise from the top. Corner `n` lies between the sides `n` and `n + 1`, and is where side `n` ends.
constexpr int kSides = 4;
constexpr Direction kDirections[kSides] = {
    {{0, 1}, PixelGrid::kStride, 0.8f},
    {{1, 0}, 1, 0.6f},
    {{0, -1}, -PixelGrid::kStride, 0.5f},
    {{-1, 0}, -1, 0.7f},
};

constexpr const Direction& direction(int side) {
    return kDirections[side % kSides];
}

constexpr float kBrightnessAtTheBack = 0.5f;
constexpr glm::vec4 kVeilColour{0.3f, 0.3f, 0.3f, 0.5f};

// The lengths below are in blocks.

/// What a bevel takes from both sides of a corner. A fillet takes the rest of the side, so that the two make one
/// straight slope out of a flight of steps.
constexpr float kBevel = 1.0f / 3;
constexpr float kFillet = 1 - kBevel;

/// Merged faces meet in the middle of each other's edges, where rounding would leave pinholes if they only touched.
constexpr float kOverlap = 1.0f / 256;

/// Keeps the veil from fighting with the fillets that share its pixels.
constexpr float kVeilDepth = 1.0f / 16;

glm::u8vec4 toBytes(glm::vec4 colour) {
    return colour * 255.0f + 0.5f;
}

glm::vec4 frontColour(glm::vec3 colour, bool selected) {
    return {selected ? 1.0f - colour : colour, 1};
}

/// Makes triangles of the last vertices, which are the corners of a convex polygon.
void closePolygon(Triangles& triangles, size_t corners) {
    const auto first = static_cast<uint32_t>(triangles.vertices.size() - corners);
    for (uint32_t corner = first + 2; corner < triangles.vertices.size(); ++corner) {
        for (const uint32_t index : {first, corner - 1, corner}) triangles.indices.push_back(index);
    }
}

class Mesher {
public:
    Mesher(const PixelGrid& grid, const LayerLayout& layout, bool smooth, LayerMesh& mesh)
        : grid_(grid), layout_(layout), smooth_(smooth), mesh_(mesh), hasFront_(PixelGrid::kCellCount) {
        for (size_t index = 0; index < palette_.size(); ++index) {
            const uint32_t argb = ZelkRuntime::palette()[index];
            palette_[index] = glm::vec3(argb >> 16 & 0xFF, argb >> 8 & 0xFF, argb & 0xFF) / 255.0f;
        }
    }

    void run() {
        // Outlines come first, since they take the bevelled pixels out of the fronts that are merged.
        forEachPixel([this](Pixel pixel) {
            if (!isInPlainArea(pixel.index)) addOutline(pixel);
        });
        forEachPixel([this](Pixel pixel) {
            const Cell cell = grid_[pixel.index];
            if (!hasFront_[pixel.index] && (!cell.isEmpty() || cell.selected)) addMergedFront(pixel);
        });
    }

private:
    struct Pixel {
        int index;
        int column;
        int row;

        /// On the layer's grid.
        glm::vec2 corner(int number) const {
            return glm::vec2(column, row) + 0.5f + (direction(number).vector + direction(number + 1).vector) / 2.0f;
        }
    };

    static void forEachPixel(const auto& visit) {
        for (int row = 0; row < kLayerHeight; ++row) {
            for (int column = 0; column < kLayerWidth; ++column) visit({PixelGrid::indexOf(column, row), column, row});
        }
    }

    // ---- Shapes -----------------------------------------------------------------------------------------------------

    bool isInPlainArea(int index) const {
        return std::ranges::all_of(kDirections,
                                   [&](const auto& way) { return grid_[index + way.step] == grid_[index]; });
    }

    bool isOpen(int index, int side) const { return !grid_.joins(index, index + direction(side).step); }

    /// A block loses a corner that no other block touches.
    bool hasBevel(int index, int corner) const {
        const int first = direction(corner).step;
        const int second = direction(corner + 1).step;
        return smooth_ && grid_[index + first].isEmpty() && grid_[index + second].isEmpty() &&
               grid_[index + first + second].isEmpty();
    }

    /// An empty pixel gets a corner piece between two blocks.
    bool hasFillet(int index, int corner) const {
        return smooth_ && grid_[index].isEmpty() && !isOpen(index, corner) && !isOpen(index, corner + 1);
    }

    /// How far a fillet reaches along one side of its pixel. Two on the same side leave a gap between them.
    float filletLength(int index, int side) const {
        return hasFillet(index, side) && hasFillet(index, side + kSides - 1) ? kBevel : kFillet;
    }

    /// How much of a block's open side is cut off or covered at one end: `corner` is `side` or the one before it.
    float hiddenLength(int index, int side, int corner) const {
        if (hasBevel(index, corner)) return kBevel;
        const int beyond = index + direction(side).step;
        const int mirroredCorner = corner == side ? side + 1 : side + 2;
        const bool isCovered = grid_[beyond].surface == grid_[index].surface && hasFillet(beyond, mirroredCorner);
        return isCovered ? filletLength(beyond, side + 2) : 0;
    }

    // ---- Faces ------------------------------------------------------------------------------------------------------

    void addOutline(Pixel pixel) {
        if (grid_[pixel.index].isEmpty()) {
            for (int corner = 0; corner < kSides; ++corner) {
                if (hasFillet(pixel.index, corner)) addFillet(pixel, corner);
            }
            return;
        }
        for (int side = 0; side < kSides; ++side) {
            if (isOpen(pixel.index, side)) addMergedSide(pixel, side);
        }
        addBevels(pixel);
    }

    /// The first block of a run adds the side for all of them.
    void addMergedSide(Pixel pixel, int side) {
        const Direction& along = direction(side + 1);
        const auto isInRun = [&](int index) { return grid_[index] == grid_[pixel.index] && isOpen(index, side); };
        if (isInRun(pixel.index - along.step)) return;

        int last = pixel.index;
        float length = 1;
        for (; isInRun(last + along.step); last += along.step) ++length;

        const int firstCorner = side + kSides - 1;
        const float from = hiddenLength(pixel.index, side, firstCorner);
        const float to = length - hiddenLength(last, side, side);
        if (to - from < kOverlap) return;
        const glm::vec2 start = pixel.corner(firstCorner);
        addSide(pixel, start + along.vector * from, start + along.vector * to,
                colourAt(pixel.index) * direction(side).shade);
    }

    void addBevels(Pixel pixel) {
        std::array<glm::vec2, 2 * kSides> outline;
        size_t corners = 0;
        for (int corner = 0; corner < kSides; ++corner) {
            const glm::vec2 point = pixel.corner(corner);
            if (hasBevel(pixel.index, corner)) {
                const glm::vec2 from = outline[corners++] = point - direction(corner + 1).vector * kBevel;
                const glm::vec2 to = outline[corners++] = point - direction(corner).vector * kBevel;
                addSide(pixel, from, to, colourAt(pixel.index) * shadeOfCorner(corner));
            } else {
                outline[corners++] = point;
            }
        }
        if (corners == kSides) return;
        addFront(pixel, std::span(outline).first(corners), colourAt(pixel.index));
        hasFront_[pixel.index] = true;
    }

    void addFillet(Pixel pixel, int corner) {
        const Direction& first = direction(corner);
        const Direction& second = direction(corner + 1);
        const int diagonal = pixel.index + first.step + second.step;
        const glm::vec3 sum = colourAt(pixel.index + first.step) + colourAt(pixel.index + second.step);
        const glm::vec3 colour = grid_.joins(pixel.index, diagonal) ? (sum + colourAt(diagonal)) / 3.0f : sum / 2.0f;

        const glm::vec2 point = pixel.corner(corner);
        const glm::vec2 from = point - second.vector * filletLength(pixel.index, corner);
        const glm::vec2 to = point - first.vector * filletLength(pixel.index, corner + 1);
        addFront(pixel, std::array{from, point, to}, colour);
        addSide(pixel, to, from, colour * shadeOfCorner(corner + 2));
    }

    /// Covers a rectangle of like pixels: as many as follow in this row, then as many such rows as lie above.
    void addMergedFront(Pixel pixel) {
        const Cell cell = grid_[pixel.index];
        const auto likeInRow = [&](int first, int limit) {
            int count = 0;
            while (count < limit && grid_[first + count] == cell && !hasFront_[first + count]) ++count;
            return count;
        };

        const int width = likeInRow(pixel.index, kLayerWidth - pixel.column);
        int height = 0;
        for (int first = pixel.index; likeInRow(first, width) == width; first += PixelGrid::kStride, ++height) {
            std::fill_n(hasFront_.begin() + first, width, true);
        }

        const float overlap = cell.isEmpty() ? 0 : kOverlap;
        const glm::vec2 low = glm::vec2(pixel.column, pixel.row) - overlap;
        const glm::vec2 high = glm::vec2(pixel.column + width, pixel.row + height) + overlap;
        const std::array outline{low, glm::vec2(low.x, high.y), high, glm::vec2(high.x, low.y)};
        if (cell.isEmpty()) {
            addFlat(mesh_.veil, pixel, outline, kVeilDepth, kVeilColour);
        } else {
            addFront(pixel, outline, palette_[cell.colour]);
        }
    }

    // ---- Triangles --------------------------------------------------------------------------------------------------

    glm::vec3 colourAt(int index) const { return palette_[grid_[index].colour]; }
    const Surface& surfaceOf(Pixel pixel) const { return layout_.surface(grid_[pixel.index].surface); }
    static float shadeOfCorner(int corner) { return (direction(corner).shade + direction(corner + 1).shade) / 2; }

    void addFront(Pixel pixel, std::span<const glm::vec2> outline, glm::vec3 colour) {
        addFlat(mesh_.blocks, pixel, outline, 0, frontColour(colour, grid_[pixel.index].selected));
    }

    void addFlat(Triangles& triangles, Pixel pixel, std::span<const glm::vec2> outline, float depth, glm::vec4 colour) {
        const glm::u8vec4 bytes = toBytes(colour);
        for (const glm::vec2 point : outline) triangles.vertices.push_back({surfaceOf(pixel).at(point, depth), bytes});
        closePolygon(triangles, outline.size());
    }

    /// The wall behind a stretch of a clockwise outline.
    void addSide(Pixel pixel, glm::vec2 from, glm::vec2 to, glm::vec3 colour) {
        const Surface& surface = surfaceOf(pixel);
        const glm::u8vec4 front = toBytes({colour, 1});
        const glm::u8vec4 back = toBytes({colour * kBrightnessAtTheBack, 1});
        std::vector<VoxelVertex>& vertices = mesh_.blocks.vertices;
        vertices.push_back({surface.at(from), front});
        vertices.push_back({surface.at(from, surface.thickness()), back});
        vertices.push_back({surface.at(to, surface.thickness()), back});
        vertices.push_back({surface.at(to), front});
        closePolygon(mesh_.blocks, 4);
    }

    const PixelGrid& grid_;
    const LayerLayout& layout_;
    const bool smooth_;
    LayerMesh& mesh_;
    std::vector<uint8_t> hasFront_;
    std::array<glm::vec3, kNoLayerPixel> palette_;
};

}  // namespace

void LayerMesh::build(std::span<const uint8_t> pixels, const LayerLayout& layout, const LayerLook& look) {
    for (Triangles* triangles : {&blocks, &veil}) {
        triangles->vertices.clear();
        triangles->indices.clear();
    }
    const PixelGrid grid(pixels, layout, look);
    Mesher(grid, layout, !look.simple, *this).run();
}

}  // namespace zelk
