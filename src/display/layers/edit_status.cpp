/*
 * Formats the editor's state as four lines of text, each made by a helper that only reads the
 * editor. Values and the group's name come from the editor's copy of the selected group, while the
 * group's number and the count come from the layer itself.
 */
#include "display/layers/edit_status.hpp"

namespace zelk {
namespace {

std::string selectionLine(const LayerEditor& editor, const Texts& texts) {
    // The first name stands for no layer: -1 gives index 0, and layer 3 gives index 4.
    const char* layer = texts.get(TextId::LayerNames, editor.getEditLayer() - LayerEditor::kNoLayer);
    const EditMode mode = editor.editMode();
    // `None` has no name in the list, so `RotateX`, which is 1, takes index 0.
    const char* modeName = mode == EditMode::None ? "-" : texts.get(TextId::EditModeNames, static_cast<int>(mode) - 1);
    const auto [x1, y1, x2, y2] = editor.selection();
    return formatText(texts.get(TextId::EditStatus), layer, modeName, x1, y1, x2, y2);
}

std::string valuesLine(const LayerTransformGroup& group, const Texts& texts) {
    return formatText(texts.get(TextId::EditValues), group.xTranspose, group.yTranspose, group.zTranspose, group.xRot,
                      group.yRot, group.zRot, group.zExpand);
}

std::string groupLine(const LayerEditor& editor, const Texts& texts) {
    // Without a layer the index below would be -1.
    if (editor.getEditLayer() == LayerEditor::kNoLayer) return {};
    const LayerTransformGroups& groups = editor.layers()[editor.getEditLayer()];
    return formatText(texts.get(TextId::GroupStatus), groups.getSelectedTransformGroupIndex() + 1,
                      groups.getTransformGroupCount(), editor.status().name.c_str());
}

std::string typedLine(const LayerEditor& editor) {
    if (!editor.shownValue()) return {};
    if (editor.editMode() == EditMode::None) return "No edit mode selected";
    // A typed 45 reads "45.0°" for a rotation and "45" for any other mode.
    return std::to_string(*editor.shownValue()) + (isRotation(editor.editMode()) ? ".0°" : "");
}

}  // namespace

EditStatus formatEditStatus(const LayerEditor& editor, const Texts& texts) {
    return {selectionLine(editor, texts), valuesLine(editor.status(), texts), groupLine(editor, texts),
            typedLine(editor)};
}

}  // namespace zelk
