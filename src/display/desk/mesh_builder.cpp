/*
 * Turns outlines stacked at different levels into triangles with normals and shade. Sections and
 * cords become rings of points, and skin joins each ring to the next with quads, while patch and
 * quad need no rings. Everything ends in addQuad, which appends to mesh_ until take() moves it
 * out. Rings in one skin must have equally many points in the same clockwise order, since points
 * are matched by index and their direction decides which way a face looks.
 */
#include "display/desk/mesh_builder.hpp"

#include <algorithm>
#include <cmath>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <numbers>
#include <numeric>

namespace zelk {
namespace {

// Makes five points per corner, so the outline of a Plate has 20 points whatever its size and
// radius.
constexpr int kStepsPerCorner = 4;
// With a radius of zero the points of a corner would fall together, and with a negative one they
// would lie outside the plate.
constexpr float kSmallestRadius = 0.0004f;

/// Faces that meet at an angle with a smaller cosine than this have a sharp edge between them.
constexpr float kCreaseCosine = 0.65f;

glm::vec3 toScene(Side side, glm::vec2 point, float level) {
    switch (side) {
        case Side::Front: return {point.x, point.y, level};
        case Side::Top: return {point.x, level, point.y};
        default: return {level, point.y, -point.x};
    }
}

/// The outward normal of a clockwise quad, longer for a larger one.
glm::vec3 areaNormal(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) {
    // The product of the diagonals is twice as long as the area, even where two corners coincide,
    // as in the wedges of an end.
    return glm::cross(c - a, d - b);
}

/// The shaders' light shines along (1, 1, 1), which is from below. Normals are mirrored so that the models are lit
/// from above, on the right and in front.
glm::vec3 towardsLamp(glm::vec3 normal) {
    return glm::normalize(normal) * glm::vec3(-1, -1, 1);
}

}  // namespace

Outline roundedPolygon(std::span<const Corner> corners) {
    Outline outline;
    for (size_t i = 0; i < corners.size(); ++i) {
        const auto [point, radius] = corners[i];
        const auto towards = [&, from = point, reach = radius](size_t other) {
            return from + glm::normalize(corners[other % corners.size()].point - from) * reach;
        };
        const glm::vec2 start = towards(i + corners.size() - 1);
        const glm::vec2 end = towards(i + 1);
        for (int step = 0; step <= kStepsPerCorner; ++step) {
            // A rational Bezier curve, which at a right angle is a quarter of a circle.
            const float t = static_cast<float>(step) / kStepsPerCorner;
            // Halfway round a corner at (0, 0) with radius 1, the weights 0.25, 0.354 and 0.25
            // lead to (0.293, 0.293), which is at distance 1 from the centre (1, 1).
            const glm::vec3 weights{(1 - t) * (1 - t), std::numbers::sqrt2_v<float> * t * (1 - t), t * t};
            outline.push_back((start * weights.x + point * weights.y + end * weights.z) /
                              (weights.x + weights.y + weights.z));
        }
    }
    return outline;
}

Plate Plate::inset(float distance) const {
    return {from + distance, to - distance, std::max(radius - distance, kSmallestRadius)};
}

Outline Plate::outline() const {
    const Corner corners[] = {{from, radius}, {{from.x, to.y}, radius}, {to, radius}, {{to.x, from.y}, radius}};
    return roundedPolygon(corners);
}

std::vector<MeshBuilder::Ring> MeshBuilder::place(Side side, const std::vector<Section>& sections) {
    std::vector<Ring> rings;
    for (const Section& section : sections) {
        Ring& ring = rings.emplace_back(Ring{{}, section.shade});
        for (const glm::vec2 point : section.outline) ring.points.push_back(toScene(side, point, section.level));
    }
    return rings;
}

void MeshBuilder::solid(Side side, const std::vector<Section>& sections) {
    // Works on a copy and moves all its points to their mean. Their number stays the same, so skin
    // can join this ring like the others, and its quads become the triangles that close the end.
    const auto centreOf = [](Ring ring) {
        const glm::vec3 sum = std::accumulate(ring.points.begin(), ring.points.end(), glm::vec3(0));
        std::ranges::fill(ring.points, sum / static_cast<float>(ring.points.size()));
        ring.closesEnd = true;
        return ring;
    };
    std::vector<Ring> rings = place(side, sections);
    rings.insert(rings.begin(), centreOf(rings.front()));
    rings.push_back(centreOf(rings.back()));
    skin(rings);
}

void MeshBuilder::tube(Side side, const std::vector<Section>& sections) {
    skin(place(side, sections));
}

void MeshBuilder::block(Side side, const Plate& plate, float near, float far, float bevel, float shade) {
    // Seen from above, levels fall from near to far, so the bevel takes its sign from their
    // difference. The section at 0.3 of depth and inset imitates a quarter of a circle, whose
    // middle lies at 0.293.
    const float inwards = std::copysign(bevel, far - near);
    solid(side, {{plate.inset(bevel).outline(), near, shade},
                 {plate.inset(bevel * 0.3f).outline(), near + inwards * 0.3f, shade},
                 {plate.outline(), near + inwards, shade},
                 {plate.outline(), far, shade}});
}

void MeshBuilder::patch(Side side, glm::vec2 from, glm::vec2 to, float level, float shade) {
    quad({toScene(side, {from.x, to.y}, level), toScene(side, to, level), toScene(side, {to.x, from.y}, level),
          toScene(side, from, level)},
         shade);
}

void MeshBuilder::quad(const std::array<glm::vec3, 4>& corners, float shade) {
    const auto& [a, b, c, d] = corners;
    const glm::vec3 normal = towardsLamp(areaNormal(a, b, c, d));
    addQuad({{{a, {0, 0}, normal, shade},
              {b, {1, 0}, normal, shade},
              {c, {1, 1}, normal, shade},
              {d, {0, 1}, normal, shade}}});
}

void MeshBuilder::cord(const std::array<glm::vec3, 4>& controlPoints, float radius) {
    constexpr int kSteps = 20;
    constexpr int kSides = 8;
    const auto& [a, b, c, d] = controlPoints;
    std::vector<Ring> rings;
    for (int step = 0; step <= kSteps; ++step) {
        const float t = static_cast<float>(step) / kSteps;
        // De Casteljau's steps: the point of the curve lies between from and to, and to - from is
        // its direction there. If that were vertical, the cross product for right would be zero
        // and could not be normalised.
        const glm::vec3 middle = glm::mix(b, c, t);
        const glm::vec3 from = glm::mix(glm::mix(a, b, t), middle, t);
        const glm::vec3 to = glm::mix(middle, glm::mix(c, d, t), t);
        const glm::vec3 right = glm::normalize(glm::cross(glm::vec3(0, 1, 0), to - from));
        const glm::vec3 up = glm::normalize(glm::cross(to - from, right));

        Ring& ring = rings.emplace_back(Ring{{}, 1});
        for (int side = 0; side < kSides; ++side) {
            const float angle = 2 * std::numbers::pi_v<float> * side / kSides;
            // Goes up, right, down and left as seen from the start of the cord, the clockwise
            // order that makes the faces look outwards.
            ring.points.push_back(glm::mix(from, to, t) + (right * std::sin(angle) + up * std::cos(angle)) * radius);
        }
    }
    skin(rings);
}

void MeshBuilder::skin(const std::vector<Ring>& rings) {
    const int bands = static_cast<int>(rings.size()) - 1;
    const int around = static_cast<int>(rings.front().points.size());
    // The index runs from -1 to around + 1. Adding around first keeps the remainder from being
    // negative.
    const auto point = [&](int ring, int i) { return rings[ring].points[(i + around) % around]; };
    const auto faceNormal = [&](int band, int i) {
        // There is no face before the first band or after the last. A zero normal fails the strict
        // comparison below and so adds nothing.
        if (band < 0 || band >= bands) return glm::vec3(0);
        return areaNormal(point(band, i), point(band + 1, i), point(band + 1, i + 1), point(band, i + 1));
    };

    for (int band = 0; band < bands; ++band) {
        for (int i = 0; i < around; ++i) {
            const glm::vec3 own = faceNormal(band, i);
            // Where points coincide, a quad can have no area and so no normal.
            if (own == glm::vec3(0)) continue;
            const bool isEnd = rings[band].closesEnd || rings[band + 1].closesEnd;

            // Weighting by area keeps large faces flat and puts the curve into the bevels between them. An end is cut
            // into thin wedges, which need more weight than their area.
            const auto vertex = [&](int ring, int at) {
                // The face itself is also among the four below, so 0.001 hardly changes the
                // average, while 1000 lets an end keep its own normal and look flat.
                glm::vec3 normal = own * (isEnd ? 1000 : 0.001f);
                for (const glm::vec3 other : {faceNormal(ring - 1, at - 1), faceNormal(ring - 1, at),
                                              faceNormal(ring, at - 1), faceNormal(ring, at)}) {
                    // The limit is about 49 degrees. The two slopes of a block's bevel lean by 23
                    // and 67 degrees, so each step from the front over the bevel to the side is at
                    // most 44 and gets blended, while a plain right angle stays sharp.
                    if (glm::dot(own, other) > kCreaseCosine * glm::length(own) * glm::length(other)) normal += other;
                }
                return ModelVertex{point(ring, at), {0, 0}, towardsLamp(normal), rings[ring].shade};
            };
            addQuad({vertex(band, i), vertex(band + 1, i), vertex(band + 1, i + 1), vertex(band, i + 1)});
        }
    }
}

void MeshBuilder::addQuad(const std::array<ModelVertex, 4>& corners) {
    // Every quad brings its own four vertices, so that neighbours can have different normals along
    // a sharp edge.
    const auto first = static_cast<uint32_t>(mesh_.vertices.size());
    mesh_.vertices.insert(mesh_.vertices.end(), corners.begin(), corners.end());
    mesh_.indices.insert(mesh_.indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
}

}  // namespace zelk
