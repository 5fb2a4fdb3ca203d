#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace zelk {

inline constexpr int kMatrixSize = 8;

/// A row is a bit of CIA 1's port B, a column one of its port A.
// clang-format off
inline constexpr std::array<std::array<const char*, kMatrixSize>, kMatrixSize> kKeyNames = {{
    {"DELETE",     "3",          "5", "7", "9", "+", "£",           "1"},
    {"RETURN",     "W",          "R", "Y", "I", "P", "*",           "<-"},
    {"CRSR Right", "A",          "D", "G", "J", "L", ";",           "CTRL"},
    {"F7",         "4",          "6", "8", "0", "-", "HOME",        "2"},
    {"F1",         "Z",          "C", "B", "M", ".", "Right Shift", "SPACE"},
    {"F3",         "S",          "F", "H", "K", ":", "=",           "C="},
    {"F5",         "E",          "T", "U", "O", "@", "^",           "Q"},
    {"CRSR Down",  "Left Shift", "X", "V", "N", ",", "/",           "STOP"},
}};
// clang-format on

/// Every key at a crossing of these rows and columns. A key code has the rows in its high byte.
struct KeySet {
    uint8_t rows = 0;
    uint8_t columns = 0;
};

/// The key code of RESTORE, which is wired to NMI and not into the matrix.
inline constexpr uint32_t kRestoreKeyCode = 0xFFFF;

/// No key for a name that none has.
constexpr KeySet keyNamed(std::string_view name) {
    for (int row = 0; row < kMatrixSize; ++row) {
        for (int column = 0; column < kMatrixSize; ++column) {
            if (kKeyNames[row][column] == name) return {uint8_t(1 << row), uint8_t(1 << column)};
        }
    }
    return {};
}

}  // namespace zelk
