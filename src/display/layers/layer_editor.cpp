/*
 * Applies edits to the selected group of the edit layer and keeps a copy of that group's rectangle
 * and values for display. Edits run through `change`, which does nothing without an edit layer and
 * refreshes the copy afterwards. Arrow keys and select-all meet in `applySelection`, stepped and
 * typed numbers in `storeValue`.
 */
#include "display/layers/layer_editor.hpp"

#include <algorithm>

namespace zelk {
namespace {

// How one edit mode finds and limits its value. The pointer to a member lets the same code step
// and store all of them. Stepping and typing have limits of their own: zTranspose can be stepped
// down to -999 but not typed below 0, and zExpand can be typed up to 200 but stepped only to 99.
struct EditedValue {
    int LayerTransformGroup::*member;
    int lowestStepped;
    int highestStepped;
    int highestTyped;  ///< From 0, since no sign can be typed.
};

/// By EditMode, from RotateX on.
constexpr EditedValue kEditedValues[] = {
    {&LayerTransformGroup::xRot, 0, kLargestAngle, kLargestAngle},
    {&LayerTransformGroup::yRot, 0, kLargestAngle, kLargestAngle},
    {&LayerTransformGroup::zRot, 0, kLargestAngle, kLargestAngle},
    {&LayerTransformGroup::xTranspose, 0, 999, 999},
    {&LayerTransformGroup::yTranspose, 0, 999, 999},
    {&LayerTransformGroup::zTranspose, -999, 999, 999},
    {&LayerTransformGroup::zExpand, 0, 99, 200},
};

// The mode must not be `None`, which would give index -1.
const EditedValue& valueOf(EditMode mode) {
    return kEditedValues[static_cast<int>(mode) - static_cast<int>(EditMode::RotateX)];
}

/// Moves one end of a range, which pushes the other end ahead of it.
void moveEnd(int& low, int& high, bool movesHigh, int step, int highest) {
    // A reference, so the clamped result lands in the range itself. If low and high are both 5 and
    // low moves up, low becomes 6, passes high, and both end at 6.
    int& moved = movesHigh ? high : low;
    moved = std::clamp(moved + step, 0, highest);
    if (low > high) low = high = moved;
}

PixelRect rectOf(const LayerEditor::Selection& selection) {
    return {selection.x1, selection.y1, selection.x2, selection.y2};
}

LayerEditor::Selection selectionOf(const PixelRect& rect) {
    return {rect.left, rect.top, rect.right, rect.bottom};
}

}  // namespace

void LayerEditor::change(const auto& action) {
    if (editLayer_ == kNoLayer) return;
    action(layers_[editLayer_]);
    copySelectedGroup();
}

LayerTransformGroup* LayerEditor::selectedGroup() {
    return editLayer_ == kNoLayer ? nullptr : layers_[editLayer_].getSelectedLayerTransformGroup();
}

void LayerEditor::copySelectedGroup() {
    // Without a selected group the old selection stays, and `addTransformGroup` can still use it.
    if (const LayerTransformGroup* group = selectedGroup()) {
        selection_ = selectionOf(group->rect);
        status_ = *group;
    }
}

// ---- Layers and groups ----------------------------------------------------------------------------------------------

void LayerEditor::editLayer(int layer) {
    // From -1, a step down gives -2 and so the last layer; a step up from the last layer gives
    // `kNoLayer`.
    editLayer_ = layer < kNoLayer ? kLayerCount - 1 : layer >= kLayerCount ? kNoLayer : layer;
    movesBottomRight_ = true;
    change([](LayerTransformGroups& groups) { groups.selectFirstGroup(); });
}

void LayerEditor::selectNextTransformGroup() {
    change([](LayerTransformGroups& groups) { groups.selectNextGroup(); });
}

void LayerEditor::selectPrevTransformGroup() {
    change([](LayerTransformGroups& groups) { groups.selectPrevGroup(); });
}

void LayerEditor::addTransformGroup() {
    change([this](LayerTransformGroups& groups) {
        groups.addTransformGroup(rectOf(selection_));
        groups.buildVertices();
    });
}

void LayerEditor::remTransformGroup() {
    change([](LayerTransformGroups& groups) {
        groups.remTransformGroup();
        groups.buildVertices();
    });
}

void LayerEditor::ResetSelection() {
    change([](LayerTransformGroups& groups) {
        groups.resetSelectedGroup();
        groups.transformSelectedGroup();
    });
}

// ---- The selection --------------------------------------------------------------------------------------------------

void LayerEditor::changeXSelection(int dx) {
    Selection moved = selection_;
    moveEnd(moved.x1, moved.x2, movesBottomRight_, dx, kWholeLayer.right);
    applySelection(moved);
}

void LayerEditor::changeYSelection(int dy) {
    Selection moved = selection_;
    // Rows count from the bottom, so y1, the top, is the high end, and moving the bottom right
    // corner moves the low one.
    moveEnd(moved.y2, moved.y1, !movesBottomRight_, dy, kWholeLayer.top);
    applySelection(moved);
}

void LayerEditor::selectAll(bool all) {
    applySelection(all ? selectionOf(kWholeLayer) : Selection{});
}

void LayerEditor::applySelection(const Selection& selection) {
    change([&](LayerTransformGroups& groups) {
        // Set here too, because `change` copies the rectangle back only if a group is selected.
        selection_ = selection;
        groups.setSelectedGroupRect(rectOf(selection));
        groups.buildVertices();
    });
}

// ---- Values ---------------------------------------------------------------------------------------------------------

void LayerEditor::stepValue(int step) {
    const LayerTransformGroup* group = selectedGroup();
    if (!group || mode_ == EditMode::None) return;

    // A preset may hold any number, so the step needs room.
    const EditedValue& edited = valueOf(mode_);
    int64_t value = int64_t{group->*edited.member} + step;
    // Angles go round: one below 0 gives `kLargestAngle`, and one above that gives 0. The sum is
    // made positive first, since the remainder of -1 would be -1.
    if (isRotation(mode_)) value = (value + kLargestAngle + 1) % (kLargestAngle + 1);
    // Brings back numbers from outside the stepped range. A zExpand typed as 150 becomes 99 at the
    // next step, up or down.
    storeValue(static_cast<int>(std::clamp<int64_t>(value, edited.lowestStepped, edited.highestStepped)));
}

void LayerEditor::setEditValue(int value) {
    // Comes before the check, so a refused number also disappears from the status.
    resetEditValue();
    if (selectedGroup() && mode_ != EditMode::None && value >= 0 && value <= valueOf(mode_).highestTyped) {
        storeValue(value);
    }
}

// Callers have made sure that there is a selected group and that the mode is not `None`.
void LayerEditor::storeValue(int value) {
    change([&](LayerTransformGroups& groups) {
        groups.getSelectedLayerTransformGroup()->*valueOf(mode_).member = value;
        mode_ == EditMode::ExpandZ ? groups.transformSelectedGroup() : groups.buildVertices();
    });
}

}  // namespace zelk
