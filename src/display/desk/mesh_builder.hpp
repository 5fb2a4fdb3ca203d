#pragma once

#include <array>
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <span>
#include <vector>

namespace zelk {

struct ModelVertex {
    glm::vec3 position;
    glm::vec2 texCoord;
    glm::vec3 normal;
    float shade = 1;  ///< How much light gets here: less in grooves and close to the desk.
};

struct Mesh {
    std::vector<ModelVertex> vertices;
    std::vector<uint32_t> indices;
};

/// A closed, convex, clockwise line in a plane, with x to the right and y up.
using Outline = std::vector<glm::vec2>;

struct Corner {
    glm::vec2 point;
    float radius;
};

/// Every corner gets the same number of points, so outlines with as many corners can be joined.
Outline roundedPolygon(std::span<const Corner> corners);

/// A rectangle with rounded corners.
struct Plate {
    glm::vec2 from;
    glm::vec2 to;
    float radius;

    static Plate circle(glm::vec2 centre, float radius) { return {centre - radius, centre + radius, radius}; }

    /// Smaller by `distance` all round.
    Plate inset(float distance) const;
    Outline outline() const;
};

/// The side from which an outline is seen. Seen from above or from the left, its x and y are (x, z) and (-z, y).
enum class Side { Front, Top, Left };

/// One cross-section of a body. `level` is its z, y or x, by the side from which it is seen.
struct Section {
    Outline outline;
    float level;
    float shade = 1;
};

/// Builds a model in scene units. Edges are shaded round or sharp by the angle at which their faces meet.
class MeshBuilder {
public:
    /// Joins sections, the one nearest to `side` first, and closes both ends.
    void solid(Side side, const std::vector<Section>& sections);

    /// The same with open ends, as around a hole.
    void tube(Side side, const std::vector<Section>& sections);

    /// A plate that is thick from level `near` to level `far`, with its nearer edge rounded by `bevel`.
    void block(Side side, const Plate& plate, float near, float far, float bevel, float shade = 1);

    /// A flat rectangle that faces `side`.
    void patch(Side side, glm::vec2 from, glm::vec2 to, float level, float shade = 1);

    /// A whole picture on four corners, clockwise from its top left.
    void quad(const std::array<glm::vec3, 4>& corners, float shade = 1);

    /// A round cord along a Bezier curve that is nowhere vertical.
    void cord(const std::array<glm::vec3, 4>& controlPoints, float radius);

    Mesh take() { return std::move(mesh_); }

private:
    struct Ring {
        std::vector<glm::vec3> points;
        float shade;
        bool closesEnd = false;  ///< All its points are one, in the middle of a flat end.
    };

    static std::vector<Ring> place(Side side, const std::vector<Section>& sections);
    void skin(const std::vector<Ring>& rings);
    void addQuad(const std::array<ModelVertex, 4>& corners);

    Mesh mesh_;
};

}  // namespace zelk
