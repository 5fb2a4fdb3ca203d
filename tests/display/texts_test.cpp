/*
 * Checks that the German texts fit the same format arguments as the English ones, and that the
 * locale variables choose the language. A translation with other conversions would make the
 * formatting code read its arguments wrongly.
 */
#include "display/texts.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/text/user_language.hpp"

namespace zelk {
namespace {

std::string conversionsOf(std::string_view format) {
    std::string letters;
    for (size_t at = 0; (at = format.find('%', at)) != format.npos;) {
        // Skips the percent sign, width and precision to reach the letter, so "%5.1f and %d" gives
        // "fd". A percent sign with no letter after it makes at() throw.
        at = format.find_first_not_of("% .0123456789", at);
        letters += format.at(at);
    }
    return letters;
}

TEST(Texts, TranslationsTakeTheSameArguments) {
    const Texts english("en");
    const Texts german("de");
    // Goes well past the last line of the menu, where both languages have to return empty texts.
    for (int offset = 0; offset < 100; ++offset) {
        const std::string_view text = english.get(TextId::MenuLines, offset);
        const std::string_view translation = german.get(TextId::MenuLines, offset);
        EXPECT_EQ(text.empty(), translation.empty()) << text;
        EXPECT_EQ(conversionsOf(text), conversionsOf(translation)) << text;
    }
}

TEST(Texts, AreGermanOnlyForAGermanLocale) {
    const auto smoothWith = [](const char* all, const char* lang) {
        // These two would take precedence over LANG, and the test machine may have them set.
        unsetenv("LANGUAGE");
        unsetenv("LC_MESSAGES");
        setenv("LC_ALL", all, 1);
        setenv("LANG", lang, 1);
        return std::string(Texts(platform::userLanguage()).get(TextId::Smooth));
    };
    // An empty LC_ALL counts as unset, so LANG decides. In the next case LC_ALL wins over a German
    // LANG.
    EXPECT_EQ(smoothWith("", "de_AT.UTF-8"), "Glatt");
    EXPECT_EQ(smoothWith("fr_FR", "de_DE"), "Smooth");
    EXPECT_EQ(smoothWith("", ""), "Smooth");
}

}  // namespace
}  // namespace zelk
