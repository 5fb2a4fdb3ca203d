#pragma once

#include <string>

#include "display/layers/layer_transform_groups.hpp"
#include "display/projection.hpp"

// A preset (".z3d") is a configuration file that holds the view and the groups of the four layers.
namespace zelk {

bool canReadPreset(const std::string& path);

/// What the file leaves out stays as it is. False, with nothing changed, when it cannot be read.
bool readPreset(const std::string& path, Layers& layers, WorldPlacement& world);

/// Whatever else the file holds is kept. False when it cannot be written, or the path is empty.
bool writePreset(const std::string& path, const Layers& layers, const WorldPlacement& world);

}  // namespace zelk
