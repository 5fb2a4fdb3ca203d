#pragma once

#include <cstdint>

namespace zelk {

/// Whether an image that was just mounted, and injected where it is a cartridge, has given its machine something to
/// use: it holds data, a disc has at least one track in its drive, and a cartridge was taken by its reader. A disc
/// mounted without a drive has given nothing. Not for callbacks.
bool isImageUsable(uint64_t image);

/// Takes back what an image has given: unmounts it like unmoutDisc, and takes a disc out of its drive again. Not for
/// callbacks.
void withdrawImage(uint64_t image);

}  // namespace zelk
