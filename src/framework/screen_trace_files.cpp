// The video debugger's two dumps: the records as a spreadsheet, and a frame as a bitmap.

#include <span>

#include "framework/palette.hpp"
#include "framework/screen_trace.hpp"

namespace zelk {

namespace {

// One row of the table that turns the bits of a record's event word into text.
struct EventCode {
    uint32_t bit;
    const char* code;
};

// In the order of printing. One bit has two codes.
constexpr EventCode kEventCodes[] = {
    {0x00000001, "M+"},  {0x00000002, "V+"}, {0x00000004, "V-"}, {0x00001000, "H+"}, {0x00002000, "H-"},
    {0x00000010, "D+"},  {0x00000020, "D-"}, {0x00000040, "B+"}, {0x00000080, "B-"}, {0x00000100, "R+"},
    {0x00000008, "R>"},  {0x00200000, "R<"}, {0x00400000, "S>"}, {0x00800000, "S<"}, {0x01000000, "B>"},
    {0x02000000, "B<"},  {0x00000200, "S&"}, {0x00000400, "B&"}, {0x00000800, "C&"}, {0x00004000, "G$"},
    {0x00008000, "C$"},  {0x00080000, "c$"}, {0x00010000, "I$"}, {0x00020000, "X+"}, {0x00040000, "X-"},
    {0x00080000, "RC0"}, {0x00100000, "MX"}, {0x04000000, "@P"}, {0x08000000, "@S"}, {0x10000000, "@+"},
    {0x20000000, "@-"},  {0x40000000, "*+"}, {0x80000000, "*-"},
};

// Appends the codes of the set bits in table order, then the addresses in the order they were
// added. Events 3 with the one address $0400 give "M+V+[$0400]". A record without events adds
// nothing, not even addresses.
void appendEvents(std::string& text, const tagScreenBufferTrace& record) {
    if (record.events == 0) return;
    for (const EventCode& event : kEventCodes) {
        if (record.events & event.bit) text += event.code;
    }
    for (int i = 0; i < record.addressCount; ++i) text += formatText("[$%04X]", record.addresses[i]);
}

// Shifts instead of copying memory, so the byte order does not depend on the host: 54 becomes 36
// 00 00 00 in hexadecimal.
void appendLittleEndian(std::string& bytes, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>(value >> shift);
}

/// A dump that cannot be written is skipped: it must not disturb the machine that is being watched.
void dump(const std::string& path, const char* mode, std::string_view bytes) {
    if (const platform::File file = platform::openFile(path, mode)) {
        std::fwrite(bytes.data(), 1, bytes.size(), file.get());
    }
}

}  // namespace

// Gives each raster line three rows: pixels, events and processor text. A cell starts with its
// semicolon, so the first column is left for the row's label and an empty record still holds its
// place.
void ScreenTrace::writeScreenTraceCsv() {
    std::string text;
    // The half-cycle counts from 0 and the cycle from 1: column 5 is headed C[5][3].
    for (int column = 0; column < kHalfCycles; ++column) text += formatText(";C[%d][%d]", column, column / 2 + 1);
    for (int line = 0; line < kLines; ++line) {
        const std::span row(&getScreenRecords()[line * kHalfCycles], kHalfCycles);
        text += formatText("\nR[%d]", line);
        for (const auto& record : row) (text += ';') += record.pixels;
        text += "\n-";
        for (const auto& record : row) appendEvents(text += ';', record);
        text += "\n-";
        for (const auto& record : row) (text += ';') += record.cpuText;
    }
    text += '\n';
    dump(platform::joinPath(log_.getTraceDirectory(), "VIC.csv"), "w", text);
}

void ScreenTrace::writeFrameBitmap(const char* path, const uint8_t* plane, int width, int height) const {
    constexpr uint32_t kInfoHeaderSize = 40;
    constexpr uint32_t kHeadersSize = 14 + kInfoHeaderSize;
    // Two 16-bit header fields in one: written low byte first, it gives 1 plane and then 32 bits
    // per pixel.
    constexpr uint32_t kOnePlaneOf32Bits = 1 | 32 << 16;
    const auto columns = static_cast<uint32_t>(width);
    const auto rows = static_cast<uint32_t>(height);

    std::string bytes = "BM";
    for (const uint32_t field :
         {kHeadersSize + 4 * columns * rows, 0U, kHeadersSize, kInfoHeaderSize, columns, rows, kOnePlaneOf32Bits}) {
        appendLittleEndian(bytes, field);
    }
    // The signature and seven fields fill 30 bytes. The zeros up to 54 are the remaining header
    // fields, where a compression of 0 means plain pixels.
    bytes.resize(kHeadersSize);
    // A bitmap with a positive height stores its bottom row first. Pixels of four bytes need no
    // padding at the row ends.
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) appendLittleEndian(bytes, kPalette[plane[y * kPlaneStride + x] & 15]);
    }
    // saveNextFrame() turns a null path into an empty one, so both select the default name. Binary
    // mode keeps pixel bytes equal to a line feed from being expanded on Windows.
    dump(path && *path ? path : platform::joinPath(log_.getTraceDirectory(), "VIC.bmp"), "wb", bytes);
}

}  // namespace zelk
