#pragma once

#include <memory>
#include <vector>

#include "drive/disc_drive.hpp"
#include "drive/disc_images.hpp"
#include "drive/sector_layout.hpp"
#include "support/support.hpp"

namespace zelk::test {

/// A drive on a bus, running the firmware of tests/programs/drive. It needs the program drive_rom.bin.
class TestDrive {
public:
    enum Job : uint8_t { kRead = 0x80, kWrite = 0x90, kFormat = 0xE0 };
    static constexpr uint8_t kJobDone = 1;

    TestDrive(SerialBus& bus, uint8_t deviceNumber) {
        const std::vector<uint8_t> rom = readBytes(programPath("drive_rom.bin"));
        const std::span halves(rom);
        drive_ = std::make_unique<DiscDrive1541>(halves.first(rom.size() / 2), halves.last(rom.size() / 2),
                                                 deviceNumber, &bus, "/dev/null/", "1541");
        drive_->getTraceContext().setLevel(Module::Global, TraceLevel::Warning);
        bus.attachDevice(drive_.get());
        drive_->getCPU()->powerOn();
    }
    ~TestDrive() { drive_->disconnect(); }

    DiscDrive1541* operator->() const { return drive_.get(); }
    DiscDrive1541& operator*() const { return *drive_; }

    uint8_t read(uint16_t address) const { return drive_->getDatabus()->read(address); }
    void write(uint16_t address, uint8_t value) { drive_->getDatabus()->write(address, value); }
    void write(uint16_t address, const std::vector<uint8_t>& bytes) {
        for (const uint8_t byte : bytes) write(address++, byte);
    }

    template <class Image>
    void insert(std::vector<uint8_t> bytes) {
        Image(std::move(bytes), "disc", drive_.get()).resetEntry();
    }

    /// The sector has to carry the disc ID of sampleD64().
    void startJob(Job job, uint8_t track, uint8_t sector) {
        write(0x12, 'Z');
        write(0x13, 'K');
        write(0x06, track);
        write(0x07, sector);
        write(0x00, job);
    }
    bool isBusy() const { return jobResult() & 0x80; }
    /// kJobDone, or a SectorError.
    uint8_t jobResult() const { return read(0x00); }
    /// The sector that jobs read and write.
    std::span<uint8_t> buffer() const {
        return drive_->getDatabus()->getReadMemory(0)->cells().subspan(0x300, kSectorSize);
    }

private:
    std::unique_ptr<DiscDrive1541> drive_;
};

inline constexpr size_t kSectorsOfD64 = 683;

/// 35 tracks with the disc ID "ZK", and no two sectors alike.
inline std::vector<uint8_t> sampleD64() {
    std::vector<uint8_t> image(kSectorsOfD64 * kSectorSize);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<uint8_t>(i * (i / 65536 * 2 + 1) + i / kSectorSize);
    constexpr size_t kDiscId = 357 * kSectorSize + 162;
    image[kDiscId] = 'Z';
    image[kDiscId + 1] = 'K';
    return image;
}

}  // namespace zelk::test
