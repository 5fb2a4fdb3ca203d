/*
 * Register writes set up a transfer between the unit's memory and the bus, which starts at once or
 * on a later write to the trigger address. start() copies the base registers into working
 * addresses and a count, and clock() steps through these while the bus is available. finish() puts
 * them back into the base registers unless autoload is set, and may raise an interrupt, which a
 * read of the status register releases.
 */
#include "c64/expansion/reu1750.hpp"

#include <stdexcept>

#include "c64/computer.hpp"
#include "c64/source_masks.hpp"

namespace zelk {
namespace {

// The order matters: the bytes of one value are neighbours, lowest first, so an index minus that
// of the low byte is the byte number for byteOf() and setByte().
enum Register : uint8_t {
    kStatus,
    kCommand,
    kComputerLow,
    kComputerHigh,
    kReuLow,
    kReuHigh,
    kReuBank,
    kLengthLow,
    kLengthHigh,
    kIrqMask,
    kControl,
};

/// The interrupt mask has the upper three in the same places, with kInterrupt as its master switch.
enum StatusBit : uint8_t { kLargeChips = 0x10, kVerifyError = 0x20, kEndOfBlock = 0x40, kInterrupt = 0x80 };
constexpr uint8_t kIrqMaskBits = kInterrupt | kEndOfBlock | kVerifyError;

enum CommandBit : uint8_t { kTypeBits = 0x03, kAtOnce = 0x10, kAutoload = 0x20, kReserved = 0x40, kExecute = 0x80 };
constexpr uint8_t kCommandBits = kExecute | kAutoload | kAtOnce | kTypeBits;

enum ControlBit : uint8_t { kFixedReuAddress = 0x40, kFixedComputerAddress = 0x80 };
constexpr uint8_t kControlBits = kFixedReuAddress | kFixedComputerAddress;

/// Marks the byte that a swap holds between its two cycles.
constexpr uint16_t kSwapHeld = 0x100;

uint8_t byteOf(uint32_t value, uint32_t index) {
    return value >> 8 * index;
}

template <class T>
void setByte(T& target, uint32_t index, uint8_t value) {
    // Only the addressed byte changes: 0xAB as byte 1 of 0x1234 gives 0xAB34.
    target = (target & ~(0xFF << 8 * index)) | value << 8 * index;
}

size_t bytesFor(int sizeKB) {
    if (!REU1750::isValidSize(sizeKB)) throw std::invalid_argument(formatText("No REU has %d KB", sizeKB));
    return sizeKB * size_t{1024};
}

}  // namespace

REU1750::REU1750(std::string_view name, Databus* bus, int sizeKB, TraceContext* trace)
    : ExpansionDevice(name, 0xDF00, 0xDFFF, source::kIo2, trace),
      bus_(*bus),
      memory_(bytesFor(sizeKB)),
      status_(kLargeChips),
      control_(static_cast<uint8_t>(~kControlBits)) {}

uint8_t REU1750::read(uint32_t address) {
    switch (const uint32_t index = registerAt(address)) {
        case kStatus: return readStatus();
        case kCommand: return command_ & kCommandBits;
        case kComputerLow:
        case kComputerHigh: return byteOf(computerBase_, index - kComputerLow);
        case kReuLow:
        case kReuHigh:
        // Gives the wrapped address, not the one written: with 128 KB, 0x025000 reads back as
        // 0x005000.
        case kReuBank: return byteOf(reuBase(), index - kReuLow);
        case kLengthLow:
        case kLengthHigh: return byteOf(length_, index - kLengthLow);
        // The bits outside the mask read as ones, so a stored 0x80 gives 0x9F.
        case kIrqMask: return irqMask_ | ~kIrqMaskBits;
        case kControl: return control_ | ~kControlBits;
        default: return kUnmappedByte;
    }
}

uint8_t REU1750::readStatus() {
    // The copy comes first because the read clears all but kLargeChips: 0xD0 is returned and 0x10
    // stays. Peeking must change neither the status nor the interrupt line.
    const uint8_t status = status_;
    if (!trace().isPeeking()) {
        status_ &= kLargeChips;
        releaseInterrupt();
    }
    return status;
}

void REU1750::write(uint32_t address, uint8_t value) {
    // Starts a transfer only if one is waiting, with kExecute set and kAtOnce clear. A write here
    // never reaches the registers below.
    if (address == kTriggerAddress) {
        // A fetch that passes this address must not start itself again.
        if ((command_ & (kExecute | kAtOnce)) != kExecute || transferActive_) return;
        ZELK_INFO(trace(), Module::Global, "REU Start transfer delayed");
        return start();
    }

    const uint32_t index = registerAt(address);
    cells()[index] = value;
    switch (index) {
        case kCommand: return writeCommand(value);
        case kComputerLow:
        case kComputerHigh: return setByte(computerBase_, index - kComputerLow, value);
        case kReuLow:
        case kReuHigh:
        case kReuBank: return setByte(reuBaseAsWritten_, index - kReuLow, value);
        case kLengthLow:
        case kLengthHigh: return setByte(length_, index - kLengthLow, value);
        case kIrqMask:
            irqMask_ = value & kIrqMaskBits;
            if (irqMask_ == 0) releaseInterrupt();
            break;
        case kControl: control_ = value & kControlBits; break;
    }
}

void REU1750::writeCommand(uint8_t value) {
    command_ = value;
    if (!(value & kExecute)) return;
    if (value & kAtOnce) return start();
    ZELK_INFO(trace(), Module::Global, "REU Transfer delayed, wait for write access to 0xFF00");
}

void REU1750::releaseInterrupt() {
    if (IInterruptLines* lines = getInterruptLines()) lines->clearIRQ(getSourceMask(), "REU");
}

// Two bits give 0 to 3, the four enumerators in their order, so step() has a case for each. A
// command of 0x91 is a Fetch.
REU1750::Transfer REU1750::transferType() const {
    return static_cast<Transfer>(command_ & kTypeBits);
}

// Later writes to the address and length registers leave the working values alone, but each step
// still looks up the type and the fixed-address bits.
void REU1750::start() {
    notifyOutput("REU_DMA", Computer::kDmaRequest, 1, 1);
    transferActive_ = true;
    reuAddress_ = reuBase();
    computerAddress_ = computerBase_;
    swapByte_ = 0;
    count_ = length_;

    const Transfer type = transferType();
    if (type == Transfer::Fetch) {
        ZELK_INFO(trace(), Module::Global, "REU.Transfer(0x%04X) REU[0x%06X] -> CPU[0x%04X]", count_, reuAddress_,
                  computerAddress_);
    } else {
        const char* relation = type == Transfer::Stash ? "->" : type == Transfer::Swap ? "<->" : "==";
        ZELK_INFO(trace(), Module::Global, "REU.%s(0x%04X) CPU[0x%04X] %s REU[0x%06X]",
                  type == Transfer::Verify ? "Verify" : "Transfer", count_, computerAddress_, relation, reuAddress_);
    }
}

void REU1750::clock() {
    if (!transferActive_ || !ready_) return;
    // The end takes a clock of its own: 3 bytes need four clocks, or seven as a swap.
    if (count_ == 0) return finish();
    step();
}

void REU1750::step() {
    uint8_t& byte = memory_[reuAddress_];
    switch (transferType()) {
        case Transfer::Stash: byte = bus_.read(computerAddress_); break;
        case Transfer::Fetch: bus_.write(computerAddress_, byte); break;
        case Transfer::Swap:
            // A swap takes two cycles a byte. The first saves the unit's byte with the mark, so
            // that even a 0 shows as held (0x100), then overwrites it from the bus. The second
            // writes the saved byte out and lowers the count.
            if (swapByte_ & kSwapHeld) {
                bus_.write(computerAddress_, static_cast<uint8_t>(swapByte_));
                swapByte_ = 0;
                return advanceComputerAddress();
            }
            swapByte_ = byte | kSwapHeld;
            byte = bus_.read(computerAddress_);
            return advanceReuAddress();
        case Transfer::Verify:
            // The first difference ends the transfer early. The advances below still run, but
            // finish() has already stored its results and the next start() reloads the working
            // values.
            if (byte != bus_.read(computerAddress_)) {
                status_ |= kVerifyError;
                finish();
            }
            break;
    }
    advanceReuAddress();
    advanceComputerAddress();
}

void REU1750::advanceReuAddress() {
    // Wrapping by comparison works for sizes that are no power of two: with 3 KB, 0xBFF is
    // followed by 0. It keeps step() inside memory_.
    if (!(control_ & kFixedReuAddress) && ++reuAddress_ == size()) reuAddress_ = 0;
}

/// This is what completes a byte.
void REU1750::advanceComputerAddress() {
    if (!(control_ & kFixedComputerAddress)) ++computerAddress_;
    if (count_ != 0) --count_;  // a fetch into these very registers may have started an empty transfer
}

void REU1750::finish() {
    ZELK_INFO(trace(), Module::Global, "REU.Ready");
    // Drops kExecute but leaves the type and autoload bits, which are still read below.
    abandonBus();
    notifyOutput("REU_DMA", Computer::kDmaRequest, 0, 1);
    // Without autoload, 3 bytes from 0x1000 leave a base of 0x1003 and a length of 0. With it, the
    // registers are ready for a repeat.
    if (!(command_ & kAutoload)) {
        computerBase_ = computerAddress_;
        reuBaseAsWritten_ = reuAddress_;
        length_ = count_;
    }
    status_ |= kEndOfBlock;

    const bool verifying = transferType() == Transfer::Verify;
    const uint8_t cause = verifying ? kVerifyError : kEndOfBlock;
    // Needs the master switch, and the bit of the cause in both mask and status: after a stash,
    // mask 0xC0 and status 0x50 turn the status into 0xD0.
    if (!(irqMask_ & kInterrupt) || !(irqMask_ & status_ & cause)) return;
    status_ |= kInterrupt;
    if (IInterruptLines* lines = getInterruptLines()) {
        lines->setIRQ(getSourceMask(), verifying ? "REU Verify Failed" : "REU Transfer Done");
    }
}

void REU1750::abandonBus() {
    // Changes nothing unless a transfer is running, so a command that waits for the trigger stays
    // armed.
    if (std::exchange(transferActive_, false)) command_ &= ~(kExecute | kReserved);
}

void REU1750::describeState(StateArchive& state) {
    ExpansionDevice::describeState(state);

    auto storedSize = static_cast<int32_t>(size());
    state.field("MemorySize", storedSize);
    // The size is compared before the memory and the addresses are taken, since their extent and
    // ranges depend on it.
    refusedState_ = storedSize != std::ssize(memory_);
    if (refusedState_) {
        ZELK_ERROR(trace(), Module::Global, "The current REU size[%d] doesn't match the size to be loaded[%d]",
                   static_cast<int32_t>(size()), storedSize);
        return;
    }

    uint32_t lastAddress = size() - 1;
    uint32_t base = reuBase();
    state.bytes("Memory", std::span(memory_));
    state.field("TransferActive", transferActive_);
    state.field("Ready", ready_);
    state.field("AddressMask", lastAddress, {lastAddress, lastAddress});
    state.field("TransferReuAddress", reuAddress_, {0, lastAddress});
    state.field("TransferComputerAddress", computerAddress_);
    state.field("TransferCount", count_);
    state.field("SwapByte", swapByte_, {0, kSwapHeld | 0xFF});
    state.field("Status", status_);
    state.field("Command", command_);
    state.field("ComputerBase", computerBase_);
    // Only loading may store this. On saving, base is the wrapped form and would replace the
    // address as written.
    if (state.field("ReuBase", base, {0, lastAddress}) && state.isLoading()) reuBaseAsWritten_ = base;
    state.field("TransferLen", length_);
    state.field("IrqMask", irqMask_);
    state.field("Control", control_);
}

}  // namespace zelk
