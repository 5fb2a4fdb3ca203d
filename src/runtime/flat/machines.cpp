/*
 * Creates and deletes computers and disc drives, and passes power, television standard and disc
 * requests on to them by handle. Creation reads the ROM files first, builds the system object from
 * their bytes, and then has addSystem log the unreadable files and register the object. The later
 * calls start from the handle that this registration returned.
 */
#include <optional>

#include "runtime/files.hpp"
#include "runtime/machine_objects.hpp"
#include "zelk/flat.h"

using namespace zelk;

namespace {

/// A ROM's file, which is read before there is a system to log a failure to.
class RomFile {
public:
    // path_ must stay declared before bytes_, because members are initialised in the order of
    // declaration and the read uses path_.
    explicit RomFile(const char* path) : path_(textOf(path)), bytes_(readBinaryFile(path_)) {}

    // A file that could not be read gives an empty span, so creation goes on and the failure is
    // logged later. The span points into bytes_, so it must not outlive this object.
    std::span<const uint8_t> bytes() const { return bytes_ ? std::span(*bytes_) : std::span<const uint8_t>(); }

    void reportTo(TraceLog* log) const {
        if (!bytes_) logErrorTo(log, "Cannot read the ROM file " + path_);
    }

private:
    std::string path_;
    std::optional<std::vector<uint8_t>> bytes_;
};

// The handle is made from the address of the system inside the object, not from that of the object
// itself.
uint64_t addSystem(const std::shared_ptr<SystemObject>& object, std::initializer_list<const RomFile*> roms) {
    for (const RomFile* rom : roms) rom->reportTo(object->log());
    return Registry::add(object, handleOf(&object->system()));
}

}  // namespace

uint64_t createComputer(const char* kernalRomFile, const char* basicRomFile, const char* charRomFile) {
    return shielded([&] {
        const RomFile kernal(kernalRomFile);
        const RomFile basic(basicRomFile);
        const RomFile characters(charRomFile);
        // Taken only after the three files have been read, so that the guard is not held during
        // the file access.
        const MachineGuard guard;
        // The constructor takes the character ROM before the BASIC ROM, unlike the parameters of
        // createComputer.
        return addSystem(std::make_shared<ComputerObject>(kernal.bytes(), characters.bytes(), basic.bytes()),
                         {&kernal, &basic, &characters});
    });
}

void deleteComputer(uint64_t computer) {
    betweenCycles<ComputerObject>(__func__, computer, [](ComputerObject& object) { object.close(); });
}

void startComputer(uint64_t computer) {
    betweenCycles<ComputerObject>(__func__, computer, [](ComputerObject& object) { object.start(); });
}

void stopComputer(uint64_t computer) {
    withComputer(computer, [](Computer& self) { self.stop(); });
}

// The lookups are nested under one guard, so that clock, computer and drives change standard in a
// single operation.
void setNTSC(uint64_t clock, uint64_t computer, const uint64_t* drives, int count, int ntsc) {
    const SettledGuard guard;
    withClock(clock, [&](SystemClock& systemClock) {
        withComputer(computer, [&](Computer& self) {
            systemClock.setNTSC(ntsc != 0);
            self.setNTSC(ntsc != 0);
            for (const uint64_t drive : spanOf(drives, count)) {
                withDrive(drive, [&](DiscDrive1541& each) { each.setNTSC(ntsc != 0); });
            }
        });
    });
}

int isNTSC(uint64_t computer) {
    return withComputer(computer, [](Computer& self) { return self.isNTSC(); });
}

uint64_t createDiscDrive1541(uint64_t computer, uint8_t deviceNumber, const char* romC000File,
                             const char* romE000File) {
    return shielded([&] {
        const RomFile low(romC000File);
        const RomFile high(romE000File);
        // The name is spelled out because __func__ inside a lambda would name the lambda's call
        // operator.
        return betweenCycles<ComputerObject>("createDiscDrive1541", computer, [&](ComputerObject& host) -> uint64_t {
            const auto object = std::make_shared<DriveObject>(Registry::find<ComputerObject>(computer), deviceNumber,
                                                              low.bytes(), high.bytes());
            // If the bus refuses the drive, the result is 0 and nothing is registered. The object
            // is then released, and its ROM failures are not logged.
            if (!host.system().getSerialBus().attachDevice(&object->system())) return 0;
            object->system().ejectDisc();
            return addSystem(object, {&low, &high});
        });
    });
}

void deleteDiscDrive1541(uint64_t /*computer*/, uint64_t drive) {
    betweenCycles<DriveObject>(__func__, drive, [](DriveObject& object) { object.close(); });
}

void startDiscDrive1541(uint64_t drive) {
    // Powers on the drive's processor alone, whereas discDrive1541PowerOn calls powerOn on the
    // drive as a whole.
    withDrive(drive, [](DiscDrive1541& self) { self.getCPU()->powerOn(); });
}

void stopDiscDrive1541(uint64_t drive) {
    withDrive(drive, [](DiscDrive1541& self) { self.stop(); });
}

void discDrive1541PowerOn(uint64_t drive) {
    withDrive(drive, [](DiscDrive1541& self) { self.powerOn(); });
}

void discDrive1541PowerOff(uint64_t drive) {
    withDrive(drive, [](DiscDrive1541& self) { self.powerOff(); });
}

const char* getCurrentDiskName(uint64_t drive) {
    return withDrive(drive, [](DiscDrive1541& self) { return self.getDiscImage(); });
}

void setDiscWriteProtected(uint64_t drive, int on) {
    withDrive(drive, [&](DiscDrive1541& self) { self.setWriteProtection(on != 0); });
}

void clearDiscDrive(uint64_t drive) {
    betweenCycles<DriveObject>(__func__, drive, [](DriveObject& object) { object.system().ejectDisc(); });
}

void insertEmptyDisc(uint64_t drive) {
    betweenCycles<DriveObject>(__func__, drive, [](DriveObject& object) { object.system().insertEmptyDisc(); });
}

int saveDiscG64(uint64_t drive, const char* path) {
    // The result is wrapped in an optional so that a handle without a drive gives an empty one,
    // which becomes -1 and stays apart from what saveG64 returns.
    const auto save = [&](DiscDrive1541& self) { return std::optional(self.getMechanic().saveG64(textOf(path))); };
    return withDrive(drive, save).value_or(-1);
}
