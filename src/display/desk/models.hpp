#pragma once

#include "display/desk/mesh_builder.hpp"

// The things on the desk, in scene units. Each mesh has one material.
namespace zelk {

/// The height of the surface that everything stands on.
constexpr float kDeskLevel = -0.5f;

// Seen from above.
constexpr Plate kDeskTop{{-0.85f, -1.06f}, {1.35f, 0.7f}, 0.03f};
constexpr Plate kComputerFootprint{{-0.43f, -0.9f}, {0.47f, -0.42f}, 0.03f};
constexpr Plate kMonitorFootprint{{-0.43f, -0.216f}, {0.463f, 0.469f}, 0.05f};
constexpr Plate kDriveFootprint{{0.55f, -0.35f}, {1.026f, 0.54f}, 0.02f};

struct ShadowCaster {
    Plate footprint;
    float height;
};
constexpr ShadowCaster kShadowCasters[] = {
    {kComputerFootprint, 0.15f}, {kMonitorFootprint, 0.85f}, {kDriveFootprint, 0.2f}};

Mesh buildMonitorCase();
Mesh buildMonitorTrim();

Mesh buildComputerCase();
Mesh buildComputerTrim();
Mesh buildNameplate();
Mesh buildPowerLabel();

Mesh buildDriveCase();
Mesh buildDriveFront();
Mesh buildDriveLight(int light);
Mesh buildDriveLabel();

Mesh buildDeskTop();
Mesh buildDeskFrame();
Mesh buildCables();

}  // namespace zelk
