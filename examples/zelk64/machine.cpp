/*
 * Checks the user's files, builds a computer with an optional drive, image and remote server, and
 * later starts and stops it. The checks run while the first members are initialised, so a bad file
 * ends construction with a std::runtime_error before a computer exists. The caller then hands a
 * receiver to start(), which sets the clock running, and ends with shutDown().
 */
#include "machine.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <stdexcept>
#include <string_view>

namespace zelk64 {

namespace {

namespace fs = std::filesystem;
using namespace ZelkRuntime;

constexpr int kDriveNumber = 8;
constexpr uintmax_t kRomSize = 8192;
constexpr uintmax_t kCharacterRomSize = 4096;

struct Format {
    std::string_view lower;
    std::string_view upper;
    ImageKind kind;
    // In bytes; a smaller file is refused.
    uintmax_t smallestSize;
    // The bytes that the file has to begin with, or empty where only name and size are checked.
    std::string_view signature;
};

/// In the order in which the library looks for them in a file's name.
constexpr std::array<Format, 5> kFormats = {{
    {".t64", ".T64", ImageKind::Program, 96, ""},
    {".prg", ".PRG", ImageKind::Program, 3, ""},
    {".g64", ".G64", ImageKind::Disc, 684, "GCR-1541"},
    {".d64", ".D64", ImageKind::Disc, 174'848, ""},
    {".crt", ".CRT", ImageKind::Cartridge, 81, "C64 CARTRIDGE"},
}};

[[noreturn]] void refuse(const std::string& path, const std::string& reason) {
    throw std::runtime_error(path + ": " + reason);
}

uintmax_t sizeOfFile(const std::string& path) {
    std::error_code error;
    // The overload with an error code does not throw, so a missing file is reported through
    // refuse() with its path, like the other failures.
    const uintmax_t size = fs::file_size(path, error);
    if (error) refuse(path, error.message());
    // A file's size can be known without the right to read it, so opening it is tried as well.
    if (!std::ifstream(path)) refuse(path, "cannot be read");
    return size;
}

void checkRom(const std::string& path, uintmax_t size) {
    if (sizeOfFile(path) != size) refuse(path, "is not a ROM of " + std::to_string(size) + " bytes");
}

ImageKind checkImage(const std::string& path) {
    const uintmax_t size = sizeOfFile(path);
    const std::string name = fs::path(path).filename().string();
    // The ending may stand anywhere in the name and the first match in the table wins, so
    // "game.prg.d64" counts as a PRG. Mixed case such as ".Prg" matches nothing.
    const auto format = std::ranges::find_if(kFormats, [&](const Format& each) {
        return name.find(each.lower) != name.npos || name.find(each.upper) != name.npos;
    });
    if (format == kFormats.end()) refuse(path, "is not a PRG, T64, CRT, D64 or G64 file");

    // A file shorter than its signature leaves zeros at the end of the head, which then differs.
    // With an empty signature nothing is read and the comparison holds.
    std::string head(format->signature.size(), '\0');
    std::ifstream(path, std::ios::binary).read(head.data(), std::ssize(head));
    if (size < format->smallestSize || head != format->signature) {
        // Drops the dot, so that the message says "D64" and not ".D64".
        refuse(path, "is not a valid " + std::string(format->upper.substr(1)) + " file");
    }
    return format->kind;
}

/// The library takes any file and logs what is wrong with it. A user would rather be stopped before it starts.
ImageKind checkFiles(const Options& options) {
    checkRom(options.kernal, kRomSize);
    checkRom(options.basic, kRomSize);
    checkRom(options.chargen, kCharacterRomSize);
    for (const std::string& half : options.dos) checkRom(half, kRomSize);

    const ImageKind kind = options.image.empty() ? ImageKind::None : checkImage(options.image);
    if (kind == ImageKind::Disc && options.dos.empty()) {
        refuse(options.image, "a disc needs the drive's ROM, which --dos LOW HIGH gives");
    }
    return kind;
}

void makeLogFolder() {
    fs::path folder;
    // create_directory() returns false when the folder is already there, and another number is
    // drawn. Other failures throw, so this does not loop on an unwritable place.
    do {
        folder = fs::temp_directory_path() / ("zelk64-" + std::to_string(std::random_device()()));
    } while (!fs::create_directory(folder));
    fs::permissions(folder, fs::perms::owner_all);
    // Joining an empty name gives the path a separator at its end.
    Zelk::setTraceFilePath((folder / "").string());
}

/// What has to happen before there is a computer.
ImageKind prepare(const Options& options) {
    const ImageKind kind = checkFiles(options);
    makeLogFolder();
    return kind;
}

/// Notes whether a computer logs an error while this lives. It is the computer's receiver for that time.
class ErrorWatch final : ICallback {
public:
    explicit ErrorWatch(Computer& computer) : computer_(computer) { computer_.setCallback(this); }
    ~ErrorWatch() override { computer_.setRenderer(nullptr); }

    bool sawError() const { return sawError_; }

private:
    void trace(uint64_t, signed char level, const std::string&, const std::string&, int, int,
               const std::string&) override {
        // Once set, this stays set: later messages of other levels do not clear it.
        sawError_ |= level == 'E';
    }

    Computer& computer_;
    bool sawError_ = false;
};

}  // namespace

// Members are initialised in the order of their declaration, so imageKind has to stay declared
// before computer for prepare() to run first.
Machine::Machine(const Options& options)
    : imageKind(prepare(options)), computer(clock, options.kernal, options.basic, options.chargen), image(clock) {
    clock.addSystem(computer);
    if (!options.dos.empty()) {
        drive = std::make_unique<DiscDrive>(clock, computer, kDriveNumber, options.dos[0], options.dos[1]);
        clock.addSystem(*drive);
        drive->startDiscDrive();
    }
    clock.setNTSC(computer, {drive.get()}, options.ntsc);
    // This needs the drive for a disc, and comes before the start so that a cartridge is plugged
    // in by then. A program is only mounted here; Autostart injects it at the prompt.
    if (imageKind != ImageKind::None) mount(options.image);
    computer.startComputer();
    if (options.port) serve(*options.port);
}

void Machine::serve(int port) {
    const char* password = std::getenv("ZELK_PASSWORD");
    if (!password) std::cerr << "zelk64: ZELK_PASSWORD is not set, so clients log in with an empty password.\n";
    files = std::make_unique<FileLibraryWrapper>(computer, drive.get(), nullptr, fs::current_path().string());
    computer.setFileLibrary(*files);
    server = std::make_unique<RemoteServer>(computer, clock, drive.get(), nullptr);
    // Listening on the loopback address means that only clients on the same host can connect.
    if (!server->open(port, "127.0.0.1", password ? password : "", false, 0, true)) {
        refuse("port " + std::to_string(port), "cannot be opened");
    }
}

void Machine::mount(const std::string& path) {
    if (!image.mount(&computer, drive.get(), path)) refuse(path, "cannot be mounted");
    if (imageKind == ImageKind::Program && image.getFiles().empty()) refuse(path, "holds no program");
    if (imageKind == ImageKind::Cartridge) {
        // The result of injecting is read from the log: an error during the call refuses the
        // cartridge. The watch ends with this block, also when refuse() throws.
        const ErrorWatch watch(computer);
        image.injectFile(computer, 0);
        if (watch.sawError()) refuse(path, "is not a cartridge that can be plugged in");
    }
}

// The receivers are set before the clock starts, so that the first frame reaches them too. The
// receiver has to live until shutDown() has stopped the clock.
void Machine::start(ICallback& receiver) {
    computer.setCallback(&receiver);
    if (drive) drive->setCallback(&receiver);
    computer.setRenderer(&receiver);
    clock.startSystemClock();
}

// Goes from the users to what they use: the server refers to the computer, clock and drive, and
// the drive was built on the computer. The clock stops before either system is disposed of. The
// server may be gone already, as HeadlessRun drops it when interrupted; resetting it again does
// nothing.
void Machine::shutDown() {
    server.reset();
    clock.stopSystemClock();
    if (drive) drive->Dispose();
    computer.Dispose();
}

}  // namespace zelk64
