/*
 * Keeps the taps of each computer linked in a chain that ends at the installed screen and sample
 * callback. Attaching and detaching change one shared list, from which the computer's links are
 * then rebuilt.
 */
#include "runtime/remote/output_tap.hpp"

#include <vector>

namespace zelk {

namespace {

/// In the order of attaching. Never destroyed: a program may exit while it serves clients.
std::vector<OutputTap*>& attachedTaps() {
    static auto& taps = *new std::vector<OutputTap*>;
    return taps;
}

}  // namespace

bool OutputTap::addSample(uint16_t left, uint16_t right) {
    IAudioSampleCallback* next = nextCallback();
    return next && next->addSample(left, right);
}

void OutputTap::setSampleRate(int rate) {
    if (IAudioSampleCallback* next = nextCallback()) next->setSampleRate(rate);
}

void OutputTap::attach() {
    attachedTaps().push_back(this);
    relink();
}

void OutputTap::detach() {
    std::erase(attachedTaps(), this);
    next_ = nullptr;
    relink();
}

void OutputTap::relink() {
    OutputTap* front = nullptr;
    for (OutputTap* tap : attachedTaps()) {
        // Each tap points to the one attached before it: after A, B and C the chain is C, B, A,
        // and without B it is C, A.
        if (&tap->computer_ == &computer_) tap->next_ = std::exchange(front, tap);
    }
    computer_.getVIC().setFrontRenderScreen(front);
    const CallbackScope scope;
    computer_.getSID().setFrontSampleCallback(front);
    computer_.getVIC().getRenderScreen()->frameStart();
}

}  // namespace zelk
