#pragma once

#include "display/layers/layer_editor.hpp"

// The keys of the layer editor, as virtual-key numbers. Any other key does nothing.
namespace zelk {

void sendEditKeyDown(LayerEditor& editor, int key, bool shift);
void sendEditKeyUp(LayerEditor& editor, int key);

}  // namespace zelk
