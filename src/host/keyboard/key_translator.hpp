#pragma once

#include <map>
#include <set>
#include <vector>

#include "host/keyboard/key_map.hpp"

namespace zelk {

/// Applies a key map: PC key changes go in, C64 key changes come out.
///
/// People press the next key before they let go of the last. So an item that a press has started is remembered, and
/// it is that item which a release ends, whatever else has been pressed in between.
class KeyTranslator {
public:
    struct Change {
        int code;
        bool pressed;

        bool operator==(const Change&) const = default;
    };

    /// Keys that are held end as the old map says.
    void setMap(KeyMap map) { map_ = std::move(map); }

    /// Whether an item was applied. Autorepeat and repeated releases do nothing.
    bool Translate(int pcKey, bool down);

    /// Changes a C64 key without a PC key, so that it stays so when the PC keys go up.
    void ChangeCbmKeyState(int code, bool pressed) { change(code, pressed, Source::Caller); }

    bool isCbmKeyDown(int code) const { return cbmKeysDown_.contains(code); }
    const std::set<int>& pcKeysDown() const { return pcKeysDown_; }

    /// The changes since the last call, oldest first.
    std::vector<Change> takeChanges();

private:
    enum class Source { Item, Caller };

    bool press(int pcKey);
    bool release(int pcKey);
    const KeyMapItem* findItem(int pcKey) const;
    bool wouldTypeAgain(const KeyMapItem& item, int pcKey) const;
    void putShiftBack();
    void end(size_t index);
    void endAction(size_t index, const tagCbmKeyAction& action);
    void releaseLeftovers();
    void change(int code, bool pressed, Source source = Source::Item);

    KeyMap map_;
    std::set<int> pcKeysDown_;
    std::set<int> pcKeysUsed_;         // by an item, since they went down
    std::vector<KeyMapItem> started_;  // oldest first
    std::map<int, Source> cbmKeysDown_;
    std::vector<Change> changes_;
};

}  // namespace zelk
