/*
 * Looks modes up by size, refresh rate and stereo in a list of three, and checks the index that
 * comes back.
 */
#include "display/display_modes.hpp"

#include <gtest/gtest.h>

namespace zelk {
namespace {

TEST(DisplayModeList, FindsTheNearestRateOfThatSize) {
    const DisplayModeList list({{800, 600, 75}, {{320, 200, 70}, {800, 600, 60}, {800, 600, 75}}, true});
    // Each mode takes two places, first without stereo and then with it. 60000/1001 is about
    // 59.94, so the mode of 60 is nearest, and its plain place is 2.
    const struct {
        int width, height, numerator, denominator;
        bool stereo;
        int index;
    } cases[] = {
        {800, 600, 60, 1, false, 2},   {800, 600, 75, 1, true, 5},  {800, 600, 60000, 1001, false, 2},
        {800, 600, 120, 1, false, 4},  {-1, 0, 0, 0, false, 4},     {0, -1, 50, 1, true, 3},
        {800, 600, 200, 1, false, -1}, {800, 600, 0, 0, false, -1}, {640, 480, 60, 1, false, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(list.find(c.width, c.height, c.numerator, c.denominator, c.stereo), c.index) << &c - cases;
    }
    EXPECT_TRUE(list.hasStereo());
    EXPECT_FALSE(list.at(0)->isUsable());
    EXPECT_TRUE(list.at(2)->isUsable());
    EXPECT_FALSE(list.at(6) || list.at(-1));
}

}  // namespace
}  // namespace zelk
