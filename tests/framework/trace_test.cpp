/*
 * Drives one TraceContext and checks what reaches its callback, standard output and log file, and
 * how levels, pauses, breakpoints and address tables behave. The fixture registers two modules and
 * opens the log in a temporary directory. LogCapture collects the callback's lines, and take()
 * hands them over for comparison.
 */
#include <gmock/gmock.h>

#include <functional>
#include <vector>

#include "support/support.hpp"
#include "support/traced.hpp"

namespace zelk {
namespace {

using testing::ElementsAre;

struct Trace : testing::Test {
    Trace() {
        trace.addModule(Module::Global, "Global", true);
        trace.addModule(Module::Cpu, "CPU");
        trace.openLog(dir.path());
    }

    // Declared before the trace, so it outlives the trace that writes its log there.
    test::TempDir dir;
    TraceContext trace{nullptr, "C64"};
    test::LogCapture log{trace};
};

TEST_F(Trace, LinesGoToTheCallbackStandardOutputAndTheFile) {
    trace.setCycle(42);
    const uint16_t pc = 0xE5CF;
    const uint16_t previousPc = 0xE5CD;
    trace.showPcsOf(&pc, &previousPc);
    trace.setRasterLine(17);
    const int halfCycle = 3;
    trace.showHalfCycleOf(&halfCycle);
    const std::string longText(600, 'x');
    int evaluated = 0;

    testing::internal::CaptureStdout();
    // Info is off for this module, so the macro must not even evaluate its arguments; evaluated
    // stays 0.
    ZELK_INFO(trace, Module::Cpu, "off %d", ++evaluated);
    ZELK_INFO(trace, Module::Global, "hello %d", 7);
    ZELK_WARNING(trace, Module::Cpu, "careful");
    trace.setLevel(Module::Cpu, TraceLevel::Debug);
    ZELK_DEBUG(trace, Module::Cpu, "%s", longText.c_str());

    // The debug line is missing here but goes to the other two. The file gets all 600 characters,
    // while the callback gets the bare message cut to 511. A warning shows the previous program
    // counter where other lines have the cycle.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "C64: I Global 0000042 $E5CF 017 003: hello 7\n"
              "C64: W CPU $E5CF ($E5CD) 017 003: careful\n");
    EXPECT_EQ(test::readText(dir.file("log-C64.log")),
              "I Global 0000042 $E5CF 017 003: hello 7\n"
              "W CPU $E5CF ($E5CD) 017 003: careful\n"
              "D CPU 0000042 $E5CF 017 003: " +
                  longText + "\n");
    EXPECT_THAT(log.take(), ElementsAre("I hello 7", "W careful", "D " + longText.substr(0, 511)));
    EXPECT_EQ(evaluated, 0);
}

TEST_F(Trace, ALevelTurnsOnItselfAndAllAbove) {
    // Each digit answers for one asked level, 0 to 5. Level 3 gives 000111, so 3, 4 and 5 are on.
    // Level 0 acts like 5, and values outside the range act like 4 instead of keeping the level
    // set before.
    const std::pair<int, std::string> cases[] = {{1, "011111"}, {3, "000111"}, {5, "000001"},
                                                 {0, "000001"}, {7, "000011"}, {-1, "000011"}};
    for (const auto& [level, expected] : cases) {
        trace.setLevel(1, level);
        std::string flags;
        for (int asked = 0; asked <= 5; ++asked) flags += trace.isTracing(1, asked) ? '1' : '0';
        EXPECT_EQ(flags, expected) << level;
    }
    trace.setLevel(16, 1);
    EXPECT_FALSE(trace.isTracing(16, 5) || trace.isTracing(-1, 5) || trace.isTracing(1, 6));
    EXPECT_EQ(trace.getModuleCount(), 2);
    EXPECT_EQ(trace.getModuleName(2), nullptr);
}

TEST_F(Trace, OnlyAChangeOfThePauseIsLoggedAndKeepsItsReason) {
    trace.setPaused(false, "Early");
    trace.setBreakpoint(Breakpoint::Execute, 0x1000, true);
    trace.setBreakpoint(Breakpoint::Read, 0x1001, true);
    // Only a read breakpoint is set at this address, so executing there does not pause. The next
    // call hits the execute breakpoint, and the pause by "User" after it changes neither the
    // reason nor the log.
    trace.onOperation(0x1001, 0, 0, 0, 0);
    EXPECT_FALSE(trace.isPaused());
    trace.onOperation(0x1000, 0, 0, 0, 0);
    trace.setPaused(true, "User");
    EXPECT_STREQ(trace.getPauseReason(), "Operation");
    trace.setPaused(false, "User");
    EXPECT_THAT(log.take(),
                ElementsAre("I PAUSED[Operation] - waiting for Step", "I RELEASED[User] - continue running"));
}

TEST_F(Trace, EachReasonToWatchBoundariesHoldsTheWatchUntilItEnds) {
    const std::vector<std::pair<std::function<void()>, std::function<void()>>> reasons = {
        {[&] { trace.setBreakpoint(Breakpoint::Execute, 0x1000, true); },
         [&] { trace.setBreakpoint(Breakpoint::Execute, 0x1000, false); }},
        {[&] { trace.setPaused(true, "Test"); }, [&] { trace.setPaused(false, "Test"); }},
        {[&] { trace.setScreenTrace(true); }, [&] { trace.setScreenTrace(false); }},
        {[&] { trace.setLevel(Module::Cpu, TraceLevel::Info); },
         [&] { trace.setLevel(Module::Cpu, TraceLevel::Warning); }},
    };
    // Neither a read breakpoint nor the level of another module is a reason to watch.
    trace.setBreakpoint(Breakpoint::Read, 0x1000, true);
    trace.setLevel(Module::Memory, TraceLevel::Debug);
    EXPECT_FALSE(trace.watchesBoundaries());
    // Each reason overlaps with its neighbour, the last with the first. Ending one must leave the
    // watch on for the other, and only the end of both turns it off.
    for (size_t first = 0; first < reasons.size(); ++first) {
        const size_t second = (first + 1) % reasons.size();
        reasons[first].first();
        reasons[second].first();
        reasons[first].second();
        EXPECT_TRUE(trace.watchesBoundaries()) << first;
        reasons[second].second();
        EXPECT_FALSE(trace.watchesBoundaries()) << first;
    }
    trace.addModule(Module::Cpu, "CPU", true);
    EXPECT_TRUE(trace.watchesBoundaries());
    log.take();
}

TEST_F(Trace, TablesTakeOnlyRealAddressesWhileOpen) {
    trace.setAddressName(0xFFD2, "old");
    trace.setAddressName(0xFFD2, "CHROUT");
    trace.setLevel(Module::Cpu, TraceLevel::Verbose);
    trace.onOperation(0xFFD2, 1, 2, 3, 0xFF);
    EXPECT_THAT(log.take(), ElementsAre("V Operation: CHROUT A[01] X[02] Y[03] S[FF]"));
    trace.setAddressName(0xFFD2, nullptr);
    EXPECT_EQ(trace.getAddressName(0xFFD2), nullptr);

    // The first two lie just outside the 16-bit range. The third is a real address but must come
    // last, because the log is closed for it and the tables then take nothing.
    for (const int address : {-1, 0x10000, 0x1000}) {
        if (address == 0x1000) trace.closeLog();
        trace.setBreakpoint(Breakpoint::Write, address, true);
        trace.setAddressComment(address, "comment");
        EXPECT_FALSE(trace.getBreakpoint(Breakpoint::Write, address));
        EXPECT_EQ(trace.getAddressComment(address), nullptr);
    }
}

}  // namespace
}  // namespace zelk
