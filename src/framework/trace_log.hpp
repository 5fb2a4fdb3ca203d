#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "framework/machine_lock.hpp"
#include "framework/string.hpp"
#include "framework/trace_module.hpp"
#include "platform/system/files.hpp"

// A message whose level is off costs one test and builds no arguments:
//
//     ZELK_INFO(trace_, Module::Cpu, "IRQ cleared by[%s]", name);
#define ZELK_LOG_(level, trace, module, ...)                                \
    do {                                                                    \
        if ((trace).isOn(module, ::zelk::TraceLevel::level)) [[unlikely]] { \
            (trace).log##level(module, __VA_ARGS__);                        \
        }                                                                   \
    } while (false)
#define ZELK_DEBUG(trace, module, ...) ZELK_LOG_(Debug, trace, module, __VA_ARGS__)
#define ZELK_VERBOSE(trace, module, ...) ZELK_LOG_(Verbose, trace, module, __VA_ARGS__)
#define ZELK_INFO(trace, module, ...) ZELK_LOG_(Info, trace, module, __VA_ARGS__)
#define ZELK_WARNING(trace, module, ...) ZELK_LOG_(Warning, trace, module, __VA_ARGS__)
#define ZELK_ERROR(trace, module, ...) ZELK_LOG_(Error, trace, module, __VA_ARGS__)

#if defined(__GNUC__)
#define ZELK_LOG_WRITER __attribute__((cold)) ZELK_PRINTF(3, 4)
#else
#define ZELK_LOG_WRITER
#endif

namespace zelk {

enum class TraceLevel : uint8_t { Debug = 1, Verbose, Info, Warning, Error };

/// `level` is one of the letters D, V, I, W and E; `moduleName` is null for a module without a name.
using TraceFunction = void (*)(uint64_t system, signed char level, const char* systemName, const char* moduleName,
                               uint32_t cycle, int pc, const char* message);

/// A system's log: its modules and their levels, the position that every line shows, and where the lines go.
///
/// Any thread may log. A line is written under the machine lock, so log with no other lock held, or take the
/// machine lock before that one.
class TraceLog : Pinned {
public:
    static constexpr int kModules = 16;

    /// `name` is not copied. Warnings and errors start on, debug and verbose lines off.
    void addModule(Module module, const char* name, bool info = false);
    int getModuleCount() const;
    const char* getModuleName(int module) const;

    /// The level as a front end gives it; a module that does not exist is off.
    bool isTracing(int module, int level) const;
    bool isOn(Module module, TraceLevel level) const {
        return levels_[static_cast<size_t>(module)].load(std::memory_order_relaxed) & bitOf(level);
    }

    void logDebug(Module module, const char* format, ...) ZELK_LOG_WRITER;
    void logVerbose(Module module, const char* format, ...) ZELK_LOG_WRITER;
    void logInfo(Module module, const char* format, ...) ZELK_LOG_WRITER;
    void logWarning(Module module, const char* format, ...) ZELK_LOG_WRITER;
    void logError(Module module, const char* format, ...) ZELK_LOG_WRITER;

    void setTraceCallback(TraceFunction callback) { callback_ = callback; }
    const std::string& getTraceDirectory() const { return directory_; }

    void setCycle(uint32_t cycle) { cycle_ = cycle; }
    /// The program counters are read where the processor keeps them, so that it need not copy them here at every
    /// instruction: the address of the instruction in progress, and that of the one before. Without a processor, or
    /// with null, both are 0.
    void showPcsOf(const uint16_t* pc, const uint16_t* previousPc) {
        pc_ = pc ? pc : &kNoPc;
        previousPc_ = previousPc ? previousPc : &kNoPc;
    }
    void setRasterLine(int line) { rasterLine_ = line; }
    /// The half-cycle is read where the video chip keeps it, so that the chip need not copy it here in every one.
    /// Without a chip, or with null, it is 0.
    void showHalfCycleOf(const int* halfCycle) { halfCycle_ = halfCycle ? halfCycle : &kNoHalfCycle; }

    /// For the length of a scope the log shows `halfCycle`, and then what it showed before.
    class [[nodiscard]] ShownHalfCycle : Pinned {
    public:
        ShownHalfCycle(TraceLog& log, int halfCycle)
            : log_(log), halfCycle_(halfCycle), before_(std::exchange(log.halfCycle_, &halfCycle_)) {}
        ~ShownHalfCycle() { log_.halfCycle_ = before_; }

    private:
        TraceLog& log_;
        const int halfCycle_;
        const int* before_;
    };

    uint32_t cycle() const { return cycle_; }
    /// Where cycle() is kept: for as long as the log lives, and whoever sets the cycle does so there.
    const uint32_t* cycleKept() const { return &cycle_; }
    uint32_t pc() const { return *pc_; }
    uint32_t previousPc() const { return *previousPc_; }
    int rasterLine() const { return rasterLine_; }
    int halfCycle() const { return *halfCycle_; }

protected:
    TraceLog(uint64_t owner, std::string_view systemName) : owner_(owner), systemName_(systemName) {}
    ~TraceLog() = default;

    void openFile(std::string_view directory);
    void closeFile() { file_.reset(); }
    void setThreshold(int module, int level);

private:
    static constexpr uint8_t bitOf(TraceLevel level) { return 1 << static_cast<int>(level); }
    static constexpr int kNoHalfCycle = 0;
    static constexpr uint16_t kNoPc = 0;

    void write(TraceLevel level, Module module, const char* format, va_list arguments) ZELK_PRINTF(4, 0);

    std::array<std::atomic<uint8_t>, kModules> levels_{};
    uint32_t cycle_ = 0;
    int rasterLine_ = 0;
    const uint16_t* pc_ = &kNoPc;
    const uint16_t* previousPc_ = &kNoPc;
    const int* halfCycle_ = &kNoHalfCycle;

    std::array<const char*, kModules> moduleNames_{};
    uint64_t owner_;
    std::string systemName_;
    std::string directory_;
    platform::File file_;
    TraceFunction callback_ = nullptr;
    bool inCallback_ = false;
};

/// An error line in a system's Global module, or on standard error when it concerns no system.
void logErrorTo(TraceLog* log, const std::string& message);

}  // namespace zelk
