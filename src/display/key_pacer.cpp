#include "display/key_pacer.hpp"

#include "display/frame_hand_over.hpp"

namespace zelk {

void KeyPacer::noteChange(int key, bool down) {
    // The frame that is under way may be all but over, so it is the one after that which counts.
    Change& last = lastChanges_[key];
    if (last.down != down) last = {down, frames_.framesEnded() + 2};
}

bool KeyPacer::isUnseen(int key) const {
    const auto last = lastChanges_.find(key);
    return last != lastChanges_.end() && frames_.framesEnded() < last->second.seenAtFrame && frames_.framesFlow();
}

}  // namespace zelk
