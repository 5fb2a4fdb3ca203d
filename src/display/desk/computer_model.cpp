/*
 * Builds the meshes of the computer: a case of two shells, the trim on and between them, and two
 * labels. A shell is a side profile drawn out from left to right. The flat pieces take their
 * height from deckHeight, which also shapes the upper shell, so they stay on its surface when the
 * slope changes.
 */
#include <algorithm>

#include "display/desk/key_layout.hpp"
#include "display/desk/models.hpp"

namespace zelk {
namespace {

constexpr float kLeft = kComputerFootprint.from.x;
constexpr float kRight = kComputerFootprint.to.x;
// The y of a footprint is the z of the scene, and it grows from front to back.
constexpr float kFront = kComputerFootprint.from.y;
constexpr float kBack = kComputerFootprint.to.y;
constexpr float kTop = -0.334f;
constexpr float kSeam = -0.452f;
constexpr float kBottom = kDeskLevel + 0.004f;

/// Where the slope that carries the keys meets the flat top.
constexpr float kCrest = -0.56f;

constexpr float deckHeight(float z) {
    constexpr float kSlope = 0.165f;  // that of the rows of keys
    // Level behind the crest and falling before it: z = -0.76 is 0.2 in front, which lowers the
    // top by 0.033 to -0.367.
    return kTop + kSlope * std::min(z - kCrest, 0.0f);
}

Corner profileCorner(float z, float y, float radius) {
    return {{-z, y}, radius};
}

/// Draws a side profile out to the width of the case, and rounds the ends.
void addShell(MeshBuilder& mesh, std::span<const Corner> corners, float shade) {
    const Outline profile = roundedPolygon(corners);
    const auto shrunk = [&](float distance) {
        const glm::vec2 centre{-(kFront + kBack) / 2, kSeam};
        const glm::vec2 reach{(kBack - kFront) / 2, kTop - kSeam};
        Outline outline = profile;
        // A point moves in proportion to its offset from the centre, by the full distance at the
        // outermost edge. The centre lies at the height of the seam, so points there hardly move
        // up or down and the seam stays straight.
        for (glm::vec2& point : outline) point -= (point - centre) / reach * distance;
        return outline;
    };
    // The end sections shrink by 0.012, then 0.0036, then nothing as they go inwards, which makes
    // a rounded edge of two facets. All are copies of one profile, so their points correspond.
    constexpr float kBevel = 0.012f;
    mesh.solid(Side::Left, {{shrunk(kBevel), kLeft, shade},
                            {shrunk(kBevel * 0.3f), kLeft + kBevel * 0.3f, shade},
                            {profile, kLeft + kBevel, shade},
                            {profile, kRight - kBevel, shade},
                            {shrunk(kBevel * 0.3f), kRight - kBevel * 0.3f, shade},
                            {shrunk(kBevel), kRight, shade}});
}

/// A rectangle that lies on the case, given as seen from above.
void addDecal(MeshBuilder& mesh, glm::vec2 from, glm::vec2 to, float shade = 1) {
    // Raised by 0.001, so that the decal does not flicker against the case. Only the corners get a
    // height, so a decal should not cross the crest.
    const auto onCase = [](float x, float z) { return glm::vec3(x, deckHeight(z) + 0.001f, z); };
    mesh.quad({onCase(from.x, to.y), onCase(to.x, to.y), onCase(to.x, from.y), onCase(from.x, from.y)}, shade);
}

Mesh buildLabel(float left, float right) {
    MeshBuilder mesh;
    // Both edges lie behind the crest, on the flat part. The proportions follow the pictures: the
    // nameplate is 0.295 by 0.046, as 512 by 80 pixels, and the power label matches 208 by 80.
    addDecal(mesh, {left, -0.548f}, {right, -0.502f});
    return mesh.take();
}

}  // namespace

Mesh buildComputerCase() {
    // The shells stop 0.002 above and below kSeam, which leaves a gap of 0.004 between them.
    const Corner upper[] = {
        profileCorner(kBack, kSeam + 0.002f, 0.002f),
        profileCorner(kBack, kTop, 0.04f),
        profileCorner(kCrest, kTop, 0.01f),
        profileCorner(kFront, deckHeight(kFront), 0.05f),
        profileCorner(kFront, kSeam + 0.002f, 0.002f),
    };
    const Corner lower[] = {
        profileCorner(kBack - 0.012f, kBottom, 0.02f),
        profileCorner(kBack, kSeam - 0.002f, 0.002f),
        profileCorner(kFront, kSeam - 0.002f, 0.002f),
        profileCorner(kFront + 0.015f, kBottom, 0.03f),
    };
    MeshBuilder mesh;
    addShell(mesh, upper, 1);
    addShell(mesh, lower, 0.78f);
    return mesh.take();
}

Mesh buildComputerTrim() {
    MeshBuilder mesh;
    for (const KeyDesc& key : keyDesc) {
        constexpr float kGap = 0.011f;
        // Nothing for a key of normal width; a key twice as wide gets a tenth of a key size more
        // on either side.
        const float overhang = 0.1f * kKeySize * (key.widthFactor - 1);
        const glm::vec2 corner{key.position.x, key.position.z};
        const glm::vec2 size{kKeySize * key.widthFactor, kKeySize};
        addDecal(mesh, corner - glm::vec2(kGap + overhang, kGap), corner + size + glm::vec2(kGap + overhang, 2 * kGap));
    }
    for (int groove = 0; groove < 3; ++groove) {
        const float z = -0.491f + 0.011f * groove;
        addDecal(mesh, {kLeft + 0.02f, z}, {kRight - 0.02f, z + 0.004f}, 3.5f);
    }
    // Fills the gap between the shells. It reaches 0.001 into each and stands back 0.002 from the
    // footprint, so the seam shows as a groove.
    mesh.block(Side::Top, kComputerFootprint.inset(0.002f), kSeam + 0.003f, kSeam - 0.003f, 0.001f);
    return mesh.take();
}

Mesh buildNameplate() {
    return buildLabel(-0.395f, -0.1f);
}

Mesh buildPowerLabel() {
    return buildLabel(0.305f, 0.425f);
}

}  // namespace zelk
