/*
 * Drives the real window on a virtual display with synthetic keys and mouse moves, and watches the
 * computer's memory, the stored settings and the pixels. Input takes effect on the window's thread
 * some time later, so the tests poll for a result or use finish, which sends a marker key behind
 * the input. Tests that scan the keyboard matrix leave the clock stopped, while those that need
 * the firmware call boot first. Later tests cover fullscreen, racing calls, closing from a
 * callback and a missing display.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <thread>
#include <utility>

#include "display/windowed_computer.hpp"

namespace zelk::test {
namespace {

using namespace ZelkRuntime;
using testing::HasSubstr;
using Rect = std::array<int, 4>;

constexpr int kScreenMemory = 0x0400;
constexpr int kCia1PortA = 0xDC00;
constexpr int kCia1PortB = 0xDC01;
constexpr int kCia1DirectionA = 0xDC02;
constexpr uint32_t kWhite = 0xFFFFFF;

// Places on the desk in its first view.
constexpr char kOverKeyG[] = "mousemove 381 472 ";
// The space at the end lets further commands be joined on.
constexpr char kOverLeftShift[] = "mousemove 281 493 ";

class WindowTest : public testing::Test, public WindowedComputer {
protected:
    /// Lets the firmware start at top speed, until it waits for keys.
    void boot() {
        // Speed 0 lifts the limit on the clock, and 1 brings back normal speed once the prompt is
        // there.
        clock.setSpeed(0);
        clock.startSystemClock();
        ASSERT_TRUE(eventually([&] { return screenHolds("READY."); }));
        clock.setSpeed(1);
    }

    bool screenHolds(std::string text) {
        // Turns capitals and punctuation into screen codes: "R" goes from 0x52 to 0x12, while "*"
        // stays 0x2A.
        for (char& letter : text) letter &= 0x3F;
        // Holds the machine during the whole loop, so that the 40 x 25 cells belong to one moment.
        // The mask on each cell drops the bit for reversed characters.
        const MachineGuard guard;
        std::string screen;
        for (int i = 0; i < 1000; ++i) screen += static_cast<char>(computer.readMemory(kScreenMemory + i) & 0x7F);
        return screen.find(text) != screen.npos;
    }

    /// Scans the keyboard's matrix, so the clock must stand.
    bool isDown(int code) {
        // The low byte of a code selects the column through port A, the high byte holds the row
        // bit in port B, and a pressed key reads as 0. With a low byte of 0 no column is selected,
        // so just what pulls at port B directly is seen.
        computer.writeMemory(kCia1DirectionA, 0xFF);
        computer.writeMemory(kCia1PortA, ~code & 0xFF);
        return (~computer.readMemory(kCia1PortB) & code >> 8) != 0;
    }

    bool becomes(int code, bool down) {
        return eventually([&] { return isDown(code) == down; });
    }

    bool reaches(DisplayMode mode) {
        return eventually([&] { return window->GetViewMode() == mode; });
    }

    /// Sends input, and returns once the window has dealt with it. No view or menu may take keys at its end.
    void finish(const std::string& arguments) {
        // Events arrive in order, so once the space is seen in the matrix everything before it has
        // been handled. Its release is awaited too, or the next call would take the old press for
        // its own.
        input(arguments + " keydown space");
        ASSERT_TRUE(becomes(KeyCodes::Space, true));
        input("keyup space");
        ASSERT_TRUE(becomes(KeyCodes::Space, false));
    }

    double stored(const std::string& section, const std::string& key) {
        // Throws if the section or the key is missing, which fails the test.
        return settings.getContext(section).value().readFloat(key).value();
    }

    Rect position() {
        Rect rect;
        window->GetWindowPos(rect[0], rect[1], rect[2], rect[3]);
        return rect;
    }
};

TEST_F(WindowTest, TypedAndClickedKeysReachTheScreen) {
    boot();
    open();
    // The texts add up, since the screen keeps what earlier steps typed.
    const std::array<std::string, 3> steps[] = {
        {"keydown q", "keyup q", "Q"},
        {"keydown asterisk", "keyup asterisk", "Q*"},
        {kOverKeyG + std::string("mousedown 1"), "mouseup 1", "Q*G"},
    };
    for (const auto& [press, release, text] : steps) {
        input(press);
        ASSERT_TRUE(eventually([&, &wanted = text] { return screenHolds(wanted); })) << text;
        input(release);
        // Gives the firmware time to notice the release before the next key goes down.
        ASSERT_TRUE(runsFor(100'000));
    }
}

TEST_F(WindowTest, QuickKeystrokesAndClicksAreNotLost) {
    boot();
    open();
    ASSERT_TRUE(runsFor(40'000));  // the window must have had a frame
    input(kOverKeyG + std::string("click 1 type 'o\"k'"));
    // Press and release come faster than the firmware scans the keyboard, and still every key has
    // to appear, including the quote, which needs shift.
    EXPECT_TRUE(eventually([&] { return screenHolds("GO\"K"); }));
}

TEST_F(WindowTest, ModelKeysToggleOrAreHeldAndDoNotDrag) {
    open();
    // The first click locks shift and the second lets it go, although the button is up again both
    // times.
    for (const bool down : {true, false}) {
        finish(kOverLeftShift + std::string("click 1"));
        EXPECT_EQ(isDown(KeyCodes::LeftShift), down);
    }

    // The small movement stays on the key and would drag the desk if the press had not been taken
    // by the key.
    input(kOverKeyG + std::string("mousedown 1 mousemove_relative 2 1"));
    ASSERT_TRUE(becomes(KeyCodes::G, true));
    window->SetViewMode(DisplayMode::Screen2D);
    input("mouseup 1");
    EXPECT_TRUE(becomes(KeyCodes::G, false)) << "although the keyboard is no longer shown";
    // Still the starting value, so the desk was not moved.
    EXPECT_NEAR(stored("Models2DMono", "TransX"), -0.0725, 1e-5);

    window->SetViewMode(DisplayMode::Screen2DModel);
    input(kOverLeftShift + std::string("click 1"));
    ASSERT_TRUE(becomes(KeyCodes::LeftShift, true));
    window->Dispose();
    // Closing the window also releases a key that was locked with the mouse.
    EXPECT_FALSE(isDown(KeyCodes::LeftShift));
}

TEST_F(WindowTest, MenuAndEditorKeepKeysFromTheComputerButNotReleases) {
    open();
    input("keydown a");
    ASSERT_TRUE(becomes(KeyCodes::A, true));
    // The release of a gets through the open menu, while b and the second a do not. The last Up
    // leaves the menu, because finish needs its space to reach the computer.
    finish("key F12 keydown b keyup a key Up");
    EXPECT_FALSE(isDown(KeyCodes::A) || isDown(KeyCodes::B));

    // Three steps lead from the desk through the flat and the layered view to the editor.
    input("key F9 F9 F9 keydown c");
    ASSERT_TRUE(reaches(DisplayMode::Screen3DEdit));
    // After shift+F12 the editor lets keys through again, which the marker key of finish and the e
    // below rely on.
    finish("key shift+F12");
    EXPECT_FALSE(isDown(KeyCodes::C));

    finish("keydown alt keydown d keyup alt");
    EXPECT_FALSE(isDown(KeyCodes::D)) << "a command to the desktop";

    input("keydown e");
    ASSERT_TRUE(becomes(KeyCodes::E, true));
    // The key is still held on the desktop, so it is the closing that releases it in the matrix.
    window->Dispose();
    EXPECT_FALSE(isDown(KeyCodes::E));
}

TEST_F(WindowTest, GermanKeyboardAndTexts) {
    // Layout and language are set before the window opens, so that it starts with them.
    outputOf("setxkbmap de");
    setenv("LANGUAGE", "de", 1);
    open();
    EXPECT_THAT(input("getwindowfocus getwindowname"), HasSubstr("F11 Vollbild"));

    // A missing file gives the system's error code, an empty name gives 1, and the keys below show
    // that the keyboard works on after both.
    EXPECT_EQ(window->LoadKeyboardMapping(folder.file("missing")), ENOENT);
    EXPECT_EQ(window->LoadKeyboardMapping(""), 1);
    input("keydown at");  // AltGr and Q
    EXPECT_TRUE(becomes(KeyCodes::At, true));
    input("keyup at");
    EXPECT_TRUE(becomes(KeyCodes::At, false));

    window->SetJoystick1(2);
    // Selects no keyboard column, so port B shows the joystick alone.
    computer.writeMemory(kCia1PortA, 0xFF);
    input("keydown Left");
    EXPECT_TRUE(eventually([&] { return computer.readMemory(kCia1PortB) == (0xFF & ~JoystickLeft); }));
}

TEST_F(WindowTest, FlatViewHasTheMachinesColoursInTheirPlaces) {
    boot();
    open(DisplayMode::Screen2D);
    // Cells 0, 39, 960 and 999 are the four corners of 40 columns by 25 rows, and the coordinates
    // are pixels inside them.
    const struct {
        int cell, colour, x, y;
    } corners[] = {{0, 1, 64, 77}, {39, 7, 767, 77}, {960, 5, 64, 546}, {999, 4, 767, 546}};
    computer.writeMemory(0xD020, 2);
    computer.writeMemory(0xD021, 11);
    for (const auto& corner : corners) {
        // A reversed space, which fills the whole cell with its colour.
        computer.writeMemory(kScreenMemory + corner.cell, 0xA0);
        computer.writeMemory(0xD800 + corner.cell, corner.colour);
    }

    const auto colour = [](int index) { return palette()[index] & kWhite; };
    ASSERT_TRUE(eventually([&] { return shownAt(0, 0) == colour(2); }));
    ASSERT_TRUE(runsFor(200'000));  // more frames than can wait for the window
    const Image image = shown();
    for (const auto& corner : corners) EXPECT_EQ(image.at(corner.x, corner.y), colour(corner.colour)) << corner.cell;
    EXPECT_EQ(image.at(410, 450), colour(11));
    // The border reaches all four corners of the window, so the picture fills it.
    for (const auto& [x, y] : {std::pair(0, 0), {819, 0}, {0, 599}, {819, 599}}) EXPECT_EQ(image.at(x, y), colour(2));
}

TEST_F(WindowTest, ViewsCycleAndAreKeptInTheConfiguration) {
    open(DisplayMode::VICDebugger);
    // None is refused, and the call returns the view that stays.
    EXPECT_EQ(window->SetViewMode(DisplayMode::None), DisplayMode::VICDebugger);
    input("key F9");
    ASSERT_TRUE(reaches(DisplayMode::Screen2DModel));

    const std::string start = "mousemove 100 100 ";
    // Four drags from the same place: turning with the right button, moving with the left, and
    // both again with shift for the remaining axes.
    input(start + "mousedown 3 mousemove 180 140 mouseup 3 " + start + "mousedown 1 mousemove 60 80 mouseup 1 " +
          start +
          "keydown shift mousedown 1 mousemove 100 70 mouseup 1 mousedown 3 mousemove 60 70 mouseup 3 keyup shift");
    input("key F9 " + start + "mousedown 3 mousemove 180 140 mouseup 3 key F9");
    ASSERT_TRUE(reaches(DisplayMode::Screen3D));

    // Starting values plus what the drags add. Turning takes 0.00125 per pixel, so 80 to the right
    // give -0.1 for RotY and 40 down give -0.05 for RotX. Moving takes 0.0025, so 40 to the left
    // give -0.1 for TransX and 20 up give 0.05 for TransY.
    const std::pair<const char*, double> expected[] = {
        {"RotX", -0.39125 - 0.05}, {"RotY", -0.2375 - 0.1},   {"RotZ", 0.05},
        {"TransX", -0.0725 - 0.1}, {"TransY", 0.2625 + 0.05}, {"TransZ", 1.783332 + 0.1}};
    for (const auto& [key, value] : expected) EXPECT_NEAR(stored("Models2DMono", key), value, 1e-5) << key;
    EXPECT_EQ(stored("Screen2DMono", "RotY"), 0) << "the flat view does not turn";

    window->SetViewMode(DisplayMode::Screen2DModel);
    // Passing on to the next view stores the camera of the one that is left.
    window->SetViewMode(DisplayMode::Screen3DEdit);
    EXPECT_NEAR(stored("Screen3DMono", "RotX"), -0.1475, 1e-5) << "the desk's view is not the layers'";

    // A second window starts from the stored camera and stores it again on closing, which must not
    // alter it.
    open();
    window->Dispose();
    for (const auto& [key, value] : expected) EXPECT_NEAR(stored("Models2DMono", key), value, 1e-5) << key;
}

TEST_F(WindowTest, MenuValuesAreThereAfterReopening) {
    open(DisplayMode::Screen2D, true);
    EXPECT_TRUE(window->IsStereoscopicDisplay());
    // Raises the first value by two steps, lowers the third by one and switches on the entry
    // further down.
    finish("key F12 Right Right Down Down Left key --repeat 9 Down key Right F12");
    EXPECT_EQ(settings.readBool("Simple3D"), true);

    open(DisplayMode::Screen2D, true);
    finish("key F12 Right key --repeat 9 Down key Left key --repeat 8 Up");
    window->Dispose();
    // From 2.5, two steps in the first window and one in the second make 2.53, so the second
    // window went on from the stored value.
    EXPECT_NEAR(stored("Screen2DStereo", "EyeDistance"), 2.53, 1e-5);
    EXPECT_NEAR(stored("Screen2DStereo", "Strength"), 29.5, 1e-5);
    EXPECT_NEAR(stored("Models2DStereo", "EyeDistance"), 2.5, 1e-5) << "each view has its own";
    EXPECT_EQ(settings.readBool("Simple3D"), false);
}

TEST_F(WindowTest, OverlaysComeAndGoWhileTheMachineStands) {
    open(DisplayMode::Screen2D);
    // The clock is never started here, so the picture is black and whatever is lit belongs to the
    // overlay. The areas give left, top, width and height.
    const struct {
        const char* key;
        Rect area;
    } overlays[] = {{"F10", {30, 190, 500, 104}}, {"F12", {199, 79, 301, 221}}, {"shift+F12", {4, 4, 201, 21}}};
    const auto litPixels = [](const Image& image) { return std::ssize(image.pixels) - image.count(0); };
    ASSERT_TRUE(eventually([&] { return litPixels(shown()) == 0; }));  // the desk, which it opened with, has gone
    for (const auto& overlay : overlays) {
        SCOPED_TRACE(overlay.key);
        input(std::string("key ") + overlay.key);
        Image image;
        ASSERT_TRUE(eventually([&] { return litPixels(image = shown()) > 100; }));
        const auto [x, y, width, height] = overlay.area;
        // Equal counts mean that nothing is lit outside the area.
        EXPECT_EQ(litPixels(image.crop(x, y, width, height)), litPixels(image));
        input(std::string("key ") + overlay.key);
        ASSERT_TRUE(eventually([&] { return litPixels(shown()) == 0; }));
    }
}

TEST_F(WindowTest, OnlyDrive8HasLights) {
    open();
    const auto green = [&] { return shownAt(628, 415) >> 8 & 0xFF; };
    const auto red = [&] { return shownAt(649, 415) >> 16; };
    // The same message as for the drive, but sent on behalf of the computer, so it must light
    // nothing. Messages are handled in order, so once red is lit this one has been dealt with and
    // green can be checked.
    window->Notify(computer.getSystemHandle(), ZELK_INFO_LED, this);
    window->Notify(kDrive8, RenderWindow3D::kDrivePower, this);
    ASSERT_TRUE(eventually([&] { return red() > 180; }));
    EXPECT_LT(green(), 80u);
    window->Notify(kDrive8, ZELK_INFO_LED, this);
    EXPECT_TRUE(eventually([&] { return green() > 180; }));
}

TEST_F(WindowTest, CapturedMouseIsTheComputersMouse) {
    constexpr int kPotX = 0xD419;
    open();
    // Contacts pull their line low, so the inverted port has a 1 for each closed one.
    const auto contacts = [&] { return ~computer.readMemory(kCia1PortB) & 0xFF; };
    finish("mousemove 100 100 key shift+F9 mousedown 3");
    EXPECT_FALSE(isDown(JoystickUp << 8)) << "not before SetMouse";

    // The button is still down from the attempt before, so it is released before the mouse is
    // captured again.
    window->SetMouse(true);
    finish("mouseup 3");
    finish("key shift+F9");
    computer.writeMemory(kCia1PortA, 0xFF);
    input("mousedown 1 mousedown 3");
    // The left button closes the contact for fire and the right one that for up.
    EXPECT_TRUE(eventually([&] { return contacts() == (JoystickFire | JoystickUp); }));
    input("mouseup 3");
    EXPECT_TRUE(eventually([&] { return contacts() == JoystickFire; }));
    window->SetMouse(false);
    // Disconnecting the mouse opens the contacts, although the left button is still held.
    EXPECT_TRUE(eventually([&] { return contacts() == 0; }));

    window->SetMouse(true);
    finish("mouseup 1");
    finish("key shift+F9");
    // Comes after the last finish, which needs a standing clock. The position of the mouse is seen
    // in a register that changes while the machine runs.
    boot();
    const int before = computer.readMemory(kPotX);
    input("mousemove_relative 6 0");
    EXPECT_TRUE(eventually([&] { return computer.readMemory(kPotX) != before; }));
}

TEST_F(WindowTest, MovesAndGoesFullscreenButIsNotClosedByTheUser) {
    startWindowManager();
    // Asking for stereo displays builds the list of modes, so the same search fails before that
    // call and succeeds after it.
    EXPECT_EQ(RenderWindow3D::FindDisplayMode(-1, -1, 0, 0, false), -1) << "there is no list yet";
    EXPECT_FALSE(RenderWindow3D::HasStereoscopicDisplay());
    const int mode = RenderWindow3D::FindDisplayMode(-1, -1, 0, 0, false);
    int width = 0, height = 0, numerator = 0, denominator = 0;
    bool stereo = true, useable = false;
    ASSERT_TRUE(RenderWindow3D::GetDisplayMode(mode, width, height, numerator, denominator, stereo, useable));
    EXPECT_TRUE(width == kWidth && height == kHeight && numerator > 0 && denominator == 1 && useable && !stereo);

    boot();
    computer.writeMemory(0xD020, 1);
    // Switches the picture off, so the border colour fills the window up to its edges.
    computer.writeMemory(0xD011, 0);  // all border
    open(DisplayMode::Screen2D, false, mode);
    const Rect moved{100, 120, 400, 300};
    window->MoveWindow(moved[0], moved[1], moved[2], moved[3]);
    // The new position is reported at once, whereas the picture follows with a later frame.
    EXPECT_EQ(position(), moved);
    const auto isAt = [&](const Rect& rect) {
        const auto [x, y, w, h] = rect;
        // White in the first and last line shows that the picture has been drawn at the new height
        // too.
        return position() == rect && shownAt(x + w / 2, y) == kWhite && shownAt(x + w / 2, y + h - 1) == kWhite;
    };
    EXPECT_TRUE(eventually([&] { return isAt(moved); }));

    // The window has to outlive alt+F4, or the wait for fullscreen would fail.
    input("key alt+F4 shift+F11 F11");
    EXPECT_TRUE(eventually([&] { return isAt({0, 0, kWidth, kHeight}); }));
    input("key F11");
    EXPECT_TRUE(eventually([&] { return isAt(moved); }));
}

TEST_F(WindowTest, WithoutAWindowManagerFullscreenKeepsToTheWindowsRealSize) {
    EXPECT_FALSE(RenderWindow3D::HasStereoscopicDisplay());  // lists the display modes
    open(DisplayMode::Screen2D, false, RenderWindow3D::FindDisplayMode(-1, -1, 0, 0, false));
    input("key F12");
    Image menu;
    ASSERT_TRUE(eventually([&] {
        const Image last = std::exchange(menu, shown());  // the same twice, so not caught while it is drawn
        // At least a thousand pixels are lit, so an empty window that has not changed is not taken
        // for the menu.
        return menu == last && menu.count(0) < kWindowWidth * kWindowHeight - 1000;
    }));

    // The desktop cannot make the window cover the display, so it stays as it was.
    for (const char* step : {"F11", "F11 again"}) {
        SCOPED_TRACE(step);
        // Closes the menu before switching, since finish needs the keys to reach the computer.
        finish("key F12 F11");
        EXPECT_EQ(position(), (Rect{0, 0, kWindowWidth, kWindowHeight}));
        input("key F12");
        // The menu comes back pixel for pixel, so nothing was laid out for a display-sized window.
        EXPECT_TRUE(eventually([&] { return shown() == menu; }));
    }
}

TEST_F(WindowTest, OpensAndClosesWhileFramesFlowAndCallsComeIn) {
    clock.setSpeed(0);
    clock.startSystemClock();
    for (int round = 0; round < 4; ++round) {
        RenderWindow3D racing(false, -1, false, computer.getSystemHandle(), kDrive8, 0, settings.getSystemHandle());
        // Declared after the window, so it is stopped and joined before the window is destroyed.
        // Until then its calls also hit a window that is opening or already closed.
        const std::jthread caller([&](std::stop_token stop) {
            for (int i = 0; !stop.stop_requested(); ++i) {
                racing.SetViewMode(static_cast<DisplayMode>(i % 7));
                racing.LoadKeyboardMapping(kGermanKeyboardMapping);
                racing.Notify(kDrive8, ZELK_INFO_LED, this);
                racing.MoveWindow(0, 0, 300 + i % 3, 200);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        // The first round closes the window at once, while it may still be opening. The others let
        // it show frames first.
        if (round > 0) {
            ASSERT_TRUE(eventually([&] { return racing.WaitWindowReady(); }));
            ASSERT_TRUE(runsFor(200'000));
        }
        racing.Dispose();
        // Although the other thread still asks for views, a closed window stays without one.
        EXPECT_EQ(racing.GetViewMode(), DisplayMode::None);
    }
    EXPECT_TRUE(runsFor(200'000));
}

TEST_F(WindowTest, CanBeDrivenAndClosedFromACallback) {
    std::atomic<int> frames = 0;
    receiver.onFrameStart = [&] {
        // The counter goes up once per frame and passes each number once, so the view is switched
        // and the window closed a single time, both from inside the machine's callback.
        if (++frames == 10) window->SetViewMode(DisplayMode::Screen2D);
        if (frames == 20) window->Dispose();
    };
    open();
    clock.startSystemClock();
    EXPECT_TRUE(eventually([&] {
        input("mousemove_relative 1 0");  // keeps the window's thread asking for the machine
        return frames > 30;
    }));
    // The callback refers to the local counter, so the machine has to stand before the test ends.
    clock.stopSystemClock();
    EXPECT_TRUE(settings.getContext("Screen2DMono"));
    // The log is read after the computer has been closed. It must hold no complaint about the
    // window.
    computer.Dispose();
    EXPECT_THAT(readText(folder.file("log-C64.log")), testing::Not(HasSubstr("3D window")));
    // The search fails when it finds nothing, which is the wanted outcome, so the command is made
    // to succeed and its empty output is compared.
    EXPECT_EQ(input("search --name Zelk64 || true"), "");
}

// Does without the fixture, which would bring a display of its own.
TEST(WindowWithoutDisplay, FailsAtOnceAndSaysWhy) {
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "SDL_VIDEODRIVER"})
        unsetenv(variable);
    // Starts before the window is made, because the message may come as soon as it tries to open.
    testing::internal::CaptureStderr();
    RenderWindow3D window(false, -1, false, 0, 0, 0, 0);
    EXPECT_FALSE(window.WaitWindowReady());
    EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("there is no display"));
    // Has no effect on a window that never opened, and must not hang either.
    window.SetViewMode(RenderWindow3D::DisplayMode::Screen2D);
    EXPECT_EQ(window.GetViewMode(), RenderWindow3D::DisplayMode::None);

    RenderWindow3D unopened;
    EXPECT_FALSE(unopened.WaitWindowReady());
    // Differs from the codes for a bad file, which an opened window returns.
    EXPECT_EQ(unopened.LoadKeyboardMapping(kUsKeyboardMapping), -1);
}

}  // namespace
}  // namespace zelk::test
