#pragma once

#include "vic/graphics_unit.hpp"

namespace zelk::vic {

/// Writes what the chip shows until a program has set it up: the character set with a ruler of digits along the top
/// and the left, a striped bitmap, and a dot for each sprite.
void writeTestPicture(Databus& video, const MemoryBases& bases);

}  // namespace zelk::vic
