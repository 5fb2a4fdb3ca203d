// Presets, key maps and MIDI bytes.

#include "display/layers/layer_mesh.hpp"
#include "display/layers/layer_preset.hpp"
#include "fuzz/rig.hpp"
#include "host/keyboard/key_translator.hpp"
#include "host/midi/midi_parser.hpp"
#include "support/support.hpp"

namespace zelk::fuzz {

namespace {

void runPreset(Input input) {
    Layers layers;
    WorldPlacement world;
    if (!readPreset(scratchFile("input.z3d", input), layers, world)) return;

    Bytes pixels(size_t{kLayerWidth} * kLayerHeight, kNoLayerPixel);
    // 97 % 16 is 1, so the pixels set run through the colours 0, 1, 2 and so on up to 15 and round
    // again, with gaps between them.
    for (size_t i = 0; i < pixels.size(); i += 97) pixels[i] = i % 16;
    LayerTransformGroups& layer = layers[input.size() % layers.size()];
    layer.transformSelectedGroup();
    layer.selectNextGroup();
    layer.remTransformGroup();
    layer.buildVertices();
    const LayerLook look{.transparentColours = {layer.getTransColor1(), layer.getTransColor2()}};
    LayerMesh().build(pixels, layer.layout(), look);
}

// The seed comes from the program's own writer, so it has the current format; if writing fails,
// there is none.
std::vector<Bytes> presetSeeds() {
    Layers layers;
    layers[0].addTransformGroup({10, 10, 50, 50});
    layers[2].addTransformGroup({0, 20, 30, 40});
    const std::string path = scratchFile("seed.z3d", {});
    if (!writePreset(path, layers, {})) return {};
    return {test::readBytes(path)};
}

/// The text is the map, and also the keys that go down and up.
void runKeyMap(Input input) {
    KeyTranslator translator;
    translator.setMap(parseKeyMap(std::string(input.begin(), input.end())));
    // Two keys go down for each that goes up, and the cap of 400 bounds the length of a run.
    for (size_t i = 0; i < std::min<size_t>(input.size(), 400); ++i) translator.Translate(input[i], i % 3 != 2);
}

/// The bytes reach the machine both ways: as messages for the SID, and through the MIDI interface.
void runMidi(Input input) {
    struct Player final : MidiParser::Listener {
        void onMessage(std::span<const uint8_t> message) override {
            // Messages may be shorter than three bytes, and what is absent counts as 0.
            const auto byte = [&](size_t i) { return i < message.size() ? message[i] : 0; };
            midiSIDMessage(rig.computer, byte(0) & 0x0F, byte(0) & 0xF0, byte(1), byte(2));
            rig.runCycles(50);
        }
        void onOverflow() override {}

        Rig rig{Rig::WithoutDrive};
    } player;

    // The last byte is taken as signed. An odd length keeps it within -128 to 127; an even one
    // multiplies it by 2 to the 24th, which reaches -2147483648 and still fits an int.
    const int transpose = input.empty() ? 0 : static_cast<int8_t>(input.back()) * (input.size() % 2 ? 1 : 1 << 24);
    setMidiConfiguration(player.rig.computer, 0, 1, 2, 3, 4, 5, 6, transpose, 0, 12);
    writeMemory(player.rig.computer, 0xDE00, 0x95);
    injectMidiBuffer(player.rig.midi, input.data(), static_cast<int>(input.size()));
    MidiParser parser;
    for (const uint8_t byte : input) parser.parse(byte, player);
    player.rig.runCycles(2000);
}

}  // namespace

std::vector<Target> hostTargets() {
    return {
        {"preset", runPreset, presetSeeds},
        {"keymap", runKeyMap,
         [] { return std::vector<Bytes>{test::readBytes(ZELK_SOURCE_DIR "/resources/keymaps/de.txt")}; }},
        {"midi", runMidi,
         [] {
             // A note on, then a second note by running status with a clock byte in its middle, a
             // controller, a pitch bend, a program change and a short system exclusive message.
             return std::vector<Bytes>{
                 Bytes{0x91, 60, 100, 62, 0xF8, 0, 0xB0, 7, 99, 0xE1, 0, 64, 0xC4, 2, 0xF0, 1, 0xF7}};
         }},
    };
}

}  // namespace zelk::fuzz
