// Saved states, configuration files, code, and what remote clients send.

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <random>
#include <sstream>

#include "framework/byte_reader.hpp"
#include "fuzz/rig.hpp"
#include "runtime/remote/served_machine.hpp"

namespace zelk::fuzz {

namespace {

void equip(Rig& rig) {
    rig.mount("state.g64", bitStreamImage());
    rig.mount("state.crt", cartridgeImage(8));
}

/// The state of a busy machine, and a list of all its values. Damage to a state's text would nearly always hit the
/// contents of a memory, so the input is a list of changes to these values instead.
struct BusyState {
    struct Value {
        ConfigurationMap* context;
        std::string key;
        std::string text;
    };

    BusyState() {
        Rig rig(Rig::WithDrive);
        equip(rig);
        rig.jump(rig.mount("busy.prg", test::readBytes(test::programPath("busy_scene.prg"))));
        rig.runCycles(400'000);
        SystemClock().saveState(tree.createContext("Clock"));
        Rig::system(rig.computer).saveState(tree.createContext("C64"));
        Rig::system(rig.drive).saveState(tree.createContext("Drive"));

        std::stringstream text;
        if (!tree.writeText(text)) std::abort();
        ConfigurationMap* context = &tree;
        for (std::string line; std::getline(text >> std::ws, line, '\r');) {
            const size_t equals = line.find('=');
            if (line[0] == '>') context = context->getContext(line.substr(1));
            if (line[0] == '<') context = context->getParent();
            if (equals != line.npos) values.push_back({context, line.substr(0, equals), line.substr(equals + 1)});
        }
    }

    ConfigurationMap tree;
    std::vector<Value> values;
};

std::string damaged(const std::string& text, uint8_t how, uint32_t number) {
    constexpr const char* kExtremes[] = {"2147483647", "-2147483648", "4294967295", "-1",     "65535", "65536",
                                         "nan",        "inf",         "1e300",      "1e-300", "",      "-1e30"};
    switch (how % 8) {
        case 0: return std::to_string(static_cast<int32_t>(number));
        case 1: return std::to_string(static_cast<uint16_t>(number));
        case 2: return std::to_string(static_cast<uint8_t>(number));
        case 3: return std::to_string(number % 4);
        case 4: return std::to_string(std::atoll(text.substr(0, 12).c_str()) + static_cast<int8_t>(number));
        case 5: return text.substr(0, number % (text.size() + 1));
        case 6: return text + formatText("%08X", number);
        default: return kExtremes[number % std::size(kExtremes)];
    }
}

/// Which value in two bytes, how in one, and a number in four.
constexpr size_t kChangeSize = 7;

void runState(Input input) {
    static BusyState state;
    const ByteReader changes(input);
    const auto valueAt = [&](size_t at) -> auto& {
        return state.values[changes.u16le(at) % state.values.size()];
    };

    for (size_t at = 0; changes.has(at, kChangeSize); at += kChangeSize) {
        const auto& [context, key, text] = valueAt(at);
        if (changes.u8(at + 2) == 0xFF) {
            context->createContext(key);  // as good as missing
        } else {
            context->setString(key, damaged(text, changes.u8(at + 2), changes.u32le(at + 3)));
        }
    }
    Rig rig(Rig::WithDrive);
    equip(rig);
    SystemClock().loadState(state.tree.getContext("Clock"));
    Rig::system(rig.computer).loadState(state.tree.getContext("C64"));
    Rig::system(rig.drive).loadState(state.tree.getContext("Drive"));
    rig.runFrames();
    saveDiscG64(rig.drive, "/dev/null");

    for (size_t at = 0; changes.has(at, kChangeSize); at += kChangeSize) {
        valueAt(at).context->setString(valueAt(at).key, valueAt(at).text);
    }
}

/// A run is slow, so each of these damages many values at once.
std::vector<Bytes> stateSeeds() {
    std::minstd_rand random;
    std::vector<Bytes> seeds;
    for (size_t changes = 10; changes <= 400; changes += 2) {
        std::ranges::generate(seeds.emplace_back(changes * kChangeSize), [&] { return random() >> 8; });
    }
    return seeds;
}

/// Whatever loads has to save, and to read back the same.
void runConfiguration(Input input) {
    ConfigurationFile file(scratchFile("input.cfg", input));
    if (!file.load()) return;
    double real = 0;
    int32_t integer = 0;
    std::array<uint8_t, 5> bytes{};
    file.getDouble("A", real);
    file.getInt("A", integer);
    file.getData("A", bytes.data(), bytes.size());

    std::stringstream first;
    std::stringstream second;
    ConfigurationMap again;
    if (!file.writeText(first) || !again.readText(first) || !again.writeText(second)) std::abort();
    if (first.str() != second.str()) std::abort();
}

void runAssembler(Input input) {
    static const Rig rig(Rig::WithoutDrive);
    assembleFile(rig.computer, scratchFile("input.asm", input).c_str(), input.size() % 2 ? 0xFFF0 : 0xC000);
}

/// The first four bytes are the range, and the rest is repeated through the start of it.
void runDisassembler(Input input) {
    const ByteReader bytes(input);
    const Input code = bytes.bytes(4, input.size());
    Rig rig(Rig::WithoutDrive);
    const int start = bytes.u16le(0);
    writeMemory(rig.computer, 1, 0x34);
    for (size_t i = 0; i < 4 * code.size(); ++i) writeMemory(rig.computer, (start + i) & 0xFFFF, code[i % code.size()]);

    const uint64_t disassembler = createDisassembler(rig.computer);
    const auto ignore = [](uint64_t, uint64_t, int, int, const tagDisassembleData*) {};
    const int length = static_cast<int16_t>(bytes.u16le(2));
    disassemble(disassembler, 0, start, start + length, "/dev/null", ignore);
    disassemble(disassembler, 0, start - 1, start + length / 2, nullptr, ignore);
    freeDisassembler(disassembler);
}

/// Counts the clients whose server side is done, so that an input ends with all that it has built.
struct Departures : ZelkRuntime::ICallback {
    void trace(uint64_t, signed char, const std::string&, const std::string&, int, int,
               const std::string& message) override {
        if (message != "Client receive thread closed") return;
        const std::lock_guard lock(mutex);
        ++count;
        changed.notify_all();
    }

    void await(int clients) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return count >= clients; });
    }

    std::mutex mutex;
    std::condition_variable changed;
    int count = 0;
};

void runRemote(Input input) {
    static Departures departures;  // made first, so that it outlives the machine that calls it
    static struct Served : test::ServedMachine {
        Served() {
            test::writeBytes(dir.file("a.crt"), cartridgeImage(5));
            test::writeBytes(dir.file("b.g64"), bitStreamImage());
            library.changeBaseDirectory(dir.path());
            computer.setFileLibrary(library);
            computer.setCallback(&departures);
            open();
        }
        ZelkRuntime::FileLibraryWrapper library{computer, &drive, nullptr, dir.path()};
    } machine;
    static int clients = 0;

    // A client that ended its stream first would stay in TIME_WAIT for a minute each time: tens of thousands of them
    // at hundreds of runs a second, which only the kernel's reuse of loopback ports kept from using the ports up.
    const auto client = machine.join();
    client->sendRaw(test::RemoteClient::endedByTheServer(input));
    client->awaitClose();
    client->reset();
    departures.await(++clients);
    machine.computer.readMemory(0);  // the departing thread lets go of the machine only after its last words
    machine.clock.setSpeed(1);
    machine.computer.run();
}

std::vector<Bytes> remoteSeeds() {
    std::vector<Bytes> seeds;
    for (const char* command :
         {"AE", "AT", "CD", "CS", "FI", "GD", "GF", "JY", "KY", "LD", "LK", "PO", "RE", "RK", "RM", "SA"}) {
        seeds.push_back(test::RemoteClient::framed(command, {8, 0, 0, 0, 0}));
    }
    return seeds;
}

constexpr std::string_view kSource =
    "*$C000\n@start\n LDA #$01 ; comment\n STA $D020,X\n@loop\n LDA ($FB),Y\n BNE @loop\n JMP &start\n"
    " LDX #%00001111\nBYTE $01,2,%00000011\n!missing\n RTS\n";

}  // namespace

std::vector<Target> machineTargets() {
    return {
        {"state", runState, stateSeeds},
        {"configuration", runConfiguration,
         [] { return std::vector<Bytes>{bytesOf("A=-1.5e3\r\n >M\r\n\tB=01AB\n <M\nC\n")}; }},
        {"assembler", runAssembler, [] { return std::vector<Bytes>{bytesOf(kSource)}; }},
        {"disassembler", runDisassembler,
         [] {
             return std::vector<Bytes>{
                 Bytes{0x00, 0xC0, 0x20, 0x00, 0xAD, 0x00, 0xC0, 0xD0, 0xFC, 0x20, 0x04, 0xC0, 0x60}};
         }},
        {"remote", runRemote, remoteSeeds},
    };
}

}  // namespace zelk::fuzz
