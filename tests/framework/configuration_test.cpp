/*
 * Checks String, the configuration tree, its text format and the state archive built on it, mostly
 * by comparing whole texts. textOf() turns a tree into the text that a file would hold, so one
 * comparison covers names, values, order and nesting. Loading is tested with files, malformed text
 * and values out of range, where what stays unchanged matters as much as what is read.
 */
#include <gmock/gmock.h>

#include <sstream>

#include "framework/state_archive.hpp"
#include "support/support.hpp"
#include "support/traced.hpp"

namespace zelk {
namespace {

using testing::ElementsAre;

std::string textOf(const ConfigurationMap& map) {
    std::ostringstream text;
    EXPECT_TRUE(map.writeText(text));
    return text.str();
}

TEST(String, GrowsWithSlackAndBoundsItsWorkArea) {
    String text;
    text.assign(std::string(32, 'x'));
    EXPECT_EQ(text.capacity(), 33U);
    // 32 characters and the terminator just fill 33 bytes. One more needs a new buffer, which has
    // 33 bytes beyond the length: 33 + 33 = 66, and 5 + 33 = 38 for the clone.
    text.assign(std::string(33, 'x'));
    EXPECT_EQ(text.capacity(), 66U);
    text.assign("short");
    EXPECT_EQ(text.clone()->capacity(), 38U);
    EXPECT_EQ(String::format("%2000d", 1).view(), std::string(1023, ' '));
}

TEST(String, ReplacesFromLeftToRight) {
    const std::string wide(600, 'w');
    const struct {
        std::string text, needle, replacement, result;
    } cases[] = {
        {"aaaa", "aa", "b", "bb"},           {"aaa", "aa", "b", "ba"},
        {"aba", "a", "aa", "aabaa"},         {"abc", "", "x", "abc"},
        {"a-a-a", "a", wide, wide + "-a-a"},
    };
    // Replaced text is not searched again, so "aba" with "aa" for "a" ends at "aabaa", and an
    // empty needle changes nothing. In the last case only the first "a" is replaced, since a
    // second would bring the text to 1203 characters, over the 1023 of the work area.
    for (const auto& c : cases) EXPECT_EQ(String(c.text).replaceAll(c.needle, c.replacement).view(), c.result);
}

TEST(Configuration, ReadsNumbersAsFarAsTheyFit) {
    const struct {
        const char* text;
        int32_t asInt;
        uint32_t asULong;
        uint8_t asByte;
        double asDouble;
    } cases[] = {
        {"-5", -5, 4294967291U, 251, -5},
        {"300", 300, 300, 44, 300},
        {" \t+12abc", 12, 12, 12, 12},
        {"1.5", 1, 1, 1, 1.5},
        {"abc", 0, 0, 0, 0},
        {"+-5", 0, 0, 0, 0},
        {"4294967295", -1, 4294967295U, 255, 4294967295.},
    };
    // Narrow types keep the low bits: 300 becomes 300 - 256 = 44 as a byte, and -5 becomes 251.
    // Text without a number still succeeds and yields 0; the 77s show that it was written.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ConfigurationMap map;
        map.setString("K", c.text);
        int32_t asInt = 77;
        uint32_t asULong = 77;
        uint8_t asByte = 77;
        double asDouble = 77;
        EXPECT_TRUE(map.getInt("K", asInt) && map.getULong("K", asULong) && map.getByte("K", asByte) &&
                    map.getDouble("K", asDouble));
        EXPECT_EQ(std::tie(asInt, asULong, asByte, asDouble), std::tie(c.asInt, c.asULong, c.asByte, c.asDouble));
    }
}

TEST(Configuration, AKeyHoldsOneNodeOfOneKind) {
    ConfigurationMap map;
    map.setInt("K", 1);
    EXPECT_EQ(map.getContext("K"), nullptr);
    // The context takes the place of the attribute, so the later getInt finds no value and leaves
    // its output alone.
    const ConfigurationMap* context = map.createContext("K");
    EXPECT_EQ(map.getContext("K"), context);
    EXPECT_EQ(context->getParent(), &map);
    int32_t value = 9;
    EXPECT_FALSE(map.getInt("K", value));
    EXPECT_EQ(value, 9);
}

TEST(Configuration, DecodesByteBlocks) {
    ConfigurationMap map;
    map.setString("K", "01abZZ7");
    // The null block below does not replace this text. Its 7 digits count as 3 whole bytes, but
    // with enough room the lone 7 is decoded as well, and ZZ, which is not hexadecimal, gives 0.
    map.setData("K", nullptr, 0);
    size_t length = 0;
    ASSERT_TRUE(map.getDataLength("K", &length));
    EXPECT_EQ(length, 3U);

    std::array<uint8_t, 5> bytes = {9, 9, 9, 9, 9};
    size_t count = 0;
    EXPECT_TRUE(map.getData("K", bytes.data(), 1, &count));
    EXPECT_THAT(bytes, ElementsAre(1, 9, 9, 9, 9));
    EXPECT_TRUE(map.getData("K", bytes.data(), bytes.size(), &count));
    EXPECT_THAT(bytes, ElementsAre(1, 0xAB, 0, 7, 9));
    EXPECT_EQ(count, 5U);
}

TEST(ConfigurationFile, WritesTheFormatAndReadsItBack) {
    const test::TempDir dir;
    ConfigurationFile file(dir.file("state"));
    file.setDouble("Speed", 1.0);
    file.setString("Text", " a=b ");
    ConfigurationMap* drives = file.createContext("Drives");
    drives->createContext("Drive8")->setBool("On", true);
    drives->setData("Drive10", std::array<uint8_t, 2>{0x01, 0xAB}.data(), 2);
    ASSERT_TRUE(file.save());

    // Nodes are sorted by name as text, which puts Drive10 before Drive8 although it was added
    // later. Each context indents its contents by 6 and its own marks by 3 more than its parent's
    // contents. Only the first = splits a line, so the value " a=b " survives.
    const std::string expected =
        "   >Drives\r\n"
        "      Drive10=01AB\r\n"
        "         >Drive8\r\n"
        "            On=1\r\n"
        "         <Drive8\r\n"
        "   <Drives\r\n"
        "Speed=1.000000\r\n"
        "Text= a=b \r\n";
    EXPECT_EQ(test::readText(dir.file("state")), expected);
    ConfigurationFile again(dir.file("state"));
    ASSERT_TRUE(again.load());
    EXPECT_EQ(textOf(again), expected);
}

TEST(ConfigurationFile, IndentationStopsGrowing) {
    ConfigurationMap root;
    ConfigurationMap* context = &root;
    for (int level = 0; level < 8; ++level) context = context->createContext("L");
    context->setInt("K", 1);
    // Contents stop at 6 levels * 6 = 36 blanks and marks at 36 + 3 = 39. Without the limit the
    // innermost would have 48 and 45.
    EXPECT_THAT(textOf(root),
                testing::HasSubstr("\n" + std::string(39, ' ') + ">L\r\n" + std::string(36, ' ') + "K=1"));
}

TEST(ConfigurationFile, ReadsMalformedTextByItsRules) {
    const struct {
        const char* text;
        const char* tree;
    } cases[] = {
        {"\t A=1\nA=2\n=x\nword", "A=2\r\nword=word\r\n"},
        {">M\nA=1\n\nB=2\n", "B=2\r\n   >M\r\n      A=1\r\n   <M\r\n"},
        {">M\r\nA=1\r\n<other\r\n<\r\nB=2\r\n", "   >M\r\n      A=1\r\n   <M\r\n"},
        {"A=1\r\n\r\nB=2\r\n", "A=1\r\n"},
        {"  \nA=1\n", "  \r\nA=1\r\n"},
    };
    // A later duplicate wins, a line without a key is dropped, and a lone word becomes its own
    // value. An empty line or any < closes the current context whatever its name; at the root it
    // ends the reading, which is why B is lost. A line of blanks does not count as empty.
    for (const auto& c : cases) {
        ConfigurationMap map;
        std::istringstream text(c.text);
        EXPECT_TRUE(map.readText(text));
        EXPECT_EQ(textOf(map), c.tree);
    }
}

TEST(ConfigurationFile, AFailedLoadLeavesAnEmptyTree) {
    const test::TempDir dir;
    // This attribute comes before the nesting, so a tree left half read would show it.
    std::string deep = "A=1\n";
    for (int level = 0; level < 500000; ++level) deep += ">x\n";
    test::writeText(dir.file("deep"), deep);
    for (const char* name : {"missing", "deep"}) {
        ConfigurationFile file(dir.file(name));
        file.setInt("Old", 1);
        EXPECT_FALSE(file.load());
        EXPECT_EQ(textOf(file), "");
    }
}

TEST(ConfigurationFile, RefusesWhatWouldNotReadBackAndKeepsTheOldFile) {
    const test::TempDir dir;
    test::writeText(dir.file("settings"), "Old=1\n");
    const std::pair<const char*, const char*> attributes[] = {{"K", "a\nb"}, {"a\nb", "v"}, {"a=b", "v"},
                                                              {"", "v"},     {">K", "v"},   {" K", "v"}};
    // Each pair would read back as something else: a line break splits the line, = ends the key
    // early, > opens a context, a leading blank is skipped and an empty key is dropped.
    for (const auto& [key, value] : attributes) {
        ConfigurationFile file(dir.file("settings"));
        file.createContext("M")->setString(key, value);
        EXPECT_FALSE(file.save()) << key;
    }
    EXPECT_EQ(test::readText(dir.file("settings")), "Old=1\n");
    EXPECT_FALSE(ConfigurationFile(dir.file("missing/settings")).save());
}

struct Gadget : IPersistentState {
    // Saving and loading both go through this one list, so names and ranges cannot drift apart.
    void describeState(StateArchive& state) override {
        state.field("Index", index, {0, 15});
        state.signedField("Mask", mask);
        state.child("Inner", [this](StateArchive& inner) { inner.field("Gain", gain, {0, 2}); });
        state.field("Gate", gate);
    }
    TraceLog* stateLog() override { return &trace; }

    TraceContext trace{nullptr, "Gadget"};
    uint8_t index = 3;
    uint32_t mask = 0xFFFFFFFF;
    double gain = 0.5;
    bool gate = true;
};

TEST(StateArchive, SavesAndLoadsOneListAndRejectsValuesOutOfRange) {
    Gadget gadget;
    test::openForTest(gadget.trace);
    test::LogCapture log(gadget.trace);
    ConfigurationMap state("Gadget");
    gadget.saveState(&state);
    EXPECT_EQ(textOf(state), "Gate=1\r\nIndex=3\r\n   >Inner\r\n      Gain=0.500000\r\n   <Inner\r\nMask=-1\r\n");

    state.setInt("Index", 256 + 4);  // its low byte would be in range
    state.getContext("Inner")->setString("Gain", "nan");
    state.setInt("Mask", 5);
    // Bad values are skipped one by one: Index and Gain keep their old values, Mask is still
    // loaded, and the load succeeds. The range is checked before the value is narrowed, or 260
    // would pass as 4.
    EXPECT_TRUE(gadget.loadState(&state));
    EXPECT_EQ(std::tuple(gadget.index, gadget.gain, gadget.mask), std::tuple(3, 0.5, 5U));
    EXPECT_THAT(log.take(), ElementsAre("E Bad state value[Gadget/Index]: 260 is outside 0 to 15",
                                        testing::StartsWith("E Bad state value[Inner/Gain]")));

    ConfigurationMap empty;
    EXPECT_FALSE(gadget.loadState(&empty));
    EXPECT_FALSE(gadget.loadState(nullptr));
    EXPECT_TRUE(gadget.gate);
}

}  // namespace
}  // namespace zelk
