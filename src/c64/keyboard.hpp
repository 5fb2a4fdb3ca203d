#pragma once

#include <array>
#include <cstdint>

#include "c64/key_matrix.hpp"
#include "c64/typing_queue.hpp"
#include "framework/device.hpp"

namespace zelk {

/// The 8 by 8 matrix of switches between CIA 1's two ports, and a queue that types on it.
class Keyboard final : public NativeDevice {
public:
    /// What getOutputPins gives: the bits that are pulled low on port A, or on port B. The queue reports to
    /// onOutputChanged as kTyping: 1 from when it takes a text until its last action, and 0 from then on.
    enum PinGroup : uint32_t { kColumns = 0, kRows = 1, kTyping = 2 };

    explicit Keyboard(TraceContext* trace);

    void reset();

    /// Every key at a crossing of these bits.
    void pressKeys(uint32_t rowBits, uint32_t columnBits) { setKeys({uint8_t(rowBits), uint8_t(columnBits)}, true); }
    void releaseKeys(uint32_t rowBits, uint32_t columnBits) { setKeys({uint8_t(rowBits), uint8_t(columnBits)}, false); }
    /// One key by its indexes. Any outside 0 to 7 changes nothing.
    void setKey(int row, int column, bool pressed);

    /// Replaces the text being typed, and lets go of the keys that were down for that.
    void typeText(const char* text);
    bool isTyping() const { return !queue_.isIdle(); }

    void clock() override {
        if (queue_.tick()) [[unlikely]] {
            typeNext();
        }
    }

    // The bits that the CIA drives low.
    void setColumnsDriven(uint8_t bits) { columnsDriven_ = bits; }
    void setRowsDriven(uint8_t bits) { rowsDriven_ = bits; }

    void setInputPins(uint32_t, uint8_t, uint8_t) override {}
    uint32_t getOutputPins(uint32_t group) override;

    /// The queue is not saved, so neither are the keys that only it would release.
    void describeState(StateArchive& state) override;

private:
    using Matrix = std::array<uint8_t, kMatrixSize>;  ///< column bits, by row

    void setKeys(KeySet keys, bool pressed);
    void setRow(int row, uint8_t columns, bool pressed);
    void typeNext();
    void reportTyping() { notifyOutput("Typing", kTyping, isTyping(), 1); }

    TypingQueue queue_;
    Matrix pressed_{};
    Matrix typed_{};  ///< those of pressed_ that the queue holds down
    uint8_t rowsDriven_ = 0;
    uint8_t columnsDriven_ = 0;
};

}  // namespace zelk
