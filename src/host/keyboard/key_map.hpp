#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "zelk/runtime.hpp"

namespace zelk {

/// The codes of all C64 keys.
struct CbmKey : ZelkRuntime::KeyCodes {
    static constexpr int Home = 0x0840;
    static constexpr int Pound = 0x0140;
    static constexpr int LeftArrow = 0x0280;
    static constexpr int Restore = ZELK_KEY_RESTORE;
};

/// What an item does to a C64 key when its PC key goes down and up. Any other character does nothing.
enum class KeyAction : char {
    None = '0',
    Follow = 'X',        ///< press, release
    Press = '+',         ///< press, press
    Release = '-',       ///< release, release
    PressAfter = '#',    ///< nothing, press
    ReleaseAfter = '~',  ///< nothing, release
};

struct tagCbmKeyAction {
    KeyAction action = KeyAction::None;
    int code = 0;

    bool operator==(const tagCbmKeyAction&) const = default;
};

struct tagPcKeyCondition {
    int key = 0;  ///< a virtual-key number, 0 for none

    bool operator==(const tagPcKeyCondition&) const = default;
};

/// What a PC key, alone or together with a second one, does to up to three C64 keys.
struct KeyMapItem {
    std::string name;
    tagPcKeyCondition pcKey1;
    tagPcKeyCondition pcKey2;
    std::array<tagCbmKeyAction, 3> actions;

    /// pcKey1 or pcKey2 for the index 0 or 1, otherwise 0.
    int GetPcKeyCondition(int index) const;

    /// Null for an index outside 0 to 2 and for the action `None`.
    const tagCbmKeyAction* GetAction(int index) const;

    bool names(int pcKey) const { return pcKey != 0 && (pcKey1.key == pcKey || pcKey2.key == pcKey); }

    bool operator==(const KeyMapItem&) const = default;
};

/// Items in order of precedence.
using KeyMap = std::vector<KeyMapItem>;

/// The special keys of a German keyboard; it has no letters.
KeyMap builtInKeyMap();

/// Reads the text of a mapping file. There are no errors: a value that means nothing counts as 0.
KeyMap parseKeyMap(std::string_view text);

std::vector<std::string_view> tokenizeLine(std::string_view line);

/// The value of a key or action name, or of a decimal number; otherwise 0.
int valueToCode(std::string_view token);

}  // namespace zelk
