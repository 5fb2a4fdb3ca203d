#pragma once

/// C64 key codes: the key's bit of CIA 1 port B in the high byte, and its bit of port A in the low byte.
namespace zelk::cbm {

// clang-format off
enum : int {
    kDel       = 0x0101, k3      = 0x0102, k5 = 0x0104, k7 = 0x0108, k9 = 0x0110,
    kReturn    = 0x0201, kW      = 0x0202, kR = 0x0204, kY = 0x0208, kI = 0x0210,
    kCrsrRight = 0x0401, kA      = 0x0402, kD = 0x0404, kG = 0x0408, kJ = 0x0410,
    kF7        = 0x0801, k4      = 0x0802, k6 = 0x0804, k8 = 0x0808, k0 = 0x0810,
    kF1        = 0x1001, kZ      = 0x1002, kC = 0x1004, kB = 0x1008, kM = 0x1010,
    kF3        = 0x2001, kS      = 0x2002, kF = 0x2004, kH = 0x2008, kK = 0x2010,
    kF5        = 0x4001, kE      = 0x4002, kT = 0x4004, kU = 0x4008, kO = 0x4010,
    kCrsrDown  = 0x8001, kLShift = 0x8002, kX = 0x8004, kV = 0x8008, kN = 0x8010,

    kPlus      = 0x0120, kPound     = 0x0140, k1         = 0x0180,
    kP         = 0x0220, kStar      = 0x0240, kLeftArrow = 0x0280,
    kL         = 0x0420, kSemicolon = 0x0440, kCtrl      = 0x0480,
    kMinus     = 0x0820, kHome      = 0x0840, k2         = 0x0880,
    kDot       = 0x1020, kRShift    = 0x1040, kSpace     = 0x1080,
    kColon     = 0x2020, kEqual     = 0x2040, kCommodore = 0x2080,
    kAt        = 0x4020, kUpArrow   = 0x4040, kQ         = 0x4080,
    kComma     = 0x8020, kSlash     = 0x8040, kStop      = 0x8080,

    kRestore = 0xFFFF  ///< not in the matrix: it raises an NMI
};
// clang-format on

}  // namespace zelk::cbm
