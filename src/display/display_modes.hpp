#pragma once

#include <optional>
#include <vector>

#include "platform/window/display.hpp"

namespace zelk {

struct DisplayModeEntry {
    platform::VideoMode mode;
    bool stereo;

    bool isUsable() const { return mode.width >= 640 && mode.height >= 480; }
};

/// The modes that a display-mode index refers to. A stereo display has each of its modes twice.
class DisplayModeList {
public:
    DisplayModeList() = default;
    explicit DisplayModeList(const platform::DisplayInfo& display);

    /// The list that all windows share. It is empty until the first `refreshShared`.
    static DisplayModeList shared();
    static DisplayModeList refreshShared();

    bool hasStereo() const;
    std::optional<DisplayModeEntry> at(int index) const;

    /// The mode of that size with the nearest refresh rate, or -1. A negative size stands for the desktop's, and
    /// then a rate that is not positive does too.
    int find(int width, int height, int refreshNumerator, int refreshDenominator, bool stereo) const;

private:
    platform::VideoMode desktop_;
    std::vector<DisplayModeEntry> entries_;
};

}  // namespace zelk
