/*
 * Counts tenths of a second off machine cycles and compares the clock with an alarm time as each
 * tenth completes. Register values arrive as BCD, are held in binary and leave as BCD again.
 * Writes gather in written_, and the tenths write copies them all to the clock or the alarm, but
 * only after an hours write has stopped the clock.
 */
#include "c64/time_of_day.hpp"

namespace zelk {
namespace {

constexpr uint8_t kTenthsBits = 0x0F;
constexpr uint8_t kSixtiethsBits = 0x7F;
constexpr uint8_t kHoursBits = 0x1F;
constexpr uint8_t kPmBit = 0x80;

// The digits are not checked, so 0x7F gives 7 * 10 + 15 = 85, which is why the ranges in the state
// go beyond 59.
constexpr uint8_t fromBcd(uint8_t bcd) {
    return (bcd >> 4) * 10 + (bcd & 15);
}

constexpr uint8_t toBcd(uint8_t number) {
    return (number / 10 << 4) + number % 10;
}

/// Adds one, and gives whether that carries.
bool countUp(uint8_t& place, int last) {
    if (++place <= last) return false;
    place = 0;
    return true;
}

}  // namespace

void TimeOfDay::Time::addTenth() {
    // The && stops at the first place that does not carry, so the order must run from tenths to
    // hours.
    if (countUp(tenths, 9) && countUp(seconds, 59) && countUp(minutes, 59) && countUp(hours, 11)) pm = !pm;
}

void TimeOfDay::Time::describeState(StateArchive& state, const std::string& prefix) {
    state.field((prefix + "Sec").c_str(), seconds, {0, fromBcd(kSixtiethsBits)});
    state.field((prefix + "Minutes").c_str(), minutes, {0, fromBcd(kSixtiethsBits)});
    state.field((prefix + "Hours").c_str(), hours, {0, fromBcd(kHoursBits)});
    state.field((prefix + "PM").c_str(), pm);
}

void TimeOfDay::reset() {
    cycles_ = 0;
    stopped_ = false;
    clock_ = written_ = alarm_ = {};
}

void TimeOfDay::setNTSC(bool ntsc) {
    ntsc_ = ntsc;
    cyclesPerTenth_ = ntsc ? kNtscCyclesPerTenth : kPalCyclesPerTenth;
}

uint8_t TimeOfDay::readTenths() const {
    return toBcd(clock_.tenths);
}

uint8_t TimeOfDay::readSeconds() const {
    return toBcd(clock_.seconds);
}

uint8_t TimeOfDay::readMinutes() const {
    return toBcd(clock_.minutes);
}

uint8_t TimeOfDay::readHours() const {
    return toBcd(clock_.hours) | (clock_.pm ? kPmBit : 0);
}

void TimeOfDay::writeHours(uint8_t value) {
    stopped_ = true;
    written_.hours = fromBcd(value & kHoursBits);
    written_.pm = value & kPmBit;
}

void TimeOfDay::writeMinutes(uint8_t value) {
    written_.minutes = fromBcd(value & kSixtiethsBits);
}

void TimeOfDay::writeSeconds(uint8_t value) {
    written_.seconds = fromBcd(value & kSixtiethsBits);
}

void TimeOfDay::writeTenths(uint8_t value, bool toAlarm) {
    if (!stopped_) return;
    stopped_ = false;
    written_.tenths = fromBcd(value & kTenthsBits);
    (toAlarm ? alarm_ : clock_) = written_;
}

bool TimeOfDay::step() {
    if (stopped_ || ++cycles_ <= cyclesPerTenth_) return false;
    // The count is one over the limit here, so 1 remains: on PAL, 98526 becomes 1, and the next
    // tenth completes 98525 steps later.
    cycles_ -= cyclesPerTenth_;
    clock_.addTenth();
    return clock_ == alarm_;
}

void TimeOfDay::describeState(StateArchive& state) {
    state.field("NTSCCount", cyclesPerTenth_, {kPalCyclesPerTenth, kNtscCyclesPerTenth});
    state.field("IsNTSC", ntsc_);
    state.field("StopClock", stopped_);
    state.field("CyclesCountForTensSec", cycles_, {0, kNtscCyclesPerTenth});
    state.field("ClockTensSec", clock_.tenths, {0, kTenthsBits});
    // The tenths of written_ need no field, since writeTenths() sets them before it copies.
    state.field("AlarmTensSec", alarm_.tenths, {0, kTenthsBits});
    clock_.describeState(state, "Clock");
    written_.describeState(state, "Latch");
    alarm_.describeState(state, "Alarm");
}

}  // namespace zelk
