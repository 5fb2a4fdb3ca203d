/*
 * Saves and restores the view and the layers' groups through a tree of configuration contexts, in
 * which the handle 0 means that a context is absent. writePreset fills the tree and lets each
 * layer add its own context; readPreset follows the same keys back and has each layer lay itself
 * out again. One list of fields serves a group in both directions. Group rectangles, angles and
 * scales are brought into range on the way in.
 */
#include "display/layers/layer_preset.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/system/files.hpp"
#include "zelk/flat.h"

namespace zelk {
namespace {

/// Larger blocks would let one file cover the window so many times over that it stands still.
constexpr float kLargestScale = 32;
constexpr size_t kLongestName = 31;

constexpr std::pair<const char*, glm::vec3 WorldPlacement::*> kWorldSections[] = {
    {"WorldRotation", &WorldPlacement::rotation},
    {"WorldTranslation", &WorldPlacement::translation},
};
constexpr const char* kAxisKeys[] = {"x", "y", "z"};

/// The tree of a file, for as long as this lives.
class PresetFile {
public:
    explicit PresetFile(const std::string& path) : root(readConfiguration(path.c_str())) {}
    ~PresetFile() { freeConfiguration(root); }
    PresetFile(const PresetFile&) = delete;
    PresetFile& operator=(const PresetFile&) = delete;

    const uint64_t root;
};

// A missing key leaves the value as it is, and so does a number that is not finite.

void read(uint64_t context, const char* key, int& value) {
    getConfigurationInt(context, key, &value);
}

void read(uint64_t context, const char* key, float& value) {
    // A local takes the number first, since assigning an infinity and rejecting it afterwards
    // would lose the old value.
    float stored = 0;
    if (getConfigurationFloat(context, key, &stored) && std::isfinite(stored)) value = stored;
}

void read(uint64_t context, const char* key, std::string& value) {
    char stored[kLongestName + 1];
    if (getConfiguration(context, key, stored, sizeof stored)) value = stored;
}

// Clamps the old value as well when the key is missing. A LayerCount of 9 gives 4, and -2 gives 0.
int readWithin(uint64_t context, const char* key, int value, int highest) {
    read(context, key, value);
    return std::clamp(value, 0, highest);
}

void write(uint64_t context, const char* key, int value) {
    setConfigurationInt(context, key, value);
}

void write(uint64_t context, const char* key, float value) {
    setConfigurationFloat(context, key, value);
}

void write(uint64_t context, const char* key, const std::string& value) {
    setConfiguration(context, key, value.c_str());
}

// Lists the keys of a group once for saving and loading. `visit` must take int, float and
// std::string. The names are the file format: a key renamed here is no longer found in presets
// saved before, and the field then keeps its default.
void forEachField(auto& group, const auto& visit) {
    visit("Left", group.rect.left);
    visit("Top", group.rect.top);
    visit("Right", group.rect.right);
    visit("Bottom", group.rect.bottom);
    visit("xRot", group.xRot);
    visit("yRot", group.yRot);
    visit("zRot", group.zRot);
    visit("xTranspose", group.xTranspose);
    visit("yTranspose", group.yTranspose);
    visit("zTranspose", group.zTranspose);
    visit("zExpand", group.zExpand);
    visit("xScale1", group.xScale1);
    visit("xScale2", group.xScale2);
    visit("yScale1", group.yScale1);
    visit("yScale2", group.yScale2);
    visit("name", group.name);
}

void saveTransformGroup(uint64_t context, const LayerTransformGroup& group) {
    forEachField(group, [context](const char* key, const auto& value) { write(context, key, value); });
}

LayerTransformGroup loadTransformGroup(uint64_t context) {
    // A counted group whose context is absent becomes a placeholder with blocks of no size, so the
    // groups after it keep their index.
    if (!context) return {.rect = {}, .xScale1 = 0, .xScale2 = 0, .yScale1 = 0, .yScale2 = 0};

    LayerTransformGroup group;
    forEachField(group, [context](const char* key, auto& value) { read(context, key, value); });
    group.rect = rectBetween(group.rect.left, group.rect.top, group.rect.right, group.rect.bottom);
    // Angles are cut off, not wrapped: 370 becomes 359, and -10 becomes 0.
    for (int* angle : {&group.xRot, &group.yRot, &group.zRot}) *angle = std::clamp(*angle, 0, kLargestAngle);
    for (float* scale : {&group.xScale1, &group.xScale2, &group.yScale1, &group.yScale2}) {
        *scale = std::clamp(*scale, -kLargestScale, kLargestScale);
    }
    return group;
}

std::string layerKey(int layer) {
    return "Layer" + std::to_string(layer);
}

std::string groupKey(int index) {
    return "Transform" + std::to_string(index);
}

}  // namespace

void LayerTransformGroups::save(uint64_t layers) const {
    const uint64_t context = createContext(layers, layerKey(layer_).c_str());
    write(context, "Index", layer_);
    // Limits what `load` reads. Contexts of former groups are not removed here: after going from
    // five groups to three, Transform3 and Transform4 may remain in the file, but Count is 3.
    write(context, "Count", getTransformGroupCount());
    write(context, "transColor1", transColor1_);
    write(context, "transColor2", transColor2_);
    for (int index = 0; index < getTransformGroupCount(); ++index) {
        saveTransformGroup(createContext(context, groupKey(index).c_str()), groups_[index]);
    }
}

void LayerTransformGroups::load(uint64_t layers) {
    const uint64_t context = getContext(layers, layerKey(layer_).c_str());
    if (!context) return;
    layer_ = readWithin(context, "Index", layer_, kLayerCount - 1);
    read(context, "transColor1", transColor1_);
    read(context, "transColor2", transColor2_);

    groups_.clear();
    // A missing Count reads as 0 and leaves the layer without groups. The upper limit is the one
    // that `addTransformGroup` keeps.
    const int count = readWithin(context, "Count", 0, kMaxGroups);
    for (int index = 0; index < count; ++index) {
        groups_.push_back(loadTransformGroup(getContext(context, groupKey(index).c_str())));
    }
}

bool canReadPreset(const std::string& path) {
    return platform::readFile(path).has_value();
}

bool readPreset(const std::string& path, Layers& layers, WorldPlacement& world) {
    if (!canReadPreset(path)) return false;
    const PresetFile file(path);
    for (const auto& [key, vector] : kWorldSections) {
        const uint64_t context = getContext(file.root, key);
        for (int axis = 0; axis < 3; ++axis) read(context, kAxisKeys[axis], (world.*vector)[axis]);
    }

    const uint64_t context = getContext(file.root, "Layers");
    // A file with LayerCount 2 changes the first two layers only; without the key all four are
    // tried.
    for (auto& layer : std::span(layers).first(readWithin(file.root, "LayerCount", kLayerCount, kLayerCount))) {
        layer.load(context);
        // `load` leaves the layout as it was, so it has to be made again from the new groups.
        layer.buildVertices();
    }
    return true;
}

bool writePreset(const std::string& path, const Layers& layers, const WorldPlacement& world) {
    if (path.empty()) return false;
    // Starts from the tree of the existing file, which is how keys that are not written below
    // survive.
    const PresetFile file(path);
    for (const auto& [key, vector] : kWorldSections) {
        const uint64_t context = createContext(file.root, key);
        for (int axis = 0; axis < 3; ++axis) write(context, kAxisKeys[axis], (world.*vector)[axis]);
    }

    write(file.root, "LayerCount", kLayerCount);
    const uint64_t context = createContext(file.root, "Layers");
    for (const LayerTransformGroups& layer : layers) layer.save(context);
    return writeConfiguration(file.root) != 0;
}

}  // namespace zelk
