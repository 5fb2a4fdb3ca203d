/*
 * Turns a joystick's axes and buttons into five contacts and reports what changed between two
 * readings. `Open` picks the device, each `ReadState` compares the new contacts with the last
 * known ones, and the getters return the resulting sets of newly closed and newly opened contacts.
 * One mutex in the reader guards the device and these values.
 */
#include <mutex>

#include "platform/joystick/joystick_device.hpp"
#include "zelk/host.hpp"

namespace zelk {

namespace {

using enum ZelkRuntime::Joystick;

constexpr int kLowThreshold = 0x5FFF;
constexpr int kHighThreshold = 0x9FFF;

/// The contacts that are closed now. An axis exactly at a threshold leaves its contact as it was.
int contactsOf(const platform::JoystickState& state, int held) {
    // An x of 0x5000 is 0x0FFF beyond the low threshold and closes left, 0x6000 opens it, and
    // exactly 0x5FFF keeps the bit from `held`.
    const auto contact = [held](int bit, int beyond) { return beyond > 0 ? bit : beyond < 0 ? 0 : held & bit; };
    return contact(JoystickLeft, kLowThreshold - state.x) | contact(JoystickRight, state.x - kHighThreshold) |
           contact(JoystickUp, kLowThreshold - state.y) | contact(JoystickDown, state.y - kHighThreshold) |
           (state.buttons[0] || state.buttons[1] ? JoystickFire : JoystickNone);
}

}  // namespace

struct JoystickReader {
    std::mutex mutex;
    std::optional<platform::JoystickDevice> device;
    bool disposed = false;
    std::string instanceName;
    ZelkRuntime::Guid deviceInstance;
    int port = 0;
    int stateCurrent = 0;
    int stateSet = 0;
    int stateRelease = 0;

    template <class Value>
    Value get(Value JoystickReader::*field) {
        const std::lock_guard lock(mutex);
        // Copied while the lock is held, which matters for the strings.
        return this->*field;
    }
};

}  // namespace zelk

namespace ZelkRuntime {

using zelk::JoystickReader;

DirectInput::DirectInput() : m_pReader(std::make_unique<JoystickReader>()) {}

DirectInput::~DirectInput() = default;

// No value means that the listing failed, while an empty map means that no stick was found.
std::optional<std::map<Guid, std::string>> DirectInput::QueryDevices() {
    const auto devices = zelk::platform::listJoysticks();
    if (!devices) return std::nullopt;
    std::map<Guid, std::string> sticks;
    for (const zelk::platform::JoystickInfo& device : *devices) {
        if (device.isStick) sticks.emplace(device.identifier, device.name);
    }
    return sticks;
}

// The values that Windows has for these, so that settings which hold them are portable.

Guid DirectInput::Keyboard() {
    return "6f1d2b61-d5a0-11cf-bfc7-444553540000";
}

Guid DirectInput::Mouse() {
    return "6f1d2b60-d5a0-11cf-bfc7-444553540000";
}

Guid DirectInput::Joystick() {
    return "6f1d2b70-d5a0-11cf-bfc7-444553540000";
}

bool DirectInput::Open(const Guid& deviceInstance, const std::string& instanceName) {
    Guid identifier = deviceInstance;
    // The general identifier stands for the first stick in the map's order, which is by
    // identifier. Without a stick it is used as it is.
    if (identifier == Joystick()) {
        if (const auto sticks = QueryDevices(); sticks && !sticks->empty()) identifier = sticks->begin()->first;
    }

    JoystickReader& reader = *m_pReader;
    const std::lock_guard lock(reader.mutex);
    if (reader.disposed) return false;
    // The identifier as asked for, so `GetInstance` returns the general one even when a particular
    // stick was chosen.
    reader.deviceInstance = deviceInstance;
    reader.instanceName = instanceName;
    // The device stays in place even if it cannot be acquired, and `ReadState` then tries again.
    return reader.device.emplace(identifier).acquire();
}

bool DirectInput::ReadState() {
    JoystickReader& reader = *m_pReader;
    const std::lock_guard lock(reader.mutex);
    // Cleared first, so a failed reading reports no changes.
    reader.stateSet = reader.stateRelease = 0;
    if (!reader.device) return false;

    const auto state = reader.device->read();
    if (!state) {
        // Prepares the next call. `stateCurrent` is kept, so a contact that opened in the meantime
        // is reported once reading works again.
        reader.device->acquire();
        return false;
    }
    const int contacts = zelk::contactsOf(*state, reader.stateCurrent);
    // If left was closed and now left and fire are, the set state is fire alone and the release
    // state is empty.
    reader.stateSet = contacts & ~reader.stateCurrent;
    reader.stateRelease = reader.stateCurrent & ~contacts;
    reader.stateCurrent = contacts;
    return (reader.stateSet | reader.stateRelease) != 0;
}

int DirectInput::GetSetState() const {
    return m_pReader->get(&JoystickReader::stateSet);
}

int DirectInput::GetReleaseState() const {
    return m_pReader->get(&JoystickReader::stateRelease);
}

void DirectInput::SetJoystickPort(int port) {
    const std::lock_guard lock(m_pReader->mutex);
    m_pReader->port = port;
}

int DirectInput::GetJoystickPort() const {
    return m_pReader->get(&JoystickReader::port);
}

std::string DirectInput::GetName() const {
    return m_pReader->get(&JoystickReader::instanceName);
}

Guid DirectInput::GetInstance() const {
    return m_pReader->get(&JoystickReader::deviceInstance);
}

void DirectInput::Dispose() {
    const std::lock_guard lock(m_pReader->mutex);
    m_pReader->device.reset();
    // Final: `Open` refuses from now on, while the getters still return the last values.
    m_pReader->disposed = true;
}

}  // namespace ZelkRuntime
