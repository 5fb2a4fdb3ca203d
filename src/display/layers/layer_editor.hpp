#pragma once

#include <optional>

#include "display/layers/layer_transform_groups.hpp"

namespace zelk {

/// Which value of the selected group is stepped or typed.
enum class EditMode { None, RotateX, RotateY, RotateZ, TranslateX, TranslateY, TranslateZ, ExpandZ };

constexpr bool isRotation(EditMode mode) {
    return mode >= EditMode::RotateX && mode <= EditMode::RotateZ;
}

/// The four layers with the state of their editor. Without an edit layer, nothing changes a group or the selection.
class LayerEditor {
public:
    static constexpr int kNoLayer = -1;

    /// The top left and the bottom right corner of the selection.
    struct Selection {
        int x1 = kWholeLayer.left;
        int y1 = kWholeLayer.top;
        int x2 = kWholeLayer.left;
        int y2 = kWholeLayer.top;
    };

    /// Whoever changes the layers calls `copySelectedGroup` afterwards.
    Layers& layers() { return layers_; }
    const Layers& layers() const { return layers_; }

    /// One step beyond either end of -1 to 3 leads to the other end.
    void editLayer(int layer);
    int getEditLayer() const { return editLayer_; }

    void selectNextTransformGroup();
    void selectPrevTransformGroup();
    void addTransformGroup();
    void remTransformGroup();

    /// Chooses the corner that the two members below move.
    void selectBottomRight(bool bottomRight) { movesBottomRight_ = bottomRight; }
    void changeXSelection(int dx);
    void changeYSelection(int dy);

    /// The whole layer, or else only its top left pixel.
    void selectAll(bool all);
    const Selection& selection() const { return selection_; }

    /// Puts the selected group back into its layer.
    void ResetSelection();

    void setEditMode(EditMode mode) { mode_ = mode; }
    EditMode editMode() const { return mode_; }
    void editValueUp() { stepValue(+1); }
    void editValueDown() { stepValue(-1); }

    void showEditValue(int value) { shownValue_ = value; }
    void resetEditValue() { shownValue_.reset(); }
    /// The number that is being typed.
    std::optional<int> shownValue() const { return shownValue_; }

    /// A value outside the range of the edit mode changes nothing.
    void setEditValue(int value);

    /// The selected group, or else the last one that was.
    const LayerTransformGroup& status() const { return status_; }

    /// Takes the selection and the status from the selected group, if there is one.
    void copySelectedGroup();

private:
    void change(const auto& action);
    LayerTransformGroup* selectedGroup();
    void applySelection(const Selection& selection);
    void stepValue(int step);
    void storeValue(int value);

    Layers layers_;
    int editLayer_ = kNoLayer;
    EditMode mode_ = EditMode::None;
    std::optional<int> shownValue_;
    Selection selection_;
    bool movesBottomRight_ = true;
    LayerTransformGroup status_;
};

}  // namespace zelk
