/*
 * Acts on the computer, the clock and the drives of a server. Whether a machine was deleted is
 * read from the registry, since the shared pointers stay valid after it, and whether a drive is on
 * from its place on the clock.
 */
#include "runtime/remote/machine_controls.hpp"

#include "runtime/system_object.hpp"

namespace zelk {

namespace {

bool isDeleted(const System& system) {
    return !Registry::find<SystemObject>(handleOf(&system));
}

}  // namespace

bool MachineControls::hasComputer() const {
    return !isDeleted(*computer);
}

bool MachineControls::isOn(const DiscDrive1541& drive) const {
    for (size_t slot = 0; slot < SystemClock::kSlots; ++slot) {
        if (clock->getSystem(slot) == &drive) return true;
    }
    return false;
}

void MachineControls::setDrivePower(uint8_t deviceNumber, bool on) const {
    for (const auto& drive : drives) {
        if (!drive || isDeleted(*drive) || drive->getDeviceNumber() != deviceNumber) continue;
        // The clock must not run a drive that is off, so the drive joins after its power on and
        // leaves before its power off.
        if (on && !isOn(*drive)) {
            drive->powerOn();
            clock->addSystem(drive.get());
        } else if (!on && isOn(*drive)) {
            clock->removeSystem(drive.get());
            drive->powerOff();
        }
        return;
    }
}

void MachineControls::resetSystems(bool hard) const {
    const ClockPark park(*clock, "A reset");
    for (size_t slot = 0; slot < SystemClock::kSlots; ++slot) {
        if (System* system = clock->getSystem(slot)) system->reset(hard);
    }
}

void MachineControls::setInfoSink(IInfoCallback* sink, const IInfoCallback* only) const {
    const auto set = [&](auto* source) {
        // With `only`, a source that has since been given another sink keeps it.
        if (source && (!only || source->getInfoSink() == only)) source->setInfoSink(sink);
    };
    for (const auto& drive : drives) set(drive.get());
    set(computer.get());
    set(clock.get());
}

}  // namespace zelk
