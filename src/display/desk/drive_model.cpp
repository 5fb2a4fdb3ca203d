/*
 * Builds the model drive from nested plates and thin layers, placed by kDriveFootprint and
 * kDeskLevel. Seen from the front, a smaller level is nearer to the viewer. Case, front, lights
 * and label are separate meshes because DeskScene draws each with a colour or picture of its own.
 */
#include "display/desk/models.hpp"

namespace zelk {
namespace {

// Seen from the front.
constexpr Plate kCase{{kDriveFootprint.from.x, kDeskLevel + 0.008f}, {kDriveFootprint.to.x, -0.303f}, 0.018f};
constexpr Plate kPanel{kCase.from + 0.016f, kCase.to - 0.016f, 0.008f};
constexpr float kMiddle = (kCase.from.x + kCase.to.x) / 2;
constexpr float kSlotY = -0.412f;

constexpr float kFront = kDriveFootprint.from.y;
constexpr float kPanelLevel = kFront + 0.005f;
constexpr float kBack = kDriveFootprint.to.y;

// Light 0 has its centre at x 0.596 and light 1 at 0.651. The numbers are those of DriveLights.
Plate lightFace(int light) {
    return Plate::circle({kPanel.from.x + 0.03f + 0.055f * light, -0.453f}, 0.0105f);
}

}  // namespace

Mesh buildDriveCase() {
    MeshBuilder mesh;
    // Starts in the recess, 0.002 behind the panel of buildDriveFront, which hides this end. From
    // there it comes forward to kFront, turns outwards and runs to the back.
    mesh.solid(Side::Front, {{kPanel.outline(), kPanelLevel + 0.002f, 0.5f},
                             {kPanel.inset(-0.002f).outline(), kFront},
                             {kCase.inset(0.007f).outline(), kFront},
                             {kCase.inset(0.002f).outline(), kFront + 0.002f},
                             {kCase.outline(), kFront + 0.008f},
                             {kCase.outline(), kBack - 0.01f, 0.82f},
                             {kCase.inset(0.01f).outline(), kBack, 0.8f}});
    return mesh.take();
}

Mesh buildDriveFront() {
    MeshBuilder mesh;
    mesh.patch(Side::Front, kPanel.from, kPanel.to, kPanelLevel);

    const Plate slot{{kMiddle - 0.185f, kSlotY - 0.012f}, {kMiddle + 0.185f, kSlotY + 0.012f}, 0.004f};
    mesh.block(Side::Front, slot, kPanelLevel - 0.003f, kPanelLevel, 0.002f, 1.7f);
    // Panel, latch recess, slot and opening lie at least 0.001 apart in depth, as surfaces at the
    // same level would flicker.
    mesh.patch(Side::Front, slot.from + 0.006f, slot.to - 0.006f, kPanelLevel - 0.004f, 0.1f);
    mesh.patch(Side::Front, {kMiddle - 0.055f, -0.462f}, {kMiddle + 0.055f, -0.372f}, kPanelLevel - 0.001f, 0.45f);
    const Plate latch{{kMiddle - 0.042f, kSlotY - 0.014f}, {kMiddle + 0.042f, kSlotY + 0.022f}, 0.005f};
    mesh.block(Side::Front, latch, kFront - 0.016f, kPanelLevel, 0.004f, 2.1f);

    // The row is centred on the lid: it starts 0.181 left of kMiddle, and the last vent ends at
    // -0.181 + 16 * 0.022 + 0.01 = 0.181 right of it.
    for (int vent = 0; vent < 17; ++vent) {
        const float x = kMiddle - 0.181f + 0.022f * vent;
        mesh.patch(Side::Top, {x, 0.16f}, {x + 0.01f, 0.3f}, kCase.to.y + 0.001f, 1.6f);
        mesh.patch(Side::Top, {x, 0.32f}, {x + 0.01f, 0.46f}, kCase.to.y + 0.001f, 1.6f);
    }

    // The seam between the halves of the case shows on both sides.
    const Plate seam{{kCase.from.x - 0.001f, kFront + 0.01f}, {kCase.to.x + 0.001f, kBack - 0.01f}, 0.002f};
    mesh.block(Side::Top, seam, -0.404f, -0.408f, 0.0005f, 2);
    // A darker foot, set back by 0.02, fills the gap of 0.008 between case and desk.
    mesh.block(Side::Top, kDriveFootprint.inset(0.02f), kCase.from.y + 0.002f, kDeskLevel, 0.001f, 0.5f);
    return mesh.take();
}

Mesh buildDriveLight(int light) {
    MeshBuilder mesh;
    mesh.block(Side::Front, lightFace(light), kPanelLevel - 0.008f, kPanelLevel, 0.005f);
    return mesh.take();
}

Mesh buildDriveLabel() {
    MeshBuilder mesh;
    mesh.patch(Side::Front, {kPanel.from.x + 0.01f, -0.363f}, {kPanel.to.x - 0.01f, -0.327f}, kPanelLevel - 0.001f);
    return mesh.take();
}

}  // namespace zelk
