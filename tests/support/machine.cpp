/*
 * Runs a whole emulated computer on the caller's thread, one cycle at a time. Everything that lets
 * time pass ends in clock(), which advances the computer and then the added systems. During those
 * cycles the video chip calls frameLine and frameEnd, which fill drawing_, swap it into finished_
 * and count frames_, and runFrames waits on that count. Programs are put straight into RAM and the
 * screen is read from there, so neither has side effects on the bus.
 */
#include "support/machine.hpp"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace zelk::test {
namespace {

constexpr uint16_t kScreen = 0x0400;
constexpr int kColumns = 40;
constexpr int kRows = 25;
constexpr uint16_t kBasicStart = 0x0801;
constexpr uint8_t kSysToken = 0x9E;

char asciiOf(uint8_t screenCode) {
    // Code 0x81, a reversed A, becomes 1 and then 65, which is 'A'. Graphics codes from 64 up
    // become '?'.
    const int code = screenCode & 0x7F;  // reversed or not
    return static_cast<char>(code < 32 ? code + 64 : code < 64 ? code : '?');
}

}  // namespace

// Throws if a ROM image cannot be read. directory_ is declared before computer_, so the folder
// exists first and outlives the computer.
Machine::Machine(Standard standard)
    : computer_(std::make_unique<Computer>(readBytes(romPath("kernal")), readBytes(romPath("chargen")),
                                           readBytes(romPath("basic")), directory_.path())) {
    computer_->setNTSC(standard == Standard::Ntsc);
    computer_->start();
    computer_->getVIC().setRenderScreen(this);
}

void Machine::clock() {
    // Set before the clock call, so that what is logged during the cycle carries its number.
    computer_->getTraceContext().setCycle(cycle_);
    computer_->clock(cycle_);
    for (System* system : others_) {
        system->getTraceContext().setCycle(cycle_);
        system->clock(cycle_);
    }
    ++cycle_;
}

void Machine::runCycles(uint32_t count) {
    while (count--) clock();
}

void Machine::runFrames(int count) {
    // Returns at once for a count of 0 or less.
    for (const int last = frames_ + count; frames_ < last;) clock();
}

bool Machine::runUntil(const std::function<bool()>& condition, uint32_t maxCycles) {
    for (; !condition(); clock()) {
        // The condition is looked at once more than the clock runs: a limit of 3 means four looks
        // and three cycles, and 0 still means one look.
        if (maxCycles-- == 0) return false;
    }
    return true;
}

bool Machine::runUntilText(std::string_view text, int maxFrames) {
    // Lines are joined with newlines, so a text that wraps on the screen is not found.
    for (; screenText().find(text) == std::string::npos; runFrames(1)) {
        if (maxFrames-- == 0) return false;
    }
    return true;
}

void Machine::boot() {
    if (!runUntilText("READY.")) throw std::runtime_error("No prompt:\n" + screenText());
    runFrames(2);
}

void Machine::type(const std::string& text) {
    computer_->getKeyboard().typeText(text.c_str());
    while (computer_->getKeyboard().isTyping()) clock();
}

uint16_t Machine::load(std::string_view program) {
    const std::vector<uint8_t> file = readBytes(programPath(program));
    // The file starts with its address, low byte first: 01 08 is 0x0801. A file shorter than two
    // bytes throws.
    const uint16_t first = file.at(0) | file.at(1) << 8;
    for (size_t offset = 2; offset < file.size(); ++offset) ram(first + offset - 2) = file[offset];

    // A line starts with a link and its number.
    constexpr uint16_t kFirstToken = kBasicStart + 4;
    if (first != kBasicStart || ram(kFirstToken) != kSysToken) return first;
    // atoi skips blanks and stops at the first character that is no digit, so "2061" followed by
    // the line's zero byte gives 2061.
    return std::atoi(reinterpret_cast<const char*>(&ram(kFirstToken + 1)));
}

void Machine::jump(uint16_t address) {
    ConfigurationMap registers;
    registers.setInt("ProgramCount", address);
    // Drops the instruction under way before the program counter changes, so that its remaining
    // cycles do not run on from the new address.
    computer_->getCPU()->abortInstruction();
    computer_->getCPU()->loadState(&registers);
}

void Machine::write(uint16_t address, const std::vector<uint8_t>& bytes) {
    for (const uint8_t byte : bytes) write(address++, byte);
}

std::string Machine::screenText() {
    std::string text;
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) text += asciiOf(ram(kScreen + row * kColumns + column));
        // On a blank first row nothing is found, and npos + 1 is 0, which empties the text. On
        // later rows the search stops at the previous newline.
        text.erase(text.find_last_not_of(' ') + 1);
        text += '\n';
    }
    return text;
}

// Frames that ended before this have no layers, and Frame::layer throws on them.
void Machine::keepLayers() {
    keepsLayers_ = true;
    computer_->getVIC().setRenderMode(true);
}

void Machine::saveFrame(const std::string& path) {
    trace().writeFrameBitmap(path.c_str(), finished_.composite.data(), finished_.width, finished_.height);
}

void Machine::frameLine(int line, int width, uint8_t* row) {
    std::copy_n(row, width, &drawing_.composite.at(line * kPlaneStride));
}

void Machine::frameEnd(int width, int height, int, uint8_t* planes) {
    drawing_.width = width;
    drawing_.height = height;
    if (keepsLayers_) drawing_.layers.assign(planes, planes + Frame::kLayers * kPlaneSize);
    // The swap reuses both buffers. A reference from frame() therefore shows the new picture after
    // each frame end.
    std::swap(drawing_, finished_);
    std::ranges::fill(drawing_.composite, 0);  // a frame of the other standard would show through
    ++frames_;
}

}  // namespace zelk::test
