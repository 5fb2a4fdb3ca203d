/*
 * Maps display-mode indices to modes and searches them by size and rate. The shared list sits
 * behind a mutex and is handed out by value, so an index found in a copy keeps its meaning there
 * when another thread refreshes the list.
 */
#include "display/display_modes.hpp"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace zelk {
namespace {

std::mutex sharedMutex;
DisplayModeList sharedList;

}  // namespace

DisplayModeList::DisplayModeList(const platform::DisplayInfo& display) : desktop_(display.current) {
    for (const platform::VideoMode& mode : display.modes) {
        entries_.push_back({mode, false});
        // On a stereo display, modes A and B become A, A stereo, B, B stereo, at indices 0 to 3.
        if (display.stereo) entries_.push_back({mode, true});
    }
}

DisplayModeList DisplayModeList::shared() {
    const std::lock_guard lock(sharedMutex);
    return sharedList;
}

DisplayModeList DisplayModeList::refreshShared() {
    // The display is queried before locking, so readers of the old list need not wait for it.
    const DisplayModeList list(platform::queryDisplay());
    const std::lock_guard lock(sharedMutex);
    return sharedList = list;
}

bool DisplayModeList::hasStereo() const {
    return std::ranges::any_of(entries_, &DisplayModeEntry::stereo);
}

std::optional<DisplayModeEntry> DisplayModeList::at(int index) const {
    if (index < 0 || index >= std::ssize(entries_)) return std::nullopt;
    return entries_[index];
}

int DisplayModeList::find(int width, int height, int refreshNumerator, int refreshDenominator, bool stereo) const {
    // 60000 over 1001 gives 59.94. The -1 marks an unknown rate and avoids a division by zero.
    double rate = refreshDenominator > 0 ? static_cast<double>(refreshNumerator) / refreshDenominator : -1;
    if (width < 0 || height < 0) {
        width = desktop_.width;
        height = desktop_.height;
        if (rate <= 0) rate = desktop_.refreshRate;
    }
    if (rate <= 0) return -1;

    int nearest = -1;
    double smallestDifference = 100;
    for (int index = 0; index < std::ssize(entries_); ++index) {
        const auto& [mode, isStereo] = entries_[index];
        const double difference = std::abs(mode.refreshRate - rate);
        // The rate must be less than 100 away, and the first of equals wins. For 59.94, a mode at
        // 60 beats one at 75.
        if (mode.width == width && mode.height == height && isStereo == stereo && difference < smallestDifference) {
            nearest = index;
            smallestDifference = difference;
        }
    }
    return nearest;
}

}  // namespace zelk
