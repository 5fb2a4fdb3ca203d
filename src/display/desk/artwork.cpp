/*
 * Computes the pictures for the desk's models, either pixel by pixel from a function or by writing
 * and filling on a plain plate. The shading functions take a place and return a brightness or
 * colour, and the paint functions multiply these together. Rounded plates, key tops and shadows
 * all rest on distanceTo, and the wood rests on noise, which has no state, so each run paints the
 * same grain.
 */
#include "display/desk/artwork.hpp"

#include <cmath>
#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include "display/desk/models.hpp"

namespace zelk {
namespace {

using Colour = Picture::Colour;

constexpr Colour kInk{1, 0.98f, 0.92f};
constexpr Colour kLabelBrown{0.24f, 0.19f, 0.14f};

/// Negative inside the plate.
float distanceTo(const Plate& plate, glm::vec2 point) {
    // Measured from the middle of the plate, so one formula serves all four corners. On a plate
    // from 0 to 1 with radius 0.2, the point (1.3, 0.5) is 0.3 outside, and the middle gives -0.5.
    const glm::vec2 beyond = glm::abs(point - (plate.from + plate.to) / 2.0f) - (plate.to - plate.from) / 2.0f;
    const glm::vec2 pastCorner = beyond + plate.radius;
    return glm::length(glm::max(pastCorner, 0.0f)) + std::min(std::max(pastCorner.x, pastCorner.y), 0.0f) -
           plate.radius;
}

/// A dished top with a bright rim, and a front that darkens towards the well. `at` is in key sizes.
float keyCapBrightness(glm::vec2 at, float width) {
    // From 0 to 1 y crosses the top of the cap, and from 1 to 2 it runs down the front, whose
    // sides are darkened over a width of 0.12.
    if (at.y > 1) {
        const float edge = glm::smoothstep(0.0f, 0.12f, std::min(at.x, width - at.x));
        return glm::mix(0.72f, 0.3f, at.y - 1) * glm::mix(0.75f, 1.0f, edge);
    }
    const float inside = -distanceTo({{0, 0}, {width, 1}, 0.2f}, at);
    const float rim = 1 - glm::smoothstep(0.05f, 0.16f, inside);
    const float dish = glm::mix(0.88f, 1.12f, at.y);
    // Beyond the rounded corners the brightness settles at 0.7. The first pixel lies there, so
    // this is also the shade of the cap's other sides.
    return glm::mix(0.7f, dish + 0.4f * rim, glm::smoothstep(-0.02f, 0.04f, inside));
}

Picture paintPlate(int width, int height) {
    return {width, height, [](glm::vec2 at) { return kLabelBrown * glm::mix(1.15f, 0.85f, at.y); }};
}

void paintSwatches(Picture& picture, glm::ivec2 corner, int size) {
    constexpr Colour kSwatches[] = {{0.8f, 0.3f, 0.8f}, {0.2f, 0.6f, 1}, {0.1f, 0.8f, 0.4f}, {0.95f, 0.9f, 0.4f}};
    for (const Colour colour : kSwatches) {
        picture.fill(corner, corner + size, colour);
        // The gap is a quarter of the size: swatches of 32 start 40 apart, and the four take 152
        // pixels.
        corner.x += size + size / 4;
    }
}

/// Smooth and repeatable, from 0 to 1.
float noise(glm::vec2 at) {
    const auto random = [](glm::ivec2 cell) {
        // Unsigned arithmetic lets the products wrap, which would be undefined for int, and also
        // takes negative cells.
        uint32_t bits = static_cast<uint32_t>(cell.x) * 374761393u + static_cast<uint32_t>(cell.y) * 668265263u;
        bits = (bits ^ bits >> 13) * 1274126177u;
        return static_cast<float>(bits >> 16) / 65535;
    };
    const glm::ivec2 cell = glm::floor(at);
    // The smoothed share is level at the borders of a cell, so no creases show where cells meet.
    const glm::vec2 share = glm::smoothstep(0.0f, 1.0f, glm::fract(at));
    return glm::mix(glm::mix(random(cell), random(cell + glm::ivec2(1, 0)), share.x),
                    glm::mix(random(cell + glm::ivec2(0, 1)), random(cell + 1), share.x), share.y);
}

Colour woodAt(glm::vec2 place) {
    constexpr Colour kDark{0.44f, 0.26f, 0.13f};
    constexpr Colour kLight{0.72f, 0.48f, 0.26f};
    // Rings and fibres are bent by the same wander, so they stay parallel. Both change far faster
    // in y than in x, which draws the grain out along x.
    const float wander = noise(place * glm::vec2(1.1f, 3.5f)) * 0.11f;
    const float rings = noise({place.x * 0.7f, (place.y + wander) * 34});
    const float fibres = noise({place.x * 9, (place.y + wander) * 170});
    return glm::mix(kDark, kLight, 0.2f + rings * 0.5f + fibres * 0.25f);
}

float lampLightAt(glm::vec2 place) {
    constexpr glm::vec2 kBelowLamp{0.45f, -0.55f};
    float light = glm::mix(1.05f, 0.3f, glm::smoothstep(0.25f, 1.7f, glm::distance(place, kBelowLamp)));
    for (const auto& [footprint, height] : kShadowCasters) {
        // The shadow is the footprint moved to the left and back, further and with a softer edge
        // the taller the body is. A height of 0.1 moves it by 0.022 each way and blurs it over
        // 0.047 to either side.
        const glm::vec2 thrown = glm::vec2(-0.22f, 0.22f) * height;
        const float softness = 0.03f + 0.17f * height;
        light *= glm::mix(0.45f, 1.0f, glm::smoothstep(-softness, softness, distanceTo(footprint, place - thrown)));
        // A second, narrow shadow stays around the footprint itself, where the body meets the
        // desk.
        light *= glm::mix(0.3f, 1.0f, glm::smoothstep(-0.025f, 0.045f, distanceTo(footprint, place)));
    }
    return light;
}

}  // namespace

Picture paintKeyCap(platform::Font& font, const KeyDesc& key) {
    constexpr int kSize = 64;
    const Colour plastic = isFunctionKey(key) ? Colour(0.78f, 0.62f, 0.4f) : Colour(0.33f, 0.27f, 0.2f);
    const Colour ink = isFunctionKey(key) ? Colour(0.16f, 0.12f, 0.08f) : kInk;
    const int width = static_cast<int>(kSize * key.widthFactor);
    Picture cap(width, 2 * kSize, [&](glm::vec2 at) {
        return plastic * keyCapBrightness(at * glm::vec2(key.widthFactor, 2), key.widthFactor);
    });

    const auto write = [&](std::string_view text, int size, float y, Colour colour) {
        // A cap is only a few pixels high in the usual view, so large legends are thickened.
        const int spread = size / 28;
        for (int shift = -spread; shift <= spread; ++shift) {
            cap.write(font, size, {width / 2.0f, y * kSize + shift}, width - 12.0f, colour, text);
        }
    };
    const auto& [main, above, front] = key.legend;
    if (above.empty()) {
        // The heights are in key sizes, so 0.5 is the middle of the top and 1.28 lies on the
        // front. Longer legends are set smaller, and their length is counted in chars.
        write(main, main.size() > 3 ? 27 : 48, 0.5f, ink);
    } else {
        write(above, above.size() > 1 ? 22 : 26, 0.29f, ink);
        write(main, above.size() > 1 ? 22 : 32, 0.69f, ink);
    }
    write(front, front.size() > 3 ? 16 : 22, 1.28f, ink * 0.6f);
    return cap;
}

Picture paintNameplate(platform::Font& font) {
    Picture plate = paintPlate(512, 80);
    plate.write(font, 66, {140, 40}, 250, kInk, "Zelk64");
    paintSwatches(plate, {290, 24}, 32);
    return plate;
}

Picture paintPowerLabel(platform::Font& font) {
    Picture label = paintPlate(208, 80);
    label.write(font, 34, {78, 40}, 130, kInk, "POWER");
    // A lamp of three discs, from the dark surround to the highlight. Each covers part of the one
    // before, so the order matters.
    label.fillDisc({174, 40}, 19, {0.35f, 0.05f, 0.04f});
    label.fillDisc({174, 40}, 15, {1, 0.16f, 0.1f});
    label.fillDisc({171, 36}, 5, {1, 0.7f, 0.6f});
    return label;
}

Picture paintDriveLabel(platform::Font& font) {
    Picture label = paintPlate(768, 64);
    label.write(font, 54, {116, 32}, 210, kInk, "Zelk64");
    paintSwatches(label, {250, 18}, 28);
    label.write(font, 54, {680, 32}, 150, kInk, "1541");
    return label;
}

Picture paintDeskTop() {
    return {512, 768, [](glm::vec2 at) {
                // Picture rows run from far to near, hence the flip. Working in places on the desk
                // makes the shadows fall where the models stand.
                const glm::vec2 place = glm::mix(kDeskTop.from, kDeskTop.to, glm::vec2(at.x, 1 - at.y));
                return woodAt(place) * lampLightAt(place);
            }};
}

}  // namespace zelk
