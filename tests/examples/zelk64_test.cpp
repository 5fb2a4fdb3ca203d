/*
 * Runs the built example programs through a shell in a temporary folder, and checks what they
 * print, the files they leave and how they end. Each test first writes the programs, discs or
 * cartridges it needs into that folder and then names them by relative paths. The server test
 * keeps its command running on a second thread, talks to it as a client and stops it with a
 * signal.
 */
#include <gmock/gmock.h>

#include <csignal>
#include <filesystem>
#include <future>

#include "runtime/images.hpp"
#include "runtime/remote/remote_client.hpp"
#include "support/support.hpp"

namespace zelk::test {
namespace {

using testing::HasSubstr;

// The 14 bytes of a bitmap's file header and the 40 of its info header, which come before the
// pixels.
constexpr size_t kBitmapHeaders = 54;

class Examples : public testing::Test {
protected:
    /// Runs in the folder, which is also the temporary one. Throws when the command fails.
    std::string run(const std::string& command) {
        return outputOf("cd '" + folder.path() + "' && export TMPDIR=\"$PWD\" && " + command);
    }
    std::string zelk64(const std::string& arguments) { return run("'" ZELK64 "' --headless " + arguments); }

    const TempDir folder;
    const Bytes greeting = readBytes(programPath("greeting.prg"));
};

TEST_F(Examples, RunsAProgramThenTypesAndLeavesABitmap) {
    writeBytes(folder.file("a.prg"), greeting);
    EXPECT_THAT(zelk64("a.prg --type 'print \"a\"\\n' --frames 100"),
                HasSubstr("READY.\nRUN\nGREETINGS\n\nREADY.\nPRINT \"A\"\nA\n"));
    // A PAL frame with its borders and blanking: 63 cycles of 8 pixels by 312 lines, at 4 bytes a
    // pixel.
    EXPECT_EQ(readBytes(folder.file("zelk64.bmp")).size(), kBitmapHeaders + 504 * 312 * 4);
    EXPECT_THAT(run("ls zelk64-*/"), HasSubstr("log-C64.log"));
}

TEST_F(Examples, RunsATapeOnAnNtscMachine) {
    writeBytes(folder.file("a.t64"), tapeOf(greeting, "GREETING"));
    EXPECT_THAT(zelk64("--ntsc --frames 70 --screenshot b.bmp a.t64"), HasSubstr("\nGREETINGS\n"));
    // NTSC has 65 cycles of 8 pixels in a line, and 263 lines.
    EXPECT_EQ(readBytes(folder.file("b.bmp")).size(), kBitmapHeaders + 520 * 263 * 4);
}

TEST_F(Examples, TypesATextThatIsLongerThanTheQueue) {
    const std::string line(36, '$');  // four key changes each
    // 36 signs and "abcd" fill the 40 columns of a row, so the second run begins on the next one.
    // The signs alone make 2 * 36 * 4 = 288 key changes.
    EXPECT_THAT(zelk64("--frames 420 --type '" + line + "abcd" + line + "z'"), HasSubstr(line + "ABCD\n" + line + "Z"));
}

TEST_F(Examples, LoadsFromADiscInDriveEight) {
    const Bytes dos = readBytes(programPath("drive_rom.bin"));
    // The option takes the ROM as two files, so the image is cut in half.
    writeBytes(folder.file("low"), std::span(dos).first(dos.size() / 2));
    writeBytes(folder.file("high"), std::span(dos).last(dos.size() / 2));
    writeBytes(folder.file("a.prg"), greeting);
    run("cc1541 -q -f a -w a.prg a.d64");
    EXPECT_THAT(zelk64("--dos low high a.d64 --type 'load\"a\",8\\n' --frames 150"), HasSubstr("LOADING FROM $0801"));
}

TEST_F(Examples, StartsACartridge) {
    // The start vectors and "CBM80", then: LDA #$14, STA $D018, LDA #26, STA $0400, and a loop.
    writeBytes(folder.file("a.crt"), cartridgeOf({0x09, 0x80, 0x09, 0x80, 0xC3, 0xC2, 0xCD, 0x38, 0x30, 0xA9, 0x14,
                                                  0x8D, 0x18, 0xD0, 0xA9, 26,   0x8D, 0x00, 0x04, 0x4C, 0x13, 0x80}));
    // $0400 is the top left cell of the screen, so the Z has to begin a line.
    EXPECT_THAT(zelk64("a.crt --frames 3"), testing::ContainsRegex("(^|\n)Z"));
}

TEST_F(Examples, ServesTheCurrentDirectoryUntilInterrupted) {
    writeBytes(folder.file("a.prg"), greeting);
    const int port = freePort();
    auto output = std::async(std::launch::async, [&] {
        // exec puts timeout in the shell's place, so the pid file holds the number of timeout,
        // which passes SIGINT on to its child. Should the login below fail, the destructor of
        // `output` waits for this command, and timeout bounds that wait at 200 seconds.
        return run("echo $$ >pid && ZELK_PASSWORD=secret exec timeout 200 '" ZELK64 "' --headless --serve " +
                   std::to_string(port));
    });
    std::optional<RemoteClient> client;
    ASSERT_TRUE(eventually([&] {
        try {
            return client.emplace(port, "secret").logIn("guest");
        } catch (const std::runtime_error&) {
            return false;  // it is not listening yet
        }
    }));
    client->send("GF");
    // The pid file lies in the same folder, yet the reply names the program alone.
    EXPECT_EQ(client->await({3}), (Bytes{3, 'a', '.', 'p', 'r', 'g', 0, 0, 0, 0, 0, 0}));
    client->send("CS", {7, 0, 1});
    EXPECT_FALSE(client->await({11, 7, 0, 1}).empty());

    // Has to come before get(), which waits for the command to end.
    kill(std::stoi(readText(folder.file("pid"))), SIGINT);
    EXPECT_THAT(output.get(), HasSubstr("Closing TCP server"));
    EXPECT_EQ(readBytes(folder.file("zelk64.bmp")).size(), kBitmapHeaders + 504 * 312 * 4);
}

TEST_F(Examples, AFileThatCannotBeUsedEndsItWithOneLine) {
    Bytes broken = cartridgeOf({});
    // The length is big-endian and this is its top byte, so the header claims to be about two
    // billion bytes long.
    broken[0x10] = 0x7F;  // the length of its header
    writeBytes(folder.file("broken.crt"), broken);
    writeBytes(folder.file("blank.d64"), blankD64());
    for (const char* name : {"short.prg", "short.rom", "notes.txt"}) writeText(folder.file(name), "x");
    writeBytes(folder.file("unsigned.g64"), blankD64());

    const std::pair<std::string, std::string> kCases[] = {
        {"missing.prg", "missing.prg"},
        {"short.prg", "short.prg"},
        {"notes.txt", "notes.txt"},
        {"broken.crt", "broken.crt"},
        {"unsigned.g64", "unsigned.g64"},
        {"blank.d64", "blank.d64: a disc needs"},
        {"--kernal short.rom", "short.rom"},
        {"--dos missing.rom short.rom blank.d64", "missing.rom"},
        {"--screenshot missing/a.bmp", "missing/a.bmp"},
    };
    for (const auto& [arguments, named] : kCases) {
        // The order of the redirections matters: errors go to the pipe first, then normal output
        // is dropped. run() throws on a failed command, so the final test turns the expected
        // status 1 into success. The pattern has to match the whole text, which allows for one
        // line and no more.
        EXPECT_THAT(zelk64("--frames 1 " + arguments + " 2>&1 >/dev/null; test $? = 1"),
                    testing::MatchesRegex("zelk64: " + named + "[^\n]*\n"));
    }
}

TEST_F(Examples, TheEmbeddingExampleLeavesItsBitmap) {
    run("'" EMBED "'");
    EXPECT_GT(std::filesystem::file_size(folder.file("c64.bmp")), kBitmapHeaders);
}

}  // namespace
}  // namespace zelk::test
