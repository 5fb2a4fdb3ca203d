#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdl/subsystem.hpp"

namespace zelk::platform {

struct JoystickInfo {
    /// SDL's GUID of the model. The second of identical devices has "#2" appended, and so on; each keeps its number
    /// while it is plugged in.
    std::string identifier;
    std::string name;
    bool isStick;  ///< not a game controller or a wheel
};

/// All that are plugged in; nothing when the host's joysticks cannot be reached.
std::optional<std::vector<JoystickInfo>> listJoysticks();

struct JoystickState {
    int x;  ///< 0 (left) to 65535
    int y;  ///< 0 (up) to 65535
    std::array<bool, 2> buttons;
};

/// One device, which may be unplugged and plugged in again.
class JoystickDevice {
public:
    explicit JoystickDevice(std::string identifier);
    ~JoystickDevice();

    /// Looks for the device and opens it.
    bool acquire();

    /// Nothing while the device is not acquired, or has been unplugged since.
    std::optional<JoystickState> read();

private:
    struct Opened;

    SdlSubsystem joysticks_{SdlSubsystem::Kind::Joystick};
    std::string identifier_;
    std::unique_ptr<Opened> opened_;
};

}  // namespace zelk::platform
