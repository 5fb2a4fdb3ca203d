#pragma once

#include <atomic>
#include <csignal>

namespace zelk64 {

/// While this lives, Ctrl+C and a request to terminate are noted instead of ending the program.
class Interrupt {
public:
    Interrupt() {
        handleWith([](int) { came_ = true; });
    }
    ~Interrupt() { handleWith(SIG_DFL); }
    Interrupt(const Interrupt&) = delete;
    Interrupt& operator=(const Interrupt&) = delete;

    static bool came() { return came_; }

private:
    static void handleWith(void (*handler)(int)) {
        for (const int signal : {SIGINT, SIGTERM}) std::signal(signal, handler);
    }

    static inline std::atomic<bool> came_ = false;
};

}  // namespace zelk64
