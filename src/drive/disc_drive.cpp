/*
 * Builds the drive's memory map and runs its parts cycle by cycle, the mechanism first, then the
 * processor, then the two VIAs. `usualCycle_` keeps the common path short: while it is false, a
 * cycle first lets the bus catch up and checks whether NTSC leaves it out. Power, disc changes and
 * loaded states come in between cycles and adjust the flags that the wiring code relies on, such
 * as `outputsHeld_` and `discChange_`. Events go out to the front end by way of `raiseEvent` and
 * `tellInfoSink`.
 */
#include "drive/disc_drive.hpp"

#include <algorithm>

#include "drive/dos_annotations.hpp"
#include "drive/dos_tracer.hpp"
#include "drive/ports.hpp"

namespace zelk {
namespace {

// Each VIA has a bit of its own, since both report to the same interrupt lines of the processor.
constexpr uint32_t kVia1SourceMask = 1;
constexpr uint32_t kVia2SourceMask = 2;

// An NTSC computer runs at 1,022,727 Hz and the drive at 1 MHz. Leaving out one cycle in 45 keeps it near that.
constexpr uint32_t kNtscSkipInterval = 45;

void nameModules(TraceContext& trace) {
    // Modules up to `Sprite` get a placeholder first, and the calls below name those that the
    // drive has.
    for (int module = 0; module <= static_cast<int>(Module::Sprite); ++module) {
        trace.addModule(static_cast<Module>(module), "-");
    }
    trace.addModule(Module::Global, "Global", true);
    trace.addModule(Module::Cpu, "CPU");
    trace.addModule(Module::Memory, "Memory");
    trace.addModule(Module::Via, "VIA");
    trace.addModule(Module::Serial, "Serial");
}

// The directions are written before the callback and the interrupt lines are set, so these writes
// reach neither.
void wireVia(MOS6522& via, uint8_t outputsB, IDeviceCallback* wiring, IInterruptLines* interruptLines) {
    via.writeRegister(ViaRegister::DirectionB, outputsB);
    via.writeRegister(ViaRegister::DirectionA, 0xFF);
    via.setDeviceCallback(wiring);
    via.setInterruptLines(interruptLines);
}

}  // namespace

DiscDrive1541::DiscDrive1541(std::span<const uint8_t> romLow, std::span<const uint8_t> romHigh, uint8_t deviceNumber,
                             SerialBus* serialBus, std::string_view traceDirectory, std::string_view name)
    : System(name, traceDirectory),
      deviceNumber_(deviceNumber),
      serialBus_(serialBus),
      databus_(&getTraceContext()),
      cpu_(this, &databus_, &getTraceContext()),
      via1_("VIA1", 0x1800, 0x180F, kVia1SourceMask, &getTraceContext()),
      via2_("VIA2", 0x1C00, 0x1C0F, kVia2SourceMask, &getTraceContext()),
      ram_(true, "RAM", 0x0000, 0x07FF, {}, &getTraceContext()),
      ramMirror_(ram_),
      ramWrites_(ram_),
      romLow_(false, "Kernal", 0xC000, 0xDFFF, romLow, &getTraceContext()),
      romHigh_(false, "Kernal", 0xE000, 0xFFFF, romHigh, &getTraceContext()),
      mechanic_(deviceNumber, this, &getTraceContext()) {
    // Byte ready goes straight to `takeByteReady`, past `onOutputChanged`.
    mechanic_.setByteReadySink(&takeByteReady, this);
    updateUsualCycle();
    nameModules(getTraceContext());

    auto slot = slots_.begin();
    const auto map = [&](uint16_t first, uint16_t last, NativeMemory& read, NativeMemory& write) {
        *slot = {&read, &write};
        // The bus is given the address of an entry in `slots_`, which has room for exactly the six
        // calls below. A further range needs a larger array.
        databus_.map(first, last, &*slot++);
    };
    map(0x0000, 0x07FF, ram_, ramWrites_);
    // Writes to the mirror go through the same object as those to the RAM, which folds the address
    // back.
    map(0x0800, 0x0FFF, ramMirror_, ramWrites_);
    map(0x1800, 0x1BFF, via1_, via1_);
    map(0x1C00, 0x1FFF, via2_, via2_);
    map(0xC000, 0xDFFF, romLow_, romLow_);
    map(0xE000, 0xFFFF, romHigh_, romHigh_);

    wireVia(via1_, serial_port::kOutputs, this, &cpu_);
    wireVia(via2_, control_port::kOutputs, this, &cpu_);
    // From here on, clocking VIA 1 clocks both, so `clock` must not clock VIA 2 as well.
    via2_.shareCountdown(via1_);
    wirePortSources();
    annotateDos(databus_, getTraceContext());
    // Starts the drive as if a disc had just been taken out, with the name "-".
    ejectDisc();
}

DiscDrive1541::~DiscDrive1541() {
    ejectDisc();
}

void DiscDrive1541::describeState(StateArchive& state) {
    state.child("Serial", [this](StateArchive& lines) {
        lines.field("DataOut", serial_.dataOut);
        lines.field("ClockOut", serial_.clockOut);
        lines.field("DataIn", serial_.dataIn);
        lines.field("ClockIn", serial_.clockIn);
        lines.field("AtnIn", serial_.atnIn);
        lines.field("AtnAckn", serial_.atnAckn);
    });
    // The number is how a state finds its drive.
    if (!state.isLoading()) state.field("DeviceNumber", deviceNumber_);
    state.field("IsNTSC", ntsc_);
    // The line above may have loaded another `ntsc_`, on which the usual cycle depends.
    updateUsualCycle();
    state.field("DiscChange", discChange_);
    state.field("DiscChangeCycle", discChangeCycle_);
    state.field("PerformanceDelayTimeout", performance_.timeout);
    state.field("PerformanceDelay", performance_.delay);
    state.field("PerformanceDelayCounter", performance_.counter);
    state.field("ConnectionId", connectionId_, {-1, SerialBus::kMaxListeners});
    state.field("DiscImage", discImage_);
    state.field("CyclesCount", cycle_);
    state.child("Mechanics", mechanic_);
    state.child("MOS6502", cpu_);
    state.child("VIA1", via1_);
    state.child("VIA2", via2_);
    state.child("RAM", ram_);
    // Loading replaces the levels in `serial_`, so the next write to the port has to set its lines
    // even if they look unchanged.
    if (state.isLoading()) outputsHeld_ = false;
    // This needs the connection and the lines loaded above. DATA is given as `dataLevel()`,
    // because the ATN gate can hold it low while `dataOut` is released.
    if (state.isLoading() && serialBus_) serialBus_->restoreDevice(this, connectionId_, serial_.clockOut, dataLevel());
}

void DiscDrive1541::clock(uint32_t cycle) {
    cycle_ = cycle;
    if (!usualCycle_ && beginsSkippedCycle()) [[unlikely]] {
        return skipNtscCycle();
    }
    // The mechanism goes before the processor, so a byte that becomes ready sets the overflow flag
    // in time for the processor's turn in the same cycle.
    mechanic_.clock();
    // The cycle is taken again from where it is kept, so that no register has to hold it across the calls above.
    cpu_.clock(cycle_);
    via1_.clock();  // and VIA 2 with it
}

/// What the usual cycle leaves out: the bus if there is one, and whether NTSC leaves this cycle out.
bool DiscDrive1541::beginsSkippedCycle() {
    // Catching up comes before the update, since it can leave the bus with nothing waiting. An
    // NTSC drive, or one without a bus, comes through here on every cycle.
    if (serialBus_) serialBus_->catchUp(cycle_);
    updateUsualCycle();
    // 44 of 45 cycles are run, and 1,022,727 * 44 / 45 is very nearly 1,000,000.
    return ntsc_ && cycle_ % kNtscSkipInterval == 0;
}

[[gnu::flatten]] void DiscDrive1541::clockTurn(ClockTurn& turn) {
    // Naming the class makes this a direct call rather than a virtual one, so it can be inlined
    // into the loop.
    clockRound(turn, [this](uint32_t cycle) { DiscDrive1541::clock(cycle); });
}

// None of the drive's parts is clocked in such a cycle, though `cycle_` has already moved on.
void DiscDrive1541::skipNtscCycle() {
    ZELK_DEBUG(getTraceContext(), Module::Global, "Skipping cycle[%u] for NTSC", cycle_);
}

void DiscDrive1541::reset(bool hard) {
    if (hard) clearRam();
    cpu_.reset(hard);
    performance_.timeout = kPerformanceDelayTimeout;
}

void DiscDrive1541::powerOn() {
    if (serialBus_) serialBus_->setConnectionOff(connectionId_, false);
    reset(true);
    tellInfoSink(InfoType::DrivePower, std::array<uint8_t, 1>{1});
}

void DiscDrive1541::powerOff() {
    // The lines are released below without changing `serial_`, so the two no longer agree.
    outputsHeld_ = false;
    if (serialBus_) {
        serialBus_->setConnectionOff(connectionId_, true);
        serialBus_->setClockLine(connectionId_, true);
        serialBus_->setDataLine(connectionId_, true);
    }
    clearRam();
    mechanic_.setMotor(false);
    mechanic_.setLED(false);
    tellInfoSink(InfoType::DrivePower, std::array<uint8_t, 1>{0});
}

void DiscDrive1541::disconnect() {
    // The pointer is cleared before the bus is told, so nothing called during the detaching uses
    // the bus through it. A second call does nothing.
    SerialBus* bus = std::exchange(serialBus_, nullptr);
    updateUsualCycle();
    if (bus) bus->detachDevice(this);
}

void DiscDrive1541::clearRam() {
    std::ranges::fill(ram_.cells(), 0);
}

void DiscDrive1541::insertDisc(const char* name, std::span<const uint8_t> g64) {
    beginDiscChange();
    mechanic_.insert(g64);
    endInsertion(name);
}

void DiscDrive1541::insertEmptyDisc() {
    beginDiscChange();
    mechanic_.formatEmpty();
    endInsertion("Empty");
}

void DiscDrive1541::beginDiscChange() {
    // The write-protect sensor goes by these two. After a change at cycle 1,000,000 it reads as
    // covered up to cycle 1,250,000, and another change before then starts the wait anew.
    discChange_ = true;
    discChangeCycle_ = cycle_;
}

void DiscDrive1541::endInsertion(const char* name) {
    // A null name means that the disc was taken out, and is reported as 0.
    discImage_ = name ? name : "-";
    raiseInfo(static_cast<int>(DriveInfo::DiscInserted), name != nullptr);
}

void DiscDrive1541::raiseEvent(DriveInfo code, InfoType type, uint8_t value) {
    raiseInfo(static_cast<int>(code), value);
    // The sink gets four bytes here, the value first and then zeros, whereas the power events send
    // a single byte.
    tellInfoSink(type, std::array<uint8_t, 4>{value});
}

void DiscDrive1541::tellInfoSink(InfoType type, std::span<const uint8_t> data) {
    IInfoCallback* sink = getInfoSink();
    if (!sink) return;
    const CallbackScope scope;
    // The callers pass temporaries, so the data lasts only for the duration of this call.
    sink->info(type, deviceNumber_, data.data(), static_cast<uint32_t>(data.size()));
}

/// The mirror's addresses are those of the RAM, as the mirror itself would pass them on.
void DiscDrive1541::RamWrites::write(uint32_t address, uint8_t value) {
    // The end of the RAM, $07FF, serves as a mask: $0812 in the mirror becomes $0012.
    const uint32_t cell = address & getEnd();
    // The cell is stored first, so the trace sees the RAM with the new value in it.
    ram_.cell(cell) = value;
    TraceContext& trace = this->trace();
    if (trace.isOn(Module::Memory, TraceLevel::Info)) [[unlikely]] {
        traceDosWrite(trace, ram_.cells(), static_cast<uint16_t>(cell), value);
    }
}

}  // namespace zelk
