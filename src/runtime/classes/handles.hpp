#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "framework/machine_lock.hpp"
#include "zelk/runtime.hpp"

namespace zelk {

/// Takes a handle from its owner for a function that deletes it between cycles. Inside a callback that function will
/// refuse, so there the owner keeps the handle for a later try.
inline uint64_t takeForDeletion(std::atomic<uint64_t>& handle) {
    return CallbackScope::active() ? handle.load() : handle.exchange(0);
}

/// A null drive gives a null handle.
inline std::vector<uint64_t> handlesOf(const std::vector<ZelkRuntime::DiscDrive*>& drives) {
    std::vector<uint64_t> handles;
    for (const auto* drive : drives) handles.push_back(drive ? drive->getSystemHandle() : 0);
    return handles;
}

}  // namespace zelk
