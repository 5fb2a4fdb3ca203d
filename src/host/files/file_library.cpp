/*
 * Keeps the folders and images of one current folder as two lists, and clients choose from them by
 * index. An index is thus good until the next listing replaces them. Loading mounts the chosen
 * image in place of the one loaded before and injects it into the computer, then takes it out
 * again if it proves unusable.
 */
#include "host/files/file_library.hpp"

#include <algorithm>
#include <utility>

#include "framework/machine_lock.hpp"
#include "platform/system/files.hpp"
#include "runtime/abandon_image.hpp"
#include "runtime/image_use.hpp"

namespace zelk {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kListedExtensions[] = {".g64", ".d64", ".t64", ".prg", ".crt", ".z3d"};

/// The extension may stand anywhere in the name.
bool isListed(std::string name) {
    // Lowers ASCII letters in a copy, so the list keeps the name as it is. Both "GAME.D64" and
    // "game.d64.bak" are listed.
    for (char& letter : name) {
        if (letter >= 'A' && letter <= 'Z') letter += 'a' - 'A';
    }
    return std::ranges::any_of(kListedExtensions, [&](auto extension) { return name.find(extension) != name.npos; });
}

}  // namespace

FileLibrary::FileLibrary(uint64_t computer, uint64_t drive8, uint64_t drive9, std::string baseDirectory)
    : computer_(computer), drive8_(drive8), drive9_(drive9), baseDirectory_(std::move(baseDirectory)) {
    refreshDirectory(baseDirectory_);
}

FileLibrary::~FileLibrary() {
    abandonImage(mountedDisc_);
}

void FileLibrary::changeBaseDirectory(std::string directory) {
    const MachineGuard guard;
    baseDirectory_ = std::move(directory);
    // Emptied beforehand, because `refreshDirectory` leaves the lists alone when it fails.
    path_.clear();
    files_.clear();
    directories_.clear();
    refreshDirectory(baseDirectory_);
}

// An index from 0 enters that folder, and a negative one goes up. At the base, going up just lists
// the base again.
bool FileLibrary::changeDirectory(int index) {
    const MachineGuard guard;
    if (index >= std::ssize(directories_)) return false;
    // Works on a copy, so that `path_` and the lists still belong together if the new folder
    // cannot be opened.
    Path path = path_;
    if (index >= 0) {
        path.push_back(directories_[index]);
    } else if (!path.empty()) {
        path.pop_back();
    }
    if (!refreshDirectory(directoryOf(path))) return false;
    path_ = std::move(path);
    return true;
}

bool FileLibrary::loadFile(uint8_t drive, int index) {
    const auto self = shared_from_this();  // its owner may let go while the guard waits
    const CycleGuard guard("loadFile");
    if (!guard || index < 0 || index >= std::ssize(files_)) return false;
    const std::string file = platform::joinPath(directoryOf(path_), files_[index]);

    // A bad index has returned by now and leaves the last image mounted, whereas a wrong drive
    // number is found after the unmounting. The member is zeroed in the same step, so no later
    // path can unmount that image twice.
    unmoutDisc(std::exchange(mountedDisc_, 0));
    if (drive != 8 && drive != 9) return false;
    mountedDisc_ = mountDisc(file.c_str(), drive == 8 ? drive8_ : drive9_, computer_);
    if (mountedDisc_ == 0) return false;
    injectFile(computer_, mountedDisc_, 0, nullptr, nullptr);
    if (isImageUsable(mountedDisc_)) return true;
    // An empty file, a disc without a track or a refused cartridge: nothing of it stays, in the drive either.
    withdrawImage(std::exchange(mountedDisc_, 0));
    return false;
}

std::vector<std::string> FileLibrary::getFiles() {
    const MachineGuard guard;
    return files_;
}

std::vector<std::string> FileLibrary::getDirectories() {
    const MachineGuard guard;
    return directories_;
}

std::string FileLibrary::directoryOf(const Path& path) const {
    std::string directory = baseDirectory_;
    for (const std::string& name : path) directory = platform::joinPath(directory, name);
    return directory;
}

bool FileLibrary::refreshDirectory(const std::string& directory) {
    std::error_code error;
    fs::directory_iterator entry(platform::toPath(directory), error);
    // Only a failure to open the folder counts. An error further on ends the loop, and the entries
    // read so far stand.
    if (error) return false;

    files_.clear();
    directories_.clear();
    for (; entry != fs::directory_iterator(); entry.increment(error)) {
        std::string name = platform::fromPath(entry->path().filename());
        if (entry->is_directory(error)) {
            directories_.push_back(std::move(name));
        } else if (entry->is_regular_file(error) && isListed(name)) {
            files_.push_back(std::move(name));
        }
    }
    return true;
}

}  // namespace zelk
