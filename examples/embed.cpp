#include <chrono>
#include <thread>
#include <zelk/runtime.hpp>

int main() {
    using namespace std::chrono_literals;
    const std::string roms = "/usr/share/open-roms/C64/";

    ZelkRuntime::Clock clock;
    ZelkRuntime::Computer c64(clock, roms + "kernal", roms + "basic", roms + "chargen");
    clock.addSystem(c64);
    c64.startComputer();
    clock.startSystemClock();  // the machine now runs on a thread of its own

    std::this_thread::sleep_for(1s);
    c64.sendAsciiText("PRINT \"HELLO\"\n");  // every call is safe while it runs
    std::this_thread::sleep_for(2s);
    c64.saveNextFrame("c64.bmp");
    std::this_thread::sleep_for(1s);
}
