#pragma once

#include <cstdint>

#include "framework/memory.hpp"

namespace zelk {

/// Where an entry went in memory. An image that injects nothing gives the defaults.
struct InjectResult {
    uint32_t start = 0;
    uint32_t end = 0;   ///< exclusive
    bool done = false;  ///< a program was copied, so BASIC's end pointer should follow
};

/// Whatever a front end mounts: a disc, a program, a tape or a cartridge.
class IDisc : Pinned {
public:
    virtual ~IDisc() = default;

    /// Starts the list of entries again. A disc also goes into its drive.
    virtual void resetEntry() = 0;
    /// The name of the next entry, which stays the image's, or null at the end.
    virtual const char* nextEntry() = 0;
    /// Copies an entry into `memory`, the computer's RAM. A cartridge plugs itself in.
    virtual InjectResult injectEntry(int index, NativeMemory& memory) = 0;
    /// Whether the image holds data.
    virtual bool isValid() const = 0;

    /// Deletes an image that is held by its handle alone.
    void release() { delete this; }
};

}  // namespace zelk
