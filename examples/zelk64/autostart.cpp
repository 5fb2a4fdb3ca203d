#include "autostart.hpp"

#include <cctype>
#include <string_view>

#include "text_screen.hpp"

namespace zelk64 {

namespace {

// The typing queue is short and a new text replaces it, so it gets a piece at a time, and the time to type that.
constexpr size_t kCharactersAtOnce = 40;
constexpr uint32_t kCyclesPerKeyChange = 25'000;
constexpr std::string_view kTypedWithShift = "!\"#$%&'()<>?[]";

/// A cartridge need never show a prompt. It gets as long as the computer itself may take.
constexpr uint32_t kCartridgeStartCycles = 3'000'000;

}  // namespace

Autostart::Autostart(Machine& machine, const std::string& text)
    : machine_(machine), untyped_(machine.imageKind == ImageKind::Program ? "RUN\n" : "") {
    // The queue would type a small letter with Shift, which gives a graphic.
    for (const unsigned char character : text) untyped_ += static_cast<char>(std::toupper(character));
}

void Autostart::onFrame() {
    if (untyped_.empty()) return;
    if (!started_) {
        if (!isReady()) return;
        started_ = true;
        if (machine_.imageKind == ImageKind::Program) machine_.image.injectFile(machine_.computer, 0);
    }
    if (machine_.clock.getCurrentCycle() - typingFrom_ >= typingCycles_) typeSome();
}

bool Autostart::isReady() {
    if (machine_.imageKind == ImageKind::Cartridge && machine_.clock.getCurrentCycle() > kCartridgeStartCycles) {
        return true;
    }
    return readTextScreen(machine_.computer).find("\nREADY.") != std::string::npos;
}

void Autostart::typeSome() {
    const std::string piece = untyped_.substr(0, kCharactersAtOnce);
    untyped_.erase(0, piece.size());
    machine_.computer.sendAsciiText(piece);

    uint32_t keyChanges = 1;
    for (const char character : piece) keyChanges += kTypedWithShift.find(character) == std::string_view::npos ? 2 : 4;
    typingFrom_ = machine_.clock.getCurrentCycle();
    typingCycles_ = keyChanges * kCyclesPerKeyChange;
}

}  // namespace zelk64
