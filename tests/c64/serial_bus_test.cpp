/*
 * Drives a SerialBus from both sides, the computer's outputs and the listeners' pulls, and checks
 * who hears which change and in which cycle. The fixture attaches two recording listeners, which
 * become connections 1 and 2; the computer shows up as source 0. A change by the computer goes in
 * through setCycle and setCPULines and reaches the listeners' line callback with a later cycle,
 * while a listener's own change is delivered within its call. Further tests carry pulls and
 * undelivered changes from one bus to another through a saved state.
 */
#include "c64/serial_bus.hpp"

#include <gmock/gmock.h>

#include "support/traced.hpp"

namespace zelk {
namespace {

constexpr uint32_t kIdle = SerialBus::kClockIn | SerialBus::kDataIn;

struct Listener final : IIEC {
    void setConnectionId(int connection) override { id = connection; }
    void onLinesChanged(int sourceConnection, bool atn, bool clock, bool data) override {
        heard = formatText("%d:%s%s%s", sourceConnection, atn ? "" : "A", clock ? "" : "C", data ? "" : "D");
        // Answering from inside the callback makes the bus call back here before this call
        // returns. The text is stored first, so that the nested call's newer text is the one that
        // remains. The nested call repeats the same pull, which changes no line and so ends the
        // recursion.
        if (answersAtn) answersAtn->setDataLine(id, atn);
    }
    void onAtnChanged(bool atn) override { gate = atn ? "" : "A"; }

    int id = -1;
    std::string heard;  ///< the last source, and the lines that were low
    std::string gate;   ///< "A" while ATN is low, as onAtnChanged last said
    SerialBus* answersAtn = nullptr;
};

class Serial : public ::testing::Test {
protected:
    Serial() {
        test::openForTest(trace);
        bus.attachDevice(&first);
        bus.attachDevice(&second);
    }

    /// The computer sets its outputs in a cycle of its own, and then the listeners' next cycle begins.
    void computerSets(uint32_t outputs) {
        bus.setCycle(cycle);
        bus.setCPULines(outputs);
        bus.catchUp(++cycle);
    }

    // Declared ahead of the bus, which takes its address: members are built in this order and
    // destroyed in reverse.
    TraceContext trace{nullptr, "Test"};
    SerialBus bus{&trace};
    Listener first;
    Listener second;
    uint32_t cycle = 0;
};

TEST_F(Serial, ALineIsLowWhileAnyonePullsIt) {
    computerSets(SerialBus::kAtnOut | SerialBus::kDataOut);
    // $40 is the clock input, still high, and $20 and $08 are the computer's own outputs. The data
    // input, $80, is missing because the line is low.
    EXPECT_EQ(bus.getCPULines(), 0x68U);
    EXPECT_FALSE(bus.setDataLine(second.id, false));
    computerSets(SerialBus::kAtnOut);
    EXPECT_EQ(bus.getCPULines(), 0x48U);
    EXPECT_EQ(first.heard, "0:AD") << "no line changed since";

    EXPECT_TRUE(bus.setDataLine(second.id, true));
    EXPECT_EQ(first.heard, "2:A");
    EXPECT_EQ(second.heard, "2:A");
}

TEST_F(Serial, EveryListenerEndsUpKnowingTheLines) {
    first.answersAtn = &bus;
    // The first listener answers while the bus is still going round, so the second is told last
    // about source 0, yet with the data line already low.
    computerSets(SerialBus::kAtnOut);
    EXPECT_EQ(first.heard, "1:AD");
    EXPECT_EQ(second.heard, "0:AD");

    bus.setConnectionOff(first.id, true);
    EXPECT_EQ(second.heard, "1:A");
    bus.setConnectionOff(first.id, false);
    EXPECT_EQ(second.heard, "1:AD");
}

TEST_F(Serial, AnOutputThatStaysTellsNobodyButIsStillTraced) {
    EXPECT_FALSE(bus.setClockLine(first.id, false));
    first.heard.clear();
    for (const bool verbose : {false, true}) {
        trace.setLevel(Module::Serial, verbose ? TraceLevel::Verbose : TraceLevel::Warning);
        test::LogCapture log(trace);
        EXPECT_FALSE(bus.setClockLine(first.id, false));
        EXPECT_FALSE(bus.setClockLine(second.id, true)) << "the first still pulls it";
        EXPECT_EQ(first.heard, "");
        EXPECT_EQ(log.take().size(), verbose ? 2U : 0U);
    }
}

TEST_F(Serial, TheComputersChangeReachesTheListenersInTheNextCycle) {
    bus.setCycle(7);
    bus.setCPULines(SerialBus::kClockOut | SerialBus::kAtnOut);
    EXPECT_EQ(bus.getCPULines(), SerialBus::kDataIn | SerialBus::kClockOut | SerialBus::kAtnOut)
        << "the computer sees its own outputs at once";
    EXPECT_EQ(first.gate, "A") << "and so does the logic that answers ATN";
    bus.catchUp(7);
    EXPECT_EQ(first.heard, "") << "a listener clocked after the computer in the same cycle";
    // The computer's change of cycle 7 is still held back, so the text shows D without A and C.
    EXPECT_FALSE(bus.setDataLine(second.id, false));
    EXPECT_EQ(first.heard, "2:D") << "what the others change reaches it at once";
    bus.catchUp(8);
    EXPECT_EQ(first.heard, "0:ACD");
    EXPECT_EQ(second.heard, "0:ACD");
}

TEST_F(Serial, AChangeOfAnEarlierCycleComesFirst) {
    // Listeners clocked before the computer, which has changed its outputs in cycles 7 and 8.
    bus.setCycle(7);
    bus.setCPULines(SerialBus::kClockOut);
    bus.setCycle(8);
    // The change of cycle 7 is still undelivered at this point. It has to go out first, or the
    // listeners would never see the clock low.
    bus.setCPULines(SerialBus::kDataOut);
    EXPECT_EQ(first.heard, "0:C");
    bus.catchUp(9);
    EXPECT_EQ(first.heard, "0:D");
    EXPECT_EQ(first.gate, "") << "ATN never changed";
}

TEST_F(Serial, AChangeNotYetHeardIsSavedWithTheLines) {
    bus.setCycle(7);
    bus.setCPULines(SerialBus::kClockOut);
    ConfigurationMap state;
    bus.saveState(&state);

    SerialBus other(&trace);
    Listener only;
    other.attachDevice(&only);
    other.loadState(&state);
    EXPECT_EQ(other.getCPULines(), SerialBus::kDataIn | SerialBus::kClockOut);
    other.catchUp(7);
    EXPECT_EQ(only.heard, "");
    other.catchUp(8);
    EXPECT_EQ(only.heard, "0:C");

    ConfigurationMap heard;
    other.saveState(&heard);
    // This bus still holds its own undelivered change from cycle 7. Loading must replace that as
    // well, or catchUp(9) would report it.
    bus.loadState(&heard);
    bus.catchUp(9);
    EXPECT_EQ(first.heard, "") << "a state whose listeners have heard it all leaves nothing to tell";
}

TEST_F(Serial, ADetachedListenerHoldsNoLine) {
    bus.setClockLine(first.id, false);
    ConfigurationMap state;
    bus.saveState(&state);

    EXPECT_TRUE(bus.detachDevice(&first));
    EXPECT_FALSE(bus.detachDevice(&first));
    EXPECT_EQ(bus.getCPULines(), kIdle);
    EXPECT_EQ(second.heard, "1:");
    // Connection 1 has no listener now, so the clock pull saved for it must not come back.
    bus.loadState(&state);
    EXPECT_EQ(bus.getCPULines(), kIdle);
}

TEST_F(Serial, ThereAreOnlyFourConnectionNumbers) {
    for (const int connection : {-1, 3, 5, 1000}) {
        EXPECT_TRUE(bus.setDataLine(connection, false));
        bus.setConnectionOff(connection, true);
    }
    Listener more[3];
    EXPECT_TRUE(bus.attachDevice(&more[0]));
    EXPECT_TRUE(bus.attachDevice(&more[1]));
    EXPECT_EQ(more[1].id, 4);
    bus.detachDevice(&first);
    // Numbers are not handed out again: the one the first listener gave up makes no room for a
    // fifth.
    EXPECT_FALSE(bus.attachDevice(&more[2]));
    EXPECT_EQ(bus.getCPULines(), kIdle);
    EXPECT_FALSE(bus.setDataLine(more[0].id, false));
}

TEST_F(Serial, LoadsTheConnectionsThatTheStateHas) {
    SerialBus smaller(&trace);
    Listener only;
    smaller.attachDevice(&only);
    smaller.setClockLine(only.id, false);
    ConfigurationMap state;
    smaller.saveState(&state);

    bus.setDataLine(second.id, false);
    bus.loadState(&state);
    EXPECT_EQ(bus.getCPULines(), SerialBus::kDataIn) << "connection 1 as saved, connection 2 switched off";
    EXPECT_EQ(first.heard, "2:D") << "loading tells nobody";
}

}  // namespace
}  // namespace zelk
