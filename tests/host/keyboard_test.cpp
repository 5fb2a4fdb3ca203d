/*
 * Types on a simulated PC keyboard and checks what reaches the C64. The typing tests boot the
 * machine, let a Typist feed key moves to the KeyboardManager from the frame callback, and read
 * the sentence back from screen memory. The other tests leave the clock stopped and look at single
 * keys, the joystick contacts and the loading of map files.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <deque>

#include "host/clocked_computer.hpp"
#include "host/keyboard/keyboard_manager.hpp"
#include "platform/keys/virtual_keys.hpp"
#include "zelk/host.hpp"

namespace zelk::test {
namespace {

using namespace ZelkRuntime;
namespace vk = platform::vk;

/// The keys of a PC keyboard other than the letters: what each gives alone, with Shift and with AltGr.
struct KeyCap {
    int key;
    // The position is the level: 0 alone, 1 with Shift, 2 with AltGr. A blank marks a level that
    // is not used here, and never matches, as find() deals with the space bar first.
    std::string_view characters;
};

struct Layout {
    const char* mapping;
    std::vector<KeyCap> caps;
};

// clang-format off
const Layout kUs = {kUsKeyboardMapping, {
    {'1', "1!"}, {'2', "2@"}, {'3', "3#"}, {'4', "4$"}, {'5', "5%"}, {'6', "6^"}, {'7', "7&"}, {'8', "8*"}, {'9', "9("},
    {'0', "0)"}, {vk::kOemMinus, "-_"}, {vk::kOemPlus, "=+"}, {vk::kOem4, "["}, {vk::kOem6, "]"}, {vk::kOem5, "\\"},
    {vk::kOem1, ";:"}, {vk::kOem7, "'\""}, {vk::kOemComma, ",<"}, {vk::kOemPeriod, ".>"}, {vk::kOem2, "/?"}}};
// Q is listed only for its third level, the at sign. The letter itself is found without a table.
const Layout kGerman = {kGermanKeyboardMapping, {
    {'1', "1!"}, {'2', "2\""}, {'3', "3"}, {'4', "4$"}, {'5', "5%"}, {'6', "6&"}, {'7', "7/"}, {'8', "8(["},
    {'9', "9)]"}, {'0', "0="}, {vk::kOem4, " ?\\"}, {'Q', "  @"}, {vk::kOemPlus, "+*"}, {vk::kOem2, "#'"},
    {vk::kOem5, "^"}, {vk::kOem102, "<>"}, {vk::kOemComma, ",;"}, {vk::kOemPeriod, ".:"}, {vk::kOemMinus, "-_"}}};
// clang-format on

/// Types as the hasty do: Shift changes and the next key goes down before the last one is up. It moves once in a few
/// frames, so that it keeps step with the firmware however fast the machine runs.
class Typist : public ICallback {
public:
    explicit Typist(uint64_t computer) : keyboard(computer) {}

    // Queues the moves without making them; frameStart makes them later. "ab" becomes A down, B
    // down, A up, B up. Text should not need one key twice in a row, since the second press would
    // come while the key is still down.
    void type(const Layout& layout, std::string_view text) {
        // The running machine takes moves from the same queue in frameStart.
        const MachineGuard guard;
        int lastKey = vk::kNone;
        int lastModifier = vk::kNone;
        for (size_t i = 0; i < text.size(); ++i) {
            const auto [key, level] = find(layout, text[i]);
            // Left and right Shift take turns by position, three characters with the left and two
            // with the right, so that both are tried.
            const int modifier = std::array<int, 3>{vk::kNone, i % 5 < 3 ? vk::kLShift : vk::kRShift, vk::kMenu}[level];
            // The modifier changes before the new key goes down but while the previous key is
            // still held, which is the overlap to be tested.
            if (modifier != lastModifier) moves_.insert(moves_.end(), {-lastModifier, modifier});
            moves_.insert(moves_.end(), {key, -lastKey});
            lastKey = key;
            lastModifier = modifier;
        }
        moves_.insert(moves_.end(), {-lastKey, -lastModifier});
        // Drops the places where there was no key or modifier to move. One value covers both signs
        // only if kNone is zero.
        std::erase(moves_, vk::kNone);
    }

    bool isDone() const {
        const MachineGuard guard;
        return moves_.empty();
    }

    void frameStart(uint64_t, uint64_t) override {
        // Frames are counted only while there is something to type, and every second one makes a
        // move.
        if (moves_.empty() || ++frames_ % 2 != 0) return;
        keyboard.SetKeyState(std::abs(moves_.front()), moves_.front() > 0);
        moves_.pop_front();
    }

    KeyboardManager keyboard;

private:
    static std::pair<int, size_t> find(const Layout& layout, char character) {
        if (character == ' ') return {vk::kSpace, 0};
        // The key code of a letter is its capital, whichever case is wanted.
        if (std::isalpha(character)) return {std::toupper(character), std::isupper(character) ? 1 : 0};
        for (const auto& [key, characters] : layout.caps) {
            if (const size_t level = characters.find(character); level != characters.npos) return {key, level};
        }
        throw std::invalid_argument(std::string("no key for ") + character);
    }

    std::deque<int> moves_;  // a key goes down, or if negative up
    int frames_ = 0;
};

/// The screen as ASCII, with the shifted letters as capitals.
std::string screenOf(Computer& computer) {
    // Keeps the machine from changing the screen halfway through.
    const MachineGuard guard;
    std::string text;
    // 25 lines of 40 characters, one after the other without breaks.
    for (int address = 0x400; address < 0x400 + 1000; ++address) {
        // The top bit only shows a character in reverse, as the cursor does.
        const int code = computer.readMemory(address) & 0x7F;
        // Code 1 becomes 0x61, a small a; 0 becomes the at sign and 0x1B the opening bracket.
        // Codes from 0x20 up, among them the capitals from 0x41, are ASCII already.
        text += static_cast<char>(code >= 1 && code <= 26 ? code + 0x60 : code < 0x20 ? code + 0x40 : code);
    }
    return text;
}

class TypingTest : public testing::TestWithParam<const Layout*> {};

TEST_P(TypingTest, EveryCharacterOfASentenceWithOverlappingKeysArrives) {
    const std::string sentence = "The 7Q*X [a]b@C^d<e#f'g:H;i=J+k_L/m?n\\ (1&2) \"$9!\" >0, %-.";
    ClockedComputer machine;
    Typist typist(machine.computer.getSystemHandle());
    ASSERT_EQ(typist.keyboard.loadKeyboardMapping(GetParam()->mapping), 0);
    machine.computer.setRenderer(&typist);
    machine.clock.setSpeed(0);
    machine.clock.startSystemClock();

    // Keys typed before the prompt appears could be lost while the firmware starts.
    EXPECT_TRUE(eventually([&] { return screenOf(machine.computer).find("ready.") != std::string::npos; }));
    typist.type(*GetParam(), sentence);
    // The last move is only made, not yet read, when the queue is empty, so the machine runs on a
    // little.
    EXPECT_TRUE(eventually([&] { return typist.isDone(); }) && machine.runsFor(40'000));
    // The typist is destroyed before the machine, which must not call it any more.
    machine.computer.setRenderer(nullptr);
    const std::string screen = screenOf(machine.computer);
    // The prompt starts a line, so 40 further on is the start of the next. The sentence is longer
    // than a line and simply runs on into the one after.
    EXPECT_EQ(screen.substr(screen.find("ready.") + 40, sentence.size()), sentence);
}

INSTANTIATE_TEST_SUITE_P(Mappings, TypingTest, testing::Values(&kUs, &kGerman),
                         [](const auto& test) { return test.param == &kUs ? "US" : "German"; });

class KeyboardTest : public testing::Test, protected ClockedComputer {
protected:
    /// The contacts of port 1 in the high byte and of port 2 in the low one, as the CIA has them.
    int contacts() { return ~(computer.readMemory(0xDC01) << 8 | computer.readMemory(0xDC00)) & 0x1F1F; }

    KeyboardManager keyboard_{computer.getSystemHandle()};
};

TEST_F(KeyboardTest, KeypadAndCursorKeysDriveTheirPortsUntilReset) {
    keyboard_.SetJoystick1(KeyboardManager::kJoystickCursorKeys);
    keyboard_.SetJoystick2(KeyboardManager::kJoystickKeypad);
    for (const int key : {vk::kLeft, vk::kNumpad9, vk::kNumpad0}) EXPECT_TRUE(keyboard_.SetKeyState(key, true));
    // Cursor left works port 1. On port 2, keypad 9 is the diagonal of up and right, and keypad 0
    // fires.
    EXPECT_EQ(contacts(), JoystickLeft << 8 | JoystickUp | JoystickRight | JoystickFire);
    // A cursor key that serves as a joystick must not type as well.
    EXPECT_FALSE(keyboard_.GetCbmKeyState(CbmKey::CrsrRight));
    keyboard_.SetKeyState(vk::kNumpad9, false);

    // SetKeyState gets the same code for both Control keys. Only when the right one has been noted
    // as down does it fire for the cursor-key joystick.
    EXPECT_FALSE(keyboard_.SetKeyState(vk::kControl, true));
    keyboard_.SetKeyState(vk::kControl, false);
    platform::noteKeyDown(vk::kRControl, true);
    EXPECT_TRUE(keyboard_.SetKeyState(vk::kControl, true));
    platform::noteKeyDown(vk::kRControl, false);
    EXPECT_EQ(contacts(), (JoystickLeft | JoystickFire) << 8 | JoystickFire);

    keyboard_.SetKeyState(vk::kSpace, true);
    keyboard_.SetCbmKeyState(CbmKey::Commodore, true);
    // Lifts what PC keys hold down, joystick contacts included, but leaves a C64 key that was set
    // directly.
    keyboard_.Reset();
    EXPECT_EQ(contacts(), 0);
    EXPECT_FALSE(keyboard_.GetCbmKeyState(CbmKey::Space));
    EXPECT_TRUE(keyboard_.GetCbmKeyState(CbmKey::Commodore));
}

TEST_F(KeyboardTest, NothingSticksWhenTheJoystickModeChangesUnderAHeldKey) {
    // Pressed as a typing key and released after cursor keys have become a joystick. The release
    // must undo what the press did and not what the key would do now.
    keyboard_.SetKeyState(vk::kDown, true);
    keyboard_.SetJoystick2(KeyboardManager::kJoystickCursorKeys);
    keyboard_.SetKeyState(vk::kDown, false);
    EXPECT_FALSE(keyboard_.GetCbmKeyState(CbmKey::CrsrDown));

    // The same the other way round: the contact closes in joystick mode and must open after the
    // mode is off.
    keyboard_.SetKeyState(vk::kDown, true);
    EXPECT_EQ(contacts(), JoystickDown);
    keyboard_.SetJoystick2(KeyboardManager::kJoystickOff);
    keyboard_.SetKeyState(vk::kDown, false);
    EXPECT_EQ(contacts(), 0);
}

TEST_F(KeyboardTest, AMappingFileReplacesTheMapAndAMissingOneEmptiesIt) {
    // The answer comes from the release, so the key is left up whether it is mapped or not.
    const auto isMapped = [&](int key) {
        keyboard_.SetKeyState(key, true);
        return keyboard_.SetKeyState(key, false);
    };
    writeText(folder.file("map.txt"), "A : 65 0 'X' KEY_B\r\n");
    EXPECT_EQ(keyboard_.loadKeyboardMapping(folder.file("map.txt").c_str()), 0);
    EXPECT_TRUE(isMapped('A') && !isMapped(vk::kSpace));
    // A failure gives the errno value, and the map that was loaded before is gone.
    EXPECT_EQ(keyboard_.loadKeyboardMapping(folder.file("missing.txt").c_str()), ENOENT);
    EXPECT_FALSE(isMapped('A'));
    EXPECT_NE(keyboard_.loadKeyboardMapping(folder.path().c_str()), 0);
    // Null brings back the built-in map, in which Space has an item and A has none.
    EXPECT_EQ(keyboard_.loadKeyboardMapping(nullptr), 0);
    EXPECT_TRUE(isMapped(vk::kSpace) && !isMapped('A'));
}

}  // namespace
}  // namespace zelk::test
