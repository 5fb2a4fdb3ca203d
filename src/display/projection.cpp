#include "display/projection.hpp"

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>

namespace zelk {
namespace {

struct DepthRange {
    float near;
    float far;
};

constexpr float kFieldOfView = 0.52359897f;
constexpr DepthRange kMonoDepths{0.001f, 100};
constexpr DepthRange kStereoDepths{0.1f, 25};

// Nothing is clipped by depth, so the depth buffer's range can be chosen for precision alone. With the mono near
// plane, labels would flicker through the cases that they lie on.
constexpr DepthRange kBufferDepths{0.03f, 1000};

glm::mat4 viewMatrix() {
    return glm::translate(glm::mat4(1), {0, 0, 1});
}

glm::mat4 worldMatrix(const WorldPlacement& placement) {
    // Applied to a point from the last to the first: roll, pitch, yaw, translation.
    glm::mat4 world = glm::translate(glm::mat4(1), placement.translation);
    world = glm::rotate(world, placement.rotation.y, {0, 1, 0});
    world = glm::rotate(world, placement.rotation.x, {1, 0, 0});
    return glm::rotate(world, placement.rotation.z, {0, 0, 1});
}

}  // namespace

glm::mat4 makeMonoProjection(float aspect) {
    return glm::perspectiveLH_ZO(kFieldOfView, aspect, kMonoDepths.near, kMonoDepths.far);
}

glm::mat4 makeStereoProjection(const StereoParameters& parameters, RenderEye eye) {
    const float separation = parameters.eyeDistance / parameters.screenWidth * parameters.strength / 100;
    const float shear = eye == RenderEye::Right ? separation : -separation;
    const float screenDepth = parameters.viewerDistance / parameters.scale;
    const float scaleX = parameters.model * 2 / 100;
    const float scaleY = scaleX * parameters.screenWidth / parameters.screenHeight;
    const float scaleZ = kStereoDepths.far / (kStereoDepths.far - kStereoDepths.near);
    return {
        {scaleX, 0, 0, 0},
        {0, scaleY, 0, 0},
        {shear, 0, scaleZ, 1},
        {-shear * screenDepth, 0, -scaleZ * kStereoDepths.near, 0},
    };
}

SceneTransform::SceneTransform(const WorldPlacement& placement, const glm::mat4& projection)
    : world_(worldMatrix(placement)), projection_(projection) {}

glm::mat4 SceneTransform::toClipSpace() const {
    const auto [near, far] = kBufferDepths;
    glm::mat4 projection = projection_;
    projection[2].z = (far + near) / (far - near);
    projection[3].z = -2 * far * near / (far - near);
    return projection * viewMatrix();
}

std::optional<glm::vec2> SceneTransform::projectPoint(const glm::vec3& point) const {
    const glm::vec4 projected = projection_ * (viewMatrix() * (world_ * glm::vec4(point, 1)));
    if (!(projected.z > 0)) return std::nullopt;
    return glm::vec2(projected) / projected.z;
}

}  // namespace zelk
