#pragma once

namespace zelk::platform {

/// Asks for a priority above normal, and says nothing when the system refuses. On Windows that is the priority
/// class of the process, on Linux the nice value of the calling thread, whose timed waits then also end on time.
void raisePriority();

}  // namespace zelk::platform
