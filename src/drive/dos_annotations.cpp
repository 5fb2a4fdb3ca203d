/*
 * Labels the drive's memory for the debugger from two fixed tables. RAM comments go to the bus
 * entries, one for each byte, while routine names go to the trace context by address.
 * annotateDos() starts with the job queue, whose texts carry a buffer number and so have to be
 * formatted, and then walks the tables. It doesn't look at the contents of memory, so the labels
 * describe the standard DOS whatever program the drive runs.
 */
#include "drive/dos_annotations.hpp"

namespace zelk {
namespace {

// The queue has one byte for each buffer, at 0x0000 to 0x0004. The DOS puts a job code there and
// the disc controller replaces it with the result, so the same byte is both command and status.
constexpr int kBuffers = 5;
constexpr uint16_t kJobQueue = 0x0000;
constexpr uint16_t kJobSectors = 0x0006;  // a track and a sector for each buffer

// A run of `size` bytes that share one comment: 0x0030 and 0x0031 both read as the pointer to the
// current buffer.
struct Variable {
    uint16_t address;
    uint16_t size;
    const char* comment;
};

// The ranges must not overlap, or a byte would be given two comments. The GCR overflow buffer, for
// instance, ends at 0x01BB + 69 - 1 = 0x01FF, right below the command buffer, and that one ends at
// 0x0229, right below the command number.
constexpr Variable kVariables[] = {
    {0x0012, 2, "Expected disc ID"},
    {0x0016, 2, "Disc ID of the last header read"},
    {0x0018, 1, "Track of the last header read"},
    {0x0019, 1, "Sector of the last header read"},
    {0x001A, 1, "Checksum of the last header read"},
    {0x001C, 1, "Disc change indicator"},
    {0x001E, 1, "Previous write-protect sense"},
    {0x0020, 1, "Disc controller status"},
    {0x0022, 1, "Current track of the head"},
    {0x0024, 8, "Header block in GCR"},
    {0x0030, 2, "Pointer to the current buffer"},
    {0x0032, 2, "Pointer to the current job's track and sector"},
    {0x0038, 1, "ID of the last data block read"},
    {0x0039, 1, "Header block ID"},
    {0x003A, 1, "Checksum of the last data block"},
    {0x003F, 1, "Buffer number of the current job"},
    {0x0043, 1, "Sectors on the current track"},
    {0x0047, 1, "Data block ID"},
    {0x0049, 1, "Stack pointer of the disc controller"},
    {0x004A, 1, "Half-tracks left to step"},
    {0x0051, 1, "Track being formatted"},
    {0x0062, 2, "Pointer to the stepping routine"},
    {0x0065, 2, "NMI vector (UI command)"},
    {0x0069, 1, "Sector interleave"},
    {0x006A, 1, "Number of retries"},
    {0x0077, 1, "LISTEN address"},
    {0x0078, 1, "TALK address"},
    {0x0079, 1, "Listener is active"},
    {0x007A, 1, "Talker is active"},
    {0x007C, 1, "ATN is pending"},
    {0x007D, 1, "ATN is being served"},
    {0x007F, 1, "Current drive number"},
    {0x0080, 1, "Current track"},
    {0x0081, 1, "Current sector"},
    {0x0082, 1, "Current channel"},
    {0x0083, 1, "Current secondary address"},
    {0x0084, 1, "Secondary address as received"},
    {0x0085, 1, "Data byte of the serial bus"},
    {0x0098, 1, "Bit counter of the serial bus"},
    {0x00F8, 1, "EOI flag"},
    {0x00F9, 1, "Current buffer number"},
    {0x01BB, 69, "GCR overflow buffer"},
    {0x0200, 42, "Command buffer"},
    {0x022A, 1, "DOS command number"},
    {0x026C, 1, "Error flag"},
    {0x0274, 1, "Length of the command"},
    {0x02D5, 36, "Error message buffer"},
};

struct Routine {
    uint16_t address;
    const char* name;
};

// These are addresses in the ROM of the standard DOS and hold for that ROM alone. They are sorted
// for the reader; the loop that uses them doesn't depend on the order.
constexpr Routine kRoutines[] = {
    {0xC100, "Turn LED on for current drive"},
    {0xC118, "Turn LED on"},
    {0xC123, "Clear error flags"},
    {0xC146, "Interpret command from computer"},
    {0xC194, "Prepare status message after a command"},
    {0xC1C8, "Report command error"},
    {0xC823, "Scratch command"},
    {0xC8F0, "Copy command"},
    {0xCA88, "Rename command"},
    {0xCAF8, "Memory commands"},
    {0xCB20, "M-R command"},
    {0xCB50, "M-W command"},
    {0xCB5C, "User commands"},
    {0xCC1B, "Block commands"},
    {0xD005, "Initialize command"},
    {0xD042, "Read BAM"},
    {0xD586, "Read block"},
    {0xD58A, "Write block"},
    {0xD599, "Wait for the end of a job"},
    {0xD7B4, "Open file"},
    {0xDA55, "Open directory"},
    {0xDAC0, "Close file"},
    {0xE60A, "Report job error"},
    {0xE853, "Note pending ATN"},
    {0xE85C, "IRQ Serial Bus Service"},
    {0xE873, "Disable Autom ATN-Ackn (bit#4=1)"},
    {0xE8DE, "Enable Autom. ATN-Ackn (bit#4=0)"},
    {0xE909, "Send data as talker"},
    {0xE99C, "Release DATA"},
    {0xE9A5, "Pull DATA low"},
    {0xE9AE, "Pull CLOCK low"},
    {0xE9B7, "Release CLOCK"},
    {0xE9C0, "Read serial port"},
    {0xE9C9, "Receive byte from serial bus"},
    {0xE9FA, "Send 'Ready for Data' (Release Data)"},
    {0xEA2E, "Receive data as listener"},
    {0xEA59, "Test for ATN"},
    {0xEAA0, "Reset"},
    {0xEBE7, "Idle loop"},
    {0xED84, "Validate command"},
    {0xEE0D, "New command"},
    {0xF259, "Initialize disc controller"},
    {0xF2B0, "Disc controller job loop"},
    {0xF37C, "Bump head"},
    {0xF3B1, "Seek any header"},
    {0xF4CA, "Read job"},
    {0xF50A, "Find data block"},
    {0xF510, "Find header"},
    {0xF556, "Wait for SYNC"},
    {0xF56E, "Write job"},
    {0xF5E9, "Compute data block checksum"},
    {0xF6D0, "Encode 4 bytes as GCR"},
    {0xF78F, "Encode buffer as GCR"},
    {0xF7E6, "Decode 5 GCR bytes"},
    {0xF8E0, "Decode GCR buffer"},
    {0xF934, "Encode header as GCR"},
    {0xF969, "End job with status"},
    {0xF97E, "Turn motor on"},
    {0xF98F, "Prepare to turn motor off"},
    {0xF99C, "Motor and stepper control"},
    {0xFAC7, "Format job"},
    {0xFE00, "Switch head to reading"},
    {0xFE67, "IRQ handler"},
};

}  // namespace

void annotateDos(Databus& bus, TraceContext& trace) {
    // The address is an int because callers add offsets to it. It stays below 0x0300, so the cast
    // loses nothing. The entry is used without a test, which is why the RAM has to be mapped
    // first.
    const auto comment = [&](int address, std::string_view text) {
        bus.getEntry(static_cast<uint16_t>(address))->setComment(text);
    };
    for (int buffer = 0; buffer < kBuffers; ++buffer) {
        comment(kJobQueue + buffer, formatText("Buffer #%d command and status registers", buffer));
        // Track and sector alternate: buffer 4 has them at 0x000E and 0x000F.
        comment(kJobSectors + 2 * buffer, formatText("Buffer #%d track register", buffer));
        comment(kJobSectors + 2 * buffer + 1, formatText("Buffer #%d sector register", buffer));
    }
    for (const Variable& variable : kVariables) {
        for (int i = 0; i < variable.size; ++i) comment(variable.address + i, variable.comment);
    }
    // A routine is named at a single address, unlike a variable, which is labelled on each of its
    // bytes.
    for (const Routine& routine : kRoutines) trace.setAddressName(routine.address, routine.name);
}

}  // namespace zelk
