/*
 * Mounts tape, program, disc and cartridge images by handle, lists their entries and injects them
 * into a computer's RAM. mountDisc picks the kind from the file name, reads the file and lets
 * openImage build the matching image, bound to a drive or computer where it needs one. Later calls
 * go through the handle, and those that change an image first check whether its kind may change
 * now. An image can leave by being unmounted, withdrawn along with the drive's disc, or abandoned,
 * which drops the handle but leaves a cartridge with its computer.
 */
#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "c64/expansion/crt.hpp"
#include "drive/disc_images.hpp"
#include "drive/program_images.hpp"
#include "platform/system/files.hpp"
#include "runtime/abandon_image.hpp"
#include "runtime/files.hpp"
#include "runtime/image_use.hpp"
#include "runtime/machine_objects.hpp"
#include "zelk/flat.h"

using namespace zelk;

namespace {

/// Where BASIC keeps the end of its program.
constexpr uint32_t kProgramEndPointer = 0x2D;

enum class ImageKind { Tape, Program, BitStreamDisc, SectorDisc, Cartridge };

struct Extension {
    std::string_view upper;
    std::string_view lower;
    ImageKind kind;
};

constexpr std::array<Extension, 5> kExtensions = {{
    {".T64", ".t64", ImageKind::Tape},
    {".PRG", ".prg", ImageKind::Program},
    {".G64", ".g64", ImageKind::BitStreamDisc},
    {".D64", ".d64", ImageKind::SectorDisc},
    {".CRT", ".crt", ImageKind::Cartridge},
}};

std::optional<ImageKind> kindOf(const std::string& path) {
    // Only the last part of the path is searched, so a directory called "old.d64" does not decide
    // the kind.
    const std::string name = platform::fromPath(platform::toPath(path).filename());
    for (const auto& [upper, lower, kind] : kExtensions) {
        // The extension may stand anywhere in the name, and the first table entry that matches
        // wins: "a.t64.prg" is a tape and "game.d64.bak" a sector disc. Mixed case such as ".Prg"
        // matches nothing.
        if (name.find(upper) != name.npos || name.find(lower) != name.npos) return kind;
    }
    return std::nullopt;
}

struct ImageObject final : Object {
    TraceLog* log() override { return machine ? machine->log() : nullptr; }

    ImageKind kind{};
    std::shared_ptr<SystemObject> machine;  ///< the drive of a disc or the computer of a cartridge
    // Declared after machine so that it is destroyed first, while the drive or computer it was
    // given still exists.
    std::unique_ptr<IDisc> image;
};

bool isDisc(ImageKind kind) {
    return kind == ImageKind::BitStreamDisc || kind == ImageKind::SectorDisc;
}

bool hasTracks(const GcrDisc& disc) {
    return std::ranges::any_of(disc.tracks, [](const DiscTrack& track) { return track.size() > 0; });
}

/// Programs and tapes only write to RAM, which is safe at any time; the others replace what a cycle may be using.
bool mayChangeNow(ImageKind kind, const char* operation, TraceLog* log) {
    return kind == ImageKind::Tape || kind == ImageKind::Program || CycleGuard(operation, log);
}

template <class Work>
void changeImage(const char* operation, uint64_t handle, Work&& work) {
    // The outer lookup supplies the kind and the log. After the check the handle is looked up
    // again, so the work runs on what is registered at that point.
    with<ImageObject>(handle, [&](ImageObject& object) {
        if (mayChangeNow(object.kind, operation, object.log())) with<ImageObject>(handle, work);
    });
}

void openImage(ImageObject& object, std::vector<uint8_t> bytes, const std::string& path, uint64_t driveHandle,
               uint64_t computerHandle) {
    // Records the drive as the image's machine and returns its system. An unknown drive leaves
    // machine null, and the disc is then built with a null drive.
    const auto bindDrive = [&]() -> DiscDrive1541* {
        const auto drive = Registry::find<DriveObject>(driveHandle);
        object.machine = drive;
        return drive ? &drive->system() : nullptr;
    };
    switch (object.kind) {
        case ImageKind::Tape: object.image = std::make_unique<T64>(std::move(bytes)); break;
        case ImageKind::Program: object.image = std::make_unique<PRG>(std::move(bytes), path); break;
        case ImageKind::BitStreamDisc: object.image = std::make_unique<G64>(std::move(bytes), path, bindDrive()); break;
        case ImageKind::SectorDisc: object.image = std::make_unique<D64>(std::move(bytes), path, bindDrive()); break;
        case ImageKind::Cartridge:
            // A cartridge cannot be built without its computer; image then stays null, which makes
            // mountDisc return 0.
            if (const auto computer = Registry::find<ComputerObject>(computerHandle)) {
                object.machine = computer;
                object.image = std::make_unique<CRT>(std::move(bytes), path, &computer->system());
            }
            break;
    }
}

}  // namespace

uint64_t mountDisc(const char* fileName, uint64_t drive, uint64_t computer) {
    return shielded([&]() -> uint64_t {
        const std::string path = textOf(fileName);
        const auto kind = kindOf(path);
        // The file is read before the machine lock is taken, so slow storage does not hold up the
        // machines. A name of unknown kind is not read at all.
        auto bytes = kind ? readBinaryFile(path) : std::nullopt;
        if (!bytes) return 0;

        const MachineGuard guard;
        // There is no image object to ask for a log yet, so refusals go to the computer's log, or
        // to the drive's when no computer is given.
        if (!mayChangeNow(*kind, "mountDisc", Registry::logOf(computer ? computer : drive))) return 0;
        const auto object = std::make_shared<ImageObject>();
        object->kind = *kind;
        openImage(*object, std::move(*bytes), path, drive, computer);
        if (!object->image) return 0;
        object->image->resetEntry();
        return Registry::add(object);
    });
}

void unmoutDisc(uint64_t image) {
    changeImage(__func__, image, [&](ImageObject&) { Registry::remove(image); });
}

void zelk::abandonImage(uint64_t image) {
    with<ImageObject>(image, [&](ImageObject& object) {
        if (object.kind == ImageKind::Cartridge) {
            // The computer takes its share of the cartridge before the handle is removed, because
            // that removal could otherwise destroy an image still in use. machine is set here,
            // since openImage builds a cartridge only together with its computer.
            with<ComputerObject>(handleOf(&object.machine->system()),
                                 [&](ComputerObject& computer) { computer.adopt(Registry::find<Object>(image)); });
        }
        Registry::remove(image);
    });
}

bool zelk::isImageUsable(uint64_t image) {
    return with<ImageObject>(image, [](ImageObject& object) {
        if (!object.image->isValid()) return false;
        // A disc counts as usable only if its drive now holds a disc with at least one non-empty
        // track. An image mounted without a drive fails the cast and is not usable.
        if (isDisc(object.kind)) {
            auto* drive = dynamic_cast<DriveObject*>(object.machine.get());
            return drive && hasTracks(drive->system().getMechanic().getDisc());
        }
        // The cast holds because openImage makes a CRT for this kind and nothing else.
        if (object.kind == ImageKind::Cartridge) return static_cast<const CRT&>(*object.image).isPlugged();
        return true;
    });
}

void zelk::withdrawImage(uint64_t image) {
    // The drive's handle must be fetched before unmounting, since the image object that leads to
    // it may be gone afterwards. Images other than discs give 0.
    const uint64_t drive = with<ImageObject>(image, [](ImageObject& object) -> uint64_t {
        return isDisc(object.kind) && object.machine ? handleOf(&object.machine->system()) : 0;
    });
    unmoutDisc(image);
    clearDiscDrive(drive);
}

const char* nextDiscEntry(uint64_t image) {
    return with<ImageObject>(image, [](ImageObject& object) { return object.image->nextEntry(); });
}

void resetDiscEntry(uint64_t image) {
    changeImage(__func__, image, [](ImageObject& object) { object.image->resetEntry(); });
}

void injectFile(uint64_t computer, uint64_t image, int index, int* start, int* end) {
    changeImage(__func__, image, [&](ImageObject& object) {
        withComputer(computer, [&](Computer& self) {
            // A cartridge is tied to the computer it was mounted for, so the two systems are
            // compared by address.
            if (object.kind == ImageKind::Cartridge && &object.machine->system() != &self) {
                return logErrorTo(&self.getTraceContext(), "The cartridge was mounted for another computer");
            }
            NativeMemory& ram = self.getRAM();
            const InjectResult result = object.image->injectEntry(index, ram);
            // Both addresses are reported whether or not the injection was completed.
            storeIfWanted(start, static_cast<int>(result.start));
            storeIfWanted(end, static_cast<int>(result.end));
            if (result.done) {
                // Stores the end address low byte first: an end of 0x1234 puts 0x34 at 0x2D and
                // 0x12 at 0x2E. An injection that was not completed leaves the pointer alone.
                ram.write(kProgramEndPointer, static_cast<uint8_t>(result.end));
                ram.write(kProgramEndPointer + 1, static_cast<uint8_t>(result.end >> 8));
            }
        });
    });
}
