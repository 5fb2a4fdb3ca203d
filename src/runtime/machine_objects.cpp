/*
 * Connects a computer to its front end's sinks and takes them away again, and puts a drive on its
 * computer's serial bus.
 */
#include "runtime/machine_objects.hpp"

#include <utility>

namespace zelk {

void ComputerObject::start() {
    computer_.start();
    renderer_.reset();
}

// The old renderer is destroyed on return, after the video chip has let go of it.
void ComputerObject::setRenderer(std::unique_ptr<CScreenRender> renderer) {
    const auto replaced = std::exchange(renderer_, std::move(renderer));
    computer_.getVIC().setRenderScreen(renderer_.get());
}

void ComputerObject::disconnect() {
    computer_.getExpansionPort().unplugAll();
    orphans_.clear();
    computer_.getSID().setSampleCallback(nullptr);
    computer_.setFileLibrary(nullptr);
}

// `computer_` must be initialised before `drive_`: the parameter is already moved from when the
// bus is read.
DriveObject::DriveObject(std::shared_ptr<ComputerObject> computer, uint8_t deviceNumber,
                         std::span<const uint8_t> romLow, std::span<const uint8_t> romHigh)
    : computer_(std::move(computer)),
      drive_(romLow, romHigh, deviceNumber, &computer_->system().getSerialBus(), traceDirectory(),
             formatText("1541-%d", deviceNumber)) {}

}  // namespace zelk
