#include "runtime/registry.hpp"

#include <atomic>

namespace zelk {

uint64_t Registry::newHandle() {
    // Odd, unlike the address of a system, and too large to be hit by a stray small number.
    static std::atomic<uint64_t> next = 0x100'0000'0001;
    return next.fetch_add(2);
}

uint64_t Registry::add(std::shared_ptr<Object> object, uint64_t handle) {
    objects().emplace(handle, std::move(object));
    return handle;
}

void Registry::remove(uint64_t handle) {
    // Extracted first, since a destructor may call a front end, which may look things up.
    objects().extract(handle);
}

TraceLog* Registry::logOf(uint64_t handle) {
    const auto object = find<Object>(handle);
    return object ? object->log() : nullptr;
}

std::unordered_map<uint64_t, std::shared_ptr<Object>>& Registry::objects() {
    // Never destroyed: a program may exit while its clock runs, and static objects may own machines.
    static auto& objects = *new std::unordered_map<uint64_t, std::shared_ptr<Object>>;
    return objects;
}

}  // namespace zelk
