#pragma once

#include "c64/computer.hpp"

namespace zelk {

/// Sits in front of a computer's render screen and sample callback, and forwards every call to whichever are
/// installed at the time. Several taps on one computer form a chain. It is used under the machine lock.
class OutputTap : public IRenderScreen, public IAudioSampleCallback, Pinned {
public:
    void frameStart() override { nextScreen().frameStart(); }
    void frameLine(int line, int width, uint8_t* row) override { nextScreen().frameLine(line, width, row); }
    void frameEnd(int width, int height, int stride, uint8_t* planes) override {
        nextScreen().frameEnd(width, height, stride, planes);
    }

    bool addSample(uint16_t left, uint16_t right) override;
    void setSampleRate(int rate) override;

protected:
    explicit OutputTap(Computer& computer) : computer_(computer) {}

    /// After either, whoever is in front now is told that a frame starts, and the sample rate.
    void attach();
    void detach();

private:
    IRenderScreen& nextScreen() const { return next_ ? *next_ : *computer_.getVIC().getInstalledRenderScreen(); }
    IAudioSampleCallback* nextCallback() const { return next_ ? next_ : computer_.getSID().getSampleCallback(); }
    void relink();

    Computer& computer_;
    OutputTap* next_ = nullptr;
};

}  // namespace zelk
