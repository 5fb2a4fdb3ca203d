#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "c64/computer.hpp"
#include "support/support.hpp"

namespace zelk::test {

enum class Standard : uint8_t { Pal, Ntsc };

/// What the video chip delivered, as colour indexes. x and y are positions in its planes, so y is the raster line.
struct Frame {
    static constexpr int kLayers = 4;

    int width = 0;
    int height = 0;
    std::vector<uint8_t> composite = std::vector<uint8_t>(kPlaneSize);
    std::vector<uint8_t> layers;  ///< planes 1 to 4, after Machine::keepLayers

    int pixel(int x, int y) const { return composite.at(y * kPlaneStride + x); }
    int layer(int plane, int x, int y) const { return layers.at((plane - 1) * kPlaneSize + y * kPlaneStride + x); }
    bool operator==(const Frame&) const = default;
};

/// A whole computer with the free firmware, started and clocked by the caller: no thread, so every run is the same.
/// What cannot be done throws.
class Machine : IRenderScreen, Pinned {
public:
    explicit Machine(Standard standard = Standard::Pal);

    Computer& computer() { return *computer_; }
    Computer* operator->() { return computer_.get(); }
    TraceContext& trace() { return computer_->getTraceContext(); }
    /// Where the log and the dumps go.
    const TempDir& directory() const { return directory_; }

    /// Clocks another system, such as a drive, after the computer from now on.
    void addSystem(System& system) { others_.push_back(&system); }

    void runCycles(uint32_t count);
    /// Stops after the cycle in which the last of them ends.
    void runFrames(int count);
    /// Looks before every cycle. False if the condition has not come true by the limit.
    [[nodiscard]] bool runUntil(const std::function<bool()>& condition, uint32_t maxCycles = 10'000'000);
    /// Looks at the screen after every frame.
    [[nodiscard]] bool runUntilText(std::string_view text, int maxFrames = 500);
    /// The number of the next cycle.
    uint32_t cycle() const { return cycle_; }

    /// Runs until BASIC waits for a line.
    void boot();
    /// Runs until the text has been typed.
    void type(const std::string& text);

    /// Copies a PRG built by zelk_add_program into RAM. Gives the address in its SYS line, or else its first.
    uint16_t load(std::string_view program);
    /// Has the processor go on there, whether the firmware has booted or not.
    void jump(uint16_t address);
    void start(std::string_view program) { jump(load(program)); }

    // As the processor would, with every side effect.
    uint8_t read(uint16_t address) { return computer_->getDatabus()->read(address); }
    void write(uint16_t address, uint8_t value) { computer_->getDatabus()->write(address, value); }
    void write(uint16_t address, const std::vector<uint8_t>& bytes);
    /// The RAM itself, whatever is banked in.
    uint8_t& ram(uint16_t address) { return computer_->getRAM().cell(address); }

    /// The screen at $0400 in ASCII capitals: 25 lines, without trailing blanks.
    std::string screenText();

    /// The last frame that ended.
    const Frame& frame() const { return finished_; }
    /// Switches the layer planes on, and keeps them with each frame.
    void keepLayers();
    /// Writes that frame as a bitmap, to be looked at.
    void saveFrame(const std::string& path);

private:
    void frameStart() override {}
    void frameLine(int line, int width, uint8_t* row) override;
    void frameEnd(int width, int height, int stride, uint8_t* planes) override;

    void clock();

    TempDir directory_;
    Frame drawing_;
    Frame finished_;
    int frames_ = 0;
    bool keepsLayers_ = false;
    uint32_t cycle_ = 0;
    std::vector<System*> others_;
    std::unique_ptr<Computer> computer_;
};

}  // namespace zelk::test
