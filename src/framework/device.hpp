#pragma once

#include <random>
#include <stdexcept>

#include "framework/memory.hpp"

namespace zelk {

class NativeDevice;

/// A processor's interrupt inputs. Each source has a bit of its own, and a line is active while any source holds
/// it. The name is for trace lines.
class IInterruptLines {
public:
    virtual void setIRQ(uint32_t sourceMask, const char* sourceName) = 0;
    virtual void clearIRQ(uint32_t sourceMask, const char* sourceName) = 0;
    virtual void setNMI(uint32_t sourceMask, const char* sourceName) = 0;
    virtual void clearNMI(uint32_t sourceMask, const char* sourceName) = 0;

protected:
    ~IInterruptLines() = default;
};

/// The wiring of a machine, which only its system knows. Pin groups are numbered by each device.
class IDeviceCallback {
public:
    /// The bits of `mask` in the device's pin group take those of `value`.
    virtual void onOutputChanged(NativeDevice* device, const char* signalName, uint32_t group, uint32_t value,
                                 uint32_t mask) = 0;
    /// What source number `index` puts on the pin group; false when there is no such source.
    virtual bool getInput(NativeDevice* device, uint32_t group, uint32_t index, uint32_t& value, uint32_t& mask) = 0;
    /// `levels` after every source of getInput() on the pin group has had its say, in the order of their numbers. A
    /// wiring that has a pin group's sources at hand may answer for them in one go, as long as the result is the same.
    virtual uint32_t applyInputs(NativeDevice* device, uint32_t group, uint32_t levels);

protected:
    ~IDeviceCallback() = default;
};

/// Thrown by a device that is asked for a pin group it does not have.
class PinError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A memory-mapped chip: a memory with a clock, pins and an interrupt line.
class NativeDevice : public ObservedMemory {
public:
    NativeDevice(std::string_view name, uint32_t start, uint32_t end, uint32_t sourceMask, TraceContext* trace)
        : ObservedMemory(true, name, start, end, {}, trace), sourceMask_(sourceMask) {}

    virtual void clock() {}
    virtual void setBusAvailable(bool /*available*/) {}
    virtual void setInputPins(uint32_t group, uint8_t value, uint8_t mask);
    virtual uint32_t getOutputPins(uint32_t group);
    virtual void setNTSC(bool /*ntsc*/) {}

    /// What a saved state calls this kind of device when it is plugged into the expansion port.
    virtual const char* getTypeName() const { return "class NativeDevice"; }

    uint32_t getSourceMask() const { return sourceMask_; }
    IInterruptLines* getInterruptLines() const { return interruptLines_; }
    void setInterruptLines(IInterruptLines* lines) { interruptLines_ = lines; }
    IDeviceCallback* getDeviceCallback() const { return deviceCallback_; }
    void setDeviceCallback(IDeviceCallback* callback) { deviceCallback_ = callback; }

    void notifyOutput(const char* signalName, uint32_t group, uint8_t value, uint8_t mask) {
        if (deviceCallback_) deviceCallback_->onOutputChanged(this, signalName, group, value, mask);
    }

protected:
    /// `levels`, the device's own idea of a pin group, after every source on it has had its say.
    uint32_t queryInput(uint32_t group, uint32_t levels) {
        return deviceCallback_ ? deviceCallback_->applyInputs(this, group, levels) : levels;
    }

private:
    uint32_t sourceMask_;
    IInterruptLines* interruptLines_ = nullptr;
    IDeviceCallback* deviceCallback_ = nullptr;
};

/// An expansion-port window, IO1 or IO2. It forwards to the device plugged into it, which it does not own.
class NativeDeviceIO final : public NativeDevice {
public:
    using NativeDevice::NativeDevice;

    NativeDevice* getDevice() const { return device_; }
    void setDevice(NativeDevice* device) { device_ = device; }

    /// Loading never plugs or unplugs: it fills a device of the saved kind that is already there.
    void describeState(StateArchive& state) override;
    /// Whether the state loaded last reached a plugged device.
    bool loadedDevice() const { return loadedDevice_; }

    uint8_t read(uint32_t address) override;
    void write(uint32_t address, uint8_t value) override;
    void clock() override {
        if (device_) device_->clock();
    }
    void setBusAvailable(bool available) override {
        if (device_) device_->setBusAvailable(available);
    }

private:
    NativeDevice* device_ = nullptr;
    bool loadedDevice_ = false;
    std::minstd_rand openBus_;
};

/// The 6510's own port. Its write observer is told the data register as it results.
class CPUIOPort final : public NativeMemory {
public:
    static constexpr uint32_t kDirection = 0;
    static constexpr uint32_t kData = 1;

    CPUIOPort(std::string_view name, uint8_t direction, uint8_t data, TraceContext* trace);

    void describeState(StateArchive& state) override;
    void write(uint32_t address, uint8_t value) override;
    const char* getAddressDescription(uint32_t address, bool forWrite) const override;
};

}  // namespace zelk
