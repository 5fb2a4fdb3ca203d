/*
 * Keeps a layer's list of groups with one selection, and turns them into a layout. Edits change
 * only the groups; `buildVertices` then lays out the unmoved layer and puts each group over it,
 * while `transformSelectedGroup` redoes a single one. Operations on the selected group do nothing
 * when there is none.
 */
#include "display/layers/layer_transform_groups.hpp"

#include <algorithm>

namespace zelk {
namespace {

// In blocks. Each layer stands right in front of the one before it.
constexpr int kVoxelDepth = 5;
// Equal to the depth, so unmoved layers touch: layer 0 spans z from 0 to 5, and layer 1 from -5 to
// 0.
constexpr int kLayerSpacing = 5;

}  // namespace

LayerTransformGroups::LayerTransformGroups(int layer) : layer_(layer) {
    buildVertices();
}

void LayerTransformGroups::selectFirstGroup() {
    selected_ = groups_.empty() ? -1 : 0;
}

void LayerTransformGroups::selectNextGroup() {
    // From -1 with no groups this is min(0, -1), so the selection stays -1.
    selected_ = std::min(selected_ + 1, getTransformGroupCount() - 1);
}

void LayerTransformGroups::selectPrevGroup() {
    selected_ = groups_.empty() ? -1 : std::max(selected_ - 1, 0);
}

void LayerTransformGroups::addTransformGroup(const PixelRect& rect) {
    if (getTransformGroupCount() == kMaxGroups) return;
    selected_ = getTransformGroupCount();
    groups_.push_back({.rect = rect, .name = "Group " + std::to_string(selected_)});
    // Needed because a new group's offsets start at 0, which is not the unmoved place.
    resetSelectedGroup();
}

void LayerTransformGroups::remTransformGroup() {
    if (!hasSelection()) return;
    groups_.erase(groups_.begin() + selected_);
    selected_ = getTransformGroupCount() - 1;
}

void LayerTransformGroups::resetSelectedGroup() {
    if (hasSelection()) putBack(groups_[selected_]);
}

void LayerTransformGroups::putBack(LayerTransformGroup& group) const {
    group.xRot = group.yRot = group.zRot = 0;
    group.xTranspose = kUnmovedX;
    group.yTranspose = kUnmovedY;
    group.zTranspose = -kLayerSpacing * layer_;
    group.zExpand = kVoxelDepth;
}

void LayerTransformGroups::setSelectedGroupRect(const PixelRect& rect) {
    if (hasSelection()) groups_[selected_].rect = rect;
}

void LayerTransformGroups::buildVertices() {
    LayerTransformGroup wholeLayer{.rect = kWholeLayer};
    putBack(wholeLayer);
    layout_.buildCubeVertices(wholeLayer);
    for (int index = 0; index < getTransformGroupCount(); ++index) layout_.transformGroup(index, groups_[index]);
}

void LayerTransformGroups::transformSelectedGroup() {
    if (hasSelection()) layout_.transformGroup(selected_, groups_[selected_]);
}

}  // namespace zelk
