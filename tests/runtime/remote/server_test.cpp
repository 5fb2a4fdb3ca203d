/*
 * Drives a remote server over real loopback sockets while the emulated machine runs in the same
 * process. A typical test opens the server, joins as a client, sends commands, and then checks the
 * replies, the machine's memory, the log, or what a front end behind the server was given. The
 * machine and the server work on threads of their own, so effects are polled for with
 * eventually(), and a read by peek() serves as a barrier after earlier commands. State that the
 * machine's callbacks fill is atomic, locked or read under a MachineGuard.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>
#include <future>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "runtime/images.hpp"
#include "runtime/remote/served_machine.hpp"

namespace zelk::test {
namespace {

using namespace ZelkRuntime;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

constexpr int kScreen = 0x0400;

Bytes bytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}

/// What a front end gets while the server is in front of it. It is read under a MachineGuard.
struct FrontEnd final : IAudioSampleCallback {
    // Registers this object's address as the callbacks' user value, so it must neither move nor
    // die while the machine can still draw.
    void install(const Computer& computer) {
        const auto line = [](uint64_t, int number, int width, const uint8_t* row, uint64_t user) {
            // Row 0 starts a new picture, and the following rows are appended to it, so pixels is
            // whole only when the end callback runs.
            std::string& picture = reinterpret_cast<FrontEnd*>(user)->pixels;
            if (number == 0) picture.clear();
            picture.append(reinterpret_cast<const char*>(row), width);
        };
        // Each finished picture is kept, because a client decodes a frame some time after the
        // machine drew it, when newer ones may have followed.
        const auto end = [](uint64_t, int, int, int, const uint8_t*, uint64_t user) {
            auto* self = reinterpret_cast<FrontEnd*>(user);
            self->pictures.insert(self->pixels);
            ++self->frames;
        };
        setRenderer(
            computer.getSystemHandle(), line, [](uint64_t, uint64_t) {}, end, reinterpret_cast<uint64_t>(this));
        setAudioSampleCallback(computer.getSystemHandle(), this);
    }
    bool addSample(uint16_t, uint16_t) override { return ++samples; }
    void setSampleRate(int) override {}

    // Both counters have to pass their values at the time of the call, so pictures and samples
    // that came earlier prove nothing.
    bool isFed() {
        const int framesBefore = frames;
        const int samplesBefore = samples;
        return eventually([&] { return frames > framesBefore && samples > samplesBefore; });
    }

    std::string pixels;
    std::set<std::string> pictures;
    // The counters are atomic because isFed() reads them without a MachineGuard; the strings above
    // have no such protection.
    std::atomic<int> frames = 0;
    std::atomic<int> samples = 0;
};

// A base of its own, listed before ServedMachine in Remote, so that the sinks are built before the
// machine and destroyed after it.
struct FrontEnds {
    FrontEnd front;
    FrontEnd successor;
};

// GoogleTest builds a new fixture for each test, so each one starts with its own machine, log
// folder and unopened server.
struct Remote : testing::Test, FrontEnds, ServedMachine {
    std::string log() const { return readText(dir.file("log-C64.log")); }
    bool logs(const std::string& text) const {
        return eventually([&] { return log().find(text) != std::string::npos; });
    }

    // Turns screen codes into ASCII: code 18 gives (18 + 32) % 64 + 32 = 82, an R, and its
    // reversed form 146 gives the same. The rows are joined without a break. The guard is held for
    // one whole pass, so the text is of a single moment, and is let go between polls so that the
    // machine can go on.
    bool screenShows(std::string_view word) {
        return eventually([&] {
            std::string screen;
            const MachineGuard guard;
            for (int i = 0; i < 1000; ++i)
                screen += static_cast<char>((computer.readMemory(kScreen + i) + 32) % 64 + 32);
            return screen.find(word) != std::string::npos;
        });
    }

    // Measured from the time of the call: the clock must advance by more than 50,000 cycles, which
    // a stopped machine never does.
    bool machineRuns() const {
        const uint32_t cycle = clock.getCurrentCycle();
        return eventually([&] { return clock.getCurrentCycle() - cycle > 50000; });
    }

    /// Reads a byte by command, which also shows that all commands before it have been carried out.
    static int peek(RemoteClient& client, uint16_t address) {
        // The address goes high byte first. The reply repeats only the page, with the value at
        // index 3, so two reads of one page can't be told apart and each must be answered before
        // the next. Other messages that arrive before the reply are dropped. If no reply comes,
        // at() throws on the empty message and the test fails.
        client.send("RM", {0, static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address)});
        return client.await({2, 0, static_cast<uint8_t>(address >> 8)}).at(3);
    }
};

TEST_F(Remote, ALoginIsAnsweredWithTheNamesAndTheSettings) {
    open();
    clock.setSpeed(1.5F);
    // Connects but never logs in, yet it counts as a client in the list of names below.
    RemoteClient silent(port, kPassword);
    const auto ann = join("ann");
    // Two clients: the lone 0 before "ann" is the empty name of the silent one. next() skips
    // nothing, so this also fixes the order in which the answers come.
    EXPECT_EQ(ann->next(), (Bytes{7, 0, 2, 0, 'a', 'n', 'n', 0, 0, 0}));
    // The speed is sent in percent, so 1.5 arrives as 150.
    for (const Bytes& info : {Bytes{11, 5, 0, 0}, {11, 7, 0, 0}, {11, 6, 0, 150}, {11, 8, 8, 1}}) {
        EXPECT_EQ(ann->next(), info);
    }

    // The name is cut to 31 bytes: b, two control characters, the two bytes C2 9B and 26 of the 40
    // o's. With its closing zero that makes the 32 in the size below. C2 9B is one character in
    // UTF-8, so the log shows three question marks, not four.
    auto bob = join("b\n\x1B\xC2\x9B" + std::string(40, 'o'));
    EXPECT_EQ(ann->await({7, 0, 3}).size(), 5U + 1 + 4 + 32);
    bob->send("LK", {1, 64});
    bob->send("LK", {1, 1});
    // The type byte 8 and 512 more. No slot is set at first, so the request with 64 marks nothing;
    // the one with 1 sets byte 2.
    Bytes slots(513);
    slots[0] = 8;
    EXPECT_EQ(ann->await({8}), slots);
    slots[2] = 1;
    EXPECT_EQ(ann->await({8}), slots);
    // This resets the unique_ptr, which destroys the client and closes its connection;
    // RemoteClient::reset() is something else. The slot has to be freed without bob asking for it.
    bob.reset();
    slots[2] = 0;
    EXPECT_EQ(ann->await({8}), slots);
    EXPECT_FALSE(ann->await({7, 0, 2}).empty());

    server.close();
    // A connection that hasn't logged in gets no message at all, not even the lists sent to the
    // others.
    EXPECT_EQ(silent.awaitClose(), 0);
    EXPECT_THAT(log(), HasSubstr("Client[b???" + std::string(26, 'o') + "] from [127.0.0.1:"));
    EXPECT_THAT(log(), Not(HasSubstr(kPassword)));
}

TEST_F(Remote, KeyAndDeltaFramesRebuildTheMachinesPicture) {
    front.install(computer);
    clock.setSpeed(4);
    open();
    const auto client = join();
    RemotePicture picture;
    std::set<std::string> different;
    // Applies one message and tells whether the result equals, byte for byte, a picture that the
    // front end was given. The guard is needed because the machine adds to that set meanwhile.
    const auto nextFrame = [&] {
        picture.apply(client->await({1}));
        const std::string pixels(picture.pixels.begin(), picture.pixels.end());
        different.insert(pixels);
        const MachineGuard guard;
        return front.pictures.contains(pixels);
    };

    ASSERT_TRUE(nextFrame());
    EXPECT_EQ(std::tuple(picture.wasKeyFrame, picture.width, picture.height), std::tuple(true, 504U, 312U));
    std::minstd_rand random;
    // Counts distinct pictures, so a server that repeated one frame would never end the loop.
    while (different.size() < 8) {
        const uint32_t number = picture.number;
        computer.writeMemory(0xD020, static_cast<int>(random()));
        for (int i = 0; i < 100; ++i) computer.writeMemory(kScreen + random() % 1000, static_cast<int>(random()));
        ASSERT_TRUE(nextFrame());
        // Without a request every later frame is a delta, and each number follows the last, so
        // none was skipped.
        EXPECT_EQ(std::tuple(picture.wasKeyFrame, picture.number), std::tuple(false, number + 1));
    }

    // Deltas already under way may still arrive before the key frame that was asked for.
    client->send("RK");
    while (!picture.wasKeyFrame) ASSERT_TRUE(nextFrame());
    clock.setNTSC(computer, {&drive}, true);
    // Frames from around the switch may match no picture or still have 312 lines. They aren't
    // counted as failures; the loop just waits for two matching ones of 263 lines.
    for (int whole = 0; whole < 2;) whole += nextFrame() && picture.height == 263;
}

/// Tells when the processor has stopped.
struct Stops final : ICallback {
    void debug(uint64_t, DebugState state, int, int, int, const std::string&, const std::string&) override {
        if (state == DBG_BREAK) ++count;
    }
    std::atomic<int> count = 0;
};

TEST_F(Remote, AllClientsShareTheFrameNumbersThatTheFirstStarted) {
    Stops stops;
    computer.setCallback(&stops);
    // Runs however the test ends, also when an ASSERT returns early, and before stops is
    // destroyed, as it is declared later.
    const struct Unset {
        Computer& computer;
        ~Unset() { computer.setRenderer(nullptr); }
    } unset{computer};
    // While it stands, no frame is made and so none is counted.
    const auto pause = [&] {
        // The count is taken before the request, or a stop that came at once would be missed. A
        // failing ASSERT in here leaves only the lambda, not the test.
        const int before = stops.count;
        computer.pause();
        ASSERT_TRUE(eventually([&] { return stops.count > before; }));
    };
    open();
    std::map<const RemoteClient*, RemotePicture> pictures;
    const auto nextNumber = [&](RemoteClient& client) {
        pictures[&client].apply(client.await({1}));
        return pictures[&client].number;
    };
    // Stopped while ann joins, so that she can't miss the first frame, which must be number 0.
    pause();
    auto ann = join("ann");
    computer.run();
    EXPECT_EQ(nextNumber(*ann), 0U);
    uint32_t number = 0;
    while (number < 5) number = nextNumber(*ann);

    auto bob = join("bob");
    // bob starts at the number that the shared count has reached, not at 0. ann may still have
    // older frames to read, so she catches up first.
    const uint32_t joined = nextNumber(*bob);
    EXPECT_GT(joined, number);
    while (number < joined) number = nextNumber(*ann);
    // Equality, not just reaching it, shows that ann was sent the same number and that it wasn't
    // left out for her.
    EXPECT_EQ(number, joined);
    EXPECT_EQ(nextNumber(*bob), joined + 1);
    EXPECT_EQ(nextNumber(*ann), joined + 1);

    ann.reset();
    bob.reset();
    // The count starts again only when nobody is left, so both departures must be in the log
    // before carl joins.
    ASSERT_TRUE(eventually([&] {
        const std::string text = log();
        int gone = 0;
        for (size_t at = text.find("is Offline"); at != std::string::npos; at = text.find("is Offline", at + 1)) ++gone;
        return gone == 2;
    }));
    pause();
    const auto carl = join("carl");
    computer.run();
    EXPECT_EQ(nextNumber(*carl), 0U);
}

TEST_F(Remote, AToneIsHeardUntilTheClientSwitchesItsSoundOff) {
    open();
    // Waits until the machine's start-up is over, so that it doesn't interfere with the sound
    // registers set below.
    ASSERT_TRUE(screenShows("READY"));
    AudioSID sid(computer);
    sid.audioSetVolume(15);
    sid.audioSetADSR(0, 0, 0, 15, 0);
    // On the PAL clock: 7493 * 985248 / 2^24 is about 440.
    sid.audioSetFrequenceIndex(0, 7493);  // 440 Hz
    sid.audioSetWaveForm(0, 1);
    sid.audioStart(0);

    const auto client = join();
    std::vector<int8_t> sound;
    // At 7350 samples a second 3675 are half a second. At least 1000 samples come before those and
    // are left out, which gives the tone time to settle.
    while (sound.size() < 1000 + 3675) {
        // The last two bytes are the sample rate, 0x1C and 0xB6 for 7350, and the signed samples
        // start at index 6.
        const Bytes message = client->await({5, 0, 0, 0, 7350 >> 8, 7350 & 0xFF});
        ASSERT_FALSE(message.empty());
        sound.insert(sound.end(), message.begin() + 6, message.end());
    }
    const auto halfSecond = std::span(sound).last(3675);
    const auto [lowest, highest] = std::ranges::minmax(halfSecond);
    const int middle = (lowest + highest) / 2;
    int periods = 0;
    // Counts how often the wave rises through the middle of its own range, so an offset from zero
    // does no harm. Half a second of 440 Hz has 220 such crossings.
    for (size_t i = 1; i < halfSecond.size(); ++i) periods += halfSecond[i - 1] <= middle && halfSecond[i] > middle;
    EXPECT_NEAR(periods, 220, 2);

    client->send("AE", {0});
    // Takes the sound messages sent before the switch off the stream. From here on only frames,
    // type 1, may follow.
    peek(*client, 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(client->next().value().at(0), 1);
}

TEST_F(Remote, InputReachesTheMachine) {
    clock.setSpeed(10);
    open();
    const auto client = join();
    ASSERT_TRUE(screenShows("READY"));
    client->send("SA", bytesOf("ZELK"));
    ASSERT_TRUE(screenShows("ZELK"));
    // Lies outside the 8 by 8 key matrix and must do nothing; the next one is the Q key.
    client->send("KY", {200, 9, 1});
    client->send("KY", {6, 7, 1});
    EXPECT_TRUE(screenShows("ZELKQ"));
    client->send("KY", {6, 7, 0});

    // With the machine stopped, its own keyboard scan can't change the port between the write and
    // the reads below.
    client->send("CS", {7, 0, 1});
    ASSERT_FALSE(client->await({11, 7, 0, 1}).empty());
    computer.writeMemory(0xDC00, 0xFF);
    client->send("JY", {0xD1});
    client->send("JY", {0x41});
    client->send("JY", {0x88});
    // A pressed switch reads as 0: here only bit 4, fire, is low, and on the other port only bit
    // 3, right.
    EXPECT_EQ(peek(*client, 0xDC00) & 0x1F, 0x0F);
    EXPECT_EQ(peek(*client, 0xDC01) & 0x1F, 0x17);

    client->send("PO", {0xFC, 0xFC});  // -4, which is three steps: back for x and on for y
    EXPECT_EQ(std::pair(peek(*client, 0xD419), peek(*client, 0xD41A)), std::pair(2 * 60, 2 * 3));
}

TEST_F(Remote, SettingsAndResetsActOnTheMachine) {
    open(true);
    EXPECT_TRUE(computer.isSingleStep());
    auto client = join();
    // Autopause has already been lifted when the login is answered.
    EXPECT_FALSE(computer.isSingleStep());
    // Takes the settings that follow a login off the stream. Otherwise {11, 8, 8, 1} from the
    // login could pass for the answer to a command below.
    peek(*client, 0);

    // The last of these stops the machine, so no program touches memory before the resets are
    // checked.
    for (const Bytes& setting : {Bytes{6, 0, 50}, {6, 0, 255}, {8, 8, 0}, {8, 8, 1}, {5, 0, 1}, {7, 0, 1}}) {
        client->send("CS", setting);
        EXPECT_FALSE(client->await({11, setting[0], setting[1], setting[2]}).empty());
    }
    computer.writeMemory(0xC000, 42);
    // 0 keeps the memory and 1 clears it. Both work, and are answered for by peek(), while the
    // machine is stopped.
    client->send("RE", {0});
    EXPECT_EQ(peek(*client, 0xC000), 42);
    client->send("RE", {1});
    EXPECT_EQ(peek(*client, 0xC000), 0);

    client->send("CS", {7, 0, 0});
    EXPECT_TRUE(screenShows("READY"));
    client.reset();
    EXPECT_TRUE(eventually([&] { return computer.isSingleStep(); }));
}

TEST_F(Remote, FilesAreListedAndLoaded) {
    std::filesystem::create_directories(dir.file("library/games"));
    // The first two bytes are the load address, low byte first: 0x5A goes to $C000.
    writeBytes(dir.file("library/games/a.prg"), Bytes{0x00, 0xC0, 0x5A});
    open();
    const auto client = join();
    client->send("GF");  // ignored, as there is no library yet
    // Makes sure that GF was carried out before there is a library; later it would be answered,
    // and the await for the list would see it.
    peek(*client, 0);
    const FileLibraryWrapper library(computer, &drive, nullptr, dir.file("library"));
    computer.setFileLibrary(library);

    client->send("GD");
    EXPECT_THAT(client->await({4}), ElementsAre(4, 'g', 'a', 'm', 'e', 's', 0, 0, 0, 0, 0, 0));
    // There is one folder, so index 1 is past the end and is refused, while index 0 enters it.
    client->send("CD", {0, 0, 0, 1});
    EXPECT_THAT(client->await({10}), ElementsAre(10, 0));
    client->send("CD", {0, 0, 0, 0});
    EXPECT_THAT(client->await({10}), ElementsAre(10, 1));
    client->send("GF");
    EXPECT_THAT(client->await({3}), ElementsAre(3, 'a', '.', 'p', 'r', 'g', 0, 0, 0, 0, 0, 0));
    ASSERT_TRUE(screenShows("READY"));
    client->send("LD", {8, 0, 0, 0, 0});
    EXPECT_THAT(client->await({9}), ElementsAre(9, 1));
    EXPECT_EQ(peek(*client, 0xC000), 0x5A);
    // Leaves games again. The folder above holds no file of its own, so index 0 then names
    // nothing.
    client->send("CD", {0xFF, 0xFF, 0xFF, 0xFF});
    client->send("LD", {8, 0, 0, 0, 0});
    EXPECT_THAT(client->await({9}), ElementsAre(9, 0));
}

TEST_F(Remote, ALoadOfAnImageThatHoldsNothingUsableIsAnsweredWithZero) {
    const Bytes disc = blankD64();
    Bytes refusedCartridge = cartridgeOf({0x42});
    // Spoils the signature at the start of the cartridge file.
    refusedCartridge[0] = 'X';
    std::filesystem::create_directories(dir.file("library"));
    // Listed in no particular order, so each is alone in the folder when it is loaded.
    const std::pair<const char*, Bytes> kFiles[] = {
        {"empty.d64", {}},
        {"short.d64", Bytes(disc.begin(), disc.begin() + 1000)},
        {"unsigned.crt", refusedCartridge},
        {"good.d64", disc},
    };
    open();
    const auto client = join();
    const FileLibraryWrapper library(computer, &drive, nullptr, dir.file("library"));
    computer.setFileLibrary(library);
    // good.d64 has to come last: once its disc is in the drive, the drive would no longer show "-"
    // for the images that are refused.
    for (const auto& [name, bytes] : kFiles) {
        std::filesystem::remove_all(dir.file("library"));
        std::filesystem::create_directories(dir.file("library"));
        writeBytes(dir.file("library/") + name, bytes);
        // Lists the folder afresh, so that index 0 means the file just written.
        client->send("CD", {0xFF, 0xFF, 0xFF, 0xFF});
        EXPECT_THAT(client->await({10}), ElementsAre(10, 1));
        client->send("LD", {8, 0, 0, 0, 0});
        const bool good = std::string_view(name) == "good.d64";
        EXPECT_THAT(client->await({9}), ElementsAre(9, good)) << name;
        EXPECT_EQ(drive.currentDiskFile() != "-", good) << name;
    }
}

TEST_F(Remote, AListEndsAtTheLastNameThatFits) {
    struct Endless final : IFileLibrary {
        bool changeDirectory(int) override { return false; }
        bool loadFile(uint8_t, int) override { return false; }
        std::vector<std::string> getFiles() override { return {3000, std::string(98, 'x')}; }
        // An exception from a library costs only the connection that asked, which is closed; the
        // process goes on.
        std::vector<std::string> getDirectories() override { throw std::runtime_error("from a front end"); }
    } library;
    setFileLibrary(computer.getSystemHandle(), &library);
    open();
    const auto client = join();
    client->send("GF");
    // Each name takes its 98 characters and 2 more bytes. 1999 of them give 199,905 bytes in all;
    // one more would give 200,005.
    EXPECT_EQ(client->await({3}).size(), 5U + 1999 * 100);
    client->send("GD");
    client->awaitClose();
    // library is a local and dies before the fixture's server, so the server is closed while it
    // still exists.
    server.close();
}

TEST_F(Remote, MessagesMayComeSplitJoinedOrShort) {
    open();
    const auto client = join();
    Bytes stream;
    // Too short to be carried out, down to no command at all. They must give no reply and must not
    // upset the messages that follow.
    for (const char* ignored : {"", "R", "RM", "SA", "CS"})
        std::ranges::copy(RemoteClient::framed(ignored), back_inserter(stream));
    for (const uint8_t page : {0xA0, 0xE0})
        std::ranges::copy(RemoteClient::framed("RM", {0, page, 0}), back_inserter(stream));

    // First everything in one piece, then byte by byte. sendRaw() scrambles its own copy, so
    // stream can be sent twice.
    client->sendRaw(stream);
    for (const uint8_t byte : stream) client->sendRaw({byte});
    // With its two-letter command this makes 199,996 bytes, a size that is still accepted.
    client->send("RK", Bytes(199994));
    for (const uint8_t page : {0xA0, 0xE0, 0xA0, 0xE0}) EXPECT_EQ(client->await({2}).at(2), page);
    EXPECT_EQ(peek(*client, 0xE000), readBytes(romPath("kernal"))[0]);
}

TEST_F(Remote, BadClientsAreClosedAndTheMachineRunsOn) {
    open();
    RemoteClient almost(port, "long enough passworD");
    almost.sendLogin("");
    // Wrong only in the last letter, and closed without a single message.
    EXPECT_EQ(almost.awaitClose(), 0);

    RemoteClient early(port, kPassword);
    // Before the login commands are ignored: this one doesn't stop the machine, and the unknown
    // one doesn't close the connection as it does afterwards.
    early.send("CS", {7, 0, 1});
    early.send("??");
    ASSERT_TRUE(early.logIn("early"));
    EXPECT_FALSE(computer.isSingleStep());
    early.send("??");
    early.awaitClose();

    // The first has the top bit set; the second is 199,997, one more than the largest message that
    // another test gets through. No body follows, so the length alone must end the connection.
    for (const Bytes& length : {Bytes{0x80, 0, 0, 0}, {0x00, 0x03, 0x0D, 0x3D}}) {
        const auto client = join();
        client->sendRaw(length);
        client->awaitClose();
    }
    EXPECT_TRUE(logs("Received invalid message from client, close client"));
    EXPECT_TRUE(machineRuns());
}

TEST_F(Remote, NoConnectionWaitsForALoginForEver) {
    open();
    const auto member = join();
    // Goes on reading for as long as the others wait, since a member that reads nothing would be
    // closed for stalling. The await ends only with the answer to the RM sent below.
    auto reading = std::async(std::launch::async, [&] { return member->await({2}); });
    std::vector<std::unique_ptr<RemoteClient>> waiting;
    for (size_t count = 1; count <= 64; ++count) {
        waiting.push_back(std::make_unique<RemoteClient>(port, kPassword));
        // The queue of connections that have not been accepted is short.
        if (count % 4 != 0) continue;
        ASSERT_TRUE(eventually([&] {
            const std::string text = log();
            return static_cast<size_t>(std::ranges::count(text, '\n')) >= 3 + count;
        }));
    }

    for (const auto& client : waiting) EXPECT_EQ(client->awaitClose(), 0);
    member->send("RM", {0, 0, 0});
    EXPECT_FALSE(reading.get().empty());
    // Shows that the places of the closed connections can be used again.
    EXPECT_TRUE(eventually([&] { return RemoteClient(port, kPassword).logIn("later"); }));
}

/// The lines of the log, and when each came.
struct LogLines final : ICallback {
    using Time = std::chrono::steady_clock;
    struct Line {
        Time::time_point time;
        char level;
        std::string text;
    };

    // Called on whichever thread writes the log, hence the lock here and in the readers.
    void trace(uint64_t, signed char level, const std::string&, const std::string&, int, int,
               const std::string& message) override {
        const std::lock_guard lock(mutex);
        lines.push_back({Time::now(), static_cast<char>(level), message});
    }

    std::vector<Line> taken(char level) {
        const std::lock_guard lock(mutex);
        std::vector<Line> chosen;
        std::ranges::copy_if(lines, back_inserter(chosen), [level](const Line& line) { return line.level == level; });
        return chosen;
    }

    bool mention(const std::string& text) {
        const std::lock_guard lock(mutex);
        return std::ranges::any_of(lines, [&](const Line& line) { return line.text.find(text) != std::string::npos; });
    }

    std::mutex mutex;
    std::vector<Line> lines;
};

// lines and silent belong to this derived fixture and are destroyed before the server in its base,
// so TearDown() closes the server while they still exist.
struct Crowded : Remote {
    void SetUp() override {
        computer.setCallback(&lines);
        open();
    }
    void TearDown() override {
        server.close();
        computer.setRenderer(nullptr);
    }

    /// Connections that never log in. The queue of those not yet accepted is short, and one that finds it full waits
    /// a second, so they come a few at a time: the next ones when the server has logged the last.
    void openSilently(size_t count) {
        for (size_t i = 1; i <= count; ++i) {
            silent.push_back(std::make_unique<RemoteClient>(port, kPassword));
            // The closing bracket keeps port 5000 from matching a line about port 50001.
            const std::string peer = "[127.0.0.1:" + std::to_string(silent.back()->localPort()) + "]";
            if (i % 4 == 0) {
                ASSERT_TRUE(eventually([&] { return lines.mention(peer); }));
            }
        }
    }

    LogLines lines;
    std::vector<std::unique_ptr<RemoteClient>> silent;
};

TEST_F(Crowded, SilentConnectionsKeepNoClientThatLogsInOut) {
    const auto start = std::chrono::steady_clock::now();
    openSilently(100);

    std::vector<std::future<bool>> logins;
    for (int i = 0; i < 5; ++i) {
        logins.push_back(std::async(std::launch::async, [this, i] {
            RemoteClient client(port, kPassword);
            if (!client.logIn("client " + std::to_string(i))) return false;
            // Throws if the client was closed after its login; get() would pass that on to the
            // test.
            peek(client, 0);  // it goes on being served
            return true;
        }));
    }
    for (auto& login : logins) EXPECT_TRUE(login.get());

    // Those that had waited longest made room: the 36 past 64, and one for each login that came while 64 waited.
    for (size_t i = 0; i < 36; ++i) EXPECT_EQ(silent[i]->awaitClose(), 0) << i;
    if (std::chrono::steady_clock::now() < start + std::chrono::seconds(9)) {  // before the time to log in is up
        // 36 closed for the first hundred and at most 5 for the logins: from index 41 on nobody
        // may have been touched.
        EXPECT_TRUE(std::ranges::all_of(std::span(silent).subspan(41), &RemoteClient::isOpen));
    }
}

TEST_F(Crowded, MakingRoomIsWarnedOfOnceASecondWithACount) {
    const auto start = LogLines::Time::now();
    openSilently(100);

    int closed = 0;
    ASSERT_TRUE(eventually([&] {
        // Each poll adds up all warnings from the start, so the sum has to begin at zero again.
        closed = 0;
        for (const auto& line : lines.taken('W')) {
            int count = 0;
            if (std::sscanf(line.text.c_str(), "Too many wait to log in: closed the oldest %d", &count) == 1)
                closed += count;
        }
        return closed >= 36;
    })) << closed;
    const auto warnings = lines.taken('W');
    const double seconds = std::chrono::duration<double>(warnings.back().time - start).count();
    // 100 connections less the 64 that may wait.
    EXPECT_EQ(closed, 36);
    // For example, if the last warning came after 2.4 seconds, there may be three at most.
    EXPECT_LE(warnings.size(), 1 + static_cast<size_t>(seconds)) << warnings.back().text;
    for (const auto& client : std::span(silent).first(36)) EXPECT_EQ(client->awaitClose(), 0);
}

/// The sockets of this machine in TIME_WAIT, on either end, of the connections between a loopback port and any of
/// the clients' ports. Other tests may leave connections of their own on the same port numbers.
int timeWaitingBetween(int port, const std::set<int>& clientPorts) {
    std::istringstream table(readText("/proc/net/tcp"));
    std::string line;
    std::getline(table, line);
    int count = 0;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string number, local, remote, state;
        fields >> number >> local >> remote >> state;
        const auto portOf = [](const std::string& address) {
            // The table gives ports in hexadecimal: 0100007F:1F90 is port 8080.
            return std::stoi(address.substr(address.find(':') + 1), nullptr, 16);
        };
        const int near = portOf(local);
        const int far = portOf(remote);
        // 06 is the kernel's code for TIME_WAIT.
        count += state == "06" &&
                 ((near == port && clientPorts.contains(far)) || (far == port && clientPorts.contains(near)));
    }
    return count;
}

size_t openFiles() {
    // The listing's own descriptor is counted too, but equally in each call, so two results can be
    // compared.
    const auto files = std::filesystem::directory_iterator("/proc/self/fd");
    return std::distance(begin(files), end(files));
}

TEST_F(Remote, AClientThatTheServerClosesAndThatResetsLeavesNoSocketBehind) {
    open();
    // Taken after open(), so that the listening socket is part of the baseline.
    const size_t files = openFiles();

    const Bytes read = RemoteClient::framed("RM", {0, 0xD0, 0x12});
    std::set<int> clientPorts;
    // A whole message, one that lacks its last byte, and a length that can never fit. Only the
    // first is carried out and answered.
    for (const Bytes& stream : {read, Bytes{read.begin(), read.end() - 1}, Bytes{0x80, 0, 0, 0}}) {
        for (int i = 0; i < 10; ++i) {
            const auto client = join();
            // Noted now, as nothing may be called on the client after reset().
            clientPorts.insert(client->localPort());
            client->sendRaw(RemoteClient::endedByTheServer(stream));
            if (stream == read) {
                EXPECT_FALSE(client->await({2, 0, 0xD0}).empty());
            }
            client->awaitClose();
            client->reset();
        }
    }
    EXPECT_EQ(timeWaitingBetween(port, clientPorts), 0);
    // Each connection of the server is freed soon after its thread has ended.
    EXPECT_TRUE(eventually([&] { return openFiles() <= files; })) << openFiles() << " files, not " << files;

    const auto client = join();  // one that ends its stream first, as most clients do, stays in TIME_WAIT
    client->endSending();
    client->awaitClose();
    EXPECT_EQ(timeWaitingBetween(port, {client->localPort()}), 1);
}

TEST_F(Remote, AClientThatStopsReadingIsClosed) {
    clock.setSpeed(10);
    // The small send buffer, the speed and the repeated requests for key frames soon fill the
    // connection of a client that never reads.
    open(false, 2048);
    const auto stalled = join("stalled");
    ASSERT_TRUE(eventually([&] {
        stalled->send("RK");
        return log().find("Timeout sending data, closing client") != std::string::npos;
    }));
    EXPECT_TRUE(logs("is Offline"));
    EXPECT_TRUE(machineRuns());
    EXPECT_FALSE(join()->await({1}).empty());
}

TEST_F(Remote, SinksInstalledWhileServingGoBehindTheServers) {
    front.install(computer);
    open();
    auto client = join();
    // Two servers on one computer, so the sinks now pass through a chain of two.
    RemoteServer second(computer, clock, nullptr, nullptr);
    int secondPort = freePort();
    while (!second.open(secondPort, "", "", false, 0, false)) secondPort = freePort();
    RemoteClient other(secondPort, "");
    ASSERT_TRUE(other.logIn("other"));
    EXPECT_TRUE(front.isFed());

    // Takes the place of front behind both servers. The counts read next must still hold at the
    // end, so front gets nothing more once install() has returned.
    successor.install(computer);
    const int frames = front.frames;
    const int samples = front.samples;
    EXPECT_TRUE(successor.isFed());
    // Takes older frames off the stream, so that the one awaited next shows the server still being
    // fed after the change.
    peek(*client, 0);
    EXPECT_FALSE(client->await({1}).empty());

    // Closed in the order of opening, so the first server has to leave the chain while the second
    // stays in it.
    server.close();
    peek(other, 0);
    EXPECT_FALSE(other.await({1}).empty());
    second.close();
    EXPECT_TRUE(successor.isFed());
    EXPECT_EQ(std::pair(front.frames.load(), front.samples.load()), std::pair(frames, samples));
}

TEST_F(Remote, OpeningFailsCleanly) {
    open();
    RemoteServer second(computer, clock, nullptr, nullptr);
    // In turn a port in use, a host name instead of a numeric address, and a port one past the
    // 16-bit range.
    EXPECT_FALSE(second.open(port, "127.0.0.1", "", false, 0, false));
    EXPECT_FALSE(second.open(freePort(), "localhost", "", false, 0, false));
    EXPECT_FALSE(second.open(65536, "127.0.0.1", "", false, 0, false));
    EXPECT_THAT(log(), HasSubstr("Can not bind port[" + std::to_string(port) + "] to adapter[127.0.0.1]"));

    const auto client = join();
    // Opening an open server closes it first, its clients included, and then takes the same port
    // again.
    EXPECT_TRUE(server.open(port, "127.0.0.1", kPassword, false, 0, false)) << "on the port that it has just closed";
    client->awaitClose();
    EXPECT_FALSE(join()->await({1}).empty());
}

TEST_F(Remote, ClientsComeAndGoWhileTheServerClosesAndMachinesAreDeleted) {
    front.install(computer);
    clock.setSpeed(10);
    for (int round = 0; round < 6; ++round) {
        // Odd rounds use autopause.
        open(round % 2);
        std::atomic<int> visits = 0;
        std::atomic<bool> closed = false;
        const auto visit = [&](unsigned seed) {
            // A visit counts however it ends, by continue or by exception, so the wait for 20
            // can't hang on refused connections.
            for (std::minstd_rand random(seed); !closed; ++visits) try {
                    RemoteClient client(port, kPassword);
                    if (random() % 4 == 0 || !client.logIn("visitor")) continue;
                    for (const char* command : {"CS", "RE", "LK", "JY", "RM", "FI", "SA", "LD"}) {
                        Bytes parameters(random() % 6);
                        for (uint8_t& byte : parameters) byte = random() % 2 ? 8 : random() % 9;
                        // A first byte of 6 is held back, as with CS it would set a random speed.
                        if (parameters.empty() || parameters[0] != 6) client.send(command, parameters);
                    }
                } catch (const std::runtime_error&) {  // the port is closed
                }
        };
        std::array visitors = {std::async(std::launch::async, visit, round + 1),
                               std::async(std::launch::async, visit, round + 100)};
        EXPECT_TRUE(eventually([&] { return visits >= 20; }));
        if (round == 4) drive.Dispose();
        if (round == 5) {
            // The visitors or autopause may have stopped the machine; it is disposed of while it
            // runs, with the server still open.
            computer.run();
            computer.Dispose();
            clock.Dispose();
        }
        server.close();
        // Set only after close(), so that visitors keep connecting while the server shuts down.
        closed = true;
        for (auto& visitor : visitors) visitor.get();
        if (round < 5) {
            // A visitor's command may have left the machine stopped. Once it runs, the front end
            // must be fed again without the server.
            computer.run();
            EXPECT_TRUE(front.isFed());
        }
    }
}

}  // namespace
}  // namespace zelk::test
