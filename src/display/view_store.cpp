/*
 * Keeps a placement and stereo parameters for each view mode, and carries them to and from the
 * configuration. The constructor fills in defaults first and then reads over them, so whatever the
 * configuration lacks keeps its default. Lists of keys with pointers to fields let reading and
 * writing share the same names.
 */
#include "display/view_store.hpp"

#include <cmath>
#include <string>
#include <vector>

#include "zelk/flat.h"

namespace zelk {
namespace {

// A mode's starting values. The name is also the first part of its section's name in the
// configuration.
struct ViewDefaults {
    const char* name;
    float scale;
    glm::vec3 rotation;
    glm::vec3 monoTranslation;
    glm::vec3 stereoTranslation;
};

/// By ViewModes.
constexpr ViewDefaults kDefaults[] = {
    {"", 20, {}, {}, {}},
    {"Edit3D", 16.3f, {-0.1475f, -0.175f, 0}, {0.0625f, -0.0025f, 1.82f}, {0.0775f, -0.0025f, 1.2333f}},
    {"Screen3D", 16.3f, {-0.1475f, -0.175f, 0}, {0.0625f, -0.0025f, 1.82f}, {0.0775f, -0.0025f, 1.2333f}},
    {"Models2D", 20, {-0.39125f, -0.2375f, 0}, {-0.0725f, 0.2625f, 1.783332f}, {-0.1025f, 0.3025f, 1.173333f}},
    {"Screen2D", 16.7f, {}, {0.005f, -0.01f, 0.12f}, {0.0125f, 0.0075f, 0.023333f}},
    {"ScreenDiagnostic", 16.3f, {}, {}, {}},
};
constexpr float kDefaultEyeDistance = 2.5f;

// Screen3D in a stereo window gives "Screen3DStereo", so the two kinds of window do not overwrite
// each other's placement.
std::string getViewModeName(ViewModes mode, bool stereo) {
    return std::string(kDefaults[static_cast<int>(mode)].name) + (stereo ? "Stereo" : "Mono");
}

using Fields = std::vector<std::pair<const char*, float*>>;

// The pointers lead into the caller's object, so the list must not outlive it.
Fields fieldsOf(WorldPlacement& world) {
    return {{"RotX", &world.rotation.x},      {"RotY", &world.rotation.y},      {"RotZ", &world.rotation.z},
            {"TransX", &world.translation.x}, {"TransY", &world.translation.y}, {"TransZ", &world.translation.z}};
}

// Scale and screen size are left out, so they are neither read nor written here.
Fields fieldsOf(StereoParameters& stereo) {
    return {{"EyeDistance", &stereo.eyeDistance},
            {"ViewerDistance", &stereo.viewerDistance},
            {"Strength", &stereo.strength}};
}

void read(uint64_t section, const Fields& fields) {
    for (const auto& [key, field] : fields) {
        // No dragging would ever bring back a view that is not a number.
        float value = 0;
        // A key that is absent or not finite leaves the field at the value it had.
        if (getConfigurationFloat(section, key, &value) && std::isfinite(value)) *field = value;
    }
}

void write(uint64_t section, const Fields& fields) {
    for (const auto& [key, field] : fields) setConfigurationFloat(section, key, *field);
}

}  // namespace

ViewStore::ViewStore(uint64_t configuration, bool stereo) : configuration_(configuration), stereo_(stereo) {
    for (size_t index = 0; index < views_.size(); ++index) {
        const ViewDefaults& defaults = kDefaults[index];
        views_[index] = {{defaults.rotation, stereo ? defaults.stereoTranslation : defaults.monoTranslation},
                         {.eyeDistance = kDefaultEyeDistance, .scale = defaults.scale}};
        const auto mode = static_cast<ViewModes>(index);
        // None has no section of its own and keeps its defaults.
        if (mode == ViewModes::None) continue;
        readView(mode, false);
        readView(mode, true);
    }
}

void ViewStore::readView(ViewModes mode, bool stereo) {
    const uint64_t section = getContext(configuration_, getViewModeName(mode, stereo).c_str());
    View& view = (*this)[mode];
    // The placement comes only from the section of the window's own kind. The stereo parameters
    // always come from the stereo section, so a mono window reads both sections, one for each
    // part.
    if (stereo == stereo_) read(section, fieldsOf(view.world));
    if (stereo) read(section, fieldsOf(view.stereo));
}

void ViewStore::storeView(ViewModes mode, const WorldPlacement& world) {
    if (mode == ViewModes::None) return;
    View& view = (*this)[mode];
    view.world = world;

    const std::string name = getViewModeName(mode, stereo_);
    uint64_t section = getContext(configuration_, name.c_str());
    // The section is made on the first store, when the lookup gives 0.
    if (!section) section = createContext(configuration_, name.c_str());
    write(section, fieldsOf(view.world));
    // A mono window leaves the stored stereo parameters alone.
    if (stereo_) write(section, fieldsOf(view.stereo));
}

}  // namespace zelk
