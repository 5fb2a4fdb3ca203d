/*
 * Checks which memory or device answers at each address as the processor port and the cartridge
 * lines change. Tests set the port through address 1 and the lines through onOutputChanged, then
 * ask the processor's bus or the video chip's bus for the names of its read and write targets. The
 * two buses are mapped separately but follow the same lines, so a change of mode has to reach
 * both, also when it comes from a loaded state.
 */
#include <gmock/gmock.h>

#include "support/machine.hpp"
#include "support/traced.hpp"

namespace zelk {
namespace {

using ::testing::ElementsAre;

class Banking : public ::testing::Test {
protected:
    void pullLines(bool exrom, bool game) {
        const uint32_t pulled = (exrom ? +Computer::kExrom : 0) | (game ? +Computer::kGame : 0);
        // The last argument says which lines are driven and the one before it their levels, so a
        // pulled line is driven low and the other is left released.
        machine->onOutputChanged(nullptr, "ExpansionPort", Computer::kCartridgeLines, 0, pulled);
    }

    /// "read/written"
    static std::string at(const Databus& bus, int address) {
        return formatText("%s/%s", bus.getReadMemory(address)->getName(), bus.getWriteMemory(address)->getName());
    }
    std::string at(int address) { return at(*machine->getDatabus(), address); }
    static std::vector<std::string> pages(const Databus& bus) {
        std::vector<std::string> result;
        // Looks at the last byte of each 4 KB page, which gives 16 entries from 0x0FFF to 0xFFFF.
        for (int address = 0x0FFF; address < Databus::kSize; address += 0x1000) result.push_back(at(bus, address));
        return result;
    }

    test::Machine machine;
};

// The expectations are the decoder's logic terms, where the code has a table.
TEST_F(Banking, EveryModeShowsItsMemories) {
    for (int step = 0; step < 32; ++step) {
        // 11 has no factor in common with 32, so each mode comes up exactly once, in the order 0,
        // 11, 22, 1, 12, 23 and so on. Modes 16 to 23 are Ultimax.
        const int mode = step * 11 % 32;  // in and out of Ultimax several times
        SCOPED_TRACE(mode);
        // The low three bits are the port value; exrom and game are true when the line is pulled
        // low.
        const bool lo = mode & 1, hi = mode & 2, io = mode & 4, exrom = mode & 8, game = mode & 16;
        machine.write(0x0001, mode & 7);
        pullLines(exrom, game);

        const bool ultimax = game && !exrom;
        const std::string ram = "RAM/RAM";
        const std::string open = ultimax ? "Blank/Blank" : ram;
        EXPECT_EQ(at(0x0FFF), ram);
        EXPECT_EQ(at(0x1000), open);
        // Outside Ultimax a ROM only covers reads, and writes go to the RAM beneath it.
        EXPECT_EQ(at(0x8000), ultimax ? "ExtROM Low/ExtROM Low" : exrom && lo && hi ? "ExtROM Low/RAM" : ram);
        EXPECT_EQ(at(0xBFFF), exrom && game && hi ? "ExtROM High/RAM" : !game && lo && hi ? "Basic/RAM" : open);
        EXPECT_EQ(at(0xC000), open);
        EXPECT_EQ(at(0xE000), ultimax ? "ExtROM High Ultimax/ExtROM High Ultimax" : hi ? "Kernal/RAM" : ram);

        const std::pair<int, std::string> devices[] = {{0xD3FF, "VIC2"}, {0xD400, "SID"},  {0xDBFF, "Color"},
                                                       {0xDC00, "CIA1"}, {0xDDFF, "CIA2"}, {0xDE00, "IO1"},
                                                       {0xDFFF, "IO2"}};
        // With hi clear, lo alone shows the character ROM only while GAME is released: mode 1
        // reads Char, but mode 25, with both lines pulled, reads RAM.
        const std::string withoutIo = !io && (hi || (lo && !game)) ? "Char/RAM" : ram;
        for (const auto& [address, name] : devices) {
            EXPECT_EQ(at(address), ultimax || (io && (lo || hi)) ? name + "/" + name : withoutIo);
        }
    }
}

TEST_F(Banking, UltimaxChangesWhatTheVideoChipSees) {
    const char *ram = "RAM/RAM", *blank = "Blank/Blank", *copy = "RAM/Blank";
    pullLines(false, true);
    // Only the last page of each 16 KB bank (3, 7, 11 and 15) differs between reading and writing,
    // and only page 15 reads the cartridge.
    EXPECT_THAT(pages(*machine->getVideoDatabus()),
                ElementsAre(ram, blank, blank, copy, blank, blank, blank, copy, ram, ram, blank, copy, blank, ram, ram,
                            "ExtROM High Ultimax/Blank"));
    pullLines(false, false);
    // In normal modes the video chip finds the character ROM at 0x1000 and 0x9000, in its first
    // and third bank.
    std::vector<std::string> normal(16, ram);
    normal[1] = "Char1000/RAM";
    normal[9] = "Char9000/RAM";
    EXPECT_EQ(pages(*machine->getVideoDatabus()), normal);
}

TEST_F(Banking, LogsOnlyChanges) {
    machine.trace().setLevel(Module::Computer, TraceLevel::Info);
    test::LogCapture log(machine.trace());
    machine.write(0x0001, 0x35);
    // Neither this repeat, nor the write to address 0, nor the lines reported with the keyboard as
    // sender adds a log line.
    machine.write(0x0001, 0x35);
    machine.write(0x0000, 0x00);
    machine->onOutputChanged(&machine->getKeyboard(), "ExpansionPort", Computer::kCartridgeLines, 0, 3);
    pullLines(false, true);
    EXPECT_THAT(log.take(), ElementsAre("I Basic[OFF] Kernal[OFF] Char[OFF] IO[ON]", "I Ultimax mode on",
                                        "I Basic[OFF] Kernal[OFF] Char[OFF] IO[ON] Ultimax[ON]"));
}

TEST_F(Banking, EverySlotFollowsALoadedState) {
    const auto both = [&] { return std::pair(pages(*machine->getDatabus()), pages(*machine->getVideoDatabus())); };
    for (const bool savedInUltimax : {false, true}) {
        pullLines(false, savedInUltimax);
        const auto saved = both();
        ConfigurationMap state;
        machine->saveState(&state);
        // Switches to the opposite mode before loading, so slots that loadState failed to update
        // would show.
        pullLines(false, !savedInUltimax);
        machine->loadState(&state);
        EXPECT_EQ(both(), saved);
    }

    ConfigurationMap empty;
    // The loop ended in Ultimax mode, where 0x1000 is blank, so RAM here shows that the lines were
    // let go.
    machine->loadState(&empty);
    EXPECT_EQ(at(0x1000), "RAM/RAM") << "lines that a state does not name are released";
}

}  // namespace
}  // namespace zelk
