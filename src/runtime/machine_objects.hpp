#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "c64/computer.hpp"
#include "drive/disc_drive.hpp"
#include "runtime/screen_render.hpp"
#include "runtime/system_object.hpp"

namespace zelk {

/// A computer, and the sinks that the front end has given it.
class ComputerObject final : public SystemObject {
public:
    ComputerObject(std::span<const uint8_t> kernal, std::span<const uint8_t> characters, std::span<const uint8_t> basic)
        : computer_(kernal, characters, basic, traceDirectory()) {}

    Computer& system() override { return computer_; }

    /// Keeps an object that has no handle any more until the computer's own is deleted.
    void adopt(std::shared_ptr<Object> orphan) { orphans_.push_back(std::move(orphan)); }

    // The caller of these two holds a CycleGuard.

    /// Powers on, with the default render screen in place of the front end's.
    void start();
    void setRenderer(std::unique_ptr<CScreenRender> renderer);

private:
    void disconnect() override;

    std::unique_ptr<CScreenRender> renderer_;
    Computer computer_;
    std::vector<std::shared_ptr<Object>> orphans_;
};

class DriveObject final : public SystemObject {
public:
    DriveObject(std::shared_ptr<ComputerObject> computer, uint8_t deviceNumber, std::span<const uint8_t> romLow,
                std::span<const uint8_t> romHigh);

    DiscDrive1541& system() override { return drive_; }

private:
    void disconnect() override { drive_.disconnect(); }

    std::shared_ptr<ComputerObject> computer_;  ///< whose serial bus it is on
    DiscDrive1541 drive_;
};

template <class Work>
auto withComputer(uint64_t handle, Work&& work) noexcept {
    return with<ComputerObject>(handle, [&](ComputerObject& object) { return work(object.system()); });
}

template <class Work>
auto withDrive(uint64_t handle, Work&& work) noexcept {
    return with<DriveObject>(handle, [&](DriveObject& object) { return work(object.system()); });
}

}  // namespace zelk
