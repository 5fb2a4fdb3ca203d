/*
 * Adds connections to a line, up to a fixed number, and saves or loads the level and the on state
 * of each.
 */
#include "c64/line_state.hpp"

#include <string>

namespace zelk {

void LineState::addConnection() {
    if (connections_ == kMaxConnections) return;
    ++connections_;
    setConnectionOff(connections_ - 1, false);
}

void LineState::describeState(StateArchive& state) {
    // Loading starts with all connections off, so those beyond the stored number stay off and the
    // loop only has to clear the bits of those stored as on.
    if (state.isLoading()) off_ = (1 << kMaxConnections) - 1;
    int stored = connections_;
    state.field("Connections", stored, {1, kMaxConnections});
    for (int connection = 0; connection < stored; ++connection) {
        bool released = getLevel(connection);
        bool on = !isConnectionOff(connection);
        state.field(("S" + std::to_string(connection)).c_str(), released);
        state.field(("C" + std::to_string(connection)).c_str(), on);
        setLevel(connection, released);
        if (on) off_ &= ~(1 << connection);
    }
}

}  // namespace zelk
