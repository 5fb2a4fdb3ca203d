#pragma once

#include <cstdint>
#include <map>

namespace zelk {

class FrameHandOver;

/// Keeps quick keystrokes from being lost. The machine runs in bursts and the window takes its events in batches, so a
/// key could go down and up again without one cycle between, and programs look at the keyboard only once a frame.
///
/// Keys are virtual-key numbers. The caller holds the machine lock.
class KeyPacer {
public:
    explicit KeyPacer(const FrameHandOver& frames) : frames_(frames) {}

    /// The computer has been told of this. The release of a key that it never had is ignored.
    void noteChange(int key, bool down);

    /// Whether the machine runs, and has yet to run a whole frame since that key changed.
    bool isUnseen(int key) const;

private:
    struct Change {
        bool down = false;
        uint64_t seenAtFrame = 0;
    };

    const FrameHandOver& frames_;
    std::map<int, Change> lastChanges_;
};

}  // namespace zelk
