#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zelk/runtime.hpp"

namespace zelk {

/// Lets remote clients walk through the folders below a base folder, and load the images in them. Every operation
/// takes the machine lock.
class FileLibrary final : public ZelkRuntime::IFileLibrary, public std::enable_shared_from_this<FileLibrary> {
public:
    FileLibrary(uint64_t computer, uint64_t drive8, uint64_t drive9, std::string baseDirectory);
    /// What was loaded last stays in the machine.
    ~FileLibrary();

    /// One that cannot be listed leaves the lists empty.
    void changeBaseDirectory(std::string directory);

    /// Nothing changes when it fails.
    bool changeDirectory(int index) override;
    /// True when what it mounted can be used. An empty file, a disc without a single track or a cartridge that its
    /// reader refuses is unmounted again, and such a disc taken out of its drive.
    bool loadFile(uint8_t drive, int index) override;
    std::vector<std::string> getFiles() override;
    std::vector<std::string> getDirectories() override;

private:
    using Path = std::vector<std::string>;  // the folders from the base down

    std::string directoryOf(const Path& path) const;
    bool refreshDirectory(const std::string& directory);

    const uint64_t computer_;
    const uint64_t drive8_;
    const uint64_t drive9_;
    std::string baseDirectory_;
    Path path_;
    std::vector<std::string> files_;
    std::vector<std::string> directories_;
    uint64_t mountedDisc_ = 0;
};

}  // namespace zelk
