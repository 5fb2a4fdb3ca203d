#include "platform/system/process.hpp"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#endif

namespace zelk::platform {

void raisePriority() {
#ifdef _WIN32
    SetPriorityClass(GetCurrentProcess(), ABOVE_NORMAL_PRIORITY_CLASS);
#else
    constexpr int kAboveNormal = -5;
    if (getpriority(PRIO_PROCESS, 0) > kAboveNormal) setpriority(PRIO_PROCESS, 0, kAboveNormal);
#ifdef __linux__
    // Linux lets a timed wait of an ordinary thread end up to 50 us late, so that it can gather wake-ups. The clock's
    // period is 1 ms at its top rate, and that slack would be lost from every period.
    constexpr unsigned long kTimerSlackNs = 1;
    prctl(PR_SET_TIMERSLACK, kTimerSlackNs);
#endif
#endif
}

}  // namespace zelk::platform
