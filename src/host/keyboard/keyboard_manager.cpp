/*
 * Sends a PC key event of a window to one of two places: to a joystick port, if the port's mode
 * claims the key, or else through the key translator to the C64 keyboard. The translator only
 * collects changes, and SendKeyStates hands them to the computer in one go. Which way a key went
 * down is remembered, so it comes up the same way even if the modes or the map have changed
 * meanwhile.
 */
#include "host/keyboard/keyboard_manager.hpp"

#include <algorithm>
#include <cerrno>

#include "host/resources.hpp"
#include "platform/keys/virtual_keys.hpp"
#include "platform/system/files.hpp"

namespace zelk {

namespace {

using enum ZelkRuntime::Joystick;

constexpr std::string_view kResourcePrefix = "zelk:";

struct JoystickKey {
    int mode;
    int key;
    int contacts;
};

constexpr int kKeypad = KeyboardManager::kJoystickKeypad;
constexpr int kCursorKeys = KeyboardManager::kJoystickCursorKeys;

// Each key stands here once, as the search goes by key alone and looks at the mode afterwards.
// Diagonals close two contacts at once.
constexpr JoystickKey kJoystickKeys[] = {
    {kKeypad, platform::vk::kNumpad0, JoystickFire},
    {kKeypad, platform::vk::kNumpad1, JoystickDown | JoystickLeft},
    {kKeypad, platform::vk::kNumpad2, JoystickDown},
    {kKeypad, platform::vk::kNumpad3, JoystickDown | JoystickRight},
    {kKeypad, platform::vk::kNumpad4, JoystickLeft},
    {kKeypad, platform::vk::kNumpad5, JoystickFire},
    {kKeypad, platform::vk::kNumpad6, JoystickRight},
    {kKeypad, platform::vk::kNumpad7, JoystickUp | JoystickLeft},
    {kKeypad, platform::vk::kNumpad8, JoystickUp},
    {kKeypad, platform::vk::kNumpad9, JoystickUp | JoystickRight},
    {kCursorKeys, platform::vk::kUp, JoystickUp},
    {kCursorKeys, platform::vk::kDown, JoystickDown},
    {kCursorKeys, platform::vk::kLeft, JoystickLeft},
    {kCursorKeys, platform::vk::kRight, JoystickRight},
    {kCursorKeys, platform::vk::kRControl, JoystickFire},
};

/// Gives 0 or the error number.
int readKeyMap(std::string_view path, KeyMap& map) {
    if (path.starts_with(kResourcePrefix)) {
        const auto text = findResource(path.substr(kResourcePrefix.size()));
        if (text) map = parseKeyMap(*text);
        return text ? 0 : ENOENT;
    }
    // A failed read need not set errno, and an older error must not be reported in its place. With
    // EINVAL as the fallback, a failure never gives 0.
    errno = 0;
    const auto bytes = platform::readFile(path);
    if (!bytes) return errno != 0 ? errno : EINVAL;
    map = parseKeyMap({reinterpret_cast<const char*>(bytes->data()), bytes->size()});
    return 0;
}

}  // namespace

KeyboardManager::KeyboardManager(uint64_t computer) : computer_(computer) {
    createDefaultKeyboardMapping();
}

bool KeyboardManager::SetKeyState(int vk, bool down) {
    // A key that went down as a key goes up as one, even if it has become part of a joystick since.
    if (!translator_.pcKeysDown().contains(vk) && TranslateJoystickKey(down, vk)) return true;
    const bool used = translator_.Translate(vk, down);
    SendKeyStates();
    return used;
}

// Each call takes the key out of its set, so the first element is fetched anew every round until
// none is left.
void KeyboardManager::Reset() {
    while (!translator_.pcKeysDown().empty()) translator_.Translate(*translator_.pcKeysDown().begin(), false);
    SendKeyStates();
    while (!joystickKeysDown_.empty()) TranslateJoystickKey(false, joystickKeysDown_.begin()->first);
}

bool KeyboardManager::GetKeyPressedState(unsigned vk) {
    return platform::isKeyDown(static_cast<int>(vk));
}

void KeyboardManager::SetCbmKeyState(int code, bool pressed) {
    translator_.ChangeCbmKeyState(code, pressed);
    SendKeyStates();
}

int KeyboardManager::loadKeyboardMapping(const char* path) {
    if (!path) {
        createDefaultKeyboardMapping();
        return 0;
    }
    KeyMap map;
    const int error = readKeyMap(path, map);
    translator_.setMap(std::move(map));
    return error;
}

void KeyboardManager::createDefaultKeyboardMapping() {
    translator_.setMap(builtInKeyMap());
}

bool KeyboardManager::TranslateJoystickKey(bool down, int vk) {
    // A held key keeps its contacts whatever becomes of the modes.
    const auto held = joystickKeysDown_.find(vk);
    const std::optional<Contacts> contacts = held != joystickKeysDown_.end() ? held->second : contactsOf(vk);
    if (!contacts) return false;
    if (down) {
        // Autorepeat leaves the first entry as it is and sets the same contacts again.
        joystickKeysDown_.emplace(vk, *contacts);
        setJoystick(computer_, contacts->port, contacts->bits);
    } else {
        joystickKeysDown_.erase(vk);
        releaseJoystick(computer_, contacts->port, contacts->bits);
    }
    return true;
}

std::optional<KeyboardManager::Contacts> KeyboardManager::contactsOf(int vk) const {
    // Plain Control may stand for either side, so the right one is asked for. The held key stays
    // filed under plain Control, so its release is found although the right key is up by then.
    if (vk == platform::vk::kControl && GetKeyPressedState(platform::vk::kRControl)) vk = platform::vk::kRControl;
    const auto key = std::ranges::find(kJoystickKeys, vk, &JoystickKey::key);
    if (key == std::end(kJoystickKeys)) return std::nullopt;
    // With the same mode on both ports, port 1 gets the key and port 2 nothing.
    for (const int port : {1, 2}) {
        if (joystickModes_[port - 1] == key->mode) return Contacts{port, key->contacts};
    }
    return std::nullopt;
}

void KeyboardManager::SendKeyStates() {
    const std::vector<KeyTranslator::Change> changes = translator_.takeChanges();
    // Spares the machine lock when nothing has changed.
    if (changes.empty()) return;
    const ZelkRuntime::MachineGuard guard;  // so that no keyboard scan sees a key without its Shift
    for (const auto [code, pressed] : changes) setKeyboardMask(computer_, pressed, static_cast<uint32_t>(code));
}

}  // namespace zelk
