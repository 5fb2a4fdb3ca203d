/*
 * Manages what is plugged into the expansion port and takes back a device's or cartridge's hold on
 * the computer when it leaves. Devices come and go through setDevice, which links the newcomer,
 * brings the derived flags up to date and detaches the old device with its interrupts and bus
 * request. A cartridge goes through setCartridge, and its chips appear in the ROM windows.
 * describeState saves all five windows, and after loading it releases interrupts that no device
 * stands behind.
 */
#include "c64/expansion/expansion_port.hpp"

#include <algorithm>

#include "c64/computer.hpp"
#include "c64/expansion/crt.hpp"
#include "c64/source_masks.hpp"

namespace zelk {
namespace {

constexpr std::array kPorts = {1, 2};

}  // namespace

// The derived part is already destroyed here, so the virtual calls made while unplugging reach
// ExpansionDevice's own versions.
ExpansionDevice::~ExpansionDevice() {
    if (port_) port_->unplug(*this);
}

ExpansionPort::ExpansionPort(Computer& computer, TraceContext* trace)
    : io1_("IO1", 0xDE00, 0xDEFF, source::kIo1, trace),
      io2_("IO2", 0xDF00, 0xDFFF, source::kIo2, trace),
      romLow_("ExtROM Low", trace),
      romHigh_("ExtROM High", trace),
      romUltimax_(*this, trace),
      computer_(computer) {}

bool ExpansionPort::has(const NativeDevice* device) const {
    // An empty window's device is null, so without the first test a null argument would seem to be
    // plugged in.
    return device && (device == &io1_ || device == &io2_ || device == io1_.getDevice() || device == io2_.getDevice());
}

void ExpansionPort::setDevice(int port, NativeDevice* device) {
    NativeDeviceIO* target = window(port);
    if (!target || target->getDevice() == device) return;

    auto* arriving = dynamic_cast<ExpansionDevice*>(device);
    // A device belongs to one port at a time. It must leave the old one before port_ is
    // overwritten, because that is the only link back to it.
    if (arriving && arriving->port_ && arriving->port_ != this) arriving->port_->unplug(*arriving);
    if (arriving) arriving->port_ = this;
    if (device) {
        device->setDeviceCallback(&computer_);
        device->setInterruptLines(computer_.getCPU());
    }

    NativeDevice* leaving = target->getDevice();
    target->setDevice(device);
    devices_[port - 1] = arriving;
    plugged_ = io1_.getDevice() || io2_.getDevice();
    computer_.setExtra(Computer::kPlugged, plugged_);
    // An observer slows every write to the RAM, so it has one only while a device asks.
    computer_.getRAM().setWriteCallback(anyDevice(&ExpansionDevice::watchesTrigger) ? this : nullptr);

    // One device may sit in both windows. It keeps its lines until it has left the second one too.
    if (leaving && !has(leaving)) detach(*leaving);
}

void ExpansionPort::detach(NativeDevice& device) {
    if (auto* leaving = dynamic_cast<ExpansionDevice*>(&device)) {
        leaving->abandonBus();
        leaving->port_ = nullptr;
    }
    device.setDeviceCallback(nullptr);
    device.setInterruptLines(nullptr);
    // The device's own access to the lines is cut first, so it can't raise them again. The release
    // goes straight to the processor and doesn't need that access.
    releaseInterrupts(device);
    reportBusRequest();
}

bool ExpansionPort::anyDevice(bool (ExpansionDevice::*test)() const) const {
    return std::ranges::any_of(devices_, [test](const ExpansionDevice* device) { return device && (device->*test)(); });
}

void ExpansionPort::unplug(const NativeDevice& device) {
    // Both windows are checked, without stopping at the first match, because the same device may
    // be in each.
    for (const int port : kPorts) {
        if (window(port)->getDevice() == &device) setDevice(port, nullptr);
    }
}

void ExpansionPort::setCartridge(CRT* cartridge) {
    // cartridge_ is already null while the old cartridge ejects itself. Plugging the same one in
    // again also passes through eject, so it starts empty.
    if (CRT* leaving = std::exchange(cartridge_, nullptr)) leaving->eject();
    cartridge_ = cartridge;
}

void ExpansionPort::unplugAll() {
    // The cartridge goes first and takes its latch with it, so the loop below doesn't meet that
    // device.
    setCartridge(nullptr);
    for (const ExpansionDevice* device : devices_) {
        if (device) unplug(*device);
    }
}

void ExpansionPort::releaseInterrupts(const NativeDevice& source) {
    computer_.getCPU()->clearIRQ(source.getSourceMask(), source.getName());
    computer_.getCPU()->clearNMI(source.getSourceMask(), source.getName());
}

void ExpansionPort::reportBusRequest() {
    // The devices share one request line, so it is worked out from those still plugged in. One
    // that leaves can't cancel a request that the other still holds.
    computer_.onOutputChanged(&io2_, "REU_DMA", Computer::kDmaRequest, anyDevice(&ExpansionDevice::holdsBus), 1);
}

void ExpansionPort::onWrite(NativeMemory*, uint32_t address, uint8_t value) {
    // While the observer is set, RAM writes to other addresses arrive here too and end at this
    // test.
    if (address != ExpansionDevice::kTriggerAddress) return;
    for (ExpansionDevice* device : devices_) {
        if (device && device->watchesTrigger()) device->write(address, value);
    }
}

void ExpansionPort::UltimaxWindow::write(uint32_t address, uint8_t value) {
    NativeRedirectMemory::write(address, value);
    port_.onWrite(this, address, value);
}

void ExpansionPort::describeState(StateArchive& state, bool busAvailable) {
    state.child("ROM-LOW", [this](StateArchive& child) { describeRomWindow(child, romLow_); });
    state.child("ROM-HIGH", [this](StateArchive& child) { describeRomWindow(child, romHigh_); });
    state.child("ROM-ULTIMAX", [this](StateArchive& child) { describeRomWindow(child, romUltimax_); });

    uint32_t keptSources = 0;
    for (const int port : kPorts) {
        NativeDeviceIO& io = *window(port);
        const bool found = state.child(io.getName(), io);
        if (!state.isLoading() || !io.getDevice()) continue;

        ExpansionDevice* device = devices_[port - 1];
        // A device keeps its interrupts if the state says nothing about its window, or if it
        // loaded its own part and didn't refuse it. Otherwise it stays plugged in, but drops its
        // transfer and is told the present state of the bus.
        if (!found || (io.loadedDevice() && !(device && device->refusedState()))) {
            keptSources |= io.getDevice()->getSourceMask();
        } else if (device) {
            device->abandonBus();
            device->setBusAvailable(busAvailable);
        }
    }
    if (!state.isLoading()) return;

    // No device would ever release what the state has on behalf of one that is absent or has refused it.
    for (const int port : kPorts) {
        if (!(keptSources & window(port)->getSourceMask())) releaseInterrupts(*window(port));
    }
    reportBusRequest();
}

// A window is saved as the bank and address of its chip, with -1 for an empty one. Loading looks
// the chip up in the plugged cartridge, and if it isn't there the state is rejected and the window
// stays as it was.
void ExpansionPort::describeRomWindow(StateArchive& state, NativeRedirectMemory& window) {
    constexpr int32_t kEmpty = -1;
    const auto* shown = dynamic_cast<const ExpansionMemory*>(window.getTarget());
    int32_t bank = shown ? static_cast<int32_t>(shown->getBank()) : kEmpty;
    uint32_t address = shown ? shown->getStart() : 0;
    bool current = shown && cartridge_ && cartridge_->getCurrentChip() == shown;
    if (!state.field("Bank", bank, {kEmpty, 0xFFFF}) || !state.field("Address", address, {0, 0xFFFF})) return;
    state.field("Current", current);

    if (state.isLoading()) {
        const auto chip = cartridge_ && bank != kEmpty ? cartridge_->findChip(bank, address) : nullptr;
        if (!chip && bank != kEmpty) {
            return state.reject("Bank", formatText("no plugged cartridge has bank %d at $%04X", bank, address));
        }
        window.setTarget(chip);
        if (cartridge_) cartridge_->followWindow(shown, current ? chip.get() : nullptr);
    }
    // The target is asked for again, because loading may just have changed it. Only writable chips
    // store their contents; the others have theirs from the cartridge's image.
    if (NativeMemory* chip = window.getTarget(); chip && chip->isWritable()) state.bytes("Data", chip->cells());
}

}  // namespace zelk
