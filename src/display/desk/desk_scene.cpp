/*
 * Owns the graphics resources of the desk and draws it in two passes. The constructor builds and
 * uploads the meshes and paints the pictures once; draw() then shows the models first and the keys
 * after them, with a single cap mesh for all keys. What changes comes in through DeskState: its
 * lights give two of the models their colour, and its key sets are read by the same index as
 * keyDesc and keyPictures_.
 */
#include "display/desk/desk_scene.hpp"

#include "display/desk/artwork.hpp"
#include "display/desk/models.hpp"
#include "display/shaders.hpp"

namespace zelk {
namespace {

constexpr glm::vec3 kCaseColour{0.82f, 0.8f, 0.7f};
constexpr glm::vec3 kTrimColour{0.15f, 0.13f, 0.09f};
constexpr glm::vec3 kComputerColour{0.8f, 0.78f, 0.68f};
constexpr glm::vec3 kKeyWellColour{0.1f, 0.09f, 0.07f};
constexpr glm::vec3 kKeyColour{0.2f, 0.18f, 0.12f};
constexpr glm::vec3 kWoodColour{0.5f, 0.32f, 0.17f};
constexpr glm::vec3 kCableColour{0.09f, 0.09f, 0.09f};

constexpr float kKeyTravel = 0.012f;
constexpr float kHoverFlash = 1.5f;
// The only texel of blank_, which is bound for models that have no picture, so that they don't
// show the texture of the model before them.
constexpr uint32_t kNoTexel = 0;

// A cap of size 1 that widens towards its base: top, front, back, right and left.
// clang-format off
constexpr ModelVertex modelKeyVertices[] = {
    {{0, 1, 0},         {0, 0.5f}, {0.1f, 1, 0.1f}},    {{1, 1, 0},         {1, 0.5f}, {-0.1f, 1, 0.1f}},
    {{1, 1, 1},         {1, 0},    {-0.1f, 1, -0.1f}},  {{0, 1, 1},         {0, 0},    {0.1f, 1, -0.1f}},
    {{-0.1f, 0, -0.1f}, {0, 1},    {0.1f, 0.1f, -1}},   {{1.1f, 0, -0.1f},  {1, 1},    {-0.1f, 0.1f, -1}},
    {{1, 1, 0},         {1, 0.5f}, {-0.1f, -0.1f, -1}}, {{0, 1, 0},         {0, 0.5f}, {0.1f, -0.1f, -1}},
    {{1, 1, 1},         {0, 0},    {-0.1f, -0.1f, 1}},  {{0, 1, 1},         {0, 0},    {0.1f, -0.1f, 1}},
    {{-0.1f, 0, 1.1f},  {0, 0},    {0.1f, 0.1f, 1}},    {{1.1f, 0, 1.1f},   {0, 0},    {-0.1f, 0.1f, 1}},
    {{1.1f, 0, -0.1f},  {0, 0},    {1, 0.1f, 0.1f}},    {{1.1f, 0, 1.1f},   {0, 0},    {1, 0.1f, -0.1f}},
    {{1, 1, 1},         {0, 0},    {1, -0.1f, -0.1f}},  {{1, 1, 0},         {0, 0},    {1, -0.1f, 1}},
    {{-0.1f, 0, -0.1f}, {0, 0},    {-1, 0.1f, 0.1f}},   {{-0.1f, 0, 1.1f},  {0, 0},    {-1, 0.1f, -0.1f}},
    {{0, 1, 1},         {0, 0},    {-1, -0.1f, -1}},    {{0, 1, 0},         {0, 0},    {-1, -0.1f, 1}},
};
// Two triangles for each of the five faces. The faces share no vertices, because a corner needs a
// different normal on each face it belongs to.
constexpr uint32_t modelKeyIndices[] = {
    0, 3, 2, 0, 2, 1,   4, 7, 6, 4, 6, 5,   8, 10, 11, 8, 9, 10,   12, 15, 14, 12, 14, 13,   16, 18, 19, 16, 17, 18,
};
// clang-format on

platform::Geometry upload(const Mesh& mesh) {
    // Describes ModelVertex to the vertex shader. The offsets follow the struct by themselves, but
    // the component counts are written by hand and must change with the types of its members.
    platform::Geometry geometry(sizeof(ModelVertex), {{offsetof(ModelVertex, position), 3},
                                                      {offsetof(ModelVertex, texCoord), 2},
                                                      {offsetof(ModelVertex, normal), 3},
                                                      {offsetof(ModelVertex, shade), 1}});
    geometry.assign(mesh.vertices, mesh.indices);
    return geometry;
}

}  // namespace

DeskScene::DeskScene()
    : modelProgram_(loadProgram("model")),
      keyProgram_(loadProgram("key")),
      blank_(platform::PixelFormat::Rgba, 1, 1, platform::Filter::Nearest, &kNoTexel),
      keyCap_(upload({{std::begin(modelKeyVertices), std::end(modelKeyVertices)},
                      {std::begin(modelKeyIndices), std::end(modelKeyIndices)}})) {
    platform::Font keyFont("Arial", platform::Font::Style::Bold);
    platform::Font labelFont("Arial", platform::Font::Style::BoldItalic);
    // The order must be that of keyDesc, since drawKeys uses one index for both. By the cap's
    // texture coordinates, the half of a picture with v from 0 to 0.5 lies on the top and the half
    // from 0.5 to 1 on the front. The other faces take the colour at (0, 0).
    for (const KeyDesc& key : keyDesc) keyPictures_.push_back(paintKeyCap(keyFont, key).toTexture());

    models_.push_back({upload(buildMonitorCase()), kCaseColour});
    models_.push_back({upload(buildMonitorTrim()), kTrimColour});
    models_.push_back({upload(buildComputerCase()), kComputerColour});
    models_.push_back({upload(buildComputerTrim()), kKeyWellColour});
    models_.push_back({upload(buildNameplate()), kComputerColour, paintNameplate(labelFont).toTexture()});
    models_.push_back({upload(buildPowerLabel()), kComputerColour, paintPowerLabel(keyFont).toTexture()});
    models_.push_back({upload(buildDriveCase()), kCaseColour});
    models_.push_back({upload(buildDriveFront()), kTrimColour});
    // These models have no colour of their own: drawModels asks DriveLights for it by this index
    // at every draw, so a light can change without a new mesh.
    for (const int light : {0, 1}) models_.push_back({.geometry = upload(buildDriveLight(light)), .light = light});
    models_.push_back({upload(buildDriveLabel()), kCaseColour, paintDriveLabel(labelFont).toTexture()});
    models_.push_back({upload(buildCables()), kCableColour});
    models_.push_back({upload(buildDeskTop()), kWoodColour, paintDeskTop().toTexture()});
    models_.push_back({upload(buildDeskFrame()), kWoodColour});
}

void DeskScene::draw(const SceneTransform& transform, const DeskState& state) const {
    drawModels(transform, state.lights);
    drawKeys(transform, state);
}

void DeskScene::drawModels(const SceneTransform& transform, const DriveLights& lights) const {
    useInScene(modelProgram_, transform);
    for (const Model& model : models_) {
        modelProgram_.set("modelColor", model.light ? lights.colour(*model.light) : model.colour);
        (model.picture ? *model.picture : blank_).bind();
        model.geometry.draw();
    }
}

void DeskScene::drawKeys(const SceneTransform& transform, const DeskState& state) const {
    useInScene(keyProgram_, transform);
    keyProgram_.set("modelColor", kKeyColour);
    for (size_t i = 0; i < keyDesc.size(); ++i) {
        const KeyDesc& key = keyDesc[i];
        // A pressed key is drawn 0.012 lower. ModelKeyboard::keysAt keeps to the raised position,
        // so a key doesn't slip away from the mouse while it goes down.
        keyProgram_.set("keyPosition", key.position - glm::vec3(0, state.pressedKeys[i] ? kKeyTravel : 0, 0));
        keyProgram_.set("keySize", kKeySize * glm::vec3(key.widthFactor, 1, 1));
        keyProgram_.set("keyFlash", state.hoveredKeys[i] ? kHoverFlash : 1.0f);
        keyPictures_[i].bind();
        keyCap_.draw();
    }
}

}  // namespace zelk
