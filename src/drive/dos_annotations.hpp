#pragma once

#include "framework/databus.hpp"
#include "framework/trace_context.hpp"

namespace zelk {

/// Tells the debugger what the standard DOS keeps in its RAM, and where its routines begin. The RAM is mapped already.
void annotateDos(Databus& bus, TraceContext& trace);

}  // namespace zelk
