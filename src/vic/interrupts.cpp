/*
 * Keeps the request and enable bits of the chip's interrupt sources and drives its IRQ line from
 * them. A request, an acknowledgement or a new enable mask changes its register first and then
 * calls updateIRQ, which acts only where the combined result flips. Bit 7 of requests_ remembers
 * that result between calls.
 */
#include "vic/interrupts.hpp"

#include "vic/events.hpp"

namespace zelk::vic {

namespace {

constexpr const char* kSourceName = "VIC";

struct SourceEvents {
    uint8_t source;
    Event asserted;
    Event released;
};

constexpr SourceEvents kSourceEvents[] = {
    {kRasterIrq, Event::RasterIrqOn, Event::RasterIrqOff},
    {kBackgroundCollisionIrq, Event::BackgroundCollisionIrqOn, Event::BackgroundCollisionIrqOff},
    {kSpriteCollisionIrq, Event::SpriteCollisionIrqOn, Event::SpriteCollisionIrqOff},
};

}  // namespace

void Interrupts::reset() {
    requests_ = enableFlags_ = 0;
    enabled_ = kUnusedEnableBits;
}

void Interrupts::request(uint8_t source) {
    requests_ |= source;
    updateIRQ(source);
}

void Interrupts::acknowledge(uint8_t value) {
    // The mask spares bit 7 even when 0xFF is written: updateIRQ has to find the old state there,
    // or it would see no change and leave the line set.
    requests_ &= ~(value & kAllIrqs);
    updateIRQ(kAllIrqs);
}

void Interrupts::enable(uint8_t value) {
    enabled_ = value | kUnusedEnableBits;
    enableFlags_ = value;
    updateIRQ(kAllIrqs);

    const auto onOff = [value](uint8_t source) { return value & source ? "On" : "Off"; };
    ZELK_INFO(trace_, Module::Vic, "IRQs: Rasterline[%s] S-B[%s] S-S[%s] Pen[%s]", onOff(kRasterIrq),
              onOff(kBackgroundCollisionIrq), onOff(kSpriteCollisionIrq), onOff(kLightPenIrq));
}

void Interrupts::updateIRQ(uint8_t cause) {
    // Without kAllIrqs the line could never fall: bit 7 of requests_ meets the unused enable bits,
    // which are always set, so 0x80 & 0xF0 would still count as pending.
    const bool pending = requests_ & enabled_ & kAllIrqs;
    if (pending == isRequested(kAsserted)) return;
    requests_ ^= kAsserted;
    for (const SourceEvents& events : kSourceEvents) {
        // A request records only its own source, while the other callers pass all, so one change
        // then records an event for each entry of the table.
        if (cause & events.source) record(trace_, pending ? events.asserted : events.released);
    }

    IInterruptLines* lines = chip_.getInterruptLines();
    if (!lines) return;
    if (pending) {
        lines->setIRQ(chip_.getSourceMask(), kSourceName);
    } else {
        lines->clearIRQ(chip_.getSourceMask(), kSourceName);
    }
}

void Interrupts::describeState(StateArchive& state) {
    state.field("InterruptEnabledMask", enabled_);
    state.field("InterruptRegister", requests_);

    // The enable bits once more, one by one. These have no effect.
    const auto describe = [&](const char* key, uint8_t source) {
        bool on = enableFlags_ & source;
        state.field(key, on);
        enableFlags_ = on ? enableFlags_ | source : enableFlags_ & ~source;
    };
    describe("RasterLineInterruptEnabled", kRasterIrq);
    describe("SpriteBackgroundColInterruptEnabled", kBackgroundCollisionIrq);
    describe("SpriteSpriteColInterruptEnabled", kSpriteCollisionIrq);
    describe("LightpenInterruptEnabled", kLightPenIrq);
}

}  // namespace zelk::vic
