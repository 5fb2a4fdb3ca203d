#pragma once

#include <optional>
#include <vector>

#include "display/desk/drive_lights.hpp"
#include "display/desk/key_layout.hpp"
#include "display/projection.hpp"
#include "platform/graphics/geometry.hpp"
#include "platform/graphics/program.hpp"
#include "platform/graphics/texture.hpp"

namespace zelk {

/// All that changes on the desk.
struct DeskState {
    DriveLights lights;
    KeySet pressedKeys;
    KeySet hoveredKeys;

    bool operator==(const DeskState&) const = default;
};

/// Draws the desk with monitor, computer and drive. The monitor's picture is a CurvedScreen.
class DeskScene {
public:
    DeskScene();

    void draw(const SceneTransform& transform, const DeskState& state) const;

private:
    struct Model {
        platform::Geometry geometry;
        glm::vec3 colour{0};
        std::optional<platform::Texture> picture{};
        std::optional<int> light{};  ///< Which of the drive's lights gives the colour.
    };

    void drawModels(const SceneTransform& transform, const DriveLights& lights) const;
    void drawKeys(const SceneTransform& transform, const DeskState& state) const;

    platform::Program modelProgram_;
    platform::Program keyProgram_;
    platform::Texture blank_;
    std::vector<Model> models_;
    platform::Geometry keyCap_;
    std::vector<platform::Texture> keyPictures_;
};

}  // namespace zelk
