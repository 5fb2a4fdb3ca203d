/*
 * Types a text by queueing key presses and releases, which are then handed out one at a time as a
 * countdown runs off. A table built at compile time gives the key for a character, and whether
 * Shift goes with it. Once tick() gives true, take() has to follow, since only that starts the
 * next countdown.
 */
#include "c64/typing_queue.hpp"

namespace zelk {
namespace {

struct Stroke {
    KeySet key;
    bool shifted = false;
};

constexpr auto kStrokes = [] {
    std::array<Stroke, 256> strokes{};
    // Each of the characters is typed by the key that bears the one at the same place in `caps`.
    const auto add = [&](std::string_view characters, std::string_view caps, bool shifted) {
        for (size_t i = 0; i < characters.size(); ++i) {
            // The cast keeps the index from going negative where char is signed.
            strokes[static_cast<uint8_t>(characters[i])] = {keyNamed(caps.substr(i, 1)), shifted};
        }
    };
    constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    constexpr std::string_view kSigns = "*+,-./0123456789:;=@";
    add(kLetters, kLetters, false);
    add(kSigns, kSigns, false);
    add("abcdefghijklmnopqrstuvwxyz", kLetters, true);
    add("!\"#$%&'()<>?[]", "123456789,./:;", true);

    enum : uint8_t { kLeft = 17, kRight, kUp, kDown, kCancel = 24, kEscape = 27 };
    strokes[' '] = {keyNamed("SPACE")};
    strokes['\b'] = {keyNamed("DELETE")};
    strokes['\n'] = {keyNamed("RETURN")};
    strokes[kLeft] = {keyNamed("CRSR Right"), true};
    strokes[kRight] = {keyNamed("CRSR Right")};
    strokes[kUp] = {keyNamed("CRSR Down"), true};
    strokes[kDown] = {keyNamed("CRSR Down")};
    strokes[kCancel] = strokes[kEscape] = {keyNamed("STOP")};
    return strokes;
}();

constexpr KeySet kShift = keyNamed("Left Shift");

}  // namespace

void TypingQueue::setText(std::string_view text) {
    position_ = length_ = 0;
    for (const char character : text) {
        // Room for the longest stroke is checked before each character. A shifted one that starts
        // at 250 ends at 254, and from 252 on nothing more is queued.
        if (length_ + kMostActionsPerCharacter >= kCapacity) break;
        const Stroke& stroke = kStrokes[static_cast<uint8_t>(character)];
        if (!stroke.key.rows) continue;
        // Shift goes down before the key and comes up after it, so that it is held for as long as
        // the key is.
        if (stroke.shifted) actions_[length_++] = {kShift, true};
        actions_[length_++] = {stroke.key, true};
        actions_[length_++] = {stroke.key, false};
        if (stroke.shifted) actions_[length_++] = {kShift, false};
    }
    countdown_ = length_ > 0 ? kFirstDelay : 0;
}

TypingQueue::Action TypingQueue::take() {
    const Action action = actions_[position_++];
    // After the last action the countdown stays 0, so tick() gives false from then on and the
    // queue is idle.
    countdown_ = position_ < length_ ? kActionDelay : 0;
    return action;
}

}  // namespace zelk
