/*
 * Drives the file library through its interface over a small folder tree and checks the outcome in
 * the drive, in memory and in the log. Files are loaded by their index in the current listing. The
 * listing is a snapshot: it still names a folder that has since been removed, so a test that
 * writes more files must rebase or call changeDirectory before it loads them. The wrapper knows a
 * drive 9 but gets null for drive 8, yet programs and cartridges still load under number 8.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "host/clocked_computer.hpp"
#include "runtime/images.hpp"

namespace zelk::test {
namespace {

using namespace ZelkRuntime;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

class FileLibraryTest : public testing::Test, protected ClockedComputer {
protected:
    // The members are already built here, so the wrapper took its first look at the folder before
    // the tree was written. The last statement makes it look again.
    FileLibraryTest() {
        // A folder with the name of a disc image must be listed as a folder and not as a file.
        std::filesystem::create_directories(base_.file("games.d64/old"));
        for (const char* name : {"notes.txt", "Copy.D64.bak", "view.z3d"}) writeText(base_.file(name), "-");
        // The first two bytes are the load address, low byte first: 0x00, 0xC0 is 0xC000. The
        // third byte lands there and tells which program was loaded, 1 for this one and 2 for
        // deep.prg.
        writeBytes(base_.file("top.prg"), std::vector<uint8_t>{0x00, 0xC0, 1});
        writeBytes(base_.file("games.d64/old/deep.prg"), std::vector<uint8_t>{0x00, 0xC0, 2});
        writeBytes(base_.file("games.d64/blank.d64"), std::vector<uint8_t>(174'848));
        wrapper_.changeBaseDirectory(base_.path());
    }

    // A name that is not listed gives the index one past the end, for instance 3 among three
    // files, which loadFile refuses. So false can also mean that the listing lacks the name.
    bool load(uint8_t drive, const std::string& name) {
        const std::vector<std::string> files = library_.getFiles();
        return library_.loadFile(drive, static_cast<int>(std::ranges::find(files, name) - files.begin()));
    }

    // The order matters: the wrapper is given the folder's path and the drive's address, and
    // library_ refers to what the wrapper hands out.
    TempDir base_;
    DiscDrive drive9_{clock, computer, 9, romPath("basic"), romPath("kernal")};  // never started
    FileLibraryWrapper wrapper_{computer, nullptr, &drive9_, base_.path()};
    IFileLibrary& library_ = *wrapper_.getFileLibrary();
};

TEST_F(FileLibraryTest, ListsImagesAndFoldersAndNeverLeavesTheBase) {
    // The base has one folder, at index 0, so 1 is just out of range.
    EXPECT_FALSE(library_.changeDirectory(1));
    EXPECT_TRUE(library_.changeDirectory(-1));
    // Copy.D64.bak shows that the ending is matched in either case and need not come last.
    // notes.txt is left out.
    EXPECT_THAT(library_.getFiles(), UnorderedElementsAre("Copy.D64.bak", "view.z3d", "top.prg"));
    EXPECT_THAT(library_.getDirectories(), ElementsAre("games.d64"));

    // Down into games.d64, down into old, then up. A negative index climbs a single level,
    // whatever its size, and stays put in the base.
    EXPECT_TRUE(library_.changeDirectory(0) && library_.changeDirectory(0) && library_.changeDirectory(-5));
    EXPECT_THAT(library_.getFiles(), ElementsAre("blank.d64"));

    wrapper_.changeBaseDirectory(base_.file("missing"));
    EXPECT_THAT(library_.getFiles(), IsEmpty());
    EXPECT_THAT(library_.getDirectories(), IsEmpty());
}

TEST_F(FileLibraryTest, LoadsProgramsAndDiscsFromTheCurrentFolder) {
    // The base lists three files, so these are the nearest indices on either side of 0 to 2.
    for (const int index : {-1, 3}) EXPECT_FALSE(library_.loadFile(8, index));
    // Being listed does not mean that a file can be loaded.
    EXPECT_FALSE(load(8, "view.z3d"));
    EXPECT_FALSE(load(10, "top.prg"));

    ASSERT_TRUE(library_.changeDirectory(0));
    EXPECT_TRUE(load(9, "blank.d64"));
    EXPECT_THAT(drive9_.currentDiskFile(), testing::HasSubstr("blank.d64"));
    ASSERT_TRUE(library_.changeDirectory(0));
    EXPECT_TRUE(load(8, "deep.prg"));
    EXPECT_EQ(computer.readMemory(0xC000), 2);
}

/// What a drive said last of its disc: 1 when one went in, 0 when it was taken out, -1 before either.
struct DiscEvents final : ICallback {
    void info(uint64_t, int key, void* data) override {
        // The number travels in the pointer's own value, so the pointer must not be followed.
        if (key == ZELK_INFO_DISC_CHANGED) inserted = static_cast<int>(reinterpret_cast<uintptr_t>(data));
    }
    int inserted = -1;
};

/// A G64 header whose 84 half-tracks all have no data.
Bytes tracklessG64() {
    // Twelve bytes of header, then two tables of 84 four-byte entries, 684 bytes in all. The
    // entries stay zero, and a zero offset means that a half-track has no data.
    Bytes image(12 + 8 * 84);
    place(image, 0, std::string_view("GCR-1541"));
    // The count of half-tracks, then the largest track size with its low byte first.
    place(image, 9, Bytes{84, 0xF8, 0x1E});
    return image;
}

TEST_F(FileLibraryTest, ADiscWithoutATrackIsRefusedAndTakenOutOfTheDriveAgain) {
    const Bytes disc = blankD64();
    writeBytes(base_.file("good.d64"), disc);
    writeBytes(base_.file("empty.d64"), Bytes{});
    // The first track of a D64 has 21 sectors of 256 bytes, 5376 in all.
    writeBytes(base_.file("short.d64"), Bytes(disc.begin(), disc.begin() + 1000));  // not one whole track
    writeBytes(base_.file("empty.g64"), Bytes{});
    writeBytes(base_.file("trackless.g64"), tracklessG64());
    wrapper_.changeBaseDirectory(base_.path());
    DiscEvents events;
    drive9_.setCallback(&events);

    for (const char* name : {"empty.d64", "short.d64", "empty.g64", "trackless.g64"}) {
        // A good disc goes in before each bad one, so that the checks below can only pass if the
        // refusal itself empties the drive.
        ASSERT_TRUE(load(9, "good.d64"));
        EXPECT_EQ(events.inserted, 1);
        EXPECT_FALSE(load(9, name)) << name;
        EXPECT_EQ(drive9_.currentDiskFile(), "-") << name;
        EXPECT_EQ(events.inserted, 0) << name;
    }
    EXPECT_TRUE(load(9, "good.d64"));
    EXPECT_THAT(drive9_.currentDiskFile(), testing::HasSubstr("good.d64"));
    EXPECT_FALSE(load(8, "good.d64"));  // there is no drive 8 to put it in
    EXPECT_THAT(drive9_.currentDiskFile(), testing::HasSubstr("good.d64"));
    // The events object dies at the end of this test, before the drive does.
    drive9_.setCallback(nullptr);
}

TEST_F(FileLibraryTest, ACartridgeThatItsReaderRefusesIsNotLoaded) {
    // What the computer sees here without a cartridge. Reading it again after a refusal shows that
    // the good cartridge has been unplugged too.
    const int ram = computer.readMemory(0x8000);
    Bytes refused = cartridgeOf({0x42});
    // Spoils the first letter of the signature and leaves the rest of the image intact.
    refused[0] = 'X';
    writeBytes(base_.file("good.crt"), cartridgeOf({0x42}));
    writeBytes(base_.file("unsigned.crt"), refused);
    writeBytes(base_.file("empty.crt"), Bytes{});
    wrapper_.changeBaseDirectory(base_.path());

    for (const char* name : {"unsigned.crt", "empty.crt"}) {
        ASSERT_TRUE(load(8, "good.crt"));
        EXPECT_EQ(computer.readMemory(0x8000), 0x42);
        EXPECT_FALSE(load(8, name)) << name;
        EXPECT_EQ(computer.readMemory(0x8000), ram) << name;
    }
    EXPECT_THAT(readText(folder.file("log-C64.log")), testing::HasSubstr("lacks the signature"));
}

TEST_F(FileLibraryTest, AProgramOrTapeWithoutBytesIsNotLoaded) {
    writeBytes(base_.file("empty.prg"), Bytes{});
    writeBytes(base_.file("empty.t64"), Bytes{});
    wrapper_.changeBaseDirectory(base_.path());
    EXPECT_FALSE(load(8, "empty.prg"));
    EXPECT_FALSE(load(9, "empty.t64"));
    // The refusals leave the library able to load.
    EXPECT_TRUE(load(8, "top.prg"));
}

TEST_F(FileLibraryTest, ItsLastCartridgeStaysPluggedAndGoesWithTheComputer) {
    writeBytes(base_.file("game.crt"), cartridgeOf({0x42}));
    // In the base, -1 goes nowhere but reads the folder anew, which is how the new file gets its
    // index.
    ASSERT_TRUE(library_.changeDirectory(-1) && load(8, "game.crt"));
    wrapper_.Dispose();
    EXPECT_EQ(computer.readMemory(0x8000), 0x42);  // the leak checker sees to the rest
}

TEST_F(FileLibraryTest, AFolderThatCannotBeEnteredChangesNothing) {
    // The folder goes without the library being told, so its listing still offers index 0.
    std::filesystem::remove_all(base_.file("games.d64"));
    EXPECT_FALSE(library_.changeDirectory(0));
    EXPECT_THAT(library_.getDirectories(), ElementsAre("games.d64"));
    // The base is still the current folder after the failed change.
    EXPECT_TRUE(load(8, "top.prg"));
    EXPECT_EQ(computer.readMemory(0xC000), 1);
}

TEST_F(FileLibraryTest, MayBeRebasedWhileAClientLoadsIntoTheRunningMachine) {
    clock.startSystemClock();
    // The thread is joined when this object is destroyed, so both loops are done before the
    // fixture is taken down. load finds its index in one call and uses it in another; a rebase may
    // come between them because it lists the same unchanged folder.
    const std::jthread client([&] {
        for (int i = 0; i < 50; ++i) EXPECT_TRUE(library_.changeDirectory(-1) && load(8, "top.prg"));
    });
    for (int i = 0; i < 50; ++i) wrapper_.changeBaseDirectory(base_.path());
}

}  // namespace
}  // namespace zelk::test
