#pragma once

#include <cstdint>

/// Port B of VIA 1. The bus is seen through inverters, so a bit that is set is a line that is low.
namespace zelk::serial_port {

inline constexpr uint8_t kDataIn = 0x01;
inline constexpr uint8_t kDataOut = 0x02;
inline constexpr uint8_t kClockIn = 0x04;
inline constexpr uint8_t kClockOut = 0x08;
inline constexpr uint8_t kAtnAckn = 0x10;
inline constexpr uint8_t kDeviceNumber = 0x60;
inline constexpr int kDeviceNumberShift = 5;
inline constexpr uint8_t kAtnIn = 0x80;

inline constexpr uint8_t kInputs = kDataIn | kClockIn | kAtnIn;
inline constexpr uint8_t kOutputs = kDataOut | kClockOut | kAtnAckn;

}  // namespace zelk::serial_port

/// Port B of VIA 2. Its port A carries the disc's bytes, CA1 is low for byte ready, CA2 enables that, and CB2 is low
/// for writing.
namespace zelk::control_port {

inline constexpr uint8_t kStepper = 0x03;
inline constexpr uint8_t kMotor = 0x04;
inline constexpr uint8_t kLed = 0x08;
inline constexpr uint8_t kWritable = 0x10;
inline constexpr uint8_t kDensity = 0x60;
inline constexpr int kDensityShift = 5;
inline constexpr uint8_t kNoSync = 0x80;

inline constexpr uint8_t kOutputs = kStepper | kMotor | kLed | kDensity;

}  // namespace zelk::control_port
