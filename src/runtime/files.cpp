/*
 * Reads files for the front ends, either as raw bytes or as text with its line ends reduced to
 * "\n". The two loaders at the end wrap this for C callers: they join the path, read the file and
 * return a copy from calloc that the caller must free.
 */
#include "runtime/files.hpp"

#include <cstdlib>

#include "platform/system/files.hpp"
#include "runtime/calls.hpp"
#include "zelk/flat.h"

namespace zelk {

namespace {

constexpr size_t kLongestPath = 599;

/// A copy with a terminating zero, for a caller in C to free.
template <class Values>
auto* copyOut(const Values& values) {
    // The extra zeroed byte is the terminator, and it also gives an empty file a real allocation
    // instead of a request for zero bytes.
    auto* copy = static_cast<typename Values::value_type*>(std::calloc(values.size() + 1, 1));
    if (copy) std::ranges::copy(values, copy);
    return copy;
}

}  // namespace

std::optional<std::vector<uint8_t>> readBinaryFile(const std::string& path) {
    return path.size() <= kLongestPath ? platform::readFile(path) : std::nullopt;
}

std::optional<std::string> readTextFile(const std::string& path) {
    const auto bytes = readBinaryFile(path);
    if (!bytes) return std::nullopt;
    std::string text;
    for (size_t i = 0; i < bytes->size(); ++i) {
        const bool beforeLineFeed = i + 1 < bytes->size() && (*bytes)[i + 1] == '\n';
        // Drops a carriage return only when a line feed follows, so "a\r\nb\rc" becomes "a\nb\rc".
        if ((*bytes)[i] != '\r' || !beforeLineFeed) text += static_cast<char>((*bytes)[i]);
    }
    return text;
}

}  // namespace zelk

using namespace zelk;

uint8_t* loadBinaryFile(const char* directory, const char* name, size_t* size) {
    return shielded([&] {
        const auto bytes = readBinaryFile(textOf(directory) + textOf(name));
        uint8_t* copy = bytes ? copyOut(*bytes) : nullptr;
        // The size excludes the added zero, and it is left untouched when loading fails.
        if (copy) storeIfWanted(size, bytes->size());
        return copy;
    });
}

char* loadTextFile(const char* path) {
    return shielded([&] {
        const auto text = readTextFile(textOf(path));
        return text ? copyOut(*text) : nullptr;
    });
}
