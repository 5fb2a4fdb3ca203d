/*
 * Clocks the disc mechanism over tracks built in memory and checks the bytes it reads, the bytes
 * it writes and the signals on its pins, which a recorder hands over as text. Most tests put a
 * disc under the head with the fixture and then wait for a named signal. Others feed the same
 * random changes to the real mechanism and to a slow model that steps every tick, and demand equal
 * pins, saved counters and final tracks. The rest load saved states, wild ones included, or
 * compare log lines with tracing switched on early and late.
 */
#include "drive/mechanic.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "drive/disc_images.hpp"
#include "drive/g64_format.hpp"
#include "recorders.hpp"
#include "support/traced.hpp"

namespace zelk::test {
namespace {

using Bytes = std::vector<uint8_t>;

std::vector<uint8_t> imageOf(const std::vector<Bytes>& tracks, uint8_t zone) {
    g64::Builder image(static_cast<int>(tracks.size()), GcrDisc::kStandardTrackSize);
    for (int i = 0; i < std::ssize(tracks); ++i) {
        image.addTrack(i, tracks[i]);
        image.setZone(i, zone);
    }
    return image.finish();
}

class Mechanic : public testing::Test {
protected:
    Mechanic() { openForTest(trace); }

    // Ends by dropping the signals of the set-up, so that a test sees only what the turning disc
    // causes.
    void spin(const std::vector<Bytes>& tracks) {
        mechanic.insert(imageOf(tracks, 3));
        mechanic.setDensity(3);
        mechanic.setHeadMode(true);
        mechanic.setByteReadEnabled(true);
        mechanic.setMotor(true);
        pins.take();
    }

    /// Gives the cycles that it took.
    int runUntil(std::string_view signal) {
        // Signals before the match are lost, and so are later ones of the same cycle. The match is
        // by prefix: "Sync Byte 1 00" also fits "Sync Byte 1 00/01". A signal that does not come
        // within 9999 cycles fails the test instead of hanging it.
        for (int cycles = 1; cycles < 10'000; ++cycles) {
            mechanic.clock();
            for (const std::string& event : pins.take()) {
                if (event.starts_with(signal)) return cycles;
            }
        }
        ADD_FAILURE() << "no " << signal;
        return 0;
    }

    uint8_t readByte() {
        runUntil("Byte Ready (Read)");
        return mechanic.getLastReadByte();
    }

    // A count of 0 waits for nothing and only switches the head to writing.
    void writeBytes(uint8_t value, int count) {
        mechanic.setHeadMode(false);
        mechanic.setWriteByte(value);
        for (int i = 0; i < count; ++i) runUntil("Byte Ready (Write)");
    }

    // Gives a copy, so bytes taken before a write can be compared with those after it. Whole track
    // n is half track 2 * (n - 1): track 35 is 68.
    Bytes bytesOf(int halfTrack) {
        const auto data = mechanic.getDisc().tracks[halfTrack].data();
        return {data.begin(), data.end()};
    }

    /// Runs the mechanism beside PlainElectronics through random changes, on tracks whose bytes `anyByte` gives, all
    /// in `zone`, or each in a zone of its own when that is negative.
    void expectLeapsLikePlainTicks(const std::function<uint8_t()>& anyByte, int zone);

    std::mt19937 random{1541};
    // The mechanism is given pointers to the trace and the pins, so both are declared before it
    // and outlive it.
    TraceContext trace{nullptr, "test"};
    PinRecorder pins;
    DiscDriveMechanic1541G mechanic{8, &pins, &trace};
};

TEST_F(Mechanic, SyncFramesTheBytesThatFollow) {
    // The sync is 17 set bits: the last of 0x5F's high nibble, then F, FF and F. The bits after it
    // are 5 2 A B C D, so bytes framed by its end are shifted by a nibble against those on the
    // track.
    spin({{0x55, 0x5F, 0xFF, 0xF5, 0x2A, 0xBC, 0xD5}});
    runUntil("Sync Byte 1 00");
    runUntil("Sync Byte 1 01");
    EXPECT_EQ(readByte(), 0x52);
    EXPECT_EQ(readByte(), 0xAB);
    EXPECT_EQ(readByte(), 0xCD);
}

TEST_F(Mechanic, BytesComeAtTheSpeedOfTheirZone) {
    for (const auto& [zone, ticksPerBit] : {std::pair{0, 65}, {1, 61}, {2, 57}, {3, 53}}) {
        spin({});
        mechanic.insert(imageOf({Bytes(50, 0x55)}, zone));
        mechanic.setDensity(zone);
        for (int i = 0; i < 2; ++i) readByte();
        int cycles = 0;
        for (int i = 0; i < 16; ++i) cycles += runUntil("Byte Ready (Read)");
        // A cycle has 16 ticks, so 16 bytes of 8 bits take 128 * ticksPerBit / 16 cycles: 520 in
        // zone 0 and 424 in zone 3.
        EXPECT_EQ(cycles, 8 * ticksPerBit);
    }
}

TEST_F(Mechanic, NoFluxDecodesAsEveryFourthBitSet) {
    spin({});
    readByte();
    // Without flux the counter runs freely through 16 values and shifts a bit in at 2, 6, 10 and
    // 14. Only at 2 are its upper two bits clear, which gives 1000 1000. The first byte is
    // skipped, as it may hold bits from before this rhythm.
    EXPECT_EQ(readByte(), 0x88);
}

TEST_F(Mechanic, StepsBetweenTheEndStops) {
    spin({{}, {}, {}});
    // A move to a neighbouring phase steps the head; at an end stop it reports FF, but the new
    // phase still counts. The jump from 0 to 2 is ignored, phase included, so the 1 after it is a
    // step inwards from 0, to half track 2.
    for (const uint8_t phase : {3, 0, 2, 1, 1, 2, 1, 0}) mechanic.setStepper(phase);
    EXPECT_EQ(pins.take(), (Texts{"Current Track 2 FF/FF", "Current Track 2 01/FF", "Current Track 2 02/FF",
                                  "Current Track 2 FF/FF", "Current Track 2 01/FF", "Current Track 2 00/FF"}));

    for (const auto& [tracks, innermost] : {std::pair{0, 0}, {200, 83}}) {
        spin(std::vector<Bytes>(tracks));
        for (int step = 0; step < 100; ++step) mechanic.setStepper(mechanic.getStepper() + 1);
        EXPECT_EQ(mechanic.getCurrentTrack(), innermost);
    }
}

TEST_F(Mechanic, AProtectedDiscTurnsButIsNotWritten) {
    spin({Bytes(8, 0x55)});
    mechanic.setWriteProtection(true);
    writeBytes(0xFF, 4);
    EXPECT_EQ(bytesOf(0), Bytes(8, 0x55));
    EXPECT_FALSE(mechanic.isDiscModified());

    mechanic.setWriteProtection(false);
    // The protected writes moved the head on by four bytes, so these two land on bytes 4 and 5.
    writeBytes(0xFF, 2);
    EXPECT_EQ(bytesOf(0), (Bytes{0x55, 0x55, 0x55, 0x55, 0xFF, 0xFF, 0x55, 0x55}));
    EXPECT_TRUE(mechanic.isDiscModified());
}

TEST_F(Mechanic, AWriteBeyondTheTracksOfAD64IsLost) {
    mechanic.insert(D64::convertToG64(Bytes(174'848)));
    const Bytes track35 = bytesOf(68);
    mechanic.setDensity(0);
    mechanic.setMotor(true);
    for (int step = 0; step < 80; ++step) mechanic.setStepper(mechanic.getStepper() + 1);
    EXPECT_EQ(mechanic.getCurrentTrack(), 69);  // track 35.5; track 36 would be 70
    pins.take();
    writeBytes(0xA5, 0);
    // At density 0 a written bit takes 4 cycles and a byte 32, so this is time for 3125 bytes,
    // none of which may reach track 35.
    for (int cycle = 0; cycle < 100'000; ++cycle) mechanic.clock();
    EXPECT_TRUE(bytesOf(69).empty());
    EXPECT_EQ(bytesOf(68), track35);
}

TEST_F(Mechanic, WritingAfterAStepOntoAShorterTrackWraps) {
    spin({Bytes(40), Bytes(4)});
    writeBytes(0xA5, 30);
    mechanic.setStepper(1);
    // The head comes from byte 30 to a track of 4 bytes, so writing must go on at byte 0 and not
    // past the end.
    writeBytes(0xA5, 2);
    EXPECT_EQ(bytesOf(1), (Bytes{0xA5, 0xA5, 0, 0}));
}

TEST_F(Mechanic, RefusesAStateThatWouldLeaveItsTables) {
    spin({Bytes(20, 0x55)});
    const auto keys = {"TrackPosBitOffset", "TrackPosBitTime", "TrackPosByteOffset", "CurrentTrack",
                       "BitBufferCount",    "StepperValue",    "DataDensity",        "HeadMode"};
    for (const int wild : {-1, 70'000}) {
        ConfigurationMap state;
        mechanic.saveState(&state);
        for (const char* key : keys) state.setInt(key, wild);
        state.getContext("Tracks")->getContext("Track00")->setInt("TrackSize", wild);
        state.getContext("DensityTimer")->setInt("Counter", wild);
        state.getContext("DensityTimer")->setInt("StartCounter", wild);
        state.getContext("UF4")->setInt("Counter", wild);
        state.setInt("NumberOfTracks", 200);

        LogCapture log(trace);
        mechanic.loadState(&state);
        // One line for each of the eight keys and the four values in nested contexts.
        EXPECT_EQ(log.take().size(), keys.size() + 4);
        EXPECT_EQ(mechanic.getDisc().numberOfTracks, 84);
        // This byte may mix bits from before and after the load, so only the next one is checked.
        // There is no sync to frame 0x55, which therefore may read as 0xAA.
        readByte();
        EXPECT_EQ(readByte(), 0xAA);
    }
}

TEST_F(Mechanic, ALoadedStateReadsOnAsTheSavedOne) {
    // Zone 0 at density 0, with a stretch of wider cells: only the zones of the bytes tell where it lies.
    GcrDisc disc;
    disc.tracks[0].resize(200);
    for (int i = 0; i < 200; ++i) disc.tracks[0].setByte(i, 0x55, i >= 60 && i < 90 ? 3 : 0);
    spin({});
    mechanic.insert(g64::write(disc));
    mechanic.setDensity(0);
    for (int i = 0; i < 50; ++i) readByte();
    ConfigurationMap state;
    mechanic.saveState(&state);

    PinRecorder loadedPins;
    DiscDriveMechanic1541G loaded{8, &loadedPins, &trace};
    // Another disc on purpose: the bytes and their zones must come out of the state.
    loaded.insert(imageOf({Bytes(200)}, 0));
    loaded.loadState(&state);
    loadedPins.take();
    // A byte takes 32.5 cycles in zone 0 and 26.5 in zone 3. From byte 50 the stretch begins after
    // about 325 cycles and ends after about 1120, so 2000 cycles pass both of its borders.
    for (int cycle = 0; cycle < 2000; ++cycle) {
        mechanic.clock();
        loaded.clock();
        ASSERT_EQ(loadedPins.take(), pins.take()) << "cycle " << cycle;
    }
}

/// The electronics with every tick stepped, and nothing shared with the real ones.
struct PlainElectronics {
    // One zone for each byte, at the same index. Both are empty on a half track without data.
    struct Track {
        Bytes data, zones;
    };

    void clock() {
        for (int tick = 0; motor && mode != 0 && tick < 16; ++tick) {
            // The timer runs from the density up to 16, so a count lasts 16 - density ticks. Four
            // counts make a bit: 52 ticks at density 3, against a cell of 53 in zone 3.
            if (++timer == 16) {
                timer = density;
                if (counter == 15) overflow = true;
                setCounter((counter + 1) % 16);
            }
            mode == 1 ? readTick() : writeTick();
        }
    }

    // Only a flip of bit 1 matters to the ticks below. When the timer and a flux both set the
    // counter in one tick, the second call decides: 5 to 6 and then to 0 leaves a change, but
    // shifts no bit in.
    void setCounter(int value) {
        previous = counter;
        counter = value;
        changed = (previous ^ counter) & 2;
    }

    void moveHead() {
        bit = (bit + 1) % 8;
        // Also brings the head back to 0 from beyond the end, after a step onto a shorter track,
        // and holds it at 0 on an empty one.
        if (bit == 0) byte = byte + 1 < std::ssize(track->data) ? byte + 1 : 0;
    }

    void readTick() {
        if (bitTime-- == 0) {
            // Counted down through 0, so a cell lasts one tick more: 65 in zone 0, 53 in zone 3.
            // The zone is that of the byte under the head before it moves.
            bitTime = 64 - 4 * (byte < std::ssize(track->data) ? track->zones[byte] : 0);
            moveHead();
            if (byte < std::ssize(track->data) && (track->data[byte] << bit & 0x80)) {
                // A set bit is a flux, which restarts counter and timer together and so keeps the
                // decoder in step with the disc.
                setCounter(0);
                overflow = false;
                timer = density;
            }
        }
        if (!std::exchange(changed, false)) return;
        input = (counter & 12) == 0;
        if (counter & 2) {
            shifted = shifted * 2 + input;
            // The count rests at 8 until the next bit, which is already the first of the next
            // byte.
            if (++bitCount == 9) bitCount = 1;
            lastRead = shifted & 0xFF;
            const bool sync = (shifted & 0x3FF) == 0x3FF;
            if (std::exchange(inSync, sync) != sync) signal("Sync Byte", 1, !sync);
            // Held at 0 during a sync, so the first clear bit after it becomes bit 1 of a byte.
            if (sync) bitCount = 0;
            if (enabled && bitCount == 8 && !std::exchange(ready, true)) signal("Byte Ready (Read)", 0, 1);
        } else if (bitCount != 8 && std::exchange(ready, false)) {
            signal("Byte Ready (Clear)", 0, 0);
        }
    }

    void writeTick() {
        if (!std::exchange(changed, false)) return;
        if (!(counter & 2)) return signal("Byte Invalid (Write)", 0, 0);
        if (!track->data.empty()) {
            if (byte >= std::ssize(track->data)) byte = 0;
            track->data[byte] &= ~(0x80 >> bit);
            // The highest bit goes first. A count of 8 left over from reading writes one clear bit
            // and then starts a byte at 0.
            track->data[byte] |= (writing << bitCount & 0x80) >> bit;
            track->zones[byte] = density;
            moveHead();
        }
        if (++bitCount < 8) return;
        bitCount = 0;
        if (enabled) signal("Byte Ready (Write)", 0, 1);
        // Taken over only at the end of a byte, so a value set halfway does not disturb the byte
        // being written.
        writing = nextWrite;
    }

    void signal(const char* name, int group, int value) { pins.onOutputChanged(nullptr, name, group, value, 1); }

    void expectSameAs(const ConfigurationMap& state) const {
        const auto expect = [](const ConfigurationMap* context, const char* key, uint32_t value) {
            // Starts as the complement, so a key that leaves it untouched fails the comparison.
            uint32_t saved = ~value;
            context->getUInt(key, saved);
            EXPECT_EQ(saved, value) << key;
        };
        expect(&state, "TrackPosByteOffset", byte);
        expect(&state, "TrackPosBitOffset", bit);
        expect(&state, "TrackPosBitTime", bitTime);
        expect(&state, "BitBufferCount", bitCount);
        expect(state.getContext("UD2"), "Bit", input);
        expect(state.getContext("UD2"), "Data", shifted);
        expect(state.getContext("DensityTimer"), "Counter", timer);
        expect(state.getContext("UF4"), "Counter", counter);
        expect(state.getContext("UF4"), "CounterLast", previous);
        expect(state.getContext("UF4"), "Overflow", overflow);
        expect(state.getContext("UF4"), "ChangedQB", changed);
    }

    PinRecorder pins;
    Track* track = nullptr;
    // In `mode` 0 is neither, 1 reading and 2 writing; until the first choice of head mode no tick
    // does anything.
    int mode = 0, density = 0, timer = 0, counter = 0, previous = 0, byte = 0, bit = 0, bitTime = 0, bitCount = 0;
    uint32_t shifted = 0;
    uint8_t lastRead = 0, writing = 0, nextWrite = 0;
    bool motor = false, enabled = false, overflow = false, changed = false, input = false, inSync = false,
         ready = false;
};

// Half track 2 stays empty and half track 1 has only 17 bytes, so steps often leave the head
// beyond the end of the data.
void Mechanic::expectLeapsLikePlainTicks(const std::function<uint8_t()>& anyByte, int zone) {
    GcrDisc disc;
    std::vector<PlainElectronics::Track> tracks(4);
    for (const auto& [halfTrack, size] : {std::pair{0, 300}, {1, 17}, {3, 120}}) {
        disc.tracks[halfTrack].resize(size);
        for (int i = 0; i < size; ++i) {
            disc.tracks[halfTrack].setByte(i, tracks[halfTrack].data.emplace_back(anyByte()),
                                           tracks[halfTrack].zones.emplace_back(zone < 0 ? random() % 4 : zone));
        }
    }
    mechanic.insert(g64::write(disc));
    mechanic.setDiscModified(true);
    PlainElectronics plain;
    plain.track = &tracks[0];

    // Each case hands one value to both sides. In a quarter of the draws the rarer choice is made,
    // such as motor off or writing.
    const auto changeSomething = [&] {
        const bool mostly = random() % 4 != 0;
        switch (random() % 6) {
            case 0: return mechanic.setMotor(plain.motor = mostly);
            case 1: return mechanic.setDensity(plain.density = zone >= 0 && mostly ? zone : random() % 4);
            case 2: return mechanic.setByteReadEnabled(plain.enabled = mostly);
            case 3: return mechanic.setWriteByte(plain.nextWrite = anyByte());
            case 4:
                mechanic.setTrack(random() % 4);
                plain.track = &tracks[mechanic.getCurrentTrack()];
                return;
            default:
                // Going from reading to writing, the last byte read is what gets written until
                // another is set.
                if (plain.mode == 1 && !mostly) plain.writing = plain.nextWrite = plain.lastRead;
                plain.mode = mostly ? 1 : 2;
                return mechanic.setHeadMode(mostly);
        }
    };

    for (int round = 0; round < 3000 && !HasFailure(); ++round) {
        changeSomething();
        // Only the real mechanism signals the change itself, so that is dropped before the
        // comparison.
        pins.take();
        for (int cycles = random() % 150; cycles > 0; --cycles) {
            mechanic.clock();
            plain.clock();
            ASSERT_EQ(pins.take(), plain.pins.take()) << "round " << round;
            ASSERT_EQ(mechanic.getLastReadByte(), plain.lastRead);
        }
        // Counters that do not show on the pins are compared here, and saving must not disturb the
        // run that follows.
        if (round % 16 == 0) {
            ConfigurationMap state;
            mechanic.saveState(&state);
            plain.expectSameAs(state);
        }
    }
    for (int i = 0; i < 4; ++i) EXPECT_EQ(bytesOf(i), tracks[i].data);
}

TEST_F(Mechanic, LeapingOverTicksChangesNothing) {
    expectLeapsLikePlainTicks(
        [&] {
            // Half of the bytes are 0x00 or 0xFF, for long stretches without flux and for syncs.
            return std::array<uint8_t, 4>{0x00, 0xFF, uint8_t(random()), uint8_t(random())}[random() % 4];
        },
        -1);
}

/// Where a track's cells all have the width of the density, whole leaps are worked out at once.
class RegularCells : public Mechanic, public testing::WithParamInterface<int> {};

TEST_P(RegularCells, LeapingOverThemChangesNothing) {
    std::array<uint8_t, 5> group{};
    // Starts at the end, so the first call encodes a group: four random bytes become five.
    size_t next = group.size();
    const auto gcrByte = [&] {
        if (next == group.size()) {
            const std::array<uint8_t, 4> bytes{uint8_t(random()), uint8_t(random()), uint8_t(random()),
                                               uint8_t(random())};
            gcrEncode(group, bytes);
            next = 0;
        }
        return group[next++];
    };
    expectLeapsLikePlainTicks(
        [&] {
            return random() % 16 == 0 ? std::array<uint8_t, 3>{0x00, 0xFF, 0x55}[random() % 3] : gcrByte();
        },
        GetParam());
}

INSTANTIATE_TEST_SUITE_P(Zones, RegularCells, testing::Values(3, 0));

/// The lines of every tick show from the cycle in which they are switched on, as if they had been on all along.
TEST_F(Mechanic, TheTicksOfALeapAreLoggedOnceTheirLinesComeOn) {
    std::vector<Bytes> tracks(1);
    for (int i = 0; i < 300; ++i) tracks[0].push_back(static_cast<uint8_t>(random()));
    const auto image = imageOf(tracks, 3);
    const auto linesAfter = [&](int cycles, bool onBefore) {
        trace.setLevel(Module::Global, onBefore ? TraceLevel::Debug : TraceLevel::Info);
        PinRecorder ownPins;
        DiscDriveMechanic1541G drive{8, &ownPins, &trace};
        LogCapture log(trace);
        drive.insert(image);
        drive.setDensity(3);
        drive.setHeadMode(true);
        drive.setByteReadEnabled(true);
        drive.setMotor(true);
        for (int cycle = 0; cycle < cycles; ++cycle) drive.clock();
        // Drops the lines up to the switch, so both runs give only those of the last 200 cycles.
        log.take();
        trace.setLevel(Module::Global, TraceLevel::Debug);
        for (int cycle = 0; cycle < 200; ++cycle) drive.clock();
        return log.take();
    };
    // A cell of zone 3 lasts 53 / 16 cycles, about 3.3, so these counts switch the lines on at
    // different points within a cell.
    for (const int cycles : {1000, 1001, 1003, 1007, 1013}) {
        EXPECT_EQ(linesAfter(cycles, false), linesAfter(cycles, true)) << cycles;
    }
}

}  // namespace
}  // namespace zelk::test
