#pragma once

#include <optional>

#include "display/desk/key_layout.hpp"
#include "display/projection.hpp"

namespace zelk {

class KeyboardManager;

/// What the mouse does to the keys of the model computer.
class ModelKeyboard {
public:
    explicit ModelKeyboard(KeyboardManager& keyboard) : keyboard_(keyboard) {}

    /// The keys under the mouse, whose position goes from -1 to 1 with y up.
    static KeySet keysAt(glm::vec2 mouse, const SceneTransform& transform);

    /// The keys that are down, by the mouse or by the PC keyboard.
    KeySet pressedKeys() const;

    /// Presses the first of these keys until `release`. The keys that are held while typing others toggle instead.
    void click(const KeySet& hovered);
    void release();
    void releaseToggleKeys();

private:
    KeyboardManager& keyboard_;
    std::optional<int> heldCode_;
};

}  // namespace zelk
