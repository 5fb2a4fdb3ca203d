/*
 * Keeps the closed switches as column bits by row and works out from them which port lines are
 * pulled low. Key changes by callers and by the typing queue both go through setRow(), and typed_
 * marks those the queue made, so that they can be released with the text or left out of a saved
 * state.
 */
#include "c64/keyboard.hpp"

#include <bit>
#include <string>

#include "c64/source_masks.hpp"

namespace zelk {
namespace {

const char* actionText(bool pressed) {
    return pressed ? "Pressed" : "Released";
}

}  // namespace

Keyboard::Keyboard(TraceContext* trace) : NativeDevice("Keyboard", 0, 0, source::kKeyboard, trace) {}

void Keyboard::reset() {
    pressed_ = typed_ = {};
    rowsDriven_ = columnsDriven_ = 0;
    queue_.setText({});
    reportTyping();
}

void Keyboard::setRow(int row, uint8_t columns, bool pressed) {
    pressed_[row] = pressed ? pressed_[row] | columns : pressed_[row] & ~columns;
    // Any change takes the key over from the queue, so typeText() won't release a key that a
    // caller has pressed since.
    typed_[row] &= ~columns;
}

void Keyboard::setKeys(KeySet keys, bool pressed) {
    for (int row = 0; row < kMatrixSize; ++row) {
        if (!(keys.rows >> row & 1)) continue;
        setRow(row, keys.columns, pressed);
        for (int column = 0; column < kMatrixSize; ++column) {
            if (!(keys.columns >> column & 1)) continue;
            ZELK_INFO(trace(), Module::Keyboard, "%s[%s] Row[0x%02X] Col[0x%02X]", actionText(pressed),
                      kKeyNames[row][column], keys.rows, keys.columns);
        }
    }
}

void Keyboard::setKey(int row, int column, bool pressed) {
    if (row < 0 || row >= kMatrixSize || column < 0 || column >= kMatrixSize) return;
    setRow(row, 1 << column, pressed);
    ZELK_INFO(trace(), Module::Keyboard, "%s[%s] %d %d", actionText(pressed), kKeyNames[row][column], row, column);
}

void Keyboard::typeText(const char* text) {
    // Goes row by row, because one call with several rows and columns would release every crossing
    // of them.
    for (int row = 0; row < kMatrixSize; ++row) releaseKeys(1 << row, typed_[row]);
    queue_.setText(text ? text : "");
    reportTyping();
}

void Keyboard::typeNext() {
    const auto [key, press] = queue_.take();
    setKeys(key, press);
    // Must follow setKeys(), which clears this mark. A row bit of 0x04 gives index 2.
    if (press) typed_[std::countr_zero(key.rows)] |= key.columns;
    if (!isTyping()) reportTyping();
}

uint32_t Keyboard::getOutputPins(uint32_t group) {
    if (group != kColumns && group != kRows) throw PinError("No pin for device");
    uint32_t columns = columnsDriven_;
    uint32_t rows = rowsDriven_;
    // A closed switch works both ways: with W held, driving row bit 0x02 pulls column bit 0x02
    // low, and the reverse.
    for (int row = 0; row < kMatrixSize; ++row) {
        if (rowsDriven_ >> row & 1) columns |= pressed_[row];
        if (pressed_[row] & columnsDriven_) rows |= 1 << row;
    }
    return group == kColumns ? columns : rows;
}

void Keyboard::describeState(StateArchive& state) {
    state.field("RowInLevel", rowsDriven_);
    state.field("ColInLevel", columnsDriven_);
    for (int row = 0; row < kMatrixSize; ++row) {
        uint8_t held = pressed_[row] & ~typed_[row];
        if (state.field(("MatrixRow" + std::to_string(row)).c_str(), held) && state.isLoading()) {
            // A loaded key counts as pressed by a caller, so the queue's mark goes.
            pressed_[row] = held;
            typed_[row] = 0;
        }
    }
}

}  // namespace zelk
