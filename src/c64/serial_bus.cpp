/*
 * Joins the computer and the attached listeners through the open-collector lines ATN, Clock and
 * Data. A change by the computer takes effect on the lines at once, but listeners are merely told
 * that one is waiting, and passOn() delivers it later; heard_ keeps the computer's outputs as they
 * last heard them. A change of ATN's level is also reported immediately. What a listener does goes
 * through setLine(), which compares levels as the listeners know them.
 */
#include "c64/serial_bus.hpp"

#include <algorithm>
#include <utility>

#include "c64/source_masks.hpp"

namespace zelk {

SerialBus::SerialBus(TraceContext* trace) : NativeDevice("Serial Bus", 0, 0, source::kSerialBus, trace) {
    updateCPULines();
}

// Places are handed out in order, and the gap that detachDevice() leaves is not filled again.
bool SerialBus::attachDevice(IIEC* listener) {
    if (!listener || attachments_ == kMaxListeners) return false;
    listeners_[attachments_++] = listener;
    // The count is already raised, so the first listener gets connection 1, and 0 stays with the
    // computer. Each line adds a connection below to match.
    listener->setConnectionId(attachments_);
    for (LineState* line : lines()) line->addConnection();
    updateCPULines();
    // The newcomer missed the announcement of a change that is still waiting.
    if (pending_) listener->onChangeWaiting();
    return true;
}

int SerialBus::connectionOf(const IIEC* listener) const {
    const auto slot = std::ranges::find(listeners_, listener);
    // Detached places hold null, so a null listener could be found in one; the test rules that
    // out. kComputer means not attached.
    return listener && slot != listeners_.end() ? static_cast<int>(slot - listeners_.begin()) + 1 : kComputer;
}

bool SerialBus::detachDevice(IIEC* listener) {
    const int connection = connectionOf(listener);
    if (connection == kComputer) return false;
    // The place is emptied first, so the listener that leaves is not told of its own release.
    listeners_[connection - 1] = nullptr;
    notifyIfHeard(connection, [&] { releaseLines(connection); });
    return true;
}

void SerialBus::restoreDevice(IIEC* listener, int savedConnection, bool clockOut, bool dataOut) {
    int connection = connectionOf(listener);
    // The outputs are applied just when the place differs from the saved one.
    if (connection == kComputer || connection == savedConnection) return;

    // The saved place exists, so the two places are exchanged: a listener at 1 that was saved at 2
    // moves to 2, and the one there moves to 1. If nobody was there, place 1 is left empty and its
    // outputs are released.
    if (savedConnection > kComputer && savedConnection <= attachments_) {
        IIEC* other = std::exchange(listeners_[savedConnection - 1], listener);
        listeners_[connection - 1] = other;
        if (other) {
            other->setConnectionId(connection);
        } else {
            releaseLines(connection);
        }
        connection = savedConnection;
    } else if (savedConnection > attachments_ && savedConnection <= kMaxListeners) {
        // The state had more places than the bus has now. The listener stays where it is and takes
        // over the off switches that the loaded lines still hold for its old number.
        for (LineState* line : lines()) line->setConnectionOff(connection, line->isConnectionOff(savedConnection));
    }
    listener->setConnectionId(connection);
    clock_.setLevel(connection, clockOut);
    data_.setLevel(connection, dataOut);
    updateCPULines();
}

void SerialBus::releaseLines(int connection) {
    for (LineState* line : lines()) line->setLevel(connection, true);
    updateCPULines();
}

void SerialBus::setConnectionOff(int connection, bool off) {
    notifyIfHeard(connection, [&] {
        for (LineState* line : lines()) line->setConnectionOff(connection, off);
        updateCPULines();
    });
}

void SerialBus::setCPULines(uint32_t value) {
    // A set bit pulls its line low, so the outputs are the inverted bits.
    const bool atnOut = !(value & kAtnOut);
    const bool clockOut = !(value & kClockOut);
    const bool dataOut = !(value & kDataOut);
    ZELK_INFO(trace(), Module::Serial, "CPU->Lines: Atn[%s] Clock[%s] Data[%s]", levelText(atnOut), levelText(clockOut),
              levelText(dataOut));
    // The listeners are past the cycle of a change that they have not heard yet.
    const uint32_t cycle = *cycleSource_;
    // Must come before the outputs change, because passOn() hands over the present ones. Writes
    // within one cycle are merged into a single change.
    if (pending_ && cycle != changeCycle_) passOn();
    const bool atnBefore = atn_.getBusLevel();
    // Gives the level of the whole line, which can stay low after the computer lets go.
    const bool atn = atn_.setLevel(kComputer, atnOut);
    const bool clock = clock_.setLevel(kComputer, clockOut);
    const bool data = data_.setLevel(kComputer, dataOut);
    updateCPULines();
    ZELK_INFO(trace(), Module::Serial, "Lines: Atn[%s] Clock[%s] Data[%s]", levelText(atn), levelText(clock),
              levelText(data));
    changeCycle_ = cycle;
    updateWaiting();
    if (atn == atnBefore) return;
    for (IIEC* listener : attached()) {
        if (listener) listener->onAtnChanged(atn);
    }
}

void SerialBus::passOn() {
    // Cleared before anyone is called, so a listener that answers finds nothing waiting.
    pending_ = false;
    notifyIfHeard(kComputer, [this] { heard_ = computerOutputs(); });
}

bool SerialBus::setLine(LineState& line, bool heard, const char* name, int connection, bool released) {
    // An output that stays as it was changes no line, so nobody is told. The other lines stay as they are, so the
    // listeners hear a change when this one's level with the computer's output as they have it changes.
    const bool changes = line.getLevel(connection) != released;
    const bool before = line.getBusLevelWith(kComputer, heard);
    const bool level = line.setLevel(connection, released);
    updateCPULines();
    ZELK_VERBOSE(trace(), Module::Serial, "Connection[%d]->Line: %s[%s] -> Line[%s]", connection, name,
                 levelText(released), levelText(level));
    // If the listeners still have the computer's output as released, a listener pulling low is a
    // change to them, even though the computer may already hold the real line low.
    if (changes && line.getBusLevelWith(kComputer, heard) != before) notifyDevices(connection);
    return level;
}

void SerialBus::updateWaiting() {
    // Going back to the outputs already heard leaves nothing to deliver.
    pending_ = computerOutputs() != heard_;
    if (!pending_) return;
    for (IIEC* listener : attached()) {
        if (listener) listener->onChangeWaiting();
    }
}

// The listener that caused the change is told as well and can recognise itself by `source`.
void SerialBus::notifyDevices(int source) {
    // The levels are read afresh for each listener, since the one before may have answered.
    for (IIEC* listener : attached()) {
        if (!listener) continue;
        const auto [atn, clock, data] = levelsHeard();
        listener->onLinesChanged(source, atn, clock, data);
    }
}

void SerialBus::describeState(StateArchive& state) {
    state.child("ATN", atn_);
    state.child("Data", data_);
    state.child("Clock", clock_);
    // A state without them is one whose listeners had heard everything.
    if (state.isLoading()) heard_ = computerOutputs();
    state.child("Heard", [this](StateArchive& heard) {
        heard.field("Atn", heard_[0]);
        heard.field("Clock", heard_[1]);
        heard.field("Data", heard_[2]);
        heard.field("ChangeCycle", changeCycle_);
    });
    if (!state.isLoading()) return;
    updateCPULines();
    // Whether a change is waiting is not saved but follows from the loaded outputs and heard_.
    updateWaiting();
    for (IIEC* listener : listeners_) {
        if (listener) listener->onOutputsReplaced();
    }
    // A drive that has gone since the state was saved could never let go again.
    for (int slot = 0; slot < attachments_; ++slot) {
        if (!listeners_[slot]) releaseLines(slot + 1);
    }
}

}  // namespace zelk
