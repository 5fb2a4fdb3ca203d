#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "c64/key_matrix.hpp"

namespace zelk {

/// Turns a text into presses and releases, slow enough for the Kernal's keyboard scan to see each.
class TypingQueue {
public:
    struct Action {
        KeySet key;
        bool press = false;
    };

    /// Replaces what was queued. Capitals type the bare letter key, and small letters the shifted one. Characters
    /// without a key are left out, and so is all that follows the first 252 actions.
    void setText(std::string_view text);

    /// One cycle. Gives whether an action is due, which take() must then be called for.
    bool tick() { return countdown_ != 0 && --countdown_ == 0; }
    Action take();
    bool isIdle() const { return countdown_ == 0; }

private:
    static constexpr int kFirstDelay = 20000;
    static constexpr int kActionDelay = 25000;
    static constexpr size_t kCapacity = 256;
    static constexpr size_t kMostActionsPerCharacter = 4;

    int countdown_ = 0;
    size_t position_ = 0;
    size_t length_ = 0;
    std::array<Action, kCapacity> actions_{};
};

}  // namespace zelk
