/*
 * Turns messages into lines of one system's log and sends them to the callback, standard output
 * and the log file. The level writers all end in one function, which tests the module's mask,
 * formats the text, then takes the machine lock and delivers. The masks are set by threshold, and
 * the position in each line is read from the state that the owner keeps up to date.
 */
#include "framework/trace_log.hpp"

#include <algorithm>
#include <cstdio>

#include "framework/scoped_value.hpp"
#include "framework/shielded.hpp"

namespace zelk {

namespace {

constexpr size_t kLongestCallbackMessage = 511;
constexpr int kLowestLevel = static_cast<int>(TraceLevel::Debug);
constexpr int kHighestLevel = static_cast<int>(TraceLevel::Error);

bool isModule(int module) {
    return module >= 0 && module < TraceLog::kModules;
}

bool isLevel(int level) {
    return level >= kLowestLevel && level <= kHighestLevel;
}

}  // namespace

// Until a module has been given a threshold its mask is 0, which drops even errors.
void TraceLog::addModule(Module module, const char* name, bool info) {
    moduleNames_[static_cast<size_t>(module)] = name;
    setThreshold(static_cast<int>(module), static_cast<int>(info ? TraceLevel::Info : TraceLevel::Warning));
}

// Counts up to the first null name, so modules need to be added without gaps: with names in 0, 1
// and 3 the count is 2, and module 3 is reported as nameless.
int TraceLog::getModuleCount() const {
    return static_cast<int>(std::find(moduleNames_.begin(), moduleNames_.end(), nullptr) - moduleNames_.begin());
}

const char* TraceLog::getModuleName(int module) const {
    return module >= 0 && module < getModuleCount() ? moduleNames_[module] : nullptr;
}

void TraceLog::setThreshold(int module, int level) {
    if (!isModule(module)) return;
    if (!isLevel(level)) level = static_cast<int>(level == 0 ? TraceLevel::Error : TraceLevel::Warning);
    // Bit n stands for level n. Info is 3, so 0xFF << 3 is cut to 0xF8, which leaves Info, Warning
    // and Error on.
    levels_[module] = static_cast<uint8_t>(0xFF << level);
}

// The range tests come first because isOn() indexes the masks unchecked.
bool TraceLog::isTracing(int module, int level) const {
    return isModule(module) && isLevel(level) && isOn(static_cast<Module>(module), static_cast<TraceLevel>(level));
}

void TraceLog::openFile(std::string_view directory) {
    directory_ = directory;
    // Mode "w+" empties a log left by an earlier run.
    file_ = platform::openFile(directory_ + "log-" + systemName_ + ".log", "w+");
}

#define ZELK_DEFINE_WRITER(level)                                       \
    void TraceLog::log##level(Module module, const char* format, ...) { \
        va_list arguments;                                              \
        va_start(arguments, format);                                    \
        write(TraceLevel::level, module, format, arguments);            \
        va_end(arguments);                                              \
    }
ZELK_DEFINE_WRITER(Debug)
ZELK_DEFINE_WRITER(Verbose)
ZELK_DEFINE_WRITER(Info)
ZELK_DEFINE_WRITER(Warning)
ZELK_DEFINE_WRITER(Error)
#undef ZELK_DEFINE_WRITER

void TraceLog::write(TraceLevel level, Module module, const char* format, va_list arguments) {
    // Tested here too, since logErrorTo() calls a writer without the macros' test.
    if (!isOn(module, level)) return;
    const std::string message = formatTextList(format, arguments);
    const char letter = "DVIWE"[static_cast<int>(level) - kLowestLevel];
    const char* moduleName = moduleNames_[static_cast<size_t>(module)];

    const MachineGuard guard;
    // What a callback's own calls log goes to the file only, or it might never return.
    if (callback_ && !inCallback_) {
        // Both are undone before the line is written. The scope is what makes calls such as
        // SystemClock::stop() refuse.
        const ScopedValue busy(inCallback_, true);
        const CallbackScope scope;
        shielded([&] {
            callback_(owner_, static_cast<signed char>(letter), systemName_.c_str(), moduleName, cycle_,
                      static_cast<int>(pc()), message.substr(0, kLongestCallbackMessage).c_str());
        });
    }

    // Warnings and errors give up the cycle number to show the previous instruction's address as
    // well.
    const std::string position = level >= TraceLevel::Warning ? formatText("$%04X ($%04X)", pc(), previousPc())
                                                              : formatText("%07u $%04X", cycle_, pc());
    const std::string line = formatText("%c %s %s %03d %03d: %s\n", letter, moduleName ? moduleName : "-",
                                        position.c_str(), rasterLine_, halfCycle(), message.c_str());
    if (level >= TraceLevel::Info) {
        std::printf("%s: %s", systemName_.c_str(), line.c_str());
        std::fflush(stdout);
    }
    if (file_) {
        std::fputs(line.c_str(), file_.get());
        // Flushed at every line, so that the lines survive if the process dies.
        std::fflush(file_.get());
    }
}

void logErrorTo(TraceLog* log, const std::string& message) {
    if (log) {
        log->logError(Module::Global, "%s", message.c_str());
    } else {
        std::fprintf(stderr, "Zelk: E %s\n", message.c_str());
    }
}

}  // namespace zelk
