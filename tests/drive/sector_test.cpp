// Sectors as 6502 code in the drive reads and writes them.

#include <gmock/gmock.h>

#include <numeric>

#include "support/drive.hpp"

namespace zelk::test {
namespace {

using testing::ElementsAreArray;

// Each test mounts a disc, then runs jobs through the drive's sector buffer. `cycle` carries on
// from job to job, so the drive's clock does not start over between them.
class Sectors : public testing::Test {
protected:
    uint8_t run(TestDrive::Job job, uint8_t track, uint8_t sector) {
        drive.startJob(job, track, sector);
        // A job that does not end is left after 2,000,000 cycles, so the test goes on to the
        // result instead of hanging.
        for (const uint32_t limit = cycle + 2'000'000; drive.isBusy() && cycle < limit;) drive->clock(cycle++);
        return drive.jobResult();
    }

    void expectSector(uint8_t track, uint8_t sector, std::span<const uint8_t> bytes) {
        // Clears what an earlier write left in the buffer, which could otherwise pass for a good
        // read.
        std::ranges::fill(drive.buffer(), 0);
        EXPECT_EQ(run(TestDrive::kRead, track, sector), TestDrive::kJobDone) << +track << "/" << +sector;
        EXPECT_THAT(drive.buffer(), ElementsAreArray(bytes));
    }

    std::span<const uint8_t> sampleSector(size_t index) const {
        return std::span(image).subspan(index * kSectorSize, kSectorSize);
    }

    std::vector<uint8_t> writeSector(TestDrive::Job job, uint8_t track, uint8_t sector) {
        // The last byte gets the track number and each byte before it is one higher, so tracks 1
        // and 35 get different contents.
        std::iota(drive.buffer().rbegin(), drive.buffer().rend(), track);
        EXPECT_EQ(run(job, track, sector), TestDrive::kJobDone);
        return {drive.buffer().begin(), drive.buffer().end()};
    }

    void saveAndMountAgain() {
        const TempDir folder;
        EXPECT_TRUE(drive->getMechanic().isDiscModified());
        // ASSERT leaves just this helper when saving fails; the test that called it goes on.
        ASSERT_EQ(drive->getMechanic().saveG64(folder.file("disc.g64")), 0);
        drive->ejectDisc();
        drive.insert<G64>(readBytes(folder.file("disc.g64")));
        EXPECT_FALSE(drive->getMechanic().isDiscModified());
    }

    TraceContext trace{nullptr, "test"};
    SerialBus bus{&trace};
    TestDrive drive{bus, 8};
    std::vector<uint8_t> image = sampleD64();
    uint32_t cycle = 0;
};

TEST_F(Sectors, AreReadInEveryZone) {
    drive.insert<D64>(image);
    // One track from each sector count: 21, 17, 19 and 18. The index counts from 1/0, so 25/1 is
    // 17 * 21 + 7 * 19 + 1 = 491.
    for (const auto& [track, sector, index] : {std::tuple{1, 0, 0}, {35, 16, 682}, {18, 18, 375}, {25, 1, 491}}) {
        expectSector(track, sector, sampleSector(index));
    }
}

TEST_F(Sectors, ShowTheErrorsOfTheImage) {
    // Without any SYNC on a track the wait runs out; a single sector without one is just never found.
    std::vector<uint8_t> errors = {2, 4, 5, 9, 11, 3, 1, 7};
    // Track 1 has 21 sectors, so the 21 entries added next belong to track 2.
    errors.resize(21, 0);
    errors.resize(42, 3);
    image.insert(image.end(), errors.begin(), errors.end());
    drive.insert<D64>(image);
    // Two results differ from the image's entries: sector 5 holds 3 and gives 2, sector 7 holds 7
    // and gives 1.
    for (uint8_t sector = 0; const int result : {2, 4, 5, 9, 11, 2, 1, 1}) {
        EXPECT_EQ(run(TestDrive::kRead, 1, sector++), result);
    }
    EXPECT_EQ(run(TestDrive::kRead, 2, 0), 3);
}

TEST_F(Sectors, AWrittenOneSurvivesSavingAndSoDoItsNeighbours) {
    drive.insert<D64>(image);
    const auto written = writeSector(TestDrive::kWrite, 18, 4);
    saveAndMountAgain();
    expectSector(18, 4, written);
    // 17 tracks of 21 sectors come before track 18, so its sector 3 is 357 + 3 = 360.
    expectSector(18, 3, sampleSector(360));
    expectSector(18, 5, sampleSector(362));
}

TEST_F(Sectors, ABlankDiscKeepsTheSpeedItWasFormattedIn) {
    drive->insertEmptyDisc();
    // Nothing is on the disc yet, so there is no SYNC to find.
    EXPECT_EQ(run(TestDrive::kRead, 1, 0), 3);
    const auto outer = writeSector(TestDrive::kFormat, 1, 0);
    const auto inner = writeSector(TestDrive::kFormat, 35, 0);
    saveAndMountAgain();
    expectSector(1, 0, outer);
    expectSector(35, 0, inner);
}

}  // namespace
}  // namespace zelk::test
