#include "host/keyboard/key_map.hpp"

#include <algorithm>
#include <charconv>

#include "host/keyboard/cbm_keys.hpp"
#include "platform/keys/virtual_keys.hpp"

namespace zelk {

namespace vk = platform::vk;

namespace {

constexpr size_t kLongestLine = 255;  // what follows counts as the next line
constexpr std::string_view kLeadingBlanks = " \t\n\v\f\r\b";
constexpr std::string_view kSeparators = " ,\t\r\n}{()";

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

    {"KEY_RESET", cbm::kRestore}, {"KEY_LSHIFT", cbm::kLShift}, {"KEY_RSHIFT", cbm::kRShift},
    {"KEY_COMMODORE", cbm::kCommodore}, {"KEY_CTRL", cbm::kCtrl}, {"KEY_LEFTARROW", cbm::kLeftArrow},
    {"KEY_UPARROW", cbm::kUpArrow}, {"KEY_DEL", cbm::kDel}, {"KEY_HOME", cbm::kHome}, {"KEY_RETURN", cbm::kReturn},
    {"KEY_F1", cbm::kF1}, {"KEY_F3", cbm::kF3}, {"KEY_F5", cbm::kF5}, {"KEY_F7", cbm::kF7},
    {"KEY_CRSR_DOWN", cbm::kCrsrDown}, {"KEY_CRSR_RIGHT", cbm::kCrsrRight}, {"KEY_COMMA", cbm::kComma},
    {"KEY_DOT", cbm::kDot}, {"KEY_SEMICOLON", cbm::kSemicolon}, {"KEY_SPACE", cbm::kSpace}, {"KEY_STAR", cbm::kStar},
    {"KEY_POUND", cbm::kPound}, {"KEY_STOP", cbm::kStop}, {"KEY_DBLPOINT", cbm::kColon}, {"KEY_MINUS", cbm::kMinus},
    {"KEY_PLUS", cbm::kPlus}, {"KEY_SLASH", cbm::kSlash}, {"KEY_EQUAL", cbm::kEqual}, {"KEY_0", cbm::k0},
    {"KEY_1", cbm::k1}, {"KEY_2", cbm::k2}, {"KEY_3", cbm::k3}, {"KEY_4", cbm::k4}, {"KEY_5", cbm::k5},
    {"KEY_6", cbm::k6}, {"KEY_7", cbm::k7}, {"KEY_8", cbm::k8}, {"KEY_9", cbm::k9}, {"KEY_AT", cbm::kAt},
    {"KEY_A", cbm::kA}, {"KEY_B", cbm::kB}, {"KEY_C", cbm::kC}, {"KEY_D", cbm::kD}, {"KEY_E", cbm::kE},
    {"KEY_F", cbm::kF}, {"KEY_G", cbm::kG}, {"KEY_H", cbm::kH}, {"KEY_I", cbm::kI}, {"KEY_J", cbm::kJ},
    {"KEY_K", cbm::kK}, {"KEY_L", cbm::kL}, {"KEY_M", cbm::kM}, {"KEY_N", cbm::kN}, {"KEY_O", cbm::kO},
    {"KEY_P", cbm::kP}, {"KEY_Q", cbm::kQ}, {"KEY_R", cbm::kR}, {"KEY_S", cbm::kS}, {"KEY_T", cbm::kT},
    {"KEY_U", cbm::kU}, {"KEY_V", cbm::kV}, {"KEY_W", cbm::kW}, {"KEY_X", cbm::kX}, {"KEY_Y", cbm::kY},
    {"KEY_Z", cbm::kZ},
};
// clang-format on

constexpr tagCbmKeyAction follow(int code) {
    return {KeyAction::Follow, code};
}

constexpr tagCbmKeyAction release(int code) {
    return {KeyAction::Release, code};
}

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

    values.resize(2 + 2 * item.actions.size());
    auto value = values.begin();
    item.pcKey1.key = *value++;
    item.pcKey2.key = *value++;
    for (tagCbmKeyAction& action : item.actions) {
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

KeyMap builtInKeyMap() {
    return {
        {"F1", {vk::kF1}, {}, {follow(cbm::kF1)}},
        {"F2", {vk::kF2}, {}, {release(cbm::kLShift), follow(cbm::kRShift), follow(cbm::kF1)}},
        {"F3", {vk::kF3}, {}, {follow(cbm::kF3)}},
        {"F4", {vk::kF4}, {}, {release(cbm::kLShift), follow(cbm::kRShift), follow(cbm::kF3)}},
        {"F5", {vk::kF5}, {}, {follow(cbm::kF5)}},
        {"F6", {vk::kF6}, {}, {release(cbm::kLShift), follow(cbm::kRShift), follow(cbm::kF5)}},
        {"F7", {vk::kF7}, {}, {follow(cbm::kF7)}},
        {"F8", {vk::kF8}, {}, {release(cbm::kLShift), follow(cbm::kRShift), follow(cbm::kF7)}},
        {"+ LShift",
         {vk::kOemPlus},
         {vk::kLShift},
         {release(cbm::kLShift), follow(cbm::kStar), pressAfter(cbm::kLShift)}},
        {"+ RShift",
         {vk::kOemPlus},
         {vk::kRShift},
         {release(cbm::kRShift), follow(cbm::kStar), pressAfter(cbm::kRShift)}},
        {"< RShift", {vk::kOem102}, {vk::kRShift}, {follow(cbm::kRShift), follow(cbm::kDot)}},
        {"< LShift", {vk::kOem102}, {vk::kLShift}, {follow(cbm::kLShift), follow(cbm::kDot)}},
        {"8 Alt", {'8'}, {vk::kMenu}, {follow(cbm::kRShift), follow(cbm::kColon)}},
        {"9 Alt", {'9'}, {vk::kMenu}, {follow(cbm::kRShift), follow(cbm::kSemicolon)}},
        {", RShift", {vk::kOemComma}, {vk::kRShift}, {release(cbm::kRShift), follow(cbm::kSemicolon)}},
        {", LShift", {vk::kOemComma}, {vk::kLShift}, {release(cbm::kLShift), follow(cbm::kSemicolon)}},
        {". RShift", {vk::kOemPeriod}, {vk::kRShift}, {release(cbm::kRShift), follow(cbm::kColon)}},
        {". LShift", {vk::kOemPeriod}, {vk::kLShift}, {release(cbm::kLShift), follow(cbm::kColon)}},
        {"Return", {vk::kReturn}, {}, {follow(cbm::kReturn)}},
        {"End->Restore", {vk::kEnd}, {}, {follow(cbm::kRestore)}},
        {"Esc->Run/Stop", {vk::kEscape}, {}, {follow(cbm::kStop)}},
        {"0 RShift", {'0'}, {vk::kRShift}, {release(cbm::kRShift), follow(cbm::kEqual)}},
        {"0 LShift", {'0'}, {vk::kLShift}, {release(cbm::kLShift), follow(cbm::kEqual)}},
        {"3 RShift", {'3'}, {vk::kRShift}, {release(cbm::kRShift), follow(cbm::kPound)}},
        {"3 LShift", {'3'}, {vk::kLShift}, {release(cbm::kLShift), follow(cbm::kPound)}},
        {"7 RShift", {'7'}, {vk::kRShift}, {release(cbm::kRShift), follow(cbm::kSlash)}},
        {"7 LShift", {'7'}, {vk::kLShift}, {release(cbm::kLShift), follow(cbm::kSlash)}},
        {"# LShift", {vk::kOem2}, {vk::kLShift}, {follow(cbm::kLShift), follow(cbm::k7)}},
        {"# RShift", {vk::kOem2}, {vk::kRShift}, {follow(cbm::kRShift), follow(cbm::k7)}},
        {"? RShift", {vk::kOem4}, {vk::kRShift}, {follow(cbm::kRShift), follow(cbm::kSlash)}},
        {"? LShift", {vk::kOem4}, {vk::kLShift}, {follow(cbm::kLShift), follow(cbm::kSlash)}},
        {"Left", {vk::kLeft}, {}, {follow(cbm::kRShift), follow(cbm::kCrsrRight)}},
        {"Right", {vk::kRight}, {}, {follow(cbm::kCrsrRight)}},
        {"Up", {vk::kUp}, {}, {follow(cbm::kRShift), follow(cbm::kCrsrDown)}},
        {"Down", {vk::kDown}, {}, {follow(cbm::kCrsrDown)}},
        {"Home", {vk::kHome}, {}, {follow(cbm::kHome)}},
        {"Del", {vk::kDelete}, {}, {follow(cbm::kDel)}},
        {"Ins", {vk::kInsert}, {}, {follow(cbm::kRShift), follow(cbm::kDel)}},
        {"Back", {vk::kBack}, {}, {follow(cbm::kDel)}},
        {"Space", {vk::kSpace}, {}, {follow(cbm::kSpace)}},
        {"Q AltGr", {'Q'}, {vk::kMenu}, {follow(cbm::kAt)}},
        {"LShift", {vk::kLShift}, {}, {follow(cbm::kLShift)}},
        {"RShift", {vk::kRShift}, {}, {follow(cbm::kRShift)}},
        {"LCtrl", {vk::kLControl}, {}, {follow(cbm::kCtrl)}},
        {"RCtrl", {vk::kRControl}, {}, {follow(cbm::kCommodore)}},
    };
}

KeyMap parseKeyMap(std::string_view text) {
    KeyMap map;
    while (!text.empty()) {
        std::string_view line = text.substr(0, kLongestLine);
        if (const size_t end = line.find('\n'); end != std::string_view::npos) line = line.substr(0, end + 1);
        parseLine(line, map);
        text.remove_prefix(line.size());
    }
    return map;
}

std::vector<std::string_view> tokenizeLine(std::string_view line) {
    std::vector<std::string_view> tokens;
    size_t start = line.find_first_not_of(kLeadingBlanks);
    while ((start = line.find_first_not_of(kSeparators, start)) != std::string_view::npos) {
        tokens.push_back(line.substr(start, line.find_first_of(kSeparators, start) - start));
        start += tokens.back().size();
    }
    return tokens;
}

int valueToCode(std::string_view token) {
    const auto symbol = std::ranges::find(kSymbols, token, &Symbol::name);
    if (symbol != std::end(kSymbols)) return symbol->value;

    if (token.starts_with('+') && !token.starts_with("+-")) token.remove_prefix(1);
    int number = 0;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), number);
    return error == std::errc{} && end == token.data() + token.size() ? number : 0;
}

}  // namespace zelk
