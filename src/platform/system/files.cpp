/*
 * Turns UTF-8 paths into the system's own, and reads or replaces whole files through them.
 * Replacing keeps a fixed order: the existing target is probed, a draft in the same folder is
 * written, flushed and closed, and only then is it renamed over the target. Errors of writing
 * travel as `errno` values, with 0 for success.
 */
#include "platform/system/files.hpp"

#include <cerrno>
#include <random>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace zelk::platform {

namespace fs = std::filesystem;

namespace {

constexpr uintmax_t kLargestFile = uintmax_t{1} << 30;

// EIO stands in when a call fails without setting `errno`, so that a failure is not returned as 0,
// which means success.
int lastError() {
    return errno != 0 ? errno : EIO;
}

bool flushToDisc(std::FILE* file) {
#ifdef _WIN32
    return _commit(_fileno(file)) == 0;
#else
    return fsync(fileno(file)) == 0 || errno == EINVAL;  // EINVAL: nothing to flush on this kind of file
#endif
}

int writeAndClose(File file, std::span<const uint8_t> bytes) {
    errno = 0;
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) return lastError();
    // Without the flush to disc, a power cut soon after the rename could leave the new name with
    // incomplete contents.
    if (std::fflush(file.get()) != 0 || !flushToDisc(file.get())) return lastError();
    // Released so that the deleter does not close it again; the result counts, as closing can
    // still report a failed write.
    return std::fclose(file.release()) == 0 ? 0 : lastError();
}

}  // namespace

fs::path toPath(std::string_view utf8) {
#ifdef _WIN32
    try {
        return fs::path(std::u8string(utf8.begin(), utf8.end()));
    } catch (const std::system_error&) {
        return {};  // not UTF-8, so it names no file
    }
#else
    return fs::path(utf8);
#endif
}

std::string fromPath(const fs::path& path) {
#ifdef _WIN32
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
#else
    return path.string();
#endif
}

std::string joinPath(std::string_view directory, std::string_view name) {
    return fromPath(toPath(directory) / toPath(name));
}

File openFile(std::string_view path, const char* mode) {
#ifdef _WIN32
    return File(_wfopen(toPath(path).c_str(), toPath(mode).c_str()));
#else
    return File(std::fopen(toPath(path).c_str(), mode));
#endif
}

std::optional<std::vector<uint8_t>> readFile(std::string_view path) {
    std::error_code error;
    const uintmax_t size = fs::file_size(toPath(path), error);  // fails for all but regular files
    if (error || size > kLargestFile) return std::nullopt;
    const File file = openFile(path, "rb");
    if (!file) return std::nullopt;
    std::vector<uint8_t> bytes(size);
    // Shrinks to what was read, in case the file has become shorter since its size was taken.
    if (size > 0) bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
    if (std::ferror(file.get())) return std::nullopt;
    return bytes;
}

int replaceFile(std::string_view path, std::span<const uint8_t> bytes) {
    if (path.empty()) return ENOENT;
    std::error_code error;
    fs::path target = toPath(path);
    const fs::file_status old = fs::status(target, error);
    if (fs::exists(old)) {
        // A rename would get past a file's write protection, and would put a plain file in the place of a device.
        File existing = openFile(path, "ab");
        if (!existing) return lastError();
        if (!fs::is_regular_file(old)) return writeAndClose(std::move(existing), bytes);
        // Follows symbolic links, so that the rename replaces the file they lead to and not the
        // link.
        if (fs::path linked = fs::canonical(target, error); !error) target = std::move(linked);
    }

    // In the target's own folder, because a rename cannot cross file systems.
    const fs::path draft = target.parent_path() / (".zelk-" + std::to_string(std::random_device{}()) + ".tmp");
#ifdef _WIN32
    File file = openFile(fromPath(draft), "wb");
#else
    // The x makes opening fail if the name is taken, rather than empty that file.
    File file = openFile(fromPath(draft), "wbx");
#endif
    if (!file) return lastError();
    if (fs::exists(old)) fs::permissions(draft, old.permissions(), error);
    int result = writeAndClose(std::move(file), bytes);
    if (result == 0) {
        fs::rename(draft, target, error);
        // Maps a Windows error code to its `errno` counterpart.
        result = error.default_error_condition().value();
    }
    if (result != 0) fs::remove(draft, error);
    return result;
}

int replaceFile(std::string_view path, std::string_view text) {
    return replaceFile(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

}  // namespace zelk::platform
