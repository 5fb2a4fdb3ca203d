#pragma once

#include <array>
#include <memory>

#include "c64/computer.hpp"
#include "drive/disc_drive.hpp"
#include "framework/system_clock.hpp"

namespace zelk {

/// The machines that a server controls. It holds a share of each, since a front end may delete them first; such a
/// machine is silent, and never comes back onto the clock. All of it is used under the machine lock.
struct MachineControls {
    std::shared_ptr<Computer> computer;
    std::shared_ptr<SystemClock> clock;
    std::array<std::shared_ptr<DiscDrive1541>, 2> drives;  ///< either may be null

    bool hasComputer() const;
    void setPaused(bool paused) const { computer->getTraceContext().setPaused(paused, "User"); }

    /// A drive counts as on while it is on the clock.
    bool isOn(const DiscDrive1541& drive) const;
    void setDrivePower(uint8_t deviceNumber, bool on) const;

    /// Resets every system on the clock, which is parked for that.
    void resetSystems(bool hard) const;

    /// Gives the info events of all of them to `sink` where they go to `only` now, or everywhere without `only`.
    void setInfoSink(IInfoCallback* sink, const IInfoCallback* only = nullptr) const;
};

}  // namespace zelk
