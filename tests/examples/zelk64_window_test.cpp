/*
 * Runs the example with a window on a virtual display, and checks the pixels shown, the text
 * printed, and the settings, bitmaps and recordings left in the folder. Where a run has no end of
 * its own, it goes on in the background until the test has seen its picture and interrupts it.
 */
#include <gmock/gmock.h>

#include <csignal>
#include <filesystem>
#include <future>

#include "host/ffmpeg_tools.hpp"
#include "support/support.hpp"
#include "support/virtual_display.hpp"

namespace zelk::test {
namespace {

using testing::HasSubstr;

constexpr uint32_t kBlue = 0x0000AA;
constexpr uint32_t kWhite = 0xFFFFFF;

class WindowedExample : public testing::Test {
protected:
    /// Gives all that it prints, and its exit status. Its settings, logs and process id go into the folder.
    std::string zelk64(const std::string& arguments, const std::string& environment = "") {
        // The inner shell notes its process id and then becomes the program through exec, so a
        // signal to that id reaches the program itself. The closing echo makes the whole command
        // succeed, so a failing program still gives its text and status.
        return outputOf("cd '" + folder.path() +
                        "' && export TMPDIR=\"$PWD\" XDG_CONFIG_HOME=\"$PWD\" SDL_AUDIODRIVER=dummy && env " +
                        environment + " sh -c 'echo $$ >pid; exec \"$@\"' sh '" ZELK64 "' " + arguments +
                        " 2>&1; echo status $?");
    }

    VirtualDisplay display;
    const TempDir folder;
};

TEST_F(WindowedExample, ShowsTheMachineUntilItIsInterrupted) {
    using View = std::pair<std::string, std::string>;
    for (const View& view : {View{"flat", ">Screen2DMono"}, View{"voxels", ">Screen3DMono"}}) {
        auto output = std::async([&] { return zelk64("--view " + view.first); });
        EXPECT_TRUE(eventually([&] {
            // Waits for the machine's picture and not merely for a window: blue background at one
            // point, and over 1000 white pixels.
            const Image shown = display.grab(0, 0, 820, 600);
            return shown.at(410, 500) == kBlue && shown.count(kWhite) > 1000;
        }));
        kill(std::stoi(readText(folder.file("pid"))), SIGINT);
        EXPECT_THAT(output.get(), testing::AllOf(HasSubstr("Ctrl+C"), HasSubstr("status 0")));
        // Read after get(), when the program has ended and its settings are written.
        EXPECT_THAT(readText(folder.file("zelk64/pal.cfg")), HasSubstr(view.second));
    }
}

TEST_F(WindowedExample, EndsAfterItsFramesOrAtAMissingKeyMap) {
    EXPECT_THAT(zelk64("--ntsc --frames 10 --screenshot a.bmp"), testing::EndsWith("ends it.\nstatus 0\n"));
    EXPECT_GT(std::filesystem::file_size(folder.file("a.bmp")), 520u * 263 * 4);
    EXPECT_EQ(zelk64("--keymap missing.txt"), "zelk64: missing.txt: No such file or directory\nstatus 1\n");
}

TEST_F(WindowedExample, RecordsUntilItEndsButNotWithoutSound) {
    EXPECT_THAT(zelk64("--record .", "SDL_AUDIODRIVER=none-such"),
                testing::EndsWith("set SDL_AUDIODRIVER=dummy\nstatus 1\n"));
    EXPECT_THAT(zelk64("--view vic --frames 12 --record ."), HasSubstr("status 0"));
    // Just one, so the refused run above left no recording behind.
    ASSERT_EQ(recordingsIn(folder).size(), 1u);
    EXPECT_EQ(probeStreams(recordingsIn(folder)[0], "codec_name,width,height"), "h264,1280,720\naac\n");
}

TEST_F(WindowedExample, RunsHeadlessWithoutADisplay) {
    // env takes the variables away, and the program goes on without a window and prints the screen
    // as text.
    EXPECT_THAT(zelk64("--frames 60", "-u DISPLAY -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR"),
                testing::AllOf(HasSubstr("no display"), HasSubstr("READY."), HasSubstr("status 0")));
}

}  // namespace
}  // namespace zelk::test
