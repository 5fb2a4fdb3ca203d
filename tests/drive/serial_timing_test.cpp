// How many cycles a change of a serial line takes to reach the other side, measured with the processors' own reads.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "support/drive.hpp"
#include "support/machine.hpp"

namespace zelk::test {
namespace {

constexpr uint16_t kComputerPort = 0xDD00;
constexpr uint16_t kDrivePort = 0x1800;
constexpr uint16_t kComputerCode = 0xC000;
constexpr uint16_t kDriveCode = 0x0500;

/// The reads of one address by a system's processor, each with its cycle. One exists at a time.
class ReadLog {
public:
    ReadLog(TraceContext& trace, uint16_t address) : trace_(trace) {
        reads_.clear();
        address_ = address;
        trace.setLevel(Module::Memory, TraceLevel::Debug);
        trace.setTraceCallback(
            [](uint64_t, signed char, const char*, const char*, uint32_t cycle, int, const char* message) {
                unsigned read = 0;
                unsigned value = 0;
                if (std::sscanf(message, "Read $%4X=$%2X", &read, &value) == 2 && read == address_) {
                    reads_.emplace_back(cycle, static_cast<uint8_t>(value));
                }
            });
    }
    ~ReadLog() {
        trace_.setTraceCallback(nullptr);
        trace_.setLevel(Module::Memory, TraceLevel::Warning);
    }

    static const std::vector<std::pair<uint32_t, uint8_t>>& reads() { return reads_; }

private:
    static inline std::vector<std::pair<uint32_t, uint8_t>> reads_;
    static inline unsigned address_ = 0;
    TraceContext& trace_;
};

/// A computer and a drive, clocked by hand in either order.
struct Bench {
    explicit Bench(bool drivesFirst) : driveFirst(drivesFirst) {}

    void step() {
        const auto run = [this](System& system) {
            system.getTraceContext().setCycle(cycle);
            system.clock(cycle);
        };
        run(driveFirst ? static_cast<System&>(*drive) : machine.computer());
        run(driveFirst ? machine.computer() : static_cast<System&>(*drive));
        ++cycle;
    }
    void run(uint32_t cycles) {
        while (cycles--) step();
    }
    /// The cycle in which the condition came true.
    uint32_t runUntil(const std::function<bool()>& condition) {
        for (int limit = 1000; limit--;) {
            step();
            if (condition()) return cycle - 1;
        }
        ADD_FAILURE() << "it never happened";
        return cycle;
    }

    void jumpDrive(uint16_t address) {
        ConfigurationMap registers;
        registers.setInt("ProgramCount", address);
        drive->getCPU()->abortInstruction();
        drive->getCPU()->loadState(&registers);
    }
    bool dataIsLow() { return !(machine->getSerialBus().getCPULines() & SerialBus::kDataIn); }

    bool driveFirst;
    Machine machine;
    TestDrive drive{machine->getSerialBus(), 8};
    uint32_t cycle = 0;
};

/// How far after the change each read was, and whether it saw it.
using Sightings = std::vector<std::pair<int, bool>>;

/// Cycles of each program's loop of reads, LDA abs and JMP abs: as many phases as there are.
constexpr int kLoop = 7;

/// Seen from `latency` cycles after the change on, and never before; with reads in the cycles around it.
void expectLatency(const Sightings& sightings, int latency) {
    std::set<int> offsets;
    for (const auto& [offset, saw] : sightings) {
        offsets.insert(offset);
        EXPECT_EQ(saw, offset >= latency) << "a read " << offset << " cycles after the change";
    }
    for (int offset = -2; offset <= 2; ++offset) EXPECT_TRUE(offsets.contains(offset)) << "no read at " << offset;
}

/// The drive reads its port all along, and the computer is ready to pull DATA low from where it jumps to.
void loadComputerToDrive(Bench& bench) {
    bench.drive.write(kDriveCode, {0x78, 0xAD, 0x00, 0x18, 0x4C, 0x01, 0x05});  // SEI; loop: LDA $1800; JMP loop
    bench.jumpDrive(kDriveCode);
    // SEI; LDA #$3F; STA $DD02; LDA #$20; STA $DD00; JMP *
    bench.machine.write(kComputerCode,
                        {0x78, 0xA9, 0x3F, 0x8D, 0x02, 0xDD, 0xA9, 0x20, 0x8D, 0x00, 0xDD, 0x4C, 0x0B, 0xC0});
    bench.run(100);
}

/// The computer pulls DATA low in a cycle that moves with `phase`, while the drive reads its port all along.
Sightings computerToDrive(bool driveFirst, int phase) {
    Bench bench(driveFirst);
    loadComputerToDrive(bench);
    const ReadLog log(bench.drive->getTraceContext(), kDrivePort);
    bench.run(phase);
    bench.machine.jump(kComputerCode);
    const uint32_t changed = bench.runUntil([&] { return bench.dataIsLow(); });
    bench.run(20);

    Sightings sightings;
    for (const auto& [cycle, value] : ReadLog::reads()) sightings.emplace_back(int(cycle - changed), value & 0x01);
    return sightings;
}

/// The drive pulls DATA low in a cycle that moves with `phase`, while the computer reads its port all along.
Sightings driveToComputer(bool driveFirst, int phase) {
    Bench bench(driveFirst);
    bench.machine.write(kComputerCode, {0x78, 0xAD, 0x00, 0xDD, 0x4C, 0x01, 0xC0});  // SEI; loop: LDA $DD00; JMP loop
    bench.machine.jump(kComputerCode);
    bench.drive.write(kDriveCode, {0x78, 0xA9, 0x02, 0x8D, 0x00, 0x18, 0x4C, 0x06, 0x05});  // SEI; LDA #2; STA; JMP *
    bench.run(100);
    const ReadLog log(bench.machine.trace(), kComputerPort);
    bench.run(phase);
    bench.jumpDrive(kDriveCode);
    const uint32_t changed = bench.runUntil([&] { return bench.dataIsLow(); });
    bench.run(20);

    Sightings sightings;
    for (const auto& [cycle, value] : ReadLog::reads()) sightings.emplace_back(int(cycle - changed), !(value & 0x80));
    return sightings;
}

Sightings everyPhase(Sightings (*probe)(bool, int), bool driveFirst) {
    Sightings all;
    for (int phase = 0; phase < kLoop; ++phase) {
        const Sightings some = probe(driveFirst, phase);
        all.insert(all.end(), some.begin(), some.end());
    }
    return all;
}

TEST(SerialTiming, TheDriveSeesTheComputersChangeInTheNextCycle) {
    expectLatency(everyPhase(computerToDrive, false), 1);
}

TEST(SerialTiming, TheComputerSeesTheDrivesChangeInTheNextCycle) {
    expectLatency(everyPhase(driveToComputer, false), 1);
}

TEST(SerialTiming, ADriveClockedBeforeTheComputerSeesItsChangeInTheNextCycleToo) {
    expectLatency(everyPhase(computerToDrive, true), 1);
}

TEST(SerialTiming, AChangeThatWaitsInALoadedStateReachesADriveThatHadHeardEverything) {
    Bench bench(false);
    loadComputerToDrive(bench);
    bench.machine.jump(kComputerCode);
    bench.runUntil([&] { return bench.dataIsLow(); });
    ASSERT_TRUE(bench.machine->getSerialBus().isWaiting());
    ConfigurationMap computerState;
    ConfigurationMap driveState;
    bench.machine.computer().saveState(&computerState);
    bench.drive->saveState(&driveState);
    // The drive hears the change before both states come back, the drive's first: it finds nothing waiting then.
    bench.run(20);
    ASSERT_FALSE(bench.machine->getSerialBus().isWaiting());
    ASSERT_TRUE(bench.drive->loadState(&driveState));
    ASSERT_TRUE(bench.machine.computer().loadState(&computerState));

    const ReadLog log(bench.drive->getTraceContext(), kDrivePort);
    bench.run(kLoop + 1);
    ASSERT_FALSE(ReadLog::reads().empty());
    EXPECT_EQ(ReadLog::reads().front().second & 0x01, 0x01) << "the first read after loading";
}

}  // namespace
}  // namespace zelk::test
