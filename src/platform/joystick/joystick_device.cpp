/*
 * Lists SDL's joysticks and reads one of them, found again by a stable identifier rather than by
 * its index. `identifyDevices` maps the current indexes to identifiers and remembers them in a
 * table shared by the whole process. Listing and acquiring both go through it, so an identifier
 * from the list finds the same device later, as long as it stays plugged in. SDL's joystick lock
 * guards the table and keeps indexes valid between the lookup and their use.
 */
#include "platform/joystick/joystick_device.hpp"

#include <SDL.h>

#include <algorithm>
#include <map>
#include <mutex>

namespace zelk::platform {

namespace {

// SDL's axes run from -32768 to 32767; adding this gives 0 to 65535.
constexpr int kAxisCentre = 32768;

/// SDL's lock for joysticks. Device indexes hold only while it is held.
struct SdlJoystickLock {
    void lock() { SDL_LockJoysticks(); }
    void unlock() { SDL_UnlockJoysticks(); }
} joystickLock;

std::string modelOf(int index) {
    // A GUID is 32 hexadecimal digits, plus the closing zero.
    char text[33];
    SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), text, sizeof text);
    return text;
}

/// The identifier of each device, by index. Needs the lock.
std::vector<std::string> identifyDevices() {
    // Keyed by SDL's instance ID, which stays with a device while it is plugged in; indexes shift
    // as others come and go.
    static std::map<SDL_JoystickID, std::string> known;
    const auto isTaken = [](const std::string& identifier) {
        return std::ranges::any_of(known, [&](const auto& device) { return device.second == identifier; });
    };

    SDL_JoystickUpdate();  // notices what has been plugged and unplugged
    // SDL reports an error as a negative number, which counts as no devices.
    std::vector<SDL_JoystickID> present(std::max(SDL_NumJoysticks(), 0));
    for (int index = 0; index < std::ssize(present); ++index) present[index] = SDL_JoystickGetDeviceInstanceID(index);
    // Departed devices are forgotten before new ones are named, which frees their identifiers.
    // Take twins "G" and "G#2": if the first is unplugged, the second stays "G#2", and the next
    // device of that model becomes "G".
    std::erase_if(known, [&](const auto& device) { return std::ranges::count(present, device.first) == 0; });

    std::vector<std::string> identifiers;
    for (int index = 0; index < std::ssize(present); ++index) {
        if (!known.contains(present[index])) {
            std::string identifier = modelOf(index);
            // The bare GUID is tried first, then "#2", "#3" and so on until one is free.
            for (int twin = 2; isTaken(identifier); ++twin) identifier = modelOf(index) + "#" + std::to_string(twin);
            known.emplace(present[index], identifier);
        }
        identifiers.push_back(known.at(present[index]));
    }
    return identifiers;
}

}  // namespace

std::optional<std::vector<JoystickInfo>> listJoysticks() {
    const SdlSubsystem joysticks(SdlSubsystem::Kind::Joystick);
    if (!joysticks) return std::nullopt;

    const std::lock_guard lock(joystickLock);
    std::vector<JoystickInfo> devices;
    for (int index = 0; std::string & identifier : identifyDevices()) {
        // Name and type are asked for by index, so the lock must still be the one under which the
        // devices were identified. SDL may know no name; the text is then empty.
        const char* name = SDL_JoystickNameForIndex(index);
        const SDL_JoystickType type = SDL_JoystickGetDeviceType(index++);
        // A device of unknown type counts as a stick.
        const bool isStick = type != SDL_JOYSTICK_TYPE_GAMECONTROLLER && type != SDL_JOYSTICK_TYPE_WHEEL;
        devices.push_back({std::move(identifier), name ? name : "", isStick});
    }
    return devices;
}

struct JoystickDevice::Opened {
    explicit Opened(SDL_Joystick* opened) : joystick(opened, SDL_JoystickClose) {}

    // An axis that the device lacks reads as centred, 32768, and likewise a missing button below
    // as not pressed.
    int axis(int index) const {
        return kAxisCentre +
               (index < SDL_JoystickNumAxes(joystick.get()) ? SDL_JoystickGetAxis(joystick.get(), index) : 0);
    }

    bool button(int index) const {
        return index < SDL_JoystickNumButtons(joystick.get()) && SDL_JoystickGetButton(joystick.get(), index) != 0;
    }

    std::unique_ptr<SDL_Joystick, decltype(&SDL_JoystickClose)> joystick;
};

JoystickDevice::JoystickDevice(std::string identifier) : identifier_(std::move(identifier)) {}

// Defined here because Opened is complete only in this file. `opened_` is the last member and is
// destroyed first, so the joystick is closed before `joysticks_` is let go.
JoystickDevice::~JoystickDevice() = default;

bool JoystickDevice::acquire() {
    if (!joysticks_) return false;
    const std::lock_guard lock(joystickLock);
    // Dropping the old handle first means that after a failed search `read` returns nothing,
    // rather than the state of a stale device.
    opened_.reset();
    const std::vector<std::string> identifiers = identifyDevices();
    const auto found = std::ranges::find(identifiers, identifier_);
    if (found == identifiers.end()) return false;
    // The position in the list is SDL's device index, valid because the lock has been held since
    // the list was made.
    SDL_Joystick* joystick = SDL_JoystickOpen(static_cast<int>(found - identifiers.begin()));
    if (joystick) opened_ = std::make_unique<Opened>(joystick);
    return joystick != nullptr;
}

std::optional<JoystickState> JoystickDevice::read() {
    if (!opened_) return std::nullopt;
    const std::lock_guard lock(joystickLock);
    SDL_JoystickUpdate();
    // After an unplugging `opened_` stays set, yet reads keep returning nothing. Plugged in again,
    // the device has a new instance ID, so only another `acquire` reaches it.
    if (!SDL_JoystickGetAttached(opened_->joystick.get())) return std::nullopt;
    return JoystickState{opened_->axis(0), opened_->axis(1), {opened_->button(0), opened_->button(1)}};
}

}  // namespace zelk::platform
