#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <optional>

#include "host/keyboard/key_translator.hpp"

namespace zelk {

/// Turns the PC keys that a window receives into a computer's keys and joystick contacts.
///
/// It belongs to the window's thread; only the joystick modes may be set from others. `SetKeyState`, `Reset` and
/// `SetCbmKeyState` take the machine lock, so their caller must hold no other.
class KeyboardManager {
public:
    /// Which PC keys act as the joystick of a port. Any other number means none.
    enum JoystickMode : int { kJoystickOff = -1, kJoystickKeypad = 1, kJoystickCursorKeys = 2 };

    /// Starts with the built-in map.
    explicit KeyboardManager(uint64_t computer);

    /// Takes a virtual-key number; true when the joystick or an item of the map used the key.
    bool SetKeyState(int vk, bool down);

    /// Lets go of every PC key and of the keyboard joystick, as when the window loses the focus or closes.
    void Reset();

    void SetJoystick1(int mode) { joystickModes_[0] = mode; }
    void SetJoystick2(int mode) { joystickModes_[1] = mode; }

    /// Whether the calling thread's window has last seen the key down.
    static bool GetKeyPressedState(unsigned vk);

    /// Whether this manager holds a C64 key down.
    bool GetCbmKeyState(int code) const { return translator_.isCbmKeyDown(code); }

    /// Presses or releases a C64 key directly.
    void SetCbmKeyState(int code, bool pressed);

    /// Replaces the map by that of a file, of a "zelk:" path of host.hpp or, for null, by the built-in one. Gives 0,
    /// or the error number and an empty map.
    int loadKeyboardMapping(const char* path);

    void createDefaultKeyboardMapping();

private:
    struct Contacts {
        int port;
        int bits;
    };

    bool TranslateJoystickKey(bool down, int vk);
    std::optional<Contacts> contactsOf(int vk) const;
    void SendKeyStates();

    uint64_t computer_;
    KeyTranslator translator_;
    std::array<std::atomic<int>, 2> joystickModes_{kJoystickOff, kJoystickOff};
    std::map<int, Contacts> joystickKeysDown_;
};

}  // namespace zelk
