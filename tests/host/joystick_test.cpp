/*
 * Checks DirectInput against joysticks that SDL simulates, so no hardware is needed. A test plugs
 * in a VirtualStick, opens it by its GUID, moves it, and polls with ReadState, which tells whether
 * a contact changed since the last poll and leaves the edges for GetSetState and GetReleaseState.
 * The fixture starts and stops SDL around each test, and the sticks, being local to the tests, are
 * gone before SDL is.
 */
#include <SDL.h>
#include <gmock/gmock.h>

#include <csignal>

#include "zelk/host.hpp"

namespace ZelkRuntime {
namespace {

using testing::Contains;
using testing::Not;
using testing::Pair;

/// A device made up by SDL, plugged in for as long as it lives.
class VirtualStick {
public:
    explicit VirtualStick(const char* name, SDL_JoystickType type = SDL_JOYSTICK_TYPE_UNKNOWN) {
        SDL_VirtualJoystickDesc description{};
        description.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        description.type = type;
        description.naxes = 2;
        description.nbuttons = 3;
        description.name = name;
        // Attaching gives a device index, which is what opening wants. The index may shift later,
        // so only the opened joystick is kept.
        joystick_ = SDL_JoystickOpen(SDL_JoystickAttachVirtualEx(&description));
    }

    // Detaching wants a device index, which may have moved since as other sticks came and went.
    // The instance ID stays the same, so the index is looked up by it.
    ~VirtualStick() {
        const SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
        for (int index = 0; index < SDL_NumJoysticks(); ++index) {
            if (SDL_JoystickGetDeviceInstanceID(index) == id) SDL_JoystickDetachVirtual(index);
        }
        SDL_JoystickClose(joystick_);
    }

    Guid guid() const {
        // 32 hexadecimal digits and the closing zero.
        char text[33];
        SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(joystick_), text, sizeof text);
        return text;
    }

    // Axes run from 0 to 65535 here and from -32768 to 32767 in SDL, so 0 becomes -32768 and the
    // centre 0. Bit n of buttons is button n.
    void set(int x, int y, int buttons) {
        SDL_JoystickSetVirtualAxis(joystick_, 0, static_cast<Sint16>(x - 32768));
        SDL_JoystickSetVirtualAxis(joystick_, 1, static_cast<Sint16>(y - 32768));
        for (int button = 0; button < 3; ++button)
            SDL_JoystickSetVirtualButton(joystick_, button, buttons >> button & 1);
    }

private:
    SDL_Joystick* joystick_;
};

class JoystickTest : public testing::Test {
protected:
    static constexpr int kCentre = 32768;

    void SetUp() override { ASSERT_EQ(SDL_Init(SDL_INIT_JOYSTICK), 0); }
    void TearDown() override { SDL_Quit(); }
};

TEST_F(JoystickTest, GivesTheEdgesOfTheContacts) {
    VirtualStick stick("Stick");
    DirectInput input;
    ASSERT_TRUE(input.Open(stick.guid(), "Mine"));
    EXPECT_EQ(input.GetName(), "Mine");
    EXPECT_EQ(input.GetInstance(), stick.guid());

    // The steps build on each other, as a contact is reported only when it changes. Right holds at
    // 40959 and lets go at 40958; up holds at 24575 and lets go at 24576. Left is not yet made at
    // 24575 but is at 24574, and down is not at 40959 but is at 40960. The first two buttons both
    // fire, so passing from one to the other gives no edge, and the third does nothing.
    const struct {
        int x, y, buttons, set, released;
    } steps[] = {
        {kCentre, kCentre, 0, 0, 0},
        {0, 65535, 0, JoystickLeft | JoystickDown, 0},
        {65535, 0, 0, JoystickRight | JoystickUp, JoystickLeft | JoystickDown},
        {40959, 24575, 0, 0, 0},
        {40958, 24576, 0, 0, JoystickRight | JoystickUp},
        {24575, 40959, 0b100, 0, 0},
        {24574, 40960, 0b001, JoystickLeft | JoystickDown | JoystickFire, 0},
        {24574, 40960, 0b010, 0, 0},
        {kCentre, kCentre, 0, 0, JoystickLeft | JoystickDown | JoystickFire},
    };
    for (const auto& [x, y, buttons, set, released] : steps) {
        SCOPED_TRACE(testing::Message() << x << ", " << y << ", " << buttons);
        stick.set(x, y, buttons);
        EXPECT_EQ(input.ReadState(), (set | released) != 0);
        EXPECT_EQ(input.GetSetState(), set);
        EXPECT_EQ(input.GetReleaseState(), released);
    }
}

TEST_F(JoystickTest, OpensControllersAndWheelsWithoutListingThem) {
    const VirtualStick pad("Pad", SDL_JOYSTICK_TYPE_GAMECONTROLLER);
    const VirtualStick wheel("Wheel", SDL_JOYSTICK_TYPE_WHEEL);
    const VirtualStick stick("Stick", SDL_JOYSTICK_TYPE_ARCADE_STICK);
    const auto listed = DirectInput::QueryDevices().value();
    EXPECT_THAT(listed, Contains(Pair(stick.guid(), "Stick")));
    for (const Guid& guid : {pad.guid(), wheel.guid()}) {
        // A controller or wheel is kept off the list, but whoever knows its GUID can open it.
        EXPECT_THAT(listed, Not(Contains(testing::Key(guid))));
        EXPECT_TRUE(DirectInput().Open(guid, ""));
    }
    EXPECT_TRUE(DirectInput().Open(DirectInput::Joystick(), ""));
    EXPECT_FALSE(DirectInput().Open(DirectInput::Keyboard(), ""));
}

TEST_F(JoystickTest, TwinsKeepTheirPlacesWhenOneIsUnpluggedAndComesBack) {
    // Optional, so that this one can be unplugged and plugged in again in mid-test.
    std::optional<VirtualStick> first(std::in_place, "Twin");
    VirtualStick second("Twin");
    const Guid guid = second.guid();
    // Two sticks of one make share a GUID, and the second is told apart by the suffix.
    EXPECT_THAT(*DirectInput::QueryDevices(), testing::IsSupersetOf({Pair(guid, "Twin"), Pair(guid + "#2", "Twin")}));
    DirectInput one;
    DirectInput two;
    ASSERT_TRUE(one.Open(guid, "") && two.Open(guid + "#2", ""));

    first.reset();
    // The button is pressed on the remaining twin. Had the first input slipped over to it, that
    // input would see an edge in the polls below.
    second.set(kCentre, kCentre, 1);
    for (int poll = 0; poll < 2; ++poll) EXPECT_FALSE(one.ReadState());
    EXPECT_TRUE(two.ReadState());

    first.emplace("Twin");
    EXPECT_FALSE(one.ReadState()) << "this poll finds it again";
    first->set(kCentre, kCentre, 1);
    EXPECT_TRUE(one.ReadState());
    EXPECT_EQ(one.GetSetState(), JoystickFire);
}

// Stands outside the fixture, so that SDL is started by DirectInput alone.
TEST(Joystick, InstallsNoSignalHandler) {
    std::signal(SIGTERM, SIG_DFL);
    DirectInput input;
    EXPECT_FALSE(input.Open("none", ""));
    // std::signal returns the handler it replaces, so this shows what was installed after Open.
    EXPECT_EQ(std::signal(SIGTERM, SIG_DFL), SIG_DFL);
    EXPECT_FALSE(input.ReadState());
}

}  // namespace
}  // namespace ZelkRuntime
