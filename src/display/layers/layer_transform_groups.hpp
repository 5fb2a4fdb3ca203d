#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "display/layers/layer_layout.hpp"

namespace zelk {

/// The groups of one layer, of which one may be selected. A change to them shows in `layout` only after
/// `buildVertices` or `transformSelectedGroup`.
class LayerTransformGroups {
public:
    static constexpr int kMaxGroups = 1000;

    explicit LayerTransformGroups(int layer);

    void selectFirstGroup();
    void selectNextGroup();
    void selectPrevGroup();

    /// -1 for none. After `load` it may lie beyond the last group.
    int getSelectedTransformGroupIndex() const { return selected_; }
    LayerTransformGroup* getSelectedLayerTransformGroup() { return hasSelection() ? &groups_[selected_] : nullptr; }
    const LayerTransformGroup* getSelectedLayerTransformGroup() const {
        return hasSelection() ? &groups_[selected_] : nullptr;
    }

    int getTransformGroupCount() const { return static_cast<int>(groups_.size()); }
    const std::vector<LayerTransformGroup>& groups() const { return groups_; }

    /// Colour indices that are drawn as nothing, or -1. Only a preset sets them.
    int getTransColor1() const { return transColor1_; }
    int getTransColor2() const { return transColor2_; }

    /// Adds a group that stays where it is cut out, and selects it. Does nothing at `kMaxGroups`.
    void addTransformGroup(const PixelRect& rect);

    /// Removes the selected group and selects the last one.
    void remTransformGroup();

    /// Puts the selected group back into its layer. Its scales stay.
    void resetSelectedGroup();
    void setSelectedGroupRect(const PixelRect& rect);

    /// Lays out the whole layer. Where groups overlap, the later one has the pixels.
    void buildVertices();

    /// Lays out only the selected group, which thereby has all its pixels until the next `buildVertices`.
    void transformSelectedGroup();

    const LayerLayout& layout() const { return layout_; }

    /// These take the handle of a preset's context "Layers". Whatever is loaded is kept within what can be drawn.
    void save(uint64_t layers) const;
    void load(uint64_t layers);

private:
    bool hasSelection() const { return selected_ >= 0 && selected_ < getTransformGroupCount(); }
    void putBack(LayerTransformGroup& group) const;

    int layer_;
    int selected_ = -1;
    std::vector<LayerTransformGroup> groups_;
    int transColor1_ = -1;
    int transColor2_ = -1;
    LayerLayout layout_;
};

/// Background graphics, background sprites, foreground graphics and foreground sprites.
struct Layers : std::array<LayerTransformGroups, kLayerCount> {
    Layers()
        : array{LayerTransformGroups(0), LayerTransformGroups(1), LayerTransformGroups(2), LayerTransformGroups(3)} {}
};

}  // namespace zelk
