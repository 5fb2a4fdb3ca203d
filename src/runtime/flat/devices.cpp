/*
 * Makes expansion port devices, plugs them into computers and feeds the MIDI device. Each device
 * object shares ownership of the computer that made it and of the one it was last plugged into, so
 * neither can vanish while the device still refers to it. Plugging, removing and deleting happen
 * between cycles. Deleting unplugs the device first and then drops its handle.
 */
#include "c64/expansion/midi6850.hpp"
#include "c64/expansion/reu1750.hpp"
#include "runtime/machine_objects.hpp"
#include "zelk/runtime.hpp"

using namespace zelk;

namespace {

/// A device for the expansion port.
class DeviceObject : public Object {
public:
    explicit DeviceObject(std::shared_ptr<ComputerObject> maker) : maker_(std::move(maker)) {}

    virtual NativeDevice& device() = 0;
    // Messages go to the log of the computer that made the device, even while it is plugged into
    // another.
    TraceLog* log() override { return maker_->log(); }

    void plugInto(std::shared_ptr<ComputerObject> computer, int port) {
        // A device sits in one computer at a time, so moving it takes it out of the old one first.
        // Plugging into the same computer again skips this step.
        if (computer != host_) unplug();
        computer->system().insertPortDevice(port, device());
        host_ = std::move(computer);
    }

    void unplug() {
        // host_ stays set, so unplugging again repeats the request to the same port, and the host
        // lives on as long as this object keeps its share.
        if (host_) host_->system().getExpansionPort().unplug(device());
    }

private:
    std::shared_ptr<ComputerObject> maker_;  ///< whose log and bus it uses
    std::shared_ptr<ComputerObject> host_;   ///< to which it is wired, even when it has been unplugged
};

template <class Device>
class DeviceOfKind : public DeviceObject {
public:
    // The base part with the maker is built before device_ and destroyed after it, so the bus and
    // log that the arguments point to outlive the device.
    template <class... Arguments>
    explicit DeviceOfKind(uint64_t computer, Arguments... arguments)
        : DeviceObject(Registry::find<ComputerObject>(computer)), device_(arguments...) {}

    Device& device() override { return device_; }

private:
    Device device_;
};

using ReuObject = DeviceOfKind<REU1750>;

struct MidiObject final : DeviceOfKind<MIDI6850> {
    using DeviceOfKind::DeviceOfKind;

    void setTransmitCallback(void* context, ZelkMidiTransmitFunction function) {
        // Kept so that withdrawMidiTransmitCallback can tell whose callback is in place.
        transmitContext = context;
        device().setTransmitCallback(context, function);
    }

    const void* transmitContext = nullptr;
};

template <class Kind>
void deleteDevice(const char* operation, uint64_t device) {
    betweenCycles<Kind>(operation, device, [&](DeviceObject& object) {
        // The port must let go of the device before the registry drops it, or it could be left
        // pointing at a destroyed object.
        object.unplug();
        Registry::remove(device);
    });
}

}  // namespace

uint64_t createREU1750(uint64_t computer, int sizeKB) {
    return withComputer(computer, [&](Computer& self) -> uint64_t {
        TraceContext* trace = &self.getTraceContext();
        if (!REU1750::isValidSize(sizeKB)) {
            logErrorTo(trace, formatText("There is no RAM expansion of %d KB", sizeKB));
            return 0;
        }
        // The first argument is used to find the maker; the rest go to the REU1750 constructor
        // unchanged.
        return Registry::add(std::make_shared<ReuObject>(computer, "REU1750", self.getDatabus(), sizeKB, trace));
    });
}

void deleteREU1750(uint64_t device) {
    deleteDevice<ReuObject>(__func__, device);
}

uint64_t createMIDI6850(uint64_t computer, int baseAddress, int controlOffset, int statusOffset, int receiveOffset,
                        int transmitOffset, int frequency, int irqLine) {
    // A base address outside the bus gives handle 0 before the computer is even looked up.
    if (baseAddress < 0 || baseAddress >= Databus::kSize) return 0;
    return withComputer(computer, [&](Computer& self) {
        // The two values after the name are the start and end of the address range. A base of
        // 0xDE00 gives 0xDE00 and 0xDEFF.
        return Registry::add(std::make_shared<MidiObject>(
            computer, "MIDI6850", baseAddress & 0xFF00, baseAddress + 0xFF, controlOffset, statusOffset, receiveOffset,
            transmitOffset, frequency, irqLine, &self.getTraceContext()));
    });
}

void deleteMIDI6850(uint64_t device) {
    deleteDevice<MidiObject>(__func__, device);
}

void setMIDI6850Register(uint64_t device, int controlOffset, int statusOffset, int receiveOffset, int transmitOffset,
                         int frequency, int irqLine) {
    with<MidiObject>(device, [&](MidiObject& midi) {
        midi.device().setRegisters(controlOffset, statusOffset, receiveOffset, transmitOffset, frequency, irqLine);
    });
}

void insertPortDevice(uint64_t computer, int port, uint64_t device) {
    betweenCycles<DeviceObject>(__func__, device, [&](DeviceObject& object) {
        // If the computer is unknown, the device stays where it is.
        if (auto host = Registry::find<ComputerObject>(computer)) object.plugInto(std::move(host), port);
    });
}

void removePortDevice(uint64_t computer, int port) {
    // Works from the computer's side alone, so the device object still remembers this computer as
    // its host.
    betweenCycles<ComputerObject>(__func__, computer,
                                  [&](ComputerObject& object) { object.system().removePortDevice(port); });
}

void injectMidiData(uint64_t device, uint8_t byte) {
    injectMidiBuffer(device, &byte, 1);
}

void injectMidiBuffer(uint64_t device, const uint8_t* bytes, int count) {
    const auto data = spanOf(bytes, count);
    with<MidiObject>(device, [&](MidiObject& midi) { midi.device().queueReceivedData(data.data(), data.size()); });
}

void setMIDI6850OutCallback(uint64_t device, void* context, ZelkMidiTransmitFunction function) {
    const SettledGuard guard;
    with<MidiObject>(device, [&](MidiObject& midi) { midi.setTransmitCallback(context, function); });
}

void ZelkRuntime::withdrawMidiTransmitCallback(uint64_t device, const void* context) {
    const SettledGuard guard;
    with<MidiObject>(device, [&](MidiObject& midi) {
        // Clears the callback only while it still belongs to this context, so one that somebody
        // else has set since then stays in place.
        if (midi.transmitContext == context) midi.setTransmitCallback(nullptr, nullptr);
    });
}
