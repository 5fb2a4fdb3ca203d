#pragma once

#include <ctime>

namespace zelk::platform {

/// The date and time of day in the user's time zone. Unlike `std::localtime` it is safe on any thread.
inline std::tm localTime(std::time_t time) {
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &time);
#else
    localtime_r(&time, &local);
#endif
    return local;
}

}  // namespace zelk::platform
