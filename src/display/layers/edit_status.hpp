#pragma once

#include <array>
#include <string>

#include "display/layers/layer_editor.hpp"
#include "display/texts.hpp"

namespace zelk {

/// The editor's status: layer, mode and selection; the group's values; the group; the number being typed. The last two
/// are empty when there is nothing to say.
using EditStatus = std::array<std::string, 4>;

EditStatus formatEditStatus(const LayerEditor& editor, const Texts& texts);

}  // namespace zelk
