#include "runtime/system_object.hpp"

#include "runtime/bridge.hpp"

namespace zelk {

void SystemObject::close() {
    System& closing = system();
    // Retiring may let go of the lock, and by then nobody must be able to put the system back on a clock.
    Registry::remove(handleOf(&closing));
    SystemClock::retire(closing);
    disconnect();

    ZelkRuntime::Statics::forget(handleOf(&closing));
    closing.setInfoSink(nullptr);
    closing.setInfoFunction(nullptr);
    closing.getTraceContext().setTraceCallback(nullptr);
    closing.getTraceContext().closeLog();
}

std::string& SystemObject::traceDirectory() {
    static auto& directory = *new std::string;
    return directory;
}

}  // namespace zelk
