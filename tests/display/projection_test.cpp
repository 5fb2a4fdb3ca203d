/*
 * Checks the projection arithmetic without a window, by comparing matrices and projected points
 * with numbers worked out by hand. The stereo test looks at both eyes, the other at the order of
 * turns in a SceneTransform.
 */
#include "display/projection.hpp"

#include <gtest/gtest.h>

#include <numbers>

namespace zelk {
namespace {

TEST(Projection, StereoMatricesDifferOnlyInTheSignOfTheShear) {
    const StereoParameters parameters{
        .eyeDistance = 2, .viewerDistance = 30, .strength = 50, .scale = 10, .model = 90, .screenHeight = 10};
    for (const auto& [eye, shear] : {std::pair(RenderEye::Left, -0.05f), std::pair(RenderEye::Right, 0.05f)}) {
        // Each brace is a column. The shear and its offset cancel at a depth of 3, where both eyes
        // see the same: 3 * shear - 3 * shear = 0. Depth 0.1 maps to 0 and depth 25 to 1.
        const glm::mat4 expected{
            {1.8f, 0, 0, 0}, {0, 3.6f, 0, 0}, {shear, 0, 1.004016f, 1}, {-3 * shear, 0, -0.1004016f, 0}};
        const glm::mat4 actual = makeStereoProjection(parameters, eye);
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual[i / 4][i % 4], expected[i / 4][i % 4], 1e-6) << i;
    }
}

TEST(Projection, RollsThenPitchesThenYawsThenMoves) {
    constexpr float kQuarterTurn = std::numbers::pi_v<float> / 2;
    const SceneTransform transform({glm::vec3(kQuarterTurn), {0, 0.25f, 3}}, makeMonoProjection(2));

    // The point goes from x to y, to z and back to x, and ends at (1, 0.25) at a depth of 4.
    const auto seen = transform.projectPoint({1, 0, 0});
    // The view is 30 degrees high, so half of it at depth 4 is 4 * tan(15 degrees), about 1.07.
    const float halfHeight = 4 * std::tan(kQuarterTurn / 6);
    ASSERT_TRUE(seen);
    EXPECT_NEAR(seen->x, 1 / (2 * halfHeight), 1e-3);
    EXPECT_NEAR(seen->y, 0.25f / halfHeight, 1e-3);

    // The viewer stands 1 in front of the origin, so this point has a depth of -0.5.
    EXPECT_FALSE(SceneTransform({}, makeMonoProjection(1)).projectPoint({0, 0, -1.5f})) << "behind the viewer";
}

}  // namespace
}  // namespace zelk
