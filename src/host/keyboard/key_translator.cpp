#include "host/keyboard/key_translator.hpp"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "platform/keys/virtual_keys.hpp"

namespace zelk {

namespace vk = platform::vk;

namespace {

bool isModifier(int pcKey) {
    return (pcKey >= vk::kShift && pcKey <= vk::kMenu) || (pcKey >= vk::kLShift && pcKey <= vk::kRMenu);
}

bool has(const KeyMapItem& item, KeyAction action, int code) {
    return std::ranges::count(item.actions, tagCbmKeyAction{action, code}) != 0;
}

/// Whether the item needs the C64 key to stay as it has set it.
bool hasSet(const KeyMapItem& item, int code) {
    return has(item, KeyAction::Follow, code) || has(item, KeyAction::Press, code) ||
           has(item, KeyAction::Release, code);
}

bool shareKey(const KeyMapItem& one, const KeyMapItem& other) {
    return one.names(other.pcKey1.key) || one.names(other.pcKey2.key);
}

}  // namespace

bool KeyTranslator::Translate(int pcKey, bool down) {
    if (pcKeysDown_.contains(pcKey) == down) return false;
    if (down) {
        pcKeysDown_.insert(pcKey);
        return press(pcKey);
    }
    const bool used = release(pcKey);  // the key still counts as down while items are matched
    pcKeysDown_.erase(pcKey);
    pcKeysUsed_.erase(pcKey);
    if (pcKeysDown_.empty()) releaseLeftovers();
    return used;
}

std::vector<KeyTranslator::Change> KeyTranslator::takeChanges() {
    return std::exchange(changes_, {});
}

bool KeyTranslator::press(int pcKey) {
    const KeyMapItem* item = findItem(pcKey);
    if (!item) return false;
    if (!isModifier(pcKey)) putShiftBack();
    for (const auto [action, code] : item->actions) {
        if (action == KeyAction::Follow || action == KeyAction::Press) change(code, true);
        if (action == KeyAction::Release) change(code, false);
    }
    started_.push_back(*item);
    pcKeysUsed_.insert({item->pcKey1.key, item->pcKey2.key});
    return true;
}

bool KeyTranslator::release(int pcKey) {
    if (std::ranges::none_of(started_, [&](const KeyMapItem& item) { return item.names(pcKey); })) {
        // The key's item has ended with its other key. What the key means alone ends too, but disturbs nothing.
        const KeyMapItem* item = findItem(pcKey);
        if (!item) return false;
        started_.insert(started_.begin(), *item);
    }
    for (size_t index = started_.size(); index-- > 0;) {
        if (started_[index].names(pcKey)) end(index);
    }
    return true;
}

const KeyMapItem* KeyTranslator::findItem(int pcKey) const {
    const auto found = std::ranges::find_if(map_, [&](const KeyMapItem& item) {
        const int first = item.GetPcKeyCondition(0);
        const int second = item.GetPcKeyCondition(1);
        return item.names(pcKey) && first != vk::kNone && pcKeysDown_.contains(first) &&
               (second == vk::kNone || pcKeysDown_.contains(second)) && !wouldTypeAgain(item, pcKey);
    });
    return found != map_.end() ? &*found : nullptr;
}

// Shift pressed early for the next character must not turn a key that has typed its own into another.
bool KeyTranslator::wouldTypeAgain(const KeyMapItem& item, int pcKey) const {
    const int other = item.pcKey1.key == pcKey ? item.pcKey2.key : item.pcKey1.key;
    return isModifier(pcKey) && other != vk::kNone && !isModifier(other) && pcKeysUsed_.contains(other);
}

// An item that borrows Shift gives it back when it ends. The next character cannot wait for that.
void KeyTranslator::putShiftBack() {
    for (size_t index = 0; index < started_.size(); ++index) {
        for (const tagCbmKeyAction& action : started_[index].actions) {
            const bool isShift = action.code == CbmKey::LeftShift || action.code == CbmKey::RightShift;
            const bool comesAfter = action.action == KeyAction::PressAfter || action.action == KeyAction::ReleaseAfter;
            if (isShift && comesAfter) endAction(index, action);
        }
    }
}

void KeyTranslator::end(size_t index) {
    for (int i = 0; i < std::ssize(started_[index].actions); ++i) {
        if (const tagCbmKeyAction* action = started_[index].GetAction(i)) endAction(index, *action);
    }
    started_.erase(started_.begin() + static_cast<std::ptrdiff_t>(index));
}

// A C64 key is left alone when a newer item has set it, and is not released while an unrelated PC key holds it.
void KeyTranslator::endAction(size_t index, const tagCbmKeyAction& action) {
    const auto item = started_.begin() + static_cast<std::ptrdiff_t>(index);
    const auto sets = [&](const KeyMapItem& newer) { return hasSet(newer, action.code); };
    const auto holds = [&](const KeyMapItem& older) {
        return has(older, KeyAction::Follow, action.code) && !shareKey(older, *item);
    };
    if (std::any_of(item + 1, started_.end(), sets)) return;

    switch (action.action) {
        case KeyAction::Press:
        case KeyAction::PressAfter: change(action.code, true); break;
        case KeyAction::Follow:
        case KeyAction::ReleaseAfter:
            if (std::none_of(started_.begin(), item, holds)) change(action.code, false);
            break;
        case KeyAction::Release: change(action.code, false); break;
        default: break;
    }
}

void KeyTranslator::releaseLeftovers() {
    for (const auto& [code, source] : std::map(cbmKeysDown_)) {
        if (source == Source::Item) change(code, false);
    }
}

void KeyTranslator::change(int code, bool pressed, Source source) {
    if (pressed) {
        cbmKeysDown_[code] = source;
    } else {
        cbmKeysDown_.erase(code);
    }
    changes_.push_back({code, pressed});
}

}  // namespace zelk
