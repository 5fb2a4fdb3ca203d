/*
 * Puts writes to a few DOS addresses into words for the log. traceDosWrite() chooses by address: a
 * job byte or a command number is explained from the value alone, but a write to the command
 * buffer describes the whole buffer afresh from `ram`. A command that arrives byte by byte
 * therefore gives a line for each byte.
 */
#include "drive/dos_tracer.hpp"

#include <array>
#include <string>

#include "framework/byte_reader.hpp"

namespace zelk {
namespace {

constexpr uint16_t kJobQueueEnd = 0x0005;
constexpr uint16_t kCommandBuffer = 0x0200;
constexpr uint16_t kCommandNumber = 0x022A;

// A memory command is its three letters, an address, a count and perhaps data.
constexpr size_t kCommandAddress = 3;
constexpr size_t kCommandCount = 5;
constexpr size_t kCommandData = 6;

// Indexed by bits 4 to 6 of a job code, so the order is fixed: 0x80 is the first entry and 0x90
// the second.
constexpr std::array kJobs = {"Read Sector",
                              "Write Sector",
                              "Verify Sector",
                              "Fetch Header ID",
                              "Bump Head",
                              "Execute Code",
                              "Read Header & Execute Code",
                              "Read Header"};

// Indexed by the low four bits of the job byte, so all 16 entries are needed.
constexpr std::array kStatuses = {"--,-- (0x00)",      "00,OK (0x01)",   "20,READ ERROR",
                                  "21,READ ERROR",     "22,READ ERROR",  "23,READ ERROR",
                                  "24,READ ERROR",     "25,WRITE ERROR", "26,WRITE PROTECT ON",
                                  "27,READ ERROR",     "28,READ ERROR",  "29,DISK ID MISMATCH",
                                  "??, 0x0C",          "??, 0x0D",       "??, 0x0E",
                                  "74,DRIVE NOT READY"};

std::string hexText(std::span<const uint8_t> bytes) {
    std::string text;
    for (const uint8_t byte : bytes) text += formatText("[%02X]", byte);
    return text;
}

std::string commandText(std::span<const uint8_t> bytes) {
    std::string text;
    for (const uint8_t& c : bytes) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
        text += plain ? std::string(1, static_cast<char>(c)) : hexText({&c, 1});
    }
    return text;
}

// Bit 7 marks a job that is still to be done: 0x90 gives "[Write Sector] [--,-- (0x00)] Ready". A
// result such as 0x01 has no job bits left, so it reads as "Read Sector" whatever the job was.
std::string describeJob(int buffer, uint8_t job) {
    return formatText("Status Buffer %d [%s] [%s]%s", buffer, kJobs[job >> 4 & 7], kStatuses[job & 15],
                      job & 0x80 ? " Ready" : "");
}

// The bytes 4D 2D 57 00 03 02 A9 00 give "CommandBuffer[M-W $0300 2 bytes] [A9][00]". Letters and
// the hyphen pass through commandText() unchanged, so its result can be compared with the command
// names.
std::string describeCommand(const ByteReader& ram) {
    const auto buffer = ram.bytes(kCommandBuffer, kCommandNumber - kCommandBuffer);
    const std::string text = commandText(buffer);
    const ByteReader command(buffer);
    const uint16_t address = command.u16le(kCommandAddress);
    const uint8_t count = command.u8(kCommandCount);

    if (text.starts_with("M-E")) return formatText("CommandBuffer[M-E $%04X]", address);
    if (text.starts_with("M-W") || text.starts_with("M-R")) {
        // M-W brings its data along in the command, while M-R only names a place in memory, so its
        // bytes are fetched from there.
        const auto data = text[2] == 'W' ? command.bytes(kCommandData, count) : ram.bytes(address, count);
        return formatText("CommandBuffer[M-%c $%04X %d bytes] %s", text[2], address, count, hexText(data).c_str());
    }
    return formatText("CommandBuffer[%s]", text.c_str());
}

// 255 has to be tested before the range from 128, which would take it in. 13 to 127 get no remark.
const char* kindOfCommand(uint8_t number) {
    if (number == 0) return " (Open)";
    if (number < 12) return " (Dos)";
    if (number == 12) return " (Open $)";
    if (number == 255) return " (Too long)";
    return number >= 128 ? " (B-x)" : "";
}

}  // namespace

void traceDosWrite(TraceContext& trace, std::span<const uint8_t> ram, uint16_t address, uint8_t value) {
    const auto peeking = trace.peek();
    if (address < kJobQueueEnd) {
        // The queue begins at address 0, so the address is also the buffer number.
        trace.logInfo(Module::Memory, "%s", describeJob(address, value).c_str());
    } else if (address >= kCommandBuffer && address < kCommandNumber) {
        trace.logInfo(Module::Memory, "%s", describeCommand(ByteReader(ram)).c_str());
    } else if (address == kCommandNumber) {
        trace.logInfo(Module::Memory, "DOS Command[$%02X]%s", value, kindOfCommand(value));
    }
}

}  // namespace zelk
