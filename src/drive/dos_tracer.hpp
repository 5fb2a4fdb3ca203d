#pragma once

#include <cstdint>
#include <span>

#include "framework/trace_context.hpp"

namespace zelk {

/// Explains a write to the DOS's job queue, command buffer or command number in an info line of the Memory module.
/// `ram` holds the value already.
void traceDosWrite(TraceContext& trace, std::span<const uint8_t> ram, uint16_t address, uint8_t value);

}  // namespace zelk
