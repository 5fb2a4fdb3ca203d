/*
 * Builds the table that says which C64 keys a PC key, or a pair of them, moves, either from a
 * built-in list or from the text of a mapping file. Text is cut into lines, a line into tokens and
 * a token into a number, and the numbers then fill one item by their position. Both sources give
 * items in order of precedence, because the translator takes the first that fits. Nothing here
 * keeps state or reports an error: what cannot be read becomes 0, and a line without values gives
 * no item.
 */
#include "host/keyboard/key_map.hpp"

#include <algorithm>
#include <charconv>

#include "platform/keys/virtual_keys.hpp"

namespace zelk {

namespace vk = platform::vk;

namespace {

constexpr size_t kLongestLine = 255;  // what follows counts as the next line
// Skipped only at the start of a line. A vertical tab, form feed or backspace further on is no
// separator and becomes part of its token.
constexpr std::string_view kLeadingBlanks = " \t\n\v\f\r\b";
// Braces, parentheses and commas part tokens as blanks do, so "{VK_F1, 0}" gives VK_F1 and 0.
// Colon and semicolon are not among them and need a separator before them to begin a token of
// their own.
constexpr std::string_view kSeparators = " ,\t\r\n}{()";

// A name must match as a whole and in its case. The value is a PC key, an action character or a
// C64 key code; only its place in the line tells which.
struct Symbol {
    std::string_view name;
    int value;
};

// clang-format off
constexpr Symbol kSymbols[] = {
    {"VK_F1", vk::kF1}, {"VK_F2", vk::kF2}, {"VK_F3", vk::kF3}, {"VK_F4", vk::kF4}, {"VK_F5", vk::kF5},
    {"VK_F6", vk::kF6}, {"VK_F7", vk::kF7}, {"VK_F8", vk::kF8}, {"VK_F9", vk::kF9}, {"VK_F10", vk::kF10},
    {"VK_F11", vk::kF11}, {"VK_F12", vk::kF12}, {"VK_LSHIFT", vk::kLShift}, {"VK_RSHIFT", vk::kRShift},
    {"VK_LCONTROL", vk::kLControl}, {"VK_RCONTROL", vk::kRControl}, {"VK_LMENU", vk::kLMenu}, {"VK_RMENU", vk::kRMenu},
    {"VK_SHIFT", vk::kShift}, {"VK_CONTROL", vk::kControl}, {"VK_MENU", vk::kMenu}, {"VK_PAUSE", vk::kPause},
    {"VK_CAPITAL", vk::kCapital}, {"VK_SPACE", vk::kSpace}, {"VK_PRIOR", vk::kPrior}, {"VK_NEXT", vk::kNext},
    {"VK_END", vk::kEnd}, {"VK_HOME", vk::kHome}, {"VK_LEFT", vk::kLeft}, {"VK_UP", vk::kUp}, {"VK_RIGHT", vk::kRight},
    {"VK_DOWN", vk::kDown}, {"VK_SELECT", vk::kSelect}, {"VK_PRINT", vk::kPrint}, {"VK_EXECUTE", vk::kExecute},
    {"VK_SNAPSHOT", vk::kSnapshot}, {"VK_INSERT", vk::kInsert}, {"VK_DELETE", vk::kDelete}, {"VK_HELP", vk::kHelp},
    {"VK_ESCAPE", vk::kEscape}, {"VK_BACK", vk::kBack}, {"VK_TAB", vk::kTab}, {"VK_CLEAR", vk::kClear},
    {"VK_RETURN", vk::kReturn}, {"VK_NUMPAD0", vk::kNumpad0}, {"VK_NUMPAD1", vk::kNumpad1},
    {"VK_NUMPAD2", vk::kNumpad2}, {"VK_NUMPAD3", vk::kNumpad3}, {"VK_NUMPAD4", vk::kNumpad4},
    {"VK_NUMPAD5", vk::kNumpad5}, {"VK_NUMPAD6", vk::kNumpad6}, {"VK_NUMPAD7", vk::kNumpad7},
    {"VK_NUMPAD8", vk::kNumpad8}, {"VK_NUMPAD9", vk::kNumpad9}, {"VK_MULTIPLY", vk::kMultiply}, {"VK_ADD", vk::kAdd},
    {"VK_SEPARATOR", vk::kSeparator}, {"VK_SUBTRACT", vk::kSubtract}, {"VK_DECIMAL", vk::kDecimal},
    {"VK_DIVIDE", vk::kDivide}, {"VK_OEM_1", vk::kOem1}, {"VK_OEM_PLUS", vk::kOemPlus}, {"VK_OEM_COMMA", vk::kOemComma},
    {"VK_OEM_MINUS", vk::kOemMinus}, {"VK_OEM_PERIOD", vk::kOemPeriod}, {"VK_OEM_2", vk::kOem2},
    {"VK_OEM_3", vk::kOem3}, {"VK_OEM_4", vk::kOem4}, {"VK_OEM_8", vk::kOem8},

    {"'0'", '0'}, {"'X'", 'X'}, {"'+'", '+'}, {"'-'", '-'}, {"'#'", '#'}, {"'~'", '~'},

    {"KEY_RESET", CbmKey::Restore}, {"KEY_LSHIFT", CbmKey::LeftShift}, {"KEY_RSHIFT", CbmKey::RightShift},
    {"KEY_COMMODORE", CbmKey::Commodore}, {"KEY_CTRL", CbmKey::Ctrl}, {"KEY_LEFTARROW", CbmKey::LeftArrow},
    {"KEY_UPARROW", CbmKey::UpArrow}, {"KEY_DEL", CbmKey::Delete}, {"KEY_HOME", CbmKey::Home},
    {"KEY_RETURN", CbmKey::Return}, {"KEY_F1", CbmKey::F1}, {"KEY_F3", CbmKey::F3}, {"KEY_F5", CbmKey::F5},
    {"KEY_F7", CbmKey::F7}, {"KEY_CRSR_DOWN", CbmKey::CrsrDown}, {"KEY_CRSR_RIGHT", CbmKey::CrsrRight},
    {"KEY_COMMA", CbmKey::Comma}, {"KEY_DOT", CbmKey::Dot}, {"KEY_SEMICOLON", CbmKey::Semicolon},
    {"KEY_SPACE", CbmKey::Space}, {"KEY_STAR", CbmKey::Star}, {"KEY_POUND", CbmKey::Pound}, {"KEY_STOP", CbmKey::Stop},
    {"KEY_DBLPOINT", CbmKey::Doublepoint}, {"KEY_MINUS", CbmKey::Minus}, {"KEY_PLUS", CbmKey::Plus},
    {"KEY_SLASH", CbmKey::Slash}, {"KEY_EQUAL", CbmKey::Equal}, {"KEY_0", CbmKey::N0}, {"KEY_1", CbmKey::N1},
    {"KEY_2", CbmKey::N2}, {"KEY_3", CbmKey::N3}, {"KEY_4", CbmKey::N4}, {"KEY_5", CbmKey::N5}, {"KEY_6", CbmKey::N6},
    {"KEY_7", CbmKey::N7}, {"KEY_8", CbmKey::N8}, {"KEY_9", CbmKey::N9}, {"KEY_AT", CbmKey::At}, {"KEY_A", CbmKey::A},
    {"KEY_B", CbmKey::B}, {"KEY_C", CbmKey::C}, {"KEY_D", CbmKey::D}, {"KEY_E", CbmKey::E}, {"KEY_F", CbmKey::F},
    {"KEY_G", CbmKey::G}, {"KEY_H", CbmKey::H}, {"KEY_I", CbmKey::I}, {"KEY_J", CbmKey::J}, {"KEY_K", CbmKey::K},
    {"KEY_L", CbmKey::L}, {"KEY_M", CbmKey::M}, {"KEY_N", CbmKey::N}, {"KEY_O", CbmKey::O}, {"KEY_P", CbmKey::P},
    {"KEY_Q", CbmKey::Q}, {"KEY_R", CbmKey::R}, {"KEY_S", CbmKey::S}, {"KEY_T", CbmKey::T}, {"KEY_U", CbmKey::U},
    {"KEY_V", CbmKey::V}, {"KEY_W", CbmKey::W}, {"KEY_X", CbmKey::X}, {"KEY_Y", CbmKey::Y}, {"KEY_Z", CbmKey::Z},
};
// clang-format on

constexpr tagCbmKeyAction follow(int code) {
    return {KeyAction::Follow, code};
}

// Lifts a Shift that may be held on the PC but would spoil the wanted C64 character.
constexpr tagCbmKeyAction release(int code) {
    return {KeyAction::Release, code};
}

// Counterpart of release: at the end of the item it puts back the Shift that was lifted, since the
// PC key for it may still be down.
constexpr tagCbmKeyAction pressAfter(int code) {
    return {KeyAction::PressAfter, code};
}

/// A line is "name : pcKey1 pcKey2 action code action code action code ; comment".
void parseLine(std::string_view line, KeyMap& map) {
    KeyMapItem item;
    std::vector<int> values;
    bool inName = true;
    for (const std::string_view token : tokenizeLine(line)) {
        if (token.starts_with(';')) break;
        if (!inName) {
            values.push_back(valueToCode(token));
        } else if (token.starts_with(':')) {
            inName = false;
        } else {
            item.name.append(item.name.empty() ? "" : " ").append(token);
        }
    }
    if (values.empty()) return;

    // Two keys and three pairs of action and code make eight values. "F1 : VK_F1 0 'X' KEY_F1"
    // gives four, and the rest become 0; anything beyond eight is dropped, so the reads below stay
    // in range.
    values.resize(2 + 2 * item.actions.size());
    auto value = values.begin();
    item.pcKey1.key = *value++;
    item.pcKey2.key = *value++;
    for (tagCbmKeyAction& action : item.actions) {
        // 'X' arrives as its character code, which is the value of the enumerator. A filled-up 0
        // is not `None`, which is the character '0' or 48, but the translator does nothing for it
        // either.
        action.action = static_cast<KeyAction>(*value++);
        action.code = *value++;
    }
    map.push_back(std::move(item));
}

}  // namespace

int KeyMapItem::GetPcKeyCondition(int index) const {
    return index == 0 ? pcKey1.key : index == 1 ? pcKey2.key : 0;
}

const tagCbmKeyAction* KeyMapItem::GetAction(int index) const {
    if (index < 0 || index >= std::ssize(actions) || actions[index].action == KeyAction::None) return nullptr;
    return &actions[index];
}

// Pairs stand before the single Shift keys, and the order matters when Shift goes down second:
// with + already held, LShift must find "+ LShift" before "LShift". The even function keys, cursor
// left and up, and Ins have no C64 key of their own, so they are made from Shift and the partner
// key. "+ LShift" lifts Shift and presses the star; at the end the star goes up and Shift comes
// back.
KeyMap builtInKeyMap() {
    return {
        {"F1", {vk::kF1}, {}, {follow(CbmKey::F1)}},
        {"F2", {vk::kF2}, {}, {release(CbmKey::LeftShift), follow(CbmKey::RightShift), follow(CbmKey::F1)}},
        {"F3", {vk::kF3}, {}, {follow(CbmKey::F3)}},
        {"F4", {vk::kF4}, {}, {release(CbmKey::LeftShift), follow(CbmKey::RightShift), follow(CbmKey::F3)}},
        {"F5", {vk::kF5}, {}, {follow(CbmKey::F5)}},
        {"F6", {vk::kF6}, {}, {release(CbmKey::LeftShift), follow(CbmKey::RightShift), follow(CbmKey::F5)}},
        {"F7", {vk::kF7}, {}, {follow(CbmKey::F7)}},
        {"F8", {vk::kF8}, {}, {release(CbmKey::LeftShift), follow(CbmKey::RightShift), follow(CbmKey::F7)}},
        {"+ LShift",
         {vk::kOemPlus},
         {vk::kLShift},
         {release(CbmKey::LeftShift), follow(CbmKey::Star), pressAfter(CbmKey::LeftShift)}},
        {"+ RShift",
         {vk::kOemPlus},
         {vk::kRShift},
         {release(CbmKey::RightShift), follow(CbmKey::Star), pressAfter(CbmKey::RightShift)}},
        {"< RShift", {vk::kOem102}, {vk::kRShift}, {follow(CbmKey::RightShift), follow(CbmKey::Dot)}},
        {"< LShift", {vk::kOem102}, {vk::kLShift}, {follow(CbmKey::LeftShift), follow(CbmKey::Dot)}},
        {"8 Alt", {'8'}, {vk::kMenu}, {follow(CbmKey::RightShift), follow(CbmKey::Doublepoint)}},
        {"9 Alt", {'9'}, {vk::kMenu}, {follow(CbmKey::RightShift), follow(CbmKey::Semicolon)}},
        {", RShift", {vk::kOemComma}, {vk::kRShift}, {release(CbmKey::RightShift), follow(CbmKey::Semicolon)}},
        {", LShift", {vk::kOemComma}, {vk::kLShift}, {release(CbmKey::LeftShift), follow(CbmKey::Semicolon)}},
        {". RShift", {vk::kOemPeriod}, {vk::kRShift}, {release(CbmKey::RightShift), follow(CbmKey::Doublepoint)}},
        {". LShift", {vk::kOemPeriod}, {vk::kLShift}, {release(CbmKey::LeftShift), follow(CbmKey::Doublepoint)}},
        {"Return", {vk::kReturn}, {}, {follow(CbmKey::Return)}},
        {"End->Restore", {vk::kEnd}, {}, {follow(CbmKey::Restore)}},
        {"Esc->Run/Stop", {vk::kEscape}, {}, {follow(CbmKey::Stop)}},
        {"0 RShift", {'0'}, {vk::kRShift}, {release(CbmKey::RightShift), follow(CbmKey::Equal)}},
        {"0 LShift", {'0'}, {vk::kLShift}, {release(CbmKey::LeftShift), follow(CbmKey::Equal)}},
        {"3 RShift", {'3'}, {vk::kRShift}, {release(CbmKey::RightShift), follow(CbmKey::Pound)}},
        {"3 LShift", {'3'}, {vk::kLShift}, {release(CbmKey::LeftShift), follow(CbmKey::Pound)}},
        {"7 RShift", {'7'}, {vk::kRShift}, {release(CbmKey::RightShift), follow(CbmKey::Slash)}},
        {"7 LShift", {'7'}, {vk::kLShift}, {release(CbmKey::LeftShift), follow(CbmKey::Slash)}},
        {"# LShift", {vk::kOem2}, {vk::kLShift}, {follow(CbmKey::LeftShift), follow(CbmKey::N7)}},
        {"# RShift", {vk::kOem2}, {vk::kRShift}, {follow(CbmKey::RightShift), follow(CbmKey::N7)}},
        {"? RShift", {vk::kOem4}, {vk::kRShift}, {follow(CbmKey::RightShift), follow(CbmKey::Slash)}},
        {"? LShift", {vk::kOem4}, {vk::kLShift}, {follow(CbmKey::LeftShift), follow(CbmKey::Slash)}},
        {"Left", {vk::kLeft}, {}, {follow(CbmKey::RightShift), follow(CbmKey::CrsrRight)}},
        {"Right", {vk::kRight}, {}, {follow(CbmKey::CrsrRight)}},
        {"Up", {vk::kUp}, {}, {follow(CbmKey::RightShift), follow(CbmKey::CrsrDown)}},
        {"Down", {vk::kDown}, {}, {follow(CbmKey::CrsrDown)}},
        {"Home", {vk::kHome}, {}, {follow(CbmKey::Home)}},
        {"Del", {vk::kDelete}, {}, {follow(CbmKey::Delete)}},
        {"Ins", {vk::kInsert}, {}, {follow(CbmKey::RightShift), follow(CbmKey::Delete)}},
        {"Back", {vk::kBack}, {}, {follow(CbmKey::Delete)}},
        {"Space", {vk::kSpace}, {}, {follow(CbmKey::Space)}},
        {"Q AltGr", {'Q'}, {vk::kMenu}, {follow(CbmKey::At)}},
        {"LShift", {vk::kLShift}, {}, {follow(CbmKey::LeftShift)}},
        {"RShift", {vk::kRShift}, {}, {follow(CbmKey::RightShift)}},
        {"LCtrl", {vk::kLControl}, {}, {follow(CbmKey::Ctrl)}},
        {"RCtrl", {vk::kRControl}, {}, {follow(CbmKey::Commodore)}},
    };
}

KeyMap parseKeyMap(std::string_view text) {
    KeyMap map;
    while (!text.empty()) {
        // The limit counts the newline too. A line of 300 characters is read as 255 and then 45,
        // and the second piece is parsed by itself, so without a colon of its own it adds nothing.
        std::string_view line = text.substr(0, kLongestLine);
        // The newline stays in the piece, so an empty line still has one character and the loop
        // moves on.
        if (const size_t end = line.find('\n'); end != std::string_view::npos) line = line.substr(0, end + 1);
        parseLine(line, map);
        text.remove_prefix(line.size());
    }
    return map;
}

// The tokens are views into the line and must not outlive its characters.
std::vector<std::string_view> tokenizeLine(std::string_view line) {
    std::vector<std::string_view> tokens;
    size_t start = line.find_first_not_of(kLeadingBlanks);
    while ((start = line.find_first_not_of(kSeparators, start)) != std::string_view::npos) {
        // At the last token the search may give npos; the huge count that follows is cut by substr
        // to what is left.
        tokens.push_back(line.substr(start, line.find_first_of(kSeparators, start) - start));
        start += tokens.back().size();
    }
    return tokens;
}

int valueToCode(std::string_view token) {
    // Names come first, so '0' in quotes gives 48 while a bare 0 gives 0.
    const auto symbol = std::ranges::find(kSymbols, token, &Symbol::name);
    if (symbol != std::end(kSymbols)) return symbol->value;

    // from_chars accepts a minus but no plus. The second test keeps "+-5" from being read as -5;
    // it gives 0.
    if (token.starts_with('+') && !token.starts_with("+-")) token.remove_prefix(1);
    int number = 0;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), number);
    // The whole token must be a number that fits an int: "12x" gives 0 and not 12, and so does
    // 99999999999.
    return error == std::errc{} && end == token.data() + token.size() ? number : 0;
}

}  // namespace zelk
