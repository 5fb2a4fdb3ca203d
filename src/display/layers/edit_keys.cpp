/*
 * Turns key presses into calls on the layer editor, which holds all the state, including the
 * number being typed. Digits build that number up, Return hands it to `setEditValue` and Escape
 * drops it. Shift acts both as a key of its own, which chooses the corner to move, and as a
 * modifier of other keys.
 */
#include "display/layers/edit_keys.hpp"

#include <limits>

#include "platform/keys/virtual_keys.hpp"

namespace zelk {
namespace {

namespace vk = platform::vk;

/// A digit for which the number has no room is ignored.
void typeDigit(LayerEditor& editor, int digit) {
    const int typed = editor.shownValue().value_or(0);
    // The limit is 214748363, which with a 9 behind it gives 2147483639 and still fits an int.
    if (typed < std::numeric_limits<int>::max() / 10) editor.showEditValue(typed * 10 + digit);
}

}  // namespace

void sendEditKeyDown(LayerEditor& editor, int key, bool shift) {
    switch (key) {
        // Arrow keys move the top left corner from now on, until the release in `sendEditKeyUp` or
        // a change of layer gives them the bottom right one again.
        case vk::kShift: return editor.selectBottomRight(false);
        // With nothing typed, Return enters 0.
        case vk::kReturn: return editor.setEditValue(editor.shownValue().value_or(0));
        case vk::kEscape: return editor.resetEditValue();
        case vk::kPrior: return shift ? editor.editLayer(editor.getEditLayer() + 1) : editor.selectNextTransformGroup();
        case vk::kNext: return shift ? editor.editLayer(editor.getEditLayer() - 1) : editor.selectPrevTransformGroup();
        case vk::kLeft: return editor.changeXSelection(-1);
        case vk::kRight: return editor.changeXSelection(+1);
        // Rows count from the bottom, so up is +1 in the cases below.
        case vk::kUp: return editor.changeYSelection(+1);
        case vk::kDown: return editor.changeYSelection(-1);
        case vk::kInsert: return editor.addTransformGroup();
        case vk::kDelete: return editor.remTransformGroup();
        case vk::kOemPlus: return editor.editValueUp();
        case vk::kOemMinus: return editor.editValueDown();
        case 'A': return editor.selectAll(!shift);
        case 'E': return editor.setEditMode(EditMode::ExpandZ);
        case 'X': return editor.setEditMode(shift ? EditMode::RotateX : EditMode::TranslateX);
        case 'Y': return editor.setEditMode(shift ? EditMode::RotateY : EditMode::TranslateY);
        case 'Z': return editor.setEditMode(shift ? EditMode::RotateZ : EditMode::TranslateZ);
        // Shift matters for 0 alone; the other digits are typed either way.
        case '0': return shift ? editor.ResetSelection() : typeDigit(editor, 0);
        default:
            if (key >= '1' && key <= '9') typeDigit(editor, key - '0');
    }
}

void sendEditKeyUp(LayerEditor& editor, int key) {
    if (key == vk::kShift) editor.selectBottomRight(true);
}

}  // namespace zelk
