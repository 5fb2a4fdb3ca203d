/*
 * Checks the reading, converting and writing of disc images and the loading of programs from PRG
 * and T64 images into memory. Inputs are small images built here, then altered by a byte or cut
 * short to reach the limits. Results are compared as whole images, tracks or texts, so that a
 * stray byte shows as well as a missing one. Where the log matters, its capture begins before the
 * image is read.
 */
#include <gmock/gmock.h>

#include <cerrno>

#include "drive/g64_format.hpp"
#include "drive/program_images.hpp"
#include "recorders.hpp"
#include "support/drive.hpp"
#include "support/traced.hpp"

namespace zelk::test {
namespace {

using Bytes = std::vector<uint8_t>;
using testing::Each;
using testing::ElementsAre;
using testing::ElementsAreArray;

class Images : public testing::Test {
protected:
    Images() { openForTest(trace); }

    TraceContext trace{nullptr, "test"};
};

// clang-format off
const Bytes kSmallG64 = {
    'G', 'C', 'R', '-', '1', '5', '4', '1', 0, 3, 0xF8, 0x1E,
    36, 0, 0, 0,   0, 0, 0, 0,   43, 0, 0, 0,
    47, 0, 0, 0,   0, 0, 0, 0,   49, 0, 0, 0,
    5, 0, 1, 2, 3, 4, 5,   2, 0, 6, 7,
    0b00'01'10'11, 0b10'000000,   0b11'11'0000};
// clang-format on

TEST_F(Images, G64IsReadAndWrittenWithItsSpeedMaps) {
    // The tables at 12 and 24 give the offsets of tracks and speed maps. The first track is at 36,
    // with its length in two bytes, and its map at 47 has two bits per byte from the top: 00 01 10
    // 11, then 10.
    const GcrDisc disc = g64::read(kSmallG64, trace);
    EXPECT_THAT(disc.tracks[0].data(), ElementsAre(1, 2, 3, 4, 5));
    for (size_t i = 0; const int zone : {0, 1, 2, 3, 2}) EXPECT_EQ(disc.tracks[0].zoneAt(i++), zone);
    EXPECT_EQ(g64::write(disc), kSmallG64);

    Bytes withOneZone = kSmallG64;
    // A small number in the speed table is the zone of the whole track, not an offset. The map at
    // the end is then not needed, and writing spells it out again as 11 11 0000.
    withOneZone[32] = 3;
    withOneZone.pop_back();
    EXPECT_EQ(g64::write(g64::read(withOneZone, trace)), kSmallG64);
}

TEST_F(Images, G64TrackThatReachesOutsideStaysEmpty) {
    // The first track's offset, the same near 4 GB, its length and its speed map.
    for (const auto& [offset, value] : {std::pair{12, 49}, {15, 0xFF}, {36, 13}, {24, 49}}) {
        // The image has 50 bytes. A length at 49 lacks its second byte, 13 bytes from 38 would end
        // at 51, and a map at 49 has one byte where 5 track bytes need two. The third track must
        // survive each of these.
        Bytes image = kSmallG64;
        image[offset] = value;
        LogCapture log(trace);
        const GcrDisc disc = g64::read(image, trace);
        EXPECT_EQ(disc.tracks[0].size(), 0u);
        EXPECT_EQ(disc.tracks[2].size(), 2u);
        EXPECT_EQ(log.take(), Texts{"W Track[1 (0)] reaches outside the image"});
    }
}

TEST_F(Images, G64TooShortForItsTablesIsNoDisc) {
    trace.setLevel(Module::Global, TraceLevel::Error);
    // The header's 12 bytes and two tables of 3 x 4 bytes end at 36.
    for (size_t size = 0; size < 36; ++size) {
        EXPECT_EQ(g64::write(g64::read(std::span(kSmallG64).first(size), trace)), g64::write(GcrDisc{}));
    }
}

TEST_F(Images, G64ReportsHowItsTracksFit) {
    g64::Builder image(2, GcrDisc::kStandardTrackSize);
    image.addTrack(0, Bytes(7623));
    image.setZone(0, 3);
    image.addTrack(1, Bytes(6300));
    trace.setLevel(Module::Global, TraceLevel::Verbose);
    LogCapture log(trace);
    g64::read(image.finish(), trace);
    // A turn at 300 rpm takes 200,000 cycles. At 26 cycles per byte, zone 3 holds 7692, which is
    // 69 more than 7623. At 32, zone 0 holds 6250, and 6250 / 6300 = 0.992063.
    EXPECT_THAT(log.take(), ElementsAre("V Track[1 (0)] has a GAP for 69 bytes [7623]",
                                        "I Track[1#(1)] is 50 bytes too long for speed 0 (0.992063) [6300]",
                                        "I Drive Speed corrected to 300.2 rpm"));
}

TEST_F(Images, ABlankDiscIsSavedAsZeros) {
    const TempDir folder;
    DiscDriveMechanic1541G mechanic(8, nullptr, &trace);
    mechanic.formatEmpty();
    EXPECT_EQ(mechanic.saveG64(folder.file("missing/blank.g64")), ENOENT);
    // This file opens but refuses the data, so the error of the writing itself must be returned.
    EXPECT_EQ(mechanic.saveG64("/dev/full"), ENOSPC);
    ASSERT_EQ(mechanic.saveG64(folder.file("blank.g64")), 0);

    const GcrDisc disc = g64::read(readBytes(folder.file("blank.g64")), trace);
    // Even indexes are whole tracks, so 32 is track 17. The pairs are the first and last track of
    // each speed zone.
    for (const auto& [halfTrack, size] : {std::pair{0, 7892},
                                          {1, 0},
                                          {32, 7892},
                                          {34, 7322},
                                          {46, 7322},
                                          {48, 6827},
                                          {58, 6827},
                                          {60, 6390},
                                          {68, 6390},
                                          {70, 0}}) {
        EXPECT_THAT(disc.tracks[halfTrack].data(), ElementsAreArray(Bytes(size))) << halfTrack;
    }
}

TEST_F(Images, D64GivesItsWholeTracks) {
    // 5376 is 21 sectors of 256 bytes. 175,531 is 683 sectors plus an error byte for each, which
    // adds no track, and 300,000 stops at 42 tracks.
    for (const auto& [size, tracks] :
         {std::pair{0, 0}, {5375, 0}, {5376, 1}, {174'848, 35}, {175'531, 35}, {197'376, 40}, {300'000, 42}}) {
        const Bytes image = D64::convertToG64(Bytes(size));
        EXPECT_EQ(std::ssize(image), 12 + (16 + 7928) * tracks);
        EXPECT_EQ(g64::read(image, trace).numberOfTracks, 2 * tracks);
    }
}

TEST_F(Images, D64SectorIsLaidOutAsOnADisc) {
    const Bytes image = D64::convertToG64(Bytes(5376));
    const GcrDisc disc = g64::read(image, trace);
    ASSERT_EQ(disc.tracks[0].size(), 21u * 363);
    // A sector takes 5 + 10 + 9 + 5 + 325 + 9 = 363 bytes: sync, header, gap, sync, data and gap.
    // The 325 are 260 bytes in GCR, 5 for every 4.
    const auto second = disc.tracks[0].data().subspan(363, 363);
    // clang-format off
    EXPECT_THAT(second.first(34), ElementsAreArray({
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
        0x52, 0x54, 0xB5, 0x2D, 0x4B, 0x7E, 0x5E, 0x95, 0x55, 0x55,  // 08 01 01 01 'Y' 'X' 0F 0F
        0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55,
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
        0x55, 0xD4, 0xA5, 0x29, 0x4A}));                             // 07 00 00 00
    // clang-format on
    EXPECT_THAT(second.last(9), Each(0x55));
    EXPECT_THAT(std::span(image).last(7928 - 2 - 21 * 363), Each(0x55));
}

class Programs : public Images {
protected:
    struct Entry {
        uint16_t start, end;
        uint32_t offset;
        std::string name;
    };

    /// The data, at offset 256, is the bytes 1 to 8.
    static Bytes tapeOf(uint8_t directorySize, uint8_t used, const std::vector<Entry>& entries) {
        Bytes tape(256);
        tape[34] = directorySize;
        tape[36] = used;
        for (size_t at = 64; const Entry& entry : entries) {
            for (const auto& [field, value, width] :
                 {std::tuple<int, uint32_t, int>{2, entry.start, 2}, {4, entry.end, 2}, {8, entry.offset, 4}}) {
                // Low byte first.
                for (int i = 0; i < width; ++i) tape[at + field + i] = static_cast<uint8_t>(value >> 8 * i);
            }
            std::ranges::copy(entry.name, tape.begin() + at + 16);
            at += 32;
        }
        for (uint8_t byte = 1; byte <= 8; ++byte) tape.push_back(byte);
        return tape;
    }

    /// The result, and every byte of the memory that is not 0.
    std::string inject(IDisc&& image, int index = 0) {
        PlainMemory ram(true, "RAM", 0, 0xFFFF, {}, &trace);
        const InjectResult result = image.injectEntry(index, ram);
        std::string text = formatText("%X-%X %s", result.start, result.end, result.done ? "done" : "nothing");
        // The counter is wider than 16 bits, as it has to pass 0xFFFF for the loop to end.
        for (uint32_t address = 0; address <= 0xFFFF; ++address) {
            if (ram.cell(address)) text += formatText(" %X=%d", address, ram.cell(address));
        }
        return text;
    }

    static Texts list(IDisc& image) {
        Texts names;
        while (const char* name = image.nextEntry()) names.push_back(name);
        return names;
    }
};

TEST_F(Programs, PrgIsInjectedAsFarAsItFits) {
    EXPECT_EQ(inject(PRG({0x01, 0x08, 7, 8}, "a"), 5), "801-803 done 801=7 802=8");
    // The end is exclusive, so a full memory gives 10000, and the third byte is dropped.
    EXPECT_EQ(inject(PRG({0xFE, 0xFF, 7, 8, 9}, "a")), "FFFE-10000 done FFFE=7 FFFF=8");
    EXPECT_EQ(inject(PRG({0x01, 0x08}, "a")), "801-801 done");
    EXPECT_EQ(inject(PRG({0x01}, "a")), "0-0 nothing");
}

TEST_F(Programs, T64InjectsOnlyWhatTheFileHolds) {
    const Bytes tape = tapeOf(6, 5,
                              {{0x801, 0x803, 256, ""},
                               {0x1000, 0xC3C6, 262, ""},
                               {0x2000, 0x1000, 256, ""},
                               {0x801, 0x803, 264, ""},
                               {0x801, 0x803, 0xFFFFFFFF, ""},
                               {0x801, 0x803, 256, ""}});
    EXPECT_EQ(inject(T64(tape), 0), "801-803 done 801=1 802=2");
    // The entry claims far more than the two bytes left from offset 262, so the end is corrected
    // to 1002.
    EXPECT_EQ(inject(T64(tape), 1), "1000-1002 done 1000=7 1001=8");
    EXPECT_EQ(inject(T64(tape), 2), "2000-1000 done");
    // Entry 3 starts at the end of the file, 4 far behind it, 5 is beyond the used count and 6
    // beyond the directory.
    for (const int index : {-1, 3, 4, 5, 6}) EXPECT_EQ(inject(T64(tape), index), "0-0 nothing") << index;
    // The first entry ends at 64 + 32 = 96, so 95 bytes cut it off.
    for (const int size : {0, 40, 95}) EXPECT_EQ(inject(T64({tape.begin(), tape.begin() + size})), "0-0 nothing");
}

TEST_F(Programs, EntriesAreListedOnceAfterEachReset) {
    const std::vector<Entry> entries = {{0, 0, 0, "SIXTEEN LETTERS!"}, {0xFFFF, 0, 0, "PADDED  "}};
    PRG program({1, 8}, "games/a.prg");
    T64 tape(tapeOf(2, 2, entries));
    // A used count of 0 is taken as one entry.
    T64 uncounted(tapeOf(2, 0, entries));
    for (const auto& [image, names] : {std::pair<IDisc*, Texts>{&program, {"games/a.prg"}},
                                       {&tape, {"SIXTEEN LETTERS!", "PADDED  "}},
                                       {&uncounted, {"SIXTEEN LETTERS!"}}}) {
        EXPECT_EQ(list(*image), names);
        EXPECT_EQ(list(*image), Texts{});
        image->resetEntry();
        EXPECT_EQ(list(*image), names);
    }

    T64 overstated(tapeOf(200, 200, entries));
    // The file's 264 bytes have room for (264 - 64) / 32 = 6 whole entries, whatever the counts
    // say.
    EXPECT_EQ(list(overstated).size(), 6u);
}

}  // namespace
}  // namespace zelk::test
