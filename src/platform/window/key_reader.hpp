#pragma once

#include <SDL.h>

#include <array>
#include <optional>

#include "platform/window/events.hpp"

namespace zelk::platform {

struct PunctuationLayout;

/// Turns SDL's keys into the virtual keys that Windows gives for the same keyboard layout.
class KeyReader {
public:
    /// Looks at the user's layout again. The caller holds the video lock.
    void detectLayout();

    /// Also keeps `isKeyDown` up to date. Nothing for a key without a number.
    std::optional<KeyEvent> read(const SDL_KeyboardEvent& event);

private:
    int virtualKeyOf(const SDL_Keysym& key) const;
    int punctuationKeyOf(const SDL_Keysym& key) const;

    const PunctuationLayout* layout_ = nullptr;

    /// A key comes up under the number that it went down with, whatever Num Lock or the layout did meanwhile.
    std::array<int, SDL_NUM_SCANCODES> pressedAs_{};
};

}  // namespace zelk::platform
