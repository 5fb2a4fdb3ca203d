#pragma once

// The public classes of libzelk_host, which connects the machines of libzelk to the host's sound card, MIDI ports,
// joysticks and screen, and records them.
//
// Text is UTF-8. Every call is safe from any thread while the clock runs, and objects may be destroyed in any order.
// `Dispose` does early what the destructor would do; afterwards the other members do nothing and report failure.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#if !defined(_WIN32)
#define ZELK_HOST_API __attribute__((visibility("default")))
#elif defined(BUILDING_ZELK_HOST)
#define ZELK_HOST_API __declspec(dllexport)
#else
#define ZELK_HOST_API __declspec(dllimport)
#endif

namespace ZelkRuntime {

class Computer;

/// Paths that stand for the keyboard-mapping files built into the library, wherever such a file is asked for.
inline constexpr char kUsKeyboardMapping[] = "zelk:keymaps/us.txt";
inline constexpr char kGermanKeyboardMapping[] = "zelk:keymaps/de.txt";

}  // namespace ZelkRuntime
