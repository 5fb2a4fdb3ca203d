/*
 * Gives the tests their files, paths, command output and waiting. Failures to read, write or run
 * something are thrown as runtime_error with the path or command in the text, while eventually
 * reports a timeout by returning false.
 */
#include "support/support.hpp"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace zelk::test {

namespace fs = std::filesystem;

TempDir::TempDir() {
    fs::path folder;
    do {
        // create_directory gives false if the name is taken, and the loop then draws another
        // number. Other failures throw.
        folder = fs::temp_directory_path() / ("zelk-test-" + std::to_string(std::random_device{}()));
    } while (!fs::create_directory(folder));
    // Joining with "" leaves a separator at the end, so a file name can be appended directly.
    path_ = (folder / "").string();
}

TempDir::~TempDir() {
    // The overload with an error code does not throw on a failed removal, which in a destructor
    // would end the program.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

std::string readText(const std::string& path) {
    const std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<uint8_t> readBytes(const std::string& path) {
    const std::string text = readText(path);
    return {text.begin(), text.end()};
}

void writeText(const std::string& path, std::string_view text) {
    std::ofstream file(path, std::ios::binary);
    // Flushing inside the check brings out errors that buffering would hide until the file closes.
    if (!(file << text << std::flush)) throw std::runtime_error("cannot write " + path);
}

void writeBytes(const std::string& path, std::span<const uint8_t> bytes) {
    writeText(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

std::string outputOf(const std::string& command) {
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) throw std::runtime_error("cannot run " + command);
    std::string output;
    char buffer[4096];
    while (const size_t count = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, count);
    // popen succeeds even if the shell cannot find the command; only the exit status here shows
    // it.
    if (pclose(pipe) != 0) throw std::runtime_error("failed: " + command);
    return output;
}

std::string programPath(std::string_view name) {
    return ZELK_PROGRAM_DIR "/" + std::string(name);
}

std::string romPath(std::string_view name) {
    return ZELK_OPEN_ROMS_DIR "/" + std::string(name);
}

// Polls on the calling thread, and looks at the condition before the deadline, so one that already
// holds never times out.
bool eventually(const std::function<bool()>& condition) {
    using namespace std::chrono_literals;
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

}  // namespace zelk::test
