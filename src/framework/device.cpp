/*
 * Supplies what devices share: pin calls that throw unless overridden, the merging of input
 * levels, the expansion window and the processor's port. The window passes accesses to the plugged
 * device, and without one drops writes and makes up the bytes read. The port keeps its input bits
 * from being changed by a data write, so its direction register must be right before its data is
 * written.
 */
#include "framework/device.hpp"

#include <array>

namespace zelk {

void NativeDevice::setInputPins(uint32_t, uint8_t, uint8_t) {
    throw PinError("No pins for device");
}

uint32_t NativeDevice::getOutputPins(uint32_t) {
    throw PinError("No pins for device");
}

uint32_t IDeviceCallback::applyInputs(NativeDevice* device, uint32_t group, uint32_t levels) {
    uint32_t value = 0;
    uint32_t mask = 0;
    // Later sources win on shared bits. From levels 0xFF, value 0x00 with mask 0x0F gives 0xF0,
    // then value 0x01 with mask 0x03 gives 0xF1. The loop ends only when getInput() returns false.
    for (uint32_t index = 0; getInput(device, group, index, value, mask); ++index) {
        levels = (levels & ~mask) | (value & mask);
    }
    return levels;
}

void NativeDeviceIO::describeState(StateArchive& state) {
    NativeDevice::describeState(state);
    // Cleared first, so that every early way out of a load reports that no device was reached.
    if (state.isLoading()) loadedDevice_ = false;

    // When saving, this is the plugged device's own name, so the mismatch below can arise only
    // when loading.
    std::string type = device_ ? device_->getTypeName() : "";
    if (!state.field("IODeviceType", type) || type.empty()) return;
    if (!device_) {
        ZELK_ERROR(trace(), Module::Global, "Load Configuration of[%s] failed, because the device is not instanciated",
                   type.c_str());
    } else if (type != device_->getTypeName()) {
        ZELK_ERROR(trace(), Module::Global,
                   "Load Configuration of[%s] failed, because the instanciated device is of worong type[%s]",
                   type.c_str(), device_->getTypeName());
    } else if (state.child("IODevice", *device_) && state.isLoading()) {
        loadedDevice_ = true;
    }
}

uint8_t NativeDeviceIO::read(uint32_t address) {
    if (device_) return device_->read(address);
    constexpr std::array<uint8_t, 7> kOpenBusBytes = {255, 255, 255, 255, 32, 132, 66};
    // The generator starts from its default seed, so each window repeats the same sequence: the
    // first draw, 48271, is 6 modulo 7 and reads as 66. Loading a state does not rewind it.
    return kOpenBusBytes[openBus_() % kOpenBusBytes.size()];
}

void NativeDeviceIO::write(uint32_t address, uint8_t value) {
    if (device_) device_->write(address, value);
}

CPUIOPort::CPUIOPort(std::string_view name, uint8_t direction, uint8_t data, TraceContext* trace)
    : NativeMemory(true, name, kDirection, kData, std::array{direction, data}, trace) {}

void CPUIOPort::describeState(StateArchive& state) {
    state.field("PortDirection", cell(kDirection));
    state.field("PortData", cell(kData));
    if (state.isLoading()) {
        // Sends the loaded cells through write() so that they take effect as writes do. The data
        // keeps its value, since old and new bits are the same.
        write(kDirection, cell(kDirection));
        write(kData, cell(kData));
    }
}

void CPUIOPort::write(uint32_t address, uint8_t value) {
    if (address == kDirection) {
        NativeMemory::write(address, value);
    } else if (address == kData) {
        const uint8_t outputs = cell(kDirection);
        // Only output bits take the new value. With direction 0x2F and data 0x37, writing 0x00
        // leaves 0x10.
        NativeMemory::write(address, (value & outputs) | (cell(kData) & ~outputs));
    }
}

const char* CPUIOPort::getAddressDescription(uint32_t address, bool) const {
    switch (address) {
        case kDirection: return "CPU-IO Port Direction";
        case kData: return "CPU-IO Port Data [0-2?RAM/ROM 3-5?Datasette]";
        default: return nullptr;
    }
}

}  // namespace zelk
