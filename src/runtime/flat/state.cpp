/*
 * Saves a clock, a computer and its drives into a configuration tree and loads them back. Both
 * entry points go through whileParked, which finds the tree and the clock, parks the clock and
 * only then runs save or load. Each part has its own context under a fixed key, and drives are
 * filed by device number. The keys and their nesting must agree between save and load.
 */
#include <optional>

#include "runtime/configuration_store.hpp"
#include "runtime/machine_objects.hpp"
#include "zelk/flat.h"

using namespace zelk;

namespace {

constexpr const char* kClockKey = "Clock";
constexpr const char* kComputerKey = "C64";
constexpr const char* kDrivesKey = "DiscDrives";
// Loading tries the keys Drive0 to Drive15, so a drive saved under a higher number would not be
// looked for.
constexpr int kDeviceNumbers = 16;

std::string driveKey(int deviceNumber) {
    return formatText("Drive%d", deviceNumber);
}

/// The handles that a state is saved from or loaded into.
struct Machines {
    uint64_t computer;
    // Only a view of the caller's array, which must stay alive until the call is over.
    std::span<const uint64_t> drives;
};

void save(ConfigurationMap& root, SystemClock& clock, const Machines& machines) {
    clock.saveState(root.createContext(kClockKey));
    if (const auto computer = Registry::find<ComputerObject>(machines.computer)) {
        computer->system().saveState(root.createContext(kComputerKey));
    }
    if (machines.drives.empty()) return;
    ConfigurationMap* drives = root.createContext(kDrivesKey);
    for (const uint64_t handle : machines.drives) {
        const auto drive = Registry::find<DriveObject>(handle);
        // The first handle without a drive ends the list, and those after it are not saved.
        if (!drive) break;
        drive->system().saveState(drives->createContext(driveKey(drive->system().getDeviceNumber())));
    }
}

// Matches by the device number stored in the context, not by position, so the handles may come in
// another order than when saving. A context with number 9 goes to the first drive that has number
// 9, and is skipped if there is none.
void loadDrive(ConfigurationMap* context, std::span<const uint64_t> drives) {
    int32_t deviceNumber = 0;
    if (!context || !context->getInt("DeviceNumber", deviceNumber)) return;
    for (const uint64_t handle : drives) {
        const auto drive = Registry::find<DriveObject>(handle);
        if (!drive || drive->system().getDeviceNumber() != deviceNumber) continue;
        drive->system().loadState(context);
        return;
    }
}

int load(ConfigurationMap& root, SystemClock& clock, const Machines& machines) {
    if (!root.getContext(kClockKey)) return ZELK_LOAD_NO_CLOCK_CONTEXT;
    clock.loadState(root.getContext(kClockKey));
    if (const auto computer = Registry::find<ComputerObject>(machines.computer)) {
        if (!root.getContext(kComputerKey)) return ZELK_LOAD_NO_COMPUTER_CONTEXT;
        computer->system().loadState(root.getContext(kComputerKey));
    }
    // Drives are optional: a tree without this context still loads with ZELK_LOAD_DONE.
    if (const ConfigurationMap* drives = root.getContext(kDrivesKey)) {
        for (int number = 0; number < kDeviceNumbers; ++number) {
            loadDrive(drives->getContext(driveKey(number)), machines.drives);
        }
    }
    return ZELK_LOAD_DONE;
}

/// Works on the tree with the clock parked. Gives the result of that, or the code of what stood in the way.
template <class Work>
int whileParked(const char* operation, uint64_t configuration, uint64_t clock, uint64_t computer, Work&& work) {
    // The optional separates a clock that would not park from the results of work. An empty one
    // becomes ZELK_LOAD_FAILED at the end.
    const auto attempt = [&]() -> std::optional<int> {
        const MachineGuard guard;
        // The store is a temporary that is gone after this statement, so it is not held while the
        // clock is being parked.
        const auto root = ConfigurationStore().find(configuration);
        if (!root) return ZELK_LOAD_NO_CONFIGURATION;
        const auto object = Registry::find<ClockObject>(clock);
        if (!object) return ZELK_LOAD_NO_CLOCK;

        // Declared after the guard and the clock object, so it is destroyed before them, and the
        // clock stays parked until work has returned.
        const ClockPark park(object->clock, operation, Registry::logOf(computer));
        if (!park) return std::nullopt;
        const ConfigurationStore trees;  // only now, since parking lets go of the machine lock
        return work(*root, object->clock);
    };
    return shielded(attempt).value_or(ZELK_LOAD_FAILED);
}

}  // namespace

void saveState(uint64_t configuration, uint64_t computer, uint64_t clock, const uint64_t* drives, int count) {
    whileParked(__func__, configuration, clock, computer, [&](ConfigurationMap& root, SystemClock& parked) {
        save(root, parked, {computer, spanOf(drives, count)});
        // Only there because whileParked expects a number; saveState reports no result to its
        // caller.
        return 0;
    });
}

int loadState(uint64_t configuration, uint64_t computer, uint64_t clock, const uint64_t* drives, int count) {
    return whileParked(__func__, configuration, clock, computer, [&](ConfigurationMap& root, SystemClock& parked) {
        return load(root, parked, {computer, spanOf(drives, count)});
    });
}
