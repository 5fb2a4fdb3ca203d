#pragma once

#include <cstdint>
#include <deque>
#include <string_view>

#include "c64/expansion/expansion_device.hpp"

namespace zelk {

/// A MIDI cartridge: a 6850 serial chip between the processor and the host's MIDI ports. The machine lock guards its
/// queue and its transmit function, as it does all else.
class MIDI6850 final : public ExpansionDevice {
public:
    /// Is handed each byte as it starts to go out, on the emulation thread. 0 is success.
    using TransmitFunction = int (*)(void* context, const uint8_t* bytes, int count);

    MIDI6850(std::string_view name, uint32_t first, uint32_t last, int controlOffset, int statusOffset,
             int receiveOffset, int transmitOffset, int frequency, int irqLine, TraceContext* trace);

    /// Cartridges differ in where the registers lie among sixteen addresses, in their clock (0 is 500 kHz, 1 is 2 MHz)
    /// and in their interrupt (0 is IRQ, 1 is NMI, anything else none). A pending interrupt is released.
    void setRegisters(int controlOffset, int statusOffset, int receiveOffset, int transmitOffset, int frequency,
                      int irqLine);
    void setTransmitCallback(void* context, TransmitFunction function);
    /// The bytes reach the chip one by one at its rate. An overlong queue loses its oldest.
    void queueReceivedData(const uint8_t* bytes, size_t count);

    const char* getTypeName() const override { return "class MIDI6850"; }
    void describeState(StateArchive& state) override;
    uint8_t read(uint32_t address) override;
    void write(uint32_t address, uint8_t value) override;
    void clock() override;
    void setBusAvailable(bool available) override { ready_ = available; }

private:
    struct Wiring {
        int32_t controlOffset;
        int32_t statusOffset;
        int32_t receiveOffset;
        int32_t transmitOffset;
        int32_t frequency;
        int32_t irqLine;
    };

    uint8_t status() const;
    uint8_t readStatus();
    uint8_t takeReceivedByte();
    void writeControl(uint8_t value);
    void writeTransmitData(uint8_t value);
    void masterReset();
    void updateInterrupt();

    void receiveNextByte();
    void startTransmitting();
    void finishTransmitting();

    Wiring wiring_;
    bool ready_ = true;
    bool irqSet_ = false;
    bool clearToSend_ = false;
    bool carrierDetected_ = false;
    uint8_t transmitControl_ = 0;
    uint8_t wordSelect_ = 0;
    uint8_t divider_ = 0;
    int32_t cyclesPerByte_ = 256;

    bool receiveInterrupts_ = false;
    bool rxReady_ = false;
    bool overrun_ = false;
    uint8_t receiveData_ = 0;
    int32_t receiveDelay_ = 0;
    std::deque<uint8_t> queue_;

    bool transmitInterrupts_ = false;
    bool txReady_ = true;
    bool transmitting_ = false;
    uint8_t transmitData_ = 0;
    int32_t transmitDelay_ = 0;
    TransmitFunction transmit_ = nullptr;
    void* transmitContext_ = nullptr;
};

}  // namespace zelk
