/*
 * Builds the desk and the cords that lie on it, in scene units. Each function fills its own
 * MeshBuilder and hands the mesh over with take(), so they can run in any order. The top is apart
 * from the frame because DeskScene draws it with a picture.
 */
#include "display/desk/models.hpp"

namespace zelk {

Mesh buildDeskTop() {
    MeshBuilder mesh;
    mesh.patch(Side::Top, kDeskTop.from, kDeskTop.to, kDeskLevel);
    return mesh.take();
}

Mesh buildDeskFrame() {
    constexpr float kUnderside = kDeskLevel - 0.07f;
    constexpr float kFloor = -2.1f;
    const Plate top{kDeskTop.from, kDeskTop.to, 0.001f};
    MeshBuilder mesh;
    mesh.tube(Side::Top, {{top.inset(0.001f).outline(), kDeskLevel, 0.9f},
                          {top.inset(-0.008f).outline(), kDeskLevel - 0.002f},
                          {top.inset(-0.014f).outline(), kDeskLevel - 0.012f, 0.8f},
                          {top.inset(-0.014f).outline(), kUnderside, 0.5f}});
    // Starts from the tube's last outline and level, so that no gap shows between edge and
    // underside.
    mesh.solid(Side::Top, {{top.inset(-0.014f).outline(), kUnderside, 0.5f},
                           {top.inset(0.01f).outline(), kUnderside - 0.005f, 0.4f}});

    // Only the corners of this plate matter: the legs stand at x -0.71 and 1.21 and z -0.92 and
    // 0.56.
    const Plate legs = top.inset(0.14f);
    for (const float x : {legs.from.x, legs.to.x}) {
        for (const float z : {legs.from.y, legs.to.y}) {
            mesh.solid(Side::Top, {{Plate::circle({x, z}, 0.06f).outline(), kUnderside, 0.3f},
                                   {Plate::circle({x, z}, 0.04f).outline(), kFloor, 0.15f}});
        }
    }
    return mesh.take();
}

Mesh buildCables() {
    constexpr float kRadius = 0.008f;
    // The middle of a cord runs one radius above the desk, so that its lower side touches it.
    constexpr float kLying = kDeskLevel + kRadius;
    constexpr float kSockets = -0.46f;
    // Lies 0.01 inside the computer, which hides the open ends of the cords.
    const float back = kComputerFootprint.to.y - 0.01f;

    MeshBuilder mesh;
    // To the drive, through the gap beside the monitor.
    mesh.cord({{{0.33f, kSockets, back}, {0.33f, kLying, -0.24f}, {0.51f, kLying, -0.4f}, {0.51f, kLying, -0.1f}}},
              kRadius);
    // Starts at the end of the last cord and in the same direction, so that the joint has no kink.
    mesh.cord({{{0.51f, kLying, -0.1f}, {0.51f, kLying, 0.2f}, {0.5f, kLying, 0.3f}, {0.5f, kLying, 0.5f}}}, kRadius);
    mesh.cord({{{0.5f, kLying, 0.5f}, {0.5f, kLying, 0.7f}, {0.72f, kLying, 0.7f}, {0.72f, kSockets, 0.53f}}}, kRadius);
    // To the monitor, round its left side.
    mesh.cord({{{-0.3f, kSockets, back}, {-0.3f, kLying, -0.2f}, {-0.62f, kLying, -0.5f}, {-0.6f, kLying, -0.1f}}},
              kRadius);
    mesh.cord({{{-0.6f, kLying, -0.1f}, {-0.58f, kLying, 0.3f}, {-0.25f, kLying, 0.9f}, {-0.15f, -0.42f, 0.46f}}},
              kRadius);
    return mesh.take();
}

}  // namespace zelk
