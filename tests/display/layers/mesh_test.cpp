/*
 * Checks where groups place their corners in space, and which triangles the mesh of a layer is
 * made of. The mesh tests write colour numbers into the pixels, build the mesh, and then ask which
 * faces cover a point or where the walls run. They compare this with rules worked out from the
 * pixels alone, so they do not depend on how the mesh splits its surfaces into triangles. Only the
 * search for walls relies on the order of the vertices.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <map>
#include <random>

#include "display/layers/layer_mesh.hpp"
#include "display/layers/layer_transform_groups.hpp"

namespace zelk {
namespace {

using Colour = std::array<int, 4>;
using Colours = std::vector<Colour>;

constexpr uint8_t kBlack = 0, kWhite = 1, kRed = 2;
constexpr Colour kFronts[] = {{0, 0, 0, 255}, {255, 255, 255, 255}, {136, 0, 0, 255}};

TEST(Surface, GroupsAreMovedStretchedAndTurnedAboutTheirMiddle) {
    // Unmoved, this reaches from (0, 0, 0) to (0.1, 0.05, 0.02).
    const LayerTransformGroup plain{.rect = {200, 134, 219, 125}, .xTranspose = 300, .yTranspose = 375, .zExpand = 4};
    using Change = void (*)(LayerTransformGroup&);
    // The middle is (0.05, 0.025, 0.01), and the corner lies (0.05, 0.025) from it. A quarter turn
    // about z makes that (-0.025, 0.05), which gives (0.025, 0.075).
    const std::pair<Change, glm::vec3> topRightCorners[] = {
        {[](auto&) {}, {0.1, 0.05, 0}},
        {[](auto& group) { group.xTranspose = group.yTranspose = group.zTranspose = 999; }, {3.595, 3.17, 4.995}},
        {[](auto& group) { group.xRot = 90; }, {0.1, 0.035, 0.035}},
        {[](auto& group) { group.yRot = 90; }, {0.04, 0.05, -0.04}},
        {[](auto& group) { group.zRot = 90; }, {0.025, 0.075, 0}},
        {[](auto& group) { group.xRot = group.yRot = group.zRot = 90; }, {0.04, 0.05, -0.04}},
        // Eleven blocks right of the centre pixel and six above it; the scales go on beyond the last row and column.
        {[](auto& group) { group.xScale2 = 10, group.yScale2 = 20; }, {0.045 + 0.055 * 11, 0.02 + 0.03 * 21, 0}},
        {[](auto& group) { group.xScale1 = group.xScale2 = 2, group.zRot = 180; }, {-0.045, 0, 0}},
    };
    for (const auto& entry : topRightCorners) {
        // Each change works on a fresh copy, so the cases do not add up.
        LayerTransformGroup group = plain;
        entry.first(group);
        EXPECT_LT(glm::distance(Surface(group).at({220, 135}), entry.second), 1e-5) << &entry - topRightCorners;
    }
}

/// Looks at the mesh of layer 0, in blocks from its bottom left corner.
class LayerMeshTest : public testing::Test {
protected:
    struct Wall {
        glm::vec2 from;
        glm::vec2 to;
        Colour front;
        Colour back;
    };

    // Here y counts upwards from the bottom, while the pixels are stored with the top row first.
    // So pixel(0, 0) is the first one of the last row.
    uint8_t& pixel(int x, int y) { return pixels[(kLayerHeight - 1 - y) * kLayerWidth + x]; }
    void build(const LayerLook& look) { mesh.build(pixels, groups.layout(), look); }

    /// Fills a square in the layer's corner.
    void scatter(int size) {
        // The fixed seed gives the same pattern in every run. The choice 200 has to count as empty
        // like kNoLayerPixel, since there is no front colour for it.
        std::mt19937 random(1);
        constexpr uint8_t kChoices[] = {kWhite, kWhite, kRed, kNoLayerPixel, kNoLayerPixel, 200};
        for (int i = 0; i < size * size; ++i) pixel(i % size, i / size) = kChoices[random() % std::size(kChoices)];
    }

    static glm::vec2 placeOf(const VoxelVertex& vertex) {
        // Positions have their origin in the middle of the layer. The shift moves it to the bottom
        // left corner, so that whole numbers are the borders between blocks.
        return glm::vec2(vertex.position) / s_vicPixelSize + glm::vec2(200, 125);
    }
    static Colour colourOf(const VoxelVertex& v) { return {v.colour.r, v.colour.g, v.colour.b, v.colour.a}; }

    /// The colours of the clockwise triangles that cover a point.
    static Colours facesAt(const Triangles& triangles, glm::vec2 point) {
        Colours colours;
        for (size_t first = 0; first < triangles.indices.size(); first += 3) {
            const auto corner = [&](int n) { return triangles.vertices[triangles.indices[first + n % 3]]; };
            const auto isRightOf = [&](int n) {
                const glm::vec2 a = placeOf(corner(n)) - point, b = placeOf(corner(n + 1)) - point;
                // True when the point lies to the right of the edge from a to b. With a = (0, 1)
                // and b = (1, 0) this is 0 < 1. A point exactly on an edge is in no triangle, so
                // the tests use places such as 0.47 and 0.31 that avoid edges.
                return a.x * b.y < a.y * b.x;
            };
            if (isRightOf(0) && isRightOf(1) && isRightOf(2)) colours.push_back(colourOf(corner(0)));
        }
        return colours;
    }
    Colours frontsAt(float x, float y) const { return facesAt(mesh.blocks, {x, y}); }

    std::vector<Wall> walls() const {
        std::vector<Wall> found;
        const std::vector<VoxelVertex>& all = mesh.blocks.vertices;
        for (size_t i = 0; i + 3 < all.size(); ++i) {
            // A wall is four vertices in a row: front, back, back, front. The test on depth finds
            // the two in the middle, so a window that starts anywhere else does not match.
            if (all[i + 1].position.z < s_vicPixelSize || all[i + 2].position.z < s_vicPixelSize) continue;
            found.push_back({placeOf(all[i]), placeOf(all[i + 3]), colourOf(all[i]), colourOf(all[i + 1])});
        }
        return found;
    }

    std::vector<uint8_t> pixels = std::vector<uint8_t>(kLayerWidth * kLayerHeight, kNoLayerPixel);
    LayerTransformGroups groups{0};
    LayerMesh mesh;
};

TEST_F(LayerMeshTest, NormalHasOneFrontForEachBlockAndAWallForEachOpenSide) {
    constexpr int kSize = 14;
    scatter(kSize);
    // Columns 3 to 9 and rows 2 to 8, the same range as inGroup below. Blocks on either side of
    // its border need walls between them, because a group can move away from the rest.
    groups.addTransformGroup({3, 8, 9, 2});
    groups.buildVertices();
    build({.simple = true});

    const auto isBlock = [&](int x, int y) { return x >= 0 && y >= 0 && pixel(x, y) < kNoLayerPixel; };
    const auto inGroup = [](int x, int y) { return x >= 3 && x <= 9 && y >= 2 && y <= 8; };
    // Clockwise steps along the top, right, bottom and left side, with the shade of white there.
    constexpr std::array<int, 3> kSides[] = {{1, 0, 204}, {0, -1, 153}, {-1, 0, 128}, {0, 1, 179}};
    // The key is the block, the direction of its side and the shade. The count shows walls that
    // are drawn twice as well as those that are missing.
    std::map<std::array<int, 5>, int> expected, drawn;
    for (int i = 0; i < kSize * kSize; ++i) {
        const int x = i % kSize, y = i / kSize;
        EXPECT_EQ(frontsAt(x + 0.47f, y + 0.31f), isBlock(x, y) ? Colours{kFronts[pixel(x, y)]} : Colours{});
        // The neighbour beyond a side lies to the left of the step. For the top, with step (1, 0),
        // that is (x, y + 1).
        for (const auto& [dx, dy, white] : kSides) {
            const bool isOpen = !isBlock(x - dy, y + dx) || inGroup(x - dy, y + dx) != inGroup(x, y);
            if (isBlock(x, y) && isOpen) ++expected[{x, y, dx, dy, pixel(x, y) == kWhite ? white : 0}];
        }
    }
    for (const Wall& wall : walls()) {
        EXPECT_NEAR(wall.back[0], wall.front[0] / 2.0, 1);
        const glm::vec2 step = glm::round(glm::normalize(wall.to - wall.from));
        // A wall may span several blocks, so it is counted block by block. One from (2, 5) to (5,
        // 5) is sampled at 0.5, 1.5 and 2.5, and half a step to its right lie the blocks (2, 4),
        // (3, 4) and (4, 4).
        for (float along = 0.5f; along < glm::distance(wall.from, wall.to); ++along) {
            const glm::ivec2 block = wall.from + step * along + glm::vec2(step.y, -step.x) / 2.0f;
            ++drawn[{block.x, block.y, static_cast<int>(step.x), static_cast<int>(step.y), wall.front[1]}];
        }
    }
    EXPECT_EQ(drawn, expected);
}

TEST_F(LayerMeshTest, SmoothWallsRunExactlyRoundTheFronts) {
    scatter(12);
    build({});
    // Each wall adds one where it starts and takes one away where it ends, so closed outlines
    // leave zero everywhere. Rounding to thirds of a block makes ends that differ only by float
    // errors fall together.
    std::map<std::pair<long, long>, int> looseEnds;
    for (const Wall& wall : walls()) {
        const glm::vec2 step = glm::normalize(wall.to - wall.from);
        // The front is on the right of a wall's direction. A point just inside must be covered
        // exactly once, so gaps and overlaps both fail.
        const glm::vec2 point = glm::mix(wall.from, wall.to, 0.37f), inwards = glm::vec2(step.y, -step.x) * 0.02f;
        EXPECT_EQ(facesAt(mesh.blocks, point + inwards).size(), 1u) << point.x << ", " << point.y;
        EXPECT_EQ(facesAt(mesh.blocks, point - inwards).size(), 0u) << point.x << ", " << point.y;
        ++looseEnds[{std::lround(wall.from.x * 3), std::lround(wall.from.y * 3)}];
        --looseEnds[{std::lround(wall.to.x * 3), std::lround(wall.to.y * 3)}];
    }
    // Guards against passing with few walls or none.
    EXPECT_GT(looseEnds.size(), 200u);
    EXPECT_EQ(std::erase_if(looseEnds, [](const auto& end) { return end.second != 0; }), 0u);
}

TEST_F(LayerMeshTest, SmoothMakesASlopeOfStepsInTheMixedColour) {
    pixel(0, 2) = pixel(1, 1) = kWhite;
    pixel(2, 0) = pixel(0, 1) = kBlack;
    build({});
    // The three points checked for a colour lie on x + y = 3.6 and the empty ones on 3.7, so the
    // edge of the slope runs between. At (1.85, 1.85) it even cuts the corner off the white block.
    EXPECT_EQ(frontsAt(1.3f, 2.3f), (Colours{{170, 170, 170, 255}}));
    EXPECT_EQ(frontsAt(1.8f, 1.8f), Colours{kFronts[kWhite]});
    EXPECT_EQ(frontsAt(2.3f, 1.3f), (Colours{{128, 128, 128, 255}}));
    for (const float x : {1.35f, 1.85f, 2.35f}) EXPECT_EQ(frontsAt(x, 3.7f - x), Colours{}) << x;
}

TEST_F(LayerMeshTest, SelectionInvertsBlocksAndVeilsWhatIsEmptyOrTransparent) {
    pixel(0, 0) = pixel(1, 0) = kRed;
    pixel(2, 0) = kWhite;
    build({.simple = true, .selection = PixelRect{1, 0, 3, 0}, .transparentColours = {-1, kWhite}});
    const Colour veil{77, 77, 77, 128};
    // For each column, the fronts and then the veil. Column 0 is not selected, column 1 turns 136
    // into 255 - 136 = 119, column 2 is transparent, column 3 is empty, and column 4 lies outside
    // the selection.
    const std::pair<Colours, Colours> columns[] = {
        {{kFronts[kRed]}, {}}, {{{119, 255, 255, 255}}, {}}, {{}, {veil}}, {{}, {veil}}, {{}, {}}};
    for (int x = 0; x < std::ssize(columns); ++x) {
        EXPECT_EQ(std::pair(frontsAt(x + 0.47f, 0.31f), facesAt(mesh.veil, {x + 0.47f, 0.31f})), columns[x]) << x;
    }
}

TEST_F(LayerMeshTest, PlainLayerIsOneBox) {
    std::ranges::fill(pixels, kRed);
    build({.simple = true});
    // Five rectangles of two triangles each, however many pixels the layer has.
    EXPECT_EQ(mesh.blocks.indices.size(), 5u * 6);
}

}  // namespace
}  // namespace zelk
