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
        if (answersAtn) answersAtn->setDataLine(id, atn);
    }

    int id = -1;
    std::string heard;  ///< the last source, and the lines that were low
    SerialBus* answersAtn = nullptr;
};

class Serial : public ::testing::Test {
protected:
    Serial() {
        test::openForTest(trace);
        bus.attachDevice(&first);
        bus.attachDevice(&second);
    }

    TraceContext trace{nullptr, "Test"};
    SerialBus bus{&trace};
    Listener first;
    Listener second;
};

TEST_F(Serial, ALineIsLowWhileAnyonePullsIt) {
    bus.setCPULines(SerialBus::kAtnOut | SerialBus::kDataOut);
    EXPECT_EQ(bus.getCPULines(), 0x68U);
    EXPECT_FALSE(bus.setDataLine(second.id, false));
    bus.setCPULines(SerialBus::kAtnOut);
    EXPECT_EQ(bus.getCPULines(), 0x48U);
    EXPECT_EQ(first.heard, "0:AD") << "no line changed since";

    EXPECT_TRUE(bus.setDataLine(second.id, true));
    EXPECT_EQ(first.heard, "2:A");
    EXPECT_EQ(second.heard, "2:A");
}

TEST_F(Serial, EveryListenerEndsUpKnowingTheLines) {
    first.answersAtn = &bus;
    bus.setCPULines(SerialBus::kAtnOut);
    EXPECT_EQ(first.heard, "1:AD");
    EXPECT_EQ(second.heard, "0:AD");

    bus.setConnectionOff(first.id, true);
    EXPECT_EQ(second.heard, "1:A");
    bus.setConnectionOff(first.id, false);
    EXPECT_EQ(second.heard, "1:AD");
}

TEST_F(Serial, ADetachedListenerHoldsNoLine) {
    bus.setClockLine(first.id, false);
    ConfigurationMap state;
    bus.saveState(&state);

    EXPECT_TRUE(bus.detachDevice(&first));
    EXPECT_FALSE(bus.detachDevice(&first));
    EXPECT_EQ(bus.getCPULines(), kIdle);
    EXPECT_EQ(second.heard, "1:");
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
