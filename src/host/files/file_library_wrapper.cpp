/*
 * Owns a library for the public class, and takes the machine lock to change its base folder or to
 * dispose of it.
 */
#include "host/files/file_library.hpp"

namespace ZelkRuntime {

namespace {

uint64_t handleOf(const DiscDrive* drive) {
    // A missing drive is passed on as handle 0.
    return drive ? drive->getSystemHandle() : 0;
}

}  // namespace

FileLibraryWrapper::FileLibraryWrapper(const Computer& computer, const DiscDrive* diskDrive8,
                                       const DiscDrive* diskDrive9, const std::string& baseDirectory)
    : owned_(std::make_shared<zelk::FileLibrary>(computer.getSystemHandle(), handleOf(diskDrive8), handleOf(diskDrive9),
                                                 baseDirectory)),
      library_(owned_.get()) {}

FileLibraryWrapper::~FileLibraryWrapper() {
    Dispose();
}

void FileLibraryWrapper::Dispose() {
    const MachineGuard guard;
    // The exchange lets a second call, such as the destructor's, find nothing to do.
    if (const IFileLibrary* library = library_.exchange(nullptr)) {
        // Withdrawn while the object still exists, and only then released.
        withdrawFileLibrary(library);
        owned_.reset();
    }
}

void FileLibraryWrapper::changeBaseDirectory(const std::string& baseDirectory) {
    const MachineGuard guard;
    if (owned_) static_cast<zelk::FileLibrary&>(*owned_).changeBaseDirectory(baseDirectory);
}

}  // namespace ZelkRuntime
