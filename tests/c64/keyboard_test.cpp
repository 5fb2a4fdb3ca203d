/*
 * Checks the key matrix and the automatic typing of text on a Keyboard with no machine attached.
 * Tests press keys directly or through typeText, let cycles pass, and then scan the matrix the way
 * a program would, one column at a time. Typing is a queue of timed presses and releases that only
 * clock works off. Typed keys are kept apart from keys pressed by hand, and the last test depends
 * on that.
 */
#include "c64/keyboard.hpp"

#include <gmock/gmock.h>

#include "support/traced.hpp"

namespace zelk {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

/// The keys that a scan, column by column, finds down.
std::vector<std::string> scan(Keyboard& keyboard) {
    // Names come out by column and then by row, which the tests using ElementsAre rely on. The
    // last column stays driven afterwards.
    std::vector<std::string> keys;
    for (int column = 0; column < kMatrixSize; ++column) {
        keyboard.setColumnsDriven(1 << column);
        for (int row = 0; row < kMatrixSize; ++row) {
            if (keyboard.getOutputPins(Keyboard::kRows) >> row & 1) keys.emplace_back(kKeyNames[row][column]);
        }
    }
    return keys;
}

class Keys : public ::testing::Test {
protected:
    Keys() { test::openForTest(trace); }

    std::vector<std::string> after(int cycles) {
        while (cycles--) keyboard.clock();
        return scan(keyboard);
    }

    TraceContext trace{nullptr, "Test"};
    Keyboard keyboard{&trace};
};

TEST_F(Keys, TheMatrixConductsBothWays) {
    keyboard.pressKeys(0x03, 0x03);
    EXPECT_THAT(scan(keyboard), UnorderedElementsAre("DELETE", "3", "RETURN", "W"));
    // The mask release takes two of the four keys and setKey a third, which leaves W. Positions 8
    // and -1 lie outside the matrix and are ignored.
    keyboard.releaseKeys(0x01, 0xFF);
    keyboard.setKey(1, 0, false);
    keyboard.setKey(8, 0, true);
    keyboard.setKey(0, -1, true);
    EXPECT_THAT(scan(keyboard), ElementsAre("W"));

    // W joins row 1 and column 1. Driving row 1 therefore shows up on column 1 beside the driven
    // column 7: 0x80 | 0x02 = 0x82.
    keyboard.setColumnsDriven(0x80);
    keyboard.setRowsDriven(0x02);
    EXPECT_EQ(keyboard.getOutputPins(Keyboard::kColumns), 0x82U);
    EXPECT_EQ(keyboard.getOutputPins(Keyboard::kRows), 0x02U);
    // 2 names neither the rows nor the columns.
    EXPECT_THROW(keyboard.getOutputPins(2), PinError);
}

TEST_F(Keys, TypesOnSchedule) {
    // The carriage return has no key and is dropped without using time. Lower case is typed with
    // shift, in four actions: shift down at 20000, A down at 45000, A up at 70000, shift up at
    // 95000.
    keyboard.typeText("\ra");
    EXPECT_THAT(after(19999), IsEmpty());
    EXPECT_THAT(after(1), ElementsAre("Left Shift"));
    EXPECT_THAT(after(24999), ElementsAre("Left Shift"));
    EXPECT_THAT(after(1), ElementsAre("A", "Left Shift"));
    EXPECT_THAT(after(25000), ElementsAre("Left Shift"));
    EXPECT_THAT(after(25000), IsEmpty());
    EXPECT_FALSE(keyboard.isTyping());
}

TEST_F(Keys, EachCharacterHasItsKey) {
    const std::pair<const char*, const char*> plain[] = {
        {"\b", "DELETE"},      {"\n", "RETURN"}, {"\x12", "CRSR Right"},
        {"\x14", "CRSR Down"}, {"\x18", "STOP"}, {"\x1B", "STOP"},
        {" ", "SPACE"},        {"@", "@"},       {"Z", "Z"}};
    for (const auto& [text, key] : plain) {
        // Each new text starts while the last key is still down, so this also shows that typeText
        // releases what the previous text held.
        keyboard.typeText(text);
        EXPECT_THAT(after(20000), ElementsAre(key));
    }
    const std::pair<const char*, const char*> shifted[] = {{"\x11", "CRSR Right"},
                                                           {"\x13", "CRSR Down"},
                                                           {"!", "1"},
                                                           {")", "9"},
                                                           {"<", ","},
                                                           {">", "."},
                                                           {"?", "/"},
                                                           {"[", ":"},
                                                           {"]", ";"}};
    for (const auto& [text, key] : shifted) {
        keyboard.typeText(text);
        // Shift goes down at 20000 and the key at 45000. The order is left open because some keys
        // are scanned before Left Shift and others after it.
        EXPECT_THAT(after(45000), UnorderedElementsAre(key, "Left Shift"));
    }
    keyboard.typeText("\r\t\\^_`{~\x7F\x80\xFF");
    EXPECT_FALSE(keyboard.isTyping());
}

TEST_F(Keys, ALongTextIsCut) {
    // A shifted character takes four actions and a plain one two. A further character is taken
    // only while fewer than 252 actions are queued, and then whole: 63 * 4 = 252, 126 * 2 = 252,
    // but 2 + 63 * 4 = 254. Cutting between characters is what leaves no key held at the end.
    const std::pair<std::string, int> cases[] = {
        {std::string(100, 'a'), 252}, {std::string(200, 'A'), 252}, {"A" + std::string(100, 'a'), 254}};
    for (const auto& [text, actions] : cases) {
        keyboard.typeText(text.c_str());
        int cycles = 0;
        for (; keyboard.isTyping(); ++cycles) keyboard.clock();
        // The first action comes after 20000 cycles and each later one after another 25000.
        EXPECT_EQ(cycles, 20000 + (actions - 1) * 25000);
        EXPECT_THAT(scan(keyboard), IsEmpty());
    }
}

TEST_F(Keys, TypedKeysOutliveNeitherTheirTextNorASave) {
    keyboard.pressKeys(0x10, 0x01);
    keyboard.typeText("a");
    ASSERT_THAT(after(45000), ElementsAre("F1", "A", "Left Shift"));

    ConfigurationMap state;
    keyboard.saveState(&state);
    Keyboard loaded(&trace);
    loaded.loadState(&state);
    // Only the key pressed by hand is saved. A typed key would otherwise stay down after loading,
    // with no queue left to release it.
    EXPECT_THAT(scan(loaded), ElementsAre("F1"));
    EXPECT_THAT(scan(keyboard), ElementsAre("F1", "A", "Left Shift")) << "saving disturbs nothing";

    keyboard.typeText("");
    EXPECT_THAT(scan(keyboard), ElementsAre("F1"));
}

}  // namespace
}  // namespace zelk
