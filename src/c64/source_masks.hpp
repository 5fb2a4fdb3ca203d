#pragma once

#include <cstdint>

/// The bit by which each of the computer's devices holds an interrupt line.
namespace zelk::source {

inline constexpr uint32_t kCia1 = 1;
inline constexpr uint32_t kCia2 = 2;
inline constexpr uint32_t kIo1 = 4;
inline constexpr uint32_t kIo2 = 8;
inline constexpr uint32_t kSid = 16;
inline constexpr uint32_t kVic = 32;
inline constexpr uint32_t kKeyboard = 64;  ///< the RESTORE key
inline constexpr uint32_t kJoystick1 = 128;
inline constexpr uint32_t kJoystick2 = 256;
inline constexpr uint32_t kSerialBus = 512;

}  // namespace zelk::source
