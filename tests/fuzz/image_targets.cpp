// Cartridges, discs, tapes and programs, each followed by some running.

#include <algorithm>

#include "fuzz/rig.hpp"
#include "runtime/images.hpp"

namespace zelk::fuzz {

namespace {

void put(Bytes& image, size_t offset, const Bytes& values) {
    test::place(image, offset, values);
}

void runCartridge(Input input) {
    Rig rig(Rig::WithoutDrive);
    rig.mount("input.crt", input);
    // Whether or not its own code gets that far, every kind of bank register is tried with the input's last bytes.
    int value = 0;
    for (const uint8_t byte : input.last(std::min<size_t>(input.size(), 8))) {
        for (const int address : {0xDE00, 0xDF00, 0x8000, 0x9F00, 0xBF00, 0xFF00}) {
            writeMemory(rig.computer, address + byte % 4, byte);
            readMemory(rig.computer, address + byte, &value);
        }
    }
    rig.runFrames();
}

void runDisc(std::string_view name, Input input) {
    Rig rig(Rig::WithDrive);
    rig.mount(name, input);
    rig.runFrames();
    saveDiscG64(rig.drive, "/dev/null");
}

void runProgram(std::string_view name, Input input) {
    Rig rig(Rig::WithoutDrive);
    rig.jump(rig.mount(name, input));
    rig.runFrames();
}

/// A D64 is known by its size, so the input is spread over an image: its first byte picks the size, and its end is the
/// image's, where the error codes are.
void runSectorDisc(Input input) {
    constexpr size_t kSizes[] = {174848, 175531, 196608, 197376, 205312, 206114};
    if (input.empty() || input[0] >= 4 * std::size(kSizes)) return runDisc("input.d64", input);
    Bytes image(kSizes[input[0] % std::size(kSizes)]);
    for (size_t i = 0; i < image.size(); ++i) image[image.size() - 1 - i] = input[input.size() - 1 - i % input.size()];
    runDisc("input.d64", image);
}

/// A loop of stores to the registers of every chip.
Bytes registerWriter() {
    Bytes program = {0x00, 0x10};
    for (const uint8_t page : {0xD0, 0xD4, 0xDC, 0xDD, 0xDE, 0xDF}) {
        for (uint8_t offset = 0; offset < 0x30; offset += 1 + offset / 24) {
            put(program, program.size(), {0xA9, static_cast<uint8_t>(offset * 37 + page), 0x8D, offset, page});
        }
    }
    put(program, program.size(), {0x4C, 0x00, 0x10});
    return program;
}

}  // namespace

Bytes cartridgeImage(uint8_t type) {
    Bytes image = bytesOf("C64 CARTRIDGE   ");
    put(image, 0x10, {0, 0, 0, 0x40, 1, 0, 0, type, static_cast<uint8_t>(type == 0), 0});
    image.resize(0x40);
    for (const uint8_t bank : {0, 1}) {
        for (const uint8_t page : {0x80, type == 0 ? 0xE0 : 0xA0}) {
            put(image, image.size(), {'C', 'H', 'I', 'P', 0, 0, 0, 0x20, 0, 0, 0, bank, page, 0, 0, 0x10});
            put(image, image.size(),
                {0x09, 0x80, 0x09, 0x80, 0xC3, 0xC2, 0xCD, '8', '0', 0xEE, 0, 0xDE, 0x4C, 9, 0x80, 1});
        }
    }
    return image;
}

Bytes bitStreamImage() {
    constexpr uint8_t kHalfTracks = 40;
    constexpr size_t kOffsets = 12;
    constexpr size_t kSpeeds = kOffsets + 4 * kHalfTracks;
    Bytes image = bytesOf("GCR-1541");
    put(image, 8, {0, kHalfTracks, 64, 0});
    put(image, kOffsets + 4 * 34, {0x00, 2, 0, 0, 0x80, 2, 0, 0});
    put(image, kSpeeds + 4 * 34, {2, 0, 0, 0, 0xC0, 2, 0, 0});
    put(image, 0x200, {64, 0, 0xFF, 0xFF, 0xFF, 0x52, 0x55, 0x25});
    put(image, 0x280, {16, 0, 0xFF, 0xFF, 0x55, 0x55});
    put(image, 0x2C0, Bytes(16, 0x1B));
    return image;
}

std::vector<Target> imageTargets() {
    return {
        {"crt", runCartridge,
         [] {
             std::vector<Bytes> seeds;
             for (const uint8_t type : {0, 4, 5, 8, 15, 18, 19}) seeds.push_back(cartridgeImage(type));
             return seeds;
         }},
        {"d64", runSectorDisc,
         [] {
             return std::vector<Bytes>{{0, 1}, {1, 2, 3, 4, 5, 9, 11}, {3, 1}, {5, 1}, {99}};
         }},
        {"g64", [](Input input) { runDisc("input.g64", input); }, [] { return std::vector<Bytes>{bitStreamImage()}; }},
        {"t64", [](Input input) { runProgram("input.t64", input); },
         [] { return std::vector<Bytes>{test::tapeOf(registerWriter(), "SEED")}; }},
        {"prg", [](Input input) { runProgram("input.prg", input); },
         [] { return std::vector<Bytes>{registerWriter()}; }},
    };
}

}  // namespace zelk::fuzz
