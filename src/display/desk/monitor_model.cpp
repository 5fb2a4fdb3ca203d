/*
 * Builds the monitor as two meshes, one for each colour: the case with its knobs and button, and
 * the trim with fascia, vents, control panel and plinth. Both use the same plates and levels, so
 * that the trim fits into the opening of the case. Seen from the front, a smaller level is nearer
 * to the viewer.
 */
#include "display/desk/models.hpp"

namespace zelk {
namespace {

// Seen from the front.
constexpr Plate kCabinet{{kMonitorFootprint.from.x, -0.465f}, {kMonitorFootprint.to.x, 0.349f}, 0.028f};
constexpr Plate kTubeHousing{{-0.31f, -0.455f}, {0.343f, 0.17f}, 0.06f};
constexpr Plate kFascia{{-0.412f, -0.335f}, {0.445f, 0.331f}, 0.016f};
constexpr Plate kScreenOpening{{-0.375f, -0.284f}, {0.357f, 0.265f}, 0.035f};
constexpr Plate kControlPanel{{0.07f, -0.432f}, {0.43f, -0.368f}, 0.008f};

constexpr float kFront = kMonitorFootprint.from.y + 0.004f;
constexpr float kFasciaLevel = kFront + 0.008f;
constexpr float kSeam = -0.11f;
constexpr float kShoulder = 0.2f;
constexpr float kBack = kMonitorFootprint.to.y;
constexpr float kControlsY = -0.4f;

}  // namespace

Mesh buildMonitorCase() {
    MeshBuilder mesh;
    const Outline cabinet = kCabinet.outline();
    // Shade belongs to the vertices and blends from one section to the next. That is why two
    // cabinet sections follow the groove only 0.002 apart: they keep its darkness from spreading
    // as far as the shoulder.
    const Outline groove = kCabinet.inset(0.004f).outline();
    // A tube, because the front must stay open for the fascia and the screen. It starts inside the
    // opening, comes forward to kFront, turns outwards and runs back.
    mesh.tube(Side::Front, {{kFascia.outline(), kFasciaLevel + 0.002f, 0.5f},
                            {kFascia.inset(-0.002f).outline(), kFront},
                            {kCabinet.inset(0.008f).outline(), kFront},
                            {kCabinet.inset(0.002f).outline(), kFront + 0.003f},
                            {cabinet, kFront + 0.01f},
                            {cabinet, kSeam - 0.003f},
                            {groove, kSeam - 0.002f, 0.4f},
                            {groove, kSeam + 0.002f, 0.4f},
                            {cabinet, kSeam + 0.003f, 0.45f},
                            {cabinet, kSeam + 0.005f},
                            {cabinet, kShoulder, 0.9f},
                            {kCabinet.inset(0.012f).outline(), kShoulder + 0.02f, 0.85f}});
    // Continues from the last section of the tube. Normals are averaged only within one body, so
    // the edge between the two stays sharp.
    mesh.solid(Side::Front, {{kCabinet.inset(0.012f).outline(), kShoulder + 0.02f, 0.85f},
                             {kTubeHousing.outline(), kBack - 0.015f, 0.8f},
                             {kTubeHousing.inset(0.015f).outline(), kBack, 0.8f}});

    for (int knob = 0; knob < 4; ++knob) {
        // The knobs, at x 0.115 to 0.295, and the button, which ends at 0.412, must fit on the
        // control panel of the trim, from 0.07 to 0.43.
        const Plate face = Plate::circle({0.115f + 0.06f * knob, kControlsY}, 0.016f);
        mesh.block(Side::Front, face, kFront - 0.016f, kFront, 0.004f, 0.85f);
    }
    const Plate powerButton{{0.355f, kControlsY - 0.016f}, {0.412f, kControlsY + 0.016f}, 0.005f};
    mesh.block(Side::Front, powerButton, kFront - 0.01f, kFront, 0.003f, 0.85f);
    return mesh.take();
}

Mesh buildMonitorTrim() {
    MeshBuilder mesh;
    // Going from the inside towards the viewer turns the faces of the wall into the opening. The
    // last outline is 0.001 larger than the fascia, while the wall of the case is only 0.0004
    // outside it at this level, so the two overlap without a gap.
    mesh.tube(Side::Front, {{kScreenOpening.outline(), -0.15f, 0.2f},
                            {kScreenOpening.outline(), -0.172f, 0.4f},
                            {kScreenOpening.inset(-0.017f).outline(), kFasciaLevel + 0.002f, 1.5f},
                            {kScreenOpening.inset(-0.02f).outline(), kFasciaLevel, 1.3f},
                            {kFascia.inset(-0.001f).outline(), kFasciaLevel}});

    for (int slat = 0; slat < 26; ++slat) {
        const float y = -0.27f + 0.02f * slat;
        mesh.patch(Side::Front, {0.392f, y}, {0.432f, y + 0.009f}, kFasciaLevel - 0.001f, 0.3f);
    }
    for (int slot = 0; slot < 18; ++slot) {
        const float x = -0.39f + 0.02f * slot;
        mesh.patch(Side::Front, {x, kControlsY - 0.026f}, {x + 0.008f, kControlsY + 0.026f}, kFront - 0.001f, 1.6f);
    }
    // At z 0.02 to 0.16 these lie between kSeam and kShoulder, where the top of the cabinet is
    // level.
    for (int slot = 0; slot < 30; ++slot) {
        const float x = -0.352f + 0.025f * slot;
        mesh.patch(Side::Top, {x, 0.02f}, {x + 0.011f, 0.16f}, kCabinet.to.y + 0.001f, 1.6f);
    }
    for (int slot = 0; slot < 9; ++slot) {
        const float y = -0.12f + 0.026f * slot;
        mesh.patch(Side::Front, {0.26f, y}, {-0.227f, y + 0.011f}, kBack + 0.001f, 1.6f);  // mirrored, to face the back
    }
    mesh.block(Side::Front, kControlPanel, kFront - 0.002f, kFront, 0.001f);

    // Reaches from 0.005 inside the cabinet down to the desk, so that the monitor doesn't float.
    const Plate plinth{{-0.37f, -0.18f}, {0.403f, 0.4f}, 0.04f};
    mesh.block(Side::Top, plinth, kCabinet.from.y + 0.005f, kDeskLevel, 0.002f, 0.6f);
    return mesh.take();
}

}  // namespace zelk
