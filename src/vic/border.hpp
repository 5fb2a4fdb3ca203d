#pragma once

#include "framework/state_archive.hpp"
#include "vic/events.hpp"
#include "vic/raster.hpp"

namespace zelk::vic {

/// The two flip-flops that make the border, and where they switch, with the values that a reset gives.
struct Border {
    struct Edges {
        int open;   ///< the first line or X inside
        int close;  ///< the first one in the border again
    };
    static constexpr Edges kLines25 = {51, 251};
    static constexpr Edges kLines24 = {55, 247};
    static constexpr Edges kColumns40 = {24, 344};
    static constexpr Edges kColumns38 = {31, 335};

    bool covers() const { return main || vertical; }
    bool switchesIn(int line) const { return line == lines.open || line == lines.close; }

    /// Before the pixel at `x`. What changes is recorded in `trace`, if one is given.
    void checkBorderX(int x, int line, bool displayEnabled, TraceContext* trace) {
        if (x == columns.close) {
            set(main, true, Event::MainBorderOn, trace);
        } else if (x == columns.open) {
            checkBorderLine(line, displayEnabled, trace);
            if (!vertical) set(main, false, Event::MainBorderOff, trace);
        }
    }

    /// Whether checkBorderX keeps the border shut at every column of the line: the vertical flip-flop is set, and
    /// only the line that opens it could clear it.
    bool staysShut(int line, bool displayEnabled) const { return vertical && !(line == lines.open && displayEnabled); }
    /// What checkBorderX does, while the border stays shut, at the pixels of a span of `count` after its first,
    /// where the close column is `toClose` pixels on: only the close column does anything.
    void passShut(int toClose, int count) {
        if (toClose < count) main = true;
    }

    void checkBorderLine(int line, bool displayEnabled, TraceContext* trace) {
        if (line == lines.close) {
            set(vertical, true, Event::VerticalBorderOn, trace);
        } else if (line == lines.open && displayEnabled) {
            set(vertical, false, Event::VerticalBorderOff, trace);
        }
    }

    void describeState(StateArchive& state) {
        state.field("VerticalBorderFlipFlop", vertical);
        state.field("MainBorderFlipFlop", main);
        state.field("CurrentTopBorder", lines.open, {0, kPal.lines - 1});
        state.field("CurrentBottomBorder", lines.close, {0, kPal.lines - 1});
        state.field("CurrentLeftBorder", columns.open, {0, kMaxX});
        state.field("CurrentRightBorder", columns.close, {0, kMaxX});
    }

    bool vertical = true;
    bool main = true;
    Edges lines = kLines25;
    Edges columns = kColumns40;

private:
    static void set(bool& flipFlop, bool value, Event event, TraceContext* trace) {
        if (std::exchange(flipFlop, value) != value && trace) record(*trace, event);
    }
};

}  // namespace zelk::vic
