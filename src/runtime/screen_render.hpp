/*
 * Each override passes its arguments on to the matching front-end function, with the context value
 * first and the user value last, and does nothing if that function is null.
 */
#pragma once

#include <cstdint>

#include "framework/shielded.hpp"
#include "vic/render_screen.hpp"
#include "zelk/flat.h"

namespace zelk {

/// Turns the video chip's calls into calls of a front end's functions, each of which may be null.
class CScreenRender final : public IRenderScreen {
public:
    CScreenRender(uint64_t context, ZelkLineFunction onLine, ZelkFrameStartFunction onStart, ZelkFrameEndFunction onEnd,
                  uint64_t user)
        : context_(context), user_(user), line_(onLine), frameStart_(onStart), frameEnd_(onEnd) {}

    void frameStart() override {
        if (frameStart_) shielded([&] { frameStart_(context_, user_); });
    }
    void frameLine(int line, int width, uint8_t* row) override {
        if (line_) shielded([&] { line_(context_, line, width, row, user_); });
    }
    void frameEnd(int width, int height, int stride, uint8_t* planes) override {
        if (frameEnd_) shielded([&] { frameEnd_(context_, width, height, stride, planes, user_); });
    }

private:
    // Both values are only stored and handed back in each call; nothing here interprets them.
    uint64_t context_;
    uint64_t user_;
    // Set in the constructor and changed by no method, so other functions need a new object.
    ZelkLineFunction line_;
    ZelkFrameStartFunction frameStart_;
    ZelkFrameEndFunction frameEnd_;
};

}  // namespace zelk
