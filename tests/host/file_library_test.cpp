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
    FileLibraryTest() {
        std::filesystem::create_directories(base_.file("games.d64/old"));
        for (const char* name : {"notes.txt", "Copy.D64.bak", "view.z3d"}) writeText(base_.file(name), "-");
        writeBytes(base_.file("top.prg"), std::vector<uint8_t>{0x00, 0xC0, 1});
        writeBytes(base_.file("games.d64/old/deep.prg"), std::vector<uint8_t>{0x00, 0xC0, 2});
        writeBytes(base_.file("games.d64/blank.d64"), std::vector<uint8_t>(174'848));
        wrapper_.changeBaseDirectory(base_.path());
    }

    bool load(uint8_t drive, const std::string& name) {
        const std::vector<std::string> files = library_.getFiles();
        return library_.loadFile(drive, static_cast<int>(std::ranges::find(files, name) - files.begin()));
    }

    TempDir base_;
    DiscDrive drive9_{clock, computer, 9, romPath("basic"), romPath("kernal")};  // never started
    FileLibraryWrapper wrapper_{computer, nullptr, &drive9_, base_.path()};
    IFileLibrary& library_ = *wrapper_.getFileLibrary();
};

TEST_F(FileLibraryTest, ListsImagesAndFoldersAndNeverLeavesTheBase) {
    EXPECT_FALSE(library_.changeDirectory(1));
    EXPECT_TRUE(library_.changeDirectory(-1));
    EXPECT_THAT(library_.getFiles(), UnorderedElementsAre("Copy.D64.bak", "view.z3d", "top.prg"));
    EXPECT_THAT(library_.getDirectories(), ElementsAre("games.d64"));

    EXPECT_TRUE(library_.changeDirectory(0) && library_.changeDirectory(0) && library_.changeDirectory(-5));
    EXPECT_THAT(library_.getFiles(), ElementsAre("blank.d64"));

    wrapper_.changeBaseDirectory(base_.file("missing"));
    EXPECT_THAT(library_.getFiles(), IsEmpty());
    EXPECT_THAT(library_.getDirectories(), IsEmpty());
}

TEST_F(FileLibraryTest, LoadsProgramsAndDiscsFromTheCurrentFolder) {
    for (const int index : {-1, 3}) EXPECT_FALSE(library_.loadFile(8, index));
    EXPECT_FALSE(load(8, "view.z3d"));
    EXPECT_FALSE(load(10, "top.prg"));

    ASSERT_TRUE(library_.changeDirectory(0));
    EXPECT_TRUE(load(9, "blank.d64"));
    EXPECT_THAT(drive9_.currentDiskFile(), testing::HasSubstr("blank.d64"));
    ASSERT_TRUE(library_.changeDirectory(0));
    EXPECT_TRUE(load(8, "deep.prg"));
    EXPECT_EQ(computer.readMemory(0xC000), 2);
}

TEST_F(FileLibraryTest, ItsLastCartridgeStaysPluggedAndGoesWithTheComputer) {
    writeBytes(base_.file("game.crt"), cartridgeOf({0x42}));
    ASSERT_TRUE(library_.changeDirectory(-1) && load(8, "game.crt"));
    wrapper_.Dispose();
    EXPECT_EQ(computer.readMemory(0x8000), 0x42);  // the leak checker sees to the rest
}

TEST_F(FileLibraryTest, AFolderThatCannotBeEnteredChangesNothing) {
    std::filesystem::remove_all(base_.file("games.d64"));
    EXPECT_FALSE(library_.changeDirectory(0));
    EXPECT_THAT(library_.getDirectories(), ElementsAre("games.d64"));
    EXPECT_TRUE(load(8, "top.prg"));
    EXPECT_EQ(computer.readMemory(0xC000), 1);
}

TEST_F(FileLibraryTest, MayBeRebasedWhileAClientLoadsIntoTheRunningMachine) {
    clock.startSystemClock();
    const std::jthread client([&] {
        for (int i = 0; i < 50; ++i) EXPECT_TRUE(library_.changeDirectory(-1) && load(8, "top.prg"));
    });
    for (int i = 0; i < 50; ++i) wrapper_.changeBaseDirectory(base_.path());
}

}  // namespace
}  // namespace zelk::test
