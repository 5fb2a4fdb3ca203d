#include "platform/system/process.hpp"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#endif

namespace zelk::platform {

void raisePriority() {
#ifdef _WIN32
    SetPriorityClass(GetCurrentProcess(), ABOVE_NORMAL_PRIORITY_CLASS);
#else
    constexpr int kAboveNormal = -5;
    if (getpriority(PRIO_PROCESS, 0) > kAboveNormal) setpriority(PRIO_PROCESS, 0, kAboveNormal);
#endif
}

}  // namespace zelk::platform
