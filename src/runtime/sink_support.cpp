// The framework's services in the form in which they are exported.

#include "framework/palette.hpp"
#include "runtime/calls.hpp"
#include "zelk/runtime.hpp"

namespace ZelkRuntime {

// Wraps the internal guard, which lives exactly as long as the exported object that owns this.
struct MachineGuard::Held {
    zelk::MachineGuard guard;
};

MachineGuard::MachineGuard() : held_(std::make_unique<Held>()) {}
// Defined after Held, because destroying what held_ owns needs the complete type.
MachineGuard::~MachineGuard() = default;

struct MachineRelease::Released {
    zelk::MachineRelease release;
};

MachineRelease::MachineRelease() : released_(std::make_unique<Released>()) {}
MachineRelease::~MachineRelease() = default;

bool MachineRelease::cancelled() {
    return zelk::MachineRelease::cancelled();
}

void logError(uint64_t system, const std::string& message) {
    zelk::shielded([&] {
        // Taken before the lookup, so that finding the log and writing to it happen under one hold
        // of the guard.
        const zelk::MachineGuard guard;
        zelk::logErrorTo(zelk::Registry::logOf(system), message);
    });
}

void logDebug(uint64_t system, int module, const std::string& message) {
    if (module < 0 || module >= zelk::TraceLog::kModules) return;
    zelk::shielded([&] {
        const zelk::MachineGuard guard;
        // A handle without a log drops the message.
        if (zelk::TraceLog* log = zelk::Registry::logOf(system)) {
            // The "%s" keeps percent signs in the message from being read as format directives.
            ZELK_DEBUG(*log, static_cast<zelk::Module>(module), "%s", message.c_str());
        }
    });
}

const std::array<uint32_t, 16>& palette() {
    return zelk::kPalette;
}

}  // namespace ZelkRuntime
