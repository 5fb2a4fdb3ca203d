#pragma once

namespace zelk::platform {

/// PC keys have the virtual-key numbers of Windows on every platform, so that mapping files are portable. A letter
/// or digit key has the code of its capital letter or digit.
namespace vk {

enum : int {
    kNone = 0x00,
    kLButton = 0x01,
    kRButton = 0x02,
    kBack = 0x08,
    kTab = 0x09,
    kClear = 0x0C,
    kReturn = 0x0D,
    kShift = 0x10,
    kControl = 0x11,
    kMenu = 0x12,  ///< Alt
    kPause = 0x13,
    kCapital = 0x14,  ///< Caps Lock
    kEscape = 0x1B,
    kSpace = 0x20,
    kPrior = 0x21,  ///< Page Up
    kNext = 0x22,   ///< Page Down
    kEnd = 0x23,
    kHome = 0x24,
    kLeft = 0x25,
    kUp = 0x26,
    kRight = 0x27,
    kDown = 0x28,
    kSelect = 0x29,
    kPrint = 0x2A,
    kExecute = 0x2B,
    kSnapshot = 0x2C,  ///< Print Screen
    kInsert = 0x2D,
    kDelete = 0x2E,
    kHelp = 0x2F,
    kLWin = 0x5B,
    kRWin = 0x5C,
    kApps = 0x5D,
    kNumpad0 = 0x60,
    kNumpad1,
    kNumpad2,
    kNumpad3,
    kNumpad4,
    kNumpad5,
    kNumpad6,
    kNumpad7,
    kNumpad8,
    kNumpad9,
    kMultiply = 0x6A,
    kAdd = 0x6B,
    kSeparator = 0x6C,
    kSubtract = 0x6D,
    kDecimal = 0x6E,
    kDivide = 0x6F,
    kF1 = 0x70,
    kF2,
    kF3,
    kF4,
    kF5,
    kF6,
    kF7,
    kF8,
    kF9,
    kF10,
    kF11,
    kF12,
    kNumLock = 0x90,
    kScroll = 0x91,
    kLShift = 0xA0,
    kRShift = 0xA1,
    kLControl = 0xA2,
    kRControl = 0xA3,
    kLMenu = 0xA4,
    kRMenu = 0xA5,

    // Where these keys lie depends on the layout. Their caps on a US and on a German keyboard:
    kOem1 = 0xBA,       ///< ;  ü
    kOemPlus = 0xBB,    ///< =  +
    kOemComma = 0xBC,   ///< ,  ,
    kOemMinus = 0xBD,   ///< -  -
    kOemPeriod = 0xBE,  ///< .  .
    kOem2 = 0xBF,       ///< /  #
    kOem3 = 0xC0,       ///< `  ö
    kOem4 = 0xDB,       ///< [  ß
    kOem5 = 0xDC,       ///< \  ^
    kOem6 = 0xDD,       ///< ]  ´
    kOem7 = 0xDE,       ///< '  ä
    kOem8 = 0xDF,       ///< on neither
    kOem102 = 0xE2,     ///< the German <, right of the left Shift key

    kCount = 0x100
};

}  // namespace vk

/// Whether a key is down, as far as the calling thread has read its window's events.
bool isKeyDown(int key);

/// A window calls this on its thread for each key event, before it passes the event on.
void noteKeyDown(int key, bool down);

}  // namespace zelk::platform
