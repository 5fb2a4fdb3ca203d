#pragma once

#include <cstdint>

#include "framework/state_archive.hpp"

namespace zelk {

/// A level as trace lines show it.
constexpr const char* levelText(bool released) {
    return released ? "Released" : "Low";
}

/// An open-collector line: released (true) unless a connection that is switched on pulls it low. Connection 0 is
/// there from the start, and a number that names no connection changes nothing.
class LineState {
public:
    static constexpr int kMaxConnections = 5;

    /// Adds a connection that is released and on, if there is room.
    void addConnection();

    /// Gives the line's level afterwards. `changed` is set if that is a new one, and never cleared.
    bool setLevel(int connection, bool released, bool* changed = nullptr) {
        const bool before = getBusLevel();
        assign(pulling_, connection, !released);
        const bool after = getBusLevel();
        if (changed && after != before) *changed = true;
        return after;
    }
    /// A connection's own output.
    bool getLevel(int connection) const { return !(pulling_ & bitOf(connection)); }
    bool getBusLevel() const { return !(pulling_ & ~off_); }
    /// The level that the line would have if the connection's output were `released`.
    bool getBusLevelWith(int connection, bool released) const {
        const uint8_t pulling = released ? pulling_ & ~bitOf(connection) : pulling_ | bitOf(connection);
        return !(pulling & ~off_);
    }

    void setConnectionOff(int connection, bool off) { assign(off_, connection, off); }
    /// From 0 to below kMaxConnections: for one that the line lacks, it is what the last loaded state said.
    bool isConnectionOff(int connection) const { return off_ >> connection & 1; }

    /// Loading keeps the number of connections, and switches off those that the state does not have.
    void describeState(StateArchive& state);

private:
    /// Connection 0 is always there, which spares the computer's own reads the test.
    uint8_t bitOf(int connection) const {
        return connection == 0 || static_cast<unsigned>(connection) < static_cast<unsigned>(connections_)
                   ? 1 << connection
                   : 0;
    }
    void assign(uint8_t& set, int connection, bool member) const {
        set = member ? set | bitOf(connection) : set & ~bitOf(connection);
    }

    int connections_ = 1;
    uint8_t pulling_ = 0;
    uint8_t off_ = 0;
};

}  // namespace zelk
