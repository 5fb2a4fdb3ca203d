/*
 * Gives each SDL key press the number that Windows would, and keeps the table of held keys in
 * step. A press is translated once, by character for Latin letters and by place for digits,
 * function and fixed keys, with punctuation looked up in a row for the detected layout. The result
 * is remembered by scancode, so repeats and the release reuse it. Modifiers are noted both by side
 * and without a side, and the AltGr and command flags are worked out from that.
 */
#include "platform/window/key_reader.hpp"

#include <algorithm>
#include <string_view>

#include "platform/keys/virtual_keys.hpp"

namespace zelk::platform {

using namespace vk;

namespace {

/// The places of the punctuation keys, and what a US keyboard has there.
constexpr SDL_Scancode kPunctuationPlaces[] = {
    SDL_SCANCODE_GRAVE,        SDL_SCANCODE_MINUS,     SDL_SCANCODE_EQUALS,    SDL_SCANCODE_LEFTBRACKET,
    SDL_SCANCODE_RIGHTBRACKET, SDL_SCANCODE_BACKSLASH, SDL_SCANCODE_SEMICOLON, SDL_SCANCODE_APOSTROPHE,
    SDL_SCANCODE_COMMA,        SDL_SCANCODE_PERIOD,    SDL_SCANCODE_SLASH,     SDL_SCANCODE_NONUSBACKSLASH};
// In the order of kPunctuationPlaces, so an index here also fits kUsKeys. The twelfth place has no
// entry, as its backslash is already there.
constexpr std::u32string_view kUsPunctuation = U"`-=[]\\;',./";

using PunctuationKeys = std::array<int, std::size(kPunctuationPlaces)>;

constexpr PunctuationKeys kUsKeys = {kOem3, kOemMinus, kOemPlus,  kOem4,      kOem6, kOem5,
                                     kOem1, kOem7,     kOemComma, kOemPeriod, kOem2, kOem102};

}  // namespace

/// No rule says which number Windows gives to which punctuation key, so each layout has its row. A layout is known
/// by the character in one place.
struct PunctuationLayout {
    SDL_Scancode place;
    SDL_Keycode character;
    // One number for each entry of kPunctuationPlaces, in the same order.
    PunctuationKeys keys;
};

namespace {

// clang-format off
constexpr PunctuationLayout kLayouts[] = {
    {SDL_SCANCODE_MINUS, U'ß',  // German
     {kOem5, kOem4, kOem6, kOem1, kOemPlus, kOem2, kOem3, kOem7, kOemComma, kOemPeriod, kOemMinus, kOem102}},
    {SDL_SCANCODE_BACKSLASH, U'$',  // Swiss
     {kOem2, kOem4, kOem6, kOem1, kOem3, kOem8, kOem7, kOem5, kOemComma, kOemPeriod, kOemMinus, kOem102}},
    {SDL_SCANCODE_BACKSLASH, U'#',  // British
     {kOem8, kOemMinus, kOemPlus, kOem4, kOem6, kOem7, kOem1, kOem3, kOemComma, kOemPeriod, kOem2, kOem5}},
    {SDL_SCANCODE_SLASH, U'!',  // French
     {kOem7, kOem4, kOemPlus, kOem6, kOem1, kOem5, 'M', kOem3, kOemPeriod, kOem2, kOem8, kOem102}},
    {SDL_SCANCODE_SEMICOLON, U'ñ',  // Spanish
     {kOem5, kOem4, kOem6, kOem1, kOemPlus, kOem2, kOem3, kOem7, kOemComma, kOemPeriod, kOemMinus, kOem102}},
    {SDL_SCANCODE_SEMICOLON, U'ò',  // Italian
     {kOem5, kOem4, kOem6, kOem1, kOemPlus, kOem2, kOem3, kOem7, kOemComma, kOemPeriod, kOemMinus, kOem102}},
    {SDL_SCANCODE_LEFTBRACKET, U'å',  // Nordic
     {kOem5, kOemPlus, kOem4, kOem6, kOem1, kOem2, kOem3, kOem7, kOemComma, kOemPeriod, kOemMinus, kOem102}},
};
// clang-format on

struct FixedKey {
    SDL_Scancode place;
    int key;
    // Same as `key` unless given, so Num Lock matters only to the keypad's digits and its decimal
    // key.
    int withoutNumLock = key;
};

// clang-format off
constexpr FixedKey kFixedKeys[] = {
    {SDL_SCANCODE_0, '0'},                 {SDL_SCANCODE_SPACE, kSpace},          {SDL_SCANCODE_RETURN, kReturn},
    {SDL_SCANCODE_ESCAPE, kEscape},        {SDL_SCANCODE_BACKSPACE, kBack},       {SDL_SCANCODE_TAB, kTab},
    {SDL_SCANCODE_CAPSLOCK, kCapital},     {SDL_SCANCODE_NUMLOCKCLEAR, kNumLock}, {SDL_SCANCODE_SCROLLLOCK, kScroll},
    {SDL_SCANCODE_PRINTSCREEN, kSnapshot}, {SDL_SCANCODE_PAUSE, kPause},          {SDL_SCANCODE_APPLICATION, kApps},
    {SDL_SCANCODE_SELECT, kSelect},        {SDL_SCANCODE_EXECUTE, kExecute},      {SDL_SCANCODE_HELP, kHelp},
    {SDL_SCANCODE_INSERT, kInsert},        {SDL_SCANCODE_HOME, kHome},            {SDL_SCANCODE_PAGEUP, kPrior},
    {SDL_SCANCODE_DELETE, kDelete},        {SDL_SCANCODE_END, kEnd},              {SDL_SCANCODE_PAGEDOWN, kNext},
    {SDL_SCANCODE_LEFT, kLeft},            {SDL_SCANCODE_RIGHT, kRight},
    {SDL_SCANCODE_UP, kUp},                {SDL_SCANCODE_DOWN, kDown},
    {SDL_SCANCODE_LSHIFT, kLShift},        {SDL_SCANCODE_RSHIFT, kRShift},
    {SDL_SCANCODE_LCTRL, kLControl},       {SDL_SCANCODE_RCTRL, kRControl},
    {SDL_SCANCODE_LGUI, kLWin},            {SDL_SCANCODE_RGUI, kRWin},
    {SDL_SCANCODE_LALT, kLMenu},           {SDL_SCANCODE_RALT, kRMenu},           {SDL_SCANCODE_MODE, kRMenu},
    {SDL_SCANCODE_KP_DIVIDE, kDivide},     {SDL_SCANCODE_KP_MULTIPLY, kMultiply}, {SDL_SCANCODE_KP_ENTER, kReturn},
    {SDL_SCANCODE_KP_MINUS, kSubtract},    {SDL_SCANCODE_KP_PLUS, kAdd},          {SDL_SCANCODE_KP_COMMA, kSeparator},
    {SDL_SCANCODE_KP_7, kNumpad7, kHome},  {SDL_SCANCODE_KP_8, kNumpad8, kUp},    {SDL_SCANCODE_KP_9, kNumpad9, kPrior},
    {SDL_SCANCODE_KP_4, kNumpad4, kLeft},  {SDL_SCANCODE_KP_5, kNumpad5, kClear}, {SDL_SCANCODE_KP_6, kNumpad6, kRight},
    {SDL_SCANCODE_KP_1, kNumpad1, kEnd},   {SDL_SCANCODE_KP_2, kNumpad2, kDown},  {SDL_SCANCODE_KP_3, kNumpad3, kNext},
    {SDL_SCANCODE_KP_0, kNumpad0, kInsert}, {SDL_SCANCODE_KP_PERIOD, kDecimal, kDelete},
};
// clang-format on

struct Modifier {
    int key;
    int left;
    int right;
};

constexpr Modifier kModifiers[] = {
    {kShift, kLShift, kRShift}, {kControl, kLControl, kRControl}, {kMenu, kLMenu, kRMenu}};

bool isBetween(int value, int first, int last) {
    return value >= first && value <= last;
}

/// The right Alt key counts as AltGr on every layout, since nothing tells which layouts have one.
bool isAltGrDown() {
    return isKeyDown(kRMenu) || (isKeyDown(kLMenu) && isKeyDown(kControl));
}

}  // namespace

// The first row whose character is in its place wins. With no such row the pointer is null, and
// punctuationKeyOf goes by the US keys.
void KeyReader::detectLayout() {
    const auto* found = std::ranges::find_if(
        kLayouts, [](const auto& layout) { return SDL_GetKeyFromScancode(layout.place) == layout.character; });
    layout_ = found != std::end(kLayouts) ? found : nullptr;
}

// The order of the tests matters, since a later one would give another answer for keys that an
// earlier one takes.
int KeyReader::virtualKeyOf(const SDL_Keysym& key) const {
    const SDL_Scancode place = key.scancode;
    // Goes by character: the key right of Tab is 'A' on a French keyboard and 'Q' on a US one.
    if (isBetween(key.sym, SDLK_a, SDLK_z)) return 'A' + (key.sym - SDLK_a);
    // Goes by place, so the digit row keeps its numbers on layouts where it types other characters
    // unshifted. SDL puts 0 after 9, so that one is in kFixedKeys.
    if (isBetween(place, SDL_SCANCODE_1, SDL_SCANCODE_9)) return '1' + (place - SDL_SCANCODE_1);
    if (isBetween(place, SDL_SCANCODE_F1, SDL_SCANCODE_F12)) return kF1 + (place - SDL_SCANCODE_F1);

    const auto* fixed = std::ranges::find(kFixedKeys, place, &FixedKey::place);
    if (fixed != std::end(kFixedKeys)) return (key.mod & KMOD_NUM) ? fixed->key : fixed->withoutNumLock;

    // Must come before the fallback to letter places: the key in the US place of M types a comma
    // on a French keyboard and would otherwise become 'M'.
    if (const int punctuation = punctuationKeyOf(key)) return punctuation;

    // The letters of another alphabet have the numbers of the Latin ones in their places.
    return isBetween(place, SDL_SCANCODE_A, SDL_SCANCODE_Z) ? 'A' + (place - SDL_SCANCODE_A) : int{kNone};
}

int KeyReader::punctuationKeyOf(const SDL_Keysym& key) const {
    const auto* place = std::ranges::find(kPunctuationPlaces, key.scancode);
    const bool inUsualPlace = place != std::end(kPunctuationPlaces);
    if (layout_ && inUsualPlace) return layout_->keys[place - kPunctuationPlaces];

    // Without a row, or outside the usual places, the character decides first. Only a character
    // that is not in the US list falls back to its place.
    const size_t usPlace = kUsPunctuation.find(static_cast<char32_t>(key.sym));
    if (usPlace != kUsPunctuation.npos) return kUsKeys[usPlace];
    return inUsualPlace ? kUsKeys[place - kPunctuationPlaces] : kNone;
}

std::optional<KeyEvent> KeyReader::read(const SDL_KeyboardEvent& event) {
    const bool down = event.state == SDL_PRESSED;
    int& pressedAs = pressedAs_.at(event.keysym.scancode);
    // Only a fresh press is translated. Keypad 7 pressed with Num Lock on is still kNumpad7 when
    // it comes up after Num Lock went off.
    if (down && !event.repeat) pressedAs = virtualKeyOf(event.keysym);
    if (pressedAs == kNone) return std::nullopt;

    // AltGr is asked before the key is noted, so that the release of the right Alt key still
    // counts as AltGr.
    KeyEvent key{.key = pressedAs, .down = down, .repeat = event.repeat != 0, .altGr = isAltGrDown()};
    noteKeyDown(key.key, down);
    for (const Modifier& modifier : kModifiers) {
        if (key.key != modifier.left && key.key != modifier.right) continue;
        key.key = modifier.key;
        // The key without a side stays down while either side is: after the left Shift comes up
        // with the right one held, `isKeyDown(kShift)` is still true.
        noteKeyDown(modifier.key, isKeyDown(modifier.left) || isKeyDown(modifier.right));
    }
    // Asked again now that the key is noted, so that a left Alt pressed while Control is held
    // counts at once. The flag must be final before `command` is derived from it.
    key.altGr |= isAltGrDown();
    key.command = isKeyDown(kMenu) && !key.altGr;
    return key;
}

}  // namespace zelk::platform
