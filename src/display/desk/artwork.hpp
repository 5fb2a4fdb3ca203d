#pragma once

#include "display/desk/key_layout.hpp"
#include "display/desk/picture.hpp"

// The pictures on the desk's models.
namespace zelk {

/// The upper half is the top of the cap and the lower half its front. The first pixel colours the other sides.
Picture paintKeyCap(platform::Font& font, const KeyDesc& key);

Picture paintNameplate(platform::Font& font);
Picture paintPowerLabel(platform::Font& font);
Picture paintDriveLabel(platform::Font& font);

/// Wood under a lamp, with the shadows of what stands on it. The top row is the far edge.
Picture paintDeskTop();

}  // namespace zelk
