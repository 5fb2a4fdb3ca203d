#pragma once

#include <string>

#include "fuzz/targets.hpp"
#include "runtime/machine_objects.hpp"
#include "zelk/runtime.hpp"

namespace zelk::fuzz {

/// The path of a file of that name in a folder of this process, which then holds the input.
std::string scratchFile(std::string_view name, Input input);

/// A fresh computer with everything plugged in, made through the flat interface and clocked by the caller.
class Rig final : IAudioSampleCallback, Pinned {
public:
    enum Drive : bool { WithoutDrive, WithDrive };

    explicit Rig(Drive drive);
    ~Rig();

    /// Mounts the image, lists it and injects its first and last entry. Gives the start address of the first.
    int mount(std::string_view name, Input image);
    /// Has the processor go on there, with RAM in place of the ROMs.
    void jump(int address);
    void runCycles(uint32_t count);
    void runFrames() { runCycles(2 * 312 * 63); }

    static System& system(uint64_t handle);

    uint64_t computer = 0;
    uint64_t drive = 0;
    uint64_t midi = 0;

private:
    bool addSample(uint16_t, uint16_t) override { return true; }
    void setSampleRate(int) override {}

    uint64_t reu_ = 0;
    std::vector<uint64_t> images_;
    uint32_t cycle_ = 0;
};

}  // namespace zelk::fuzz
