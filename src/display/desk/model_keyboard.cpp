/*
 * Finds the model keys under the mouse and passes clicks on to the KeyboardManager, which is also
 * asked for the state of the keys. After click, release has to follow to lift an ordinary key,
 * whose code is kept in heldCode_ until then.
 */
#include "display/desk/model_keyboard.hpp"

#include <algorithm>

#include "host/keyboard/keyboard_manager.hpp"
#include "zelk/runtime.hpp"

namespace zelk {
namespace {

using ZelkRuntime::KeyCodes;

constexpr int kToggleKeys[] = {KeyCodes::LeftShift, KeyCodes::RightShift, KeyCodes::Commodore, KeyCodes::Ctrl,
                               KeyCodes::Stop};

}  // namespace

KeySet ModelKeyboard::keysAt(glm::vec2 mouse, const SceneTransform& transform) {
    KeySet keys;
    for (size_t i = 0; i < keyDesc.size(); ++i) {
        const KeyDesc& key = keyDesc[i];
        const auto from = transform.projectPoint(key.position);
        const auto to = transform.projectPoint(key.position + kKeySize * glm::vec3(key.widthFactor, 1, 1));
        // The key counts as hit inside the rectangle between the projections of two opposite
        // corners, and not at all if either has no projection.
        keys[i] = from && to && from->x < mouse.x && mouse.x < to->x && from->y < mouse.y && mouse.y < to->y;
    }
    return keys;
}

KeySet ModelKeyboard::pressedKeys() const {
    KeySet keys;
    for (size_t i = 0; i < keyDesc.size(); ++i) keys[i] = keyboard_.GetCbmKeyState(keyDesc[i].code);
    return keys;
}

void ModelKeyboard::click(const KeySet& hovered) {
    // Lifts a key that is still held from an earlier click, as heldCode_ has room for only one.
    release();
    for (size_t i = 0; i < keyDesc.size(); ++i) {
        if (!hovered[i]) continue;
        const int code = keyDesc[i].code;
        const bool toggles = std::ranges::count(kToggleKeys, code) != 0;
        keyboard_.SetCbmKeyState(code, !toggles || !keyboard_.GetCbmKeyState(code));
        // Toggle keys are not remembered, so release() leaves them down; a second click or
        // releaseToggleKeys() lifts them.
        if (!toggles) heldCode_ = code;
        return;
    }
}

void ModelKeyboard::release() {
    if (heldCode_) keyboard_.SetCbmKeyState(*heldCode_, false);
    heldCode_.reset();
}

void ModelKeyboard::releaseToggleKeys() {
    for (const int code : kToggleKeys) {
        if (keyboard_.GetCbmKeyState(code)) keyboard_.SetCbmKeyState(code, false);
    }
}

}  // namespace zelk
