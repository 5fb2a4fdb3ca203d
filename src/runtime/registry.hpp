#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "framework/trace_log.hpp"

namespace zelk {

/// What a handle of the flat interface stands for.
///
/// An object holds a share of those that it points into, as a drive does of its computer. Deleting a handle therefore
/// never leaves a pointer dangling: the object falls silent at once, and its memory goes with its last dependant.
class Object : Pinned {
public:
    virtual ~Object() = default;

    /// Where errors about this object go; null is standard error.
    virtual TraceLog* log() { return nullptr; }
};

/// The objects that have a handle. All of it is used under the machine lock.
class Registry {
public:
    /// A handle that is no address and is never given out again. This alone needs no lock.
    static uint64_t newHandle();

    /// Gives the handle.
    static uint64_t add(std::shared_ptr<Object> object, uint64_t handle = newHandle());
    static void remove(uint64_t handle);

    /// Null when the handle is dead or stands for something else.
    template <class Kind>
    static std::shared_ptr<Kind> find(uint64_t handle) {
        const auto found = objects().find(handle);
        return found != objects().end() ? std::dynamic_pointer_cast<Kind>(found->second) : nullptr;
    }

    template <class Kind>
    static std::vector<std::shared_ptr<Kind>> all() {
        std::vector<std::shared_ptr<Kind>> result;
        for (const auto& [handle, object] : objects()) {
            if (auto match = std::dynamic_pointer_cast<Kind>(object)) result.push_back(std::move(match));
        }
        return result;
    }

    /// Where errors about a handle go; null is standard error.
    static TraceLog* logOf(uint64_t handle);

private:
    static std::unordered_map<uint64_t, std::shared_ptr<Object>>& objects();
};

}  // namespace zelk
