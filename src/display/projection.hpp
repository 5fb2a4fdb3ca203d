#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <optional>

// The scene is left-handed: x to the right, y up, z away from the viewer, who stands at (0, 0, -1).
namespace zelk {

enum class RenderEye { Left, Right };  ///< A mono window has only the left one.

/// How the scene is turned (in radians) and then moved in front of the viewer.
struct WorldPlacement {
    glm::vec3 rotation{0};
    glm::vec3 translation{0};
};

struct StereoParameters {
    float eyeDistance = 2.54f;     ///< Inches.
    float viewerDistance = 18.3f;  ///< Inches.
    float strength = 30;           ///< Per cent.
    float scale = 20;              ///< Inches of viewing distance in one scene unit.
    float model = 100;             ///< Zoom, per cent.
    float screenWidth = 20;        ///< Inches.
    float screenHeight = 15;       ///< Inches.
};

glm::mat4 makeMonoProjection(float aspect);

/// An off-axis projection. The pictures of the two eyes meet at the depth `viewerDistance / scale`.
glm::mat4 makeStereoProjection(const StereoParameters& parameters, RenderEye eye);

/// The way from the scene to one eye's picture.
class SceneTransform {
public:
    SceneTransform(const WorldPlacement& placement, const glm::mat4& projection);

    const glm::mat4& world() const { return world_; }

    /// View and projection for the shaders.
    glm::mat4 toClipSpace() const;

    /// Where a point of the scene is seen, from -1 to 1 with y up; nothing for a point behind the viewer.
    std::optional<glm::vec2> projectPoint(const glm::vec3& point) const;

    bool operator==(const SceneTransform&) const = default;

private:
    glm::mat4 world_;
    glm::mat4 projection_;
};

}  // namespace zelk
