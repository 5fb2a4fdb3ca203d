#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "c64/disc.hpp"

namespace zelk {

class DiscDrive1541;

/// An image that goes into a drive. The drive works on a copy, which stays in it when the image is destroyed.
class DiscImage : public IDisc {
public:
    /// Only resetEntry uses the drive. Without one the image is never inserted.
    DiscImage(std::vector<uint8_t> bytes, std::string_view name, DiscDrive1541* drive)
        : bytes_(std::move(bytes)), name_(name), drive_(drive) {}

    /// Inserts the disc anew, as it is in the image.
    void resetEntry() override;
    const char* nextEntry() override { return nullptr; }
    InjectResult injectEntry(int, NativeMemory&) override { return {}; }
    bool isValid() const override { return !bytes_.empty(); }

private:
    virtual std::vector<uint8_t> asG64(std::span<const uint8_t> bytes) const = 0;

    std::vector<uint8_t> bytes_;
    std::string name_;
    DiscDrive1541* drive_;
};

/// The bit stream of each half-track.
class G64 final : public DiscImage {
public:
    using DiscImage::DiscImage;

private:
    std::vector<uint8_t> asG64(std::span<const uint8_t> bytes) const override { return {bytes.begin(), bytes.end()}; }
};

/// The sectors of up to 42 tracks in order, and perhaps an error byte for each of them.
class D64 final : public DiscImage {
public:
    using DiscImage::DiscImage;

    /// Takes the whole tracks; whatever follows them is the table of errors.
    static std::vector<uint8_t> convertToG64(std::span<const uint8_t> bytes);

private:
    std::vector<uint8_t> asG64(std::span<const uint8_t> bytes) const override { return convertToG64(bytes); }
};

}  // namespace zelk
