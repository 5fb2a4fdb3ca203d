/*
 * Builds a computer with its port devices and, if asked, a drive, all held as handles, for a fuzz
 * target to load and clock. mount passes an image through a scratch file, because discs are
 * mounted by path. jump then starts code at an address, and runCycles steps computer and drive
 * together.
 */
#include "fuzz/rig.hpp"

#include "support/support.hpp"

namespace zelk::fuzz {

std::string scratchFile(std::string_view name, Input input) {
    static const test::TempDir folder;
    test::writeBytes(folder.file(name), input);
    return folder.file(name);
}

Rig::Rig(Drive withDrive) {
    setTraceFilePath("/dev/null/");
    computer = createComputer(test::romPath("kernal").c_str(), test::romPath("basic").c_str(),
                              test::romPath("chargen").c_str());
    startComputer(computer);
    setRenderMode(computer, 1);
    setAudioSampleCallback(computer, this);
    midi = createMIDI6850(computer, 0xDE00, 0, 2, 3, 1, 500000, 0);
    insertPortDevice(computer, 1, midi);
    reu_ = createREU1750(computer, 3);
    insertPortDevice(computer, 2, reu_);
    if (withDrive) {
        const std::string rom = test::programPath("restless_head.bin");
        drive = createDiscDrive1541(computer, 8, rom.c_str(), rom.c_str());
        startDiscDrive1541(drive);
    }
}

Rig::~Rig() {
    // Images go first, as they were mounted with the handles of drive and computer, and the
    // computer goes last.
    for (const uint64_t image : images_) unmoutDisc(image);
    deleteDiscDrive1541(computer, drive);
    deleteMIDI6850(midi);
    deleteREU1750(reu_);
    deleteComputer(computer);
}

int Rig::mount(std::string_view name, Input image) {
    const uint64_t mounted = images_.emplace_back(mountDisc(scratchFile(name, image).c_str(), drive, computer));
    int entries = 0;
    while (nextDiscEntry(mounted)) ++entries;
    int start = 0;
    // Of three entries this injects number 2 and then 0; a disc without entries gives -1 and 0.
    injectFile(computer, mounted, entries - 1, nullptr, nullptr);
    injectFile(computer, mounted, 0, &start, nullptr);
    return start;
}

void Rig::jump(int address) {
    // Comes before the reset, so that the vector at $FFFC is read from the RAM written here and
    // not from the KERNAL.
    writeMemory(computer, 1, 0x35);
    writeMemory(computer, 0xFFFC, address);
    writeMemory(computer, 0xFFFD, address >> 8);
    system(computer).reset(false);
}

void Rig::runCycles(uint32_t count) {
    const MachineGuard guard;
    System& first = system(computer);
    System* second = drive ? &system(drive) : nullptr;
    // cycle_ carries on from the last call, so time does not jump back between runs.
    for (; count > 0; --count, ++cycle_) {
        first.clock(cycle_);
        if (second) second->clock(cycle_);
    }
}

System& Rig::system(uint64_t handle) {
    const MachineGuard guard;
    return Registry::find<SystemObject>(handle)->system();
}

}  // namespace zelk::fuzz
