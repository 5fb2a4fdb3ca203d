/*
 * Holds two constant tables and the two Computer methods that hand them on, called from the
 * constructor. The routine names go to the trace context, by address. The comments on variables go
 * to the entries of the processor's bus, one entry at a time, so the memory map must exist by
 * then. Both methods only attach texts and write no memory cell, so the running machine is not
 * affected. A new row in either table is picked up without a change to the loops.
 */
#include "c64/computer.hpp"

// What the debugger shows for the Kernal's and BASIC's routines and variables.
namespace zelk {
namespace {

// Names a single address, where a routine or a step inside it begins. The loop in
// addRoutineNames() unpacks the fields by position, so their order here must match the names used
// there.
struct RoutineName {
    uint16_t address;
    // Points to a string literal, which lives as long as the program. The receiver may therefore
    // keep the pointer for as long as it likes.
    const char* name;
};

// A text for a run of addresses, with both ends included. A single address has the same value in
// first and last, as in the row for 0x0001.
struct AddressComment {
    // Must not be above last, or the loop in addAddressComments() ends before its first step and
    // the row has no effect.
    uint16_t first;
    // Must stay below 0xFFFF. The loop counts in 16 bits, so after 0xFFFF it would go on at 0 and
    // never pass the end. The highest value in the table is 0x0319.
    uint16_t last;
    // Every address of the run gets this same text. That is why several rows spell out their range
    // in it: a reader who looks at 0x001D alone still learns that the string stack covers 0x0019
    // to 0x0021.
    const char* text;
};

// The rows are in rising order and no address comes twice. The loop does not need the order, but
// it makes a gap or a double easy to spot. Steps inside a routine have rows of their own: the
// token cruncher begins at 0xA57C and its branches follow up to 0xA5DF. An address between two
// rows gets no name from here, since a row stands for its exact address and not for the stretch up
// to the next one.
constexpr RoutineName kRoutineNames[] = {
    {0x0073, "Basic Char-GET"},
    {0x0079, "Basic Char-GOT"},
    {0xA000, "Basic"},
    {0xA437, "Handle error message"},
    {0xA483, "Basic idle loop"},
    {0xA560, "Get statement into buffer"},
    {0xA571, "Get statement into buffer (error number)"},
    {0xA576, "Get statement into buffer (goto end of line)"},
    {0xA57C, "Token cruncher"},
    {0xA587, "Token cruncher - PI"},
    {0xA58E, "Token cruncher - Space"},
    {0xA594, "Token cruncher - Quote Mark"},
    {0xA59C, "Token cruncher - Question Mark"},
    {0xA5A0, "Token cruncher - PRINT Code"},
    {0xA5D4, "Token cruncher - Colon"},
    {0xA5D8, "Token cruncher - DATA Code"},
    {0xA5DF, "Token cruncher - REM Code"},
    {0xA96B, "Get decimal number into $14/$15"},
    {0xAACA, "End statement in buffer and screen"},
    {0xAAD7, "End line on CMD output file"},
    {0xAB1E, "Print string form AY"},
    {0xABF9, "Get line into input buffer"},
    {0xBC9B, "Convert float to a 4 byte signed integer"},
    {0xBDCD, "Print number from AX"},
    {0xE37B, "Basic warm start (Runstop+Restore)"},
    {0xE394, "Basic cold start"},
    {0xE3BF, "Initialise Basic RAM"},
    {0xE422, "Output Power-up Message"},
    {0xE50A, "Read/Set XY cursor position"},
    {0xE518, "Init screen and keyboard"},
    {0xE544, "Clear Screen"},
    {0xE5A0, "Set I/O Defaults"},
    {0xE5B4, "Get character from keyboard buffer"},
    {0xE5CA, "Wait for return from keyboard"},
    {0xE5D6, "Wait for return form keyboard - got a key"},
    {0xE602, "Got a return form keyboard"},
    {0xE610, "Found command"},
    {0xE63A, "Get character from current screen line"},
    {0xE87C, "Set next line number"},
    {0xE891, "Action for return"},
    {0xEA13, "Set cursor flash timing"},
    {0xEA31, "Normal IRQ routine"},
    {0xED09, "Send TALK command to serial bus (Accu=Devicenumber)"},
    {0xED0C, "Send LISTEN command to serial bus (Accu=Devicenumber)"},
    {0xED40, "Send byte at memory address $0095 to serial bus"},
    {0xED49, "Send 'Ready to Send' (Clock Release)"},
    {0xED50, "Check EOI Acknowlege (Data Down -> Data release)"},
    {0xED5A, "Wait Data Down"},
    {0xED5F, "Prepare to send first bit (Clock Down)"},
    {0xED73, "Set bit to send"},
    {0xED7D, "Set 'bit ready' (Clock Release)"},
    {0xED8B, "Prepare to send next bit (Clock Down)"},
    {0xEDA6, "Wait byte acknowledge (Wait Data released)"},
    {0xEDB9, "Send LISTEN secondary address to serial bus (Accu=2nd address)"},
    {0xEDBE, "Release ATN"},
    {0xEDC7, "Send TALK secondary address to serial bus (Accu=2nd address)"},
    {0xEDDD, "Write byte to serial bus (Accu=Byte to send)"},
    {0xEDEF, "Send UNTALK command to serial bus"},
    {0xEDFE, "Send UNLISTEN command to serial bus"},
    {0xEE13, "Read byte from serial bus"},
    {0xEE85, "Set CLOCK OUT to high (Accu)"},
    {0xEE8E, "Set CLOCK OUT to low (Accu)"},
    {0xEE97, "Set DATA OUT to high (Accu)"},
    {0xEEA0, "Set DATA OUT to low (Accu)"},
    {0xEEA9, "Read CLOCK IN and DATA IN (C=DataIn N=ClockIn, Accu:7=ClockIn)"},
    {0xF158, "Input a character"},
    {0xF1AD, "Read byte from serial bus; read $0D, Return, if device status != 0 (Accu=Byte read)"},
    {0xF237, "Define serial bus as standard input"},
    {0xF279, "Define serial bus as standard output"},
    {0xF3D5, "Open file on serial bus"},
    {0xF528, "Send UNTALK and CLOSE command to serial bus"},
    {0xF63F, "Send UNLISTEN and CLOSE command to serial bus"},
    {0xF642, "Close file on serial bus"},
    {0xFCB8, "Set IRQ Vector"},
    {0xFCCA, "Stop Tape Motor"},
    {0xFCE2, "Reset"},
    {0xFCFB, "Initialize screen editor"},
    {0xFD15, "Restore Kernal Vectors"},
    {0xFD1A, "Change Vectors For User"},
    {0xFD50, "Initialise System Constants"},
    {0xFDA3, "Initialise IO (CIA)"},
    {0xFDD5, "Organise Memory for Basic"},
    {0xFDDD, "Enable Interrupt-Timer"},
    {0xFE21, "Set serial bus timeout"},
    {0xFE66, "BRK Handler"},
    {0xFF48, "IRQ Handler"},
    {0xFF5B, "Init Screen Editor"},
    {0xFFCF, "Input char on current device"},
    {0xFFD2, "Output char on current device"},
    {0xFFE4, "Input char"},
    {0xFFEA, "Update Clock"},
    {0xFFF8, "System Start"},
};

// The runs rise and do not overlap, so each address gets at most one text. Pointers take two rows,
// LO before HI, because the 6502 keeps the low byte at the lower address: the IRQ routine's
// pointer has its low byte at 0x0314 and its high byte at 0x0315. Keep new runs apart from the
// present ones, as the rows are applied from top to bottom and an address in two runs would be set
// twice.
constexpr AddressComment kAddressComments[] = {
    {0x0000, 0x0000, "Direction of 6510 ports"},
    {0x0001, 0x0001, "State of 6510 ports"},
    {0x0007, 0x0007, "Search character"},
    {0x0013, 0x0013,
     "Active I/O-Device: 0=Directinput, Keyboard, Datasette, RS232, Userport,Screen, Printer, Floppy; INPUT-Comment"},
    {0x0014, 0x0014, "LO Adresse value for ON, GOTO, GOSUB, LIST"},
    {0x0015, 0x0015, "HI Adresse value for ON, GOTO, GOSUB, LIST"},
    {0x0017, 0x0017, "String Stack Ptr LO"},
    {0x0018, 0x0018, "String Stack Ptr HI"},
    {0x0019, 0x0021, "String Stack (0x0019-0x0021)"},
    {0x0022, 0x0025, "Pointers for interpreter"},
    {0x002B, 0x002B, "LO Basic Start"},
    {0x002C, 0x002C, "HI Basic Start"},
    {0x002D, 0x002D, "LO Basic End"},
    {0x002E, 0x002E, "HI Basic End"},
    {0x0037, 0x0037, "LO Pointer of Basic RAM end"},
    {0x0038, 0x0038, "HI Pointer of Basic RAM end"},
    {0x0039, 0x0039, "LO current Basic line number"},
    {0x003A, 0x003A, "HI current Basic line number"},
    {0x007A, 0x007A, "LO Pointer Basic text"},
    {0x007B, 0x007B, "HI Pointer Basic text"},
    {0x00C6, 0x00C6, "Chars in buffer"},
    {0x00C7, 0x00C7, "Flag for reverse screen display"},
    {0x00C8, 0x00C8, "Linelength while input"},
    {0x00C9, 0x00C9, "Row of input cursor"},
    {0x00CA, 0x00CA, "Column of input cursor"},
    {0x00CB, 0x00CB, "Matrix code of pressed key; $40=No key"},
    {0x00CC, 0x00CC, "Cursor visibility switch; 0=On"},
    {0x00CD, 0x00CD, "Delay counter for changing cursor; 0=change"},
    {0x00CE, 0x00CE, "Char below cursor"},
    {0x00CF, 0x00CF, "Cursor 0=invisible 1=visible"},
    {0x00D0, 0x00D0, "Flag for Input of keyboard and Screen"},
    {0x00D1, 0x00D1, "LO-Pointer to current screen row"},
    {0x00D2, 0x00D2, "HI-Pointer to current screen row"},
    {0x00D3, 0x00D3, "Current cursor column"},
    {0x00D4, 0x00D4, "Control mode (0=off else like after Inst/Del or \")"},
    {0x00D5, 0x00D5, "Logical length of screen row"},
    {0x00D6, 0x00D6, "Current cursor row"},
    {0x00D7, 0x00D7, "Last key"},
    {0x00D8, 0x00D8, "Remaining Inserts"},
    {0x00D9, 0x00F0, "Highbytes of screenrow starts (0x00D9-0x00F0)"},
    {0x0100, 0x010A, "Floatingpoint convertion buffer (0x0100-0x010A)"},
    {0x0200, 0x0258, "Basic input buffer (0x0200-0x0258)"},
    {0x0259, 0x0262, "Logical numbers assigned to files (0x0259-0x0262)"},
    {0x0286, 0x0286, "Cursor color"},
    {0x0287, 0x0287, "Character color under cursor"},
    {0x0288, 0x0288, "LO page of screen ram"},
    {0x0314, 0x0314, "LO Pointer of IRQ routine"},
    {0x0315, 0x0315, "HI Pointer of IRQ routine"},
    {0x0316, 0x0316, "LO Pointer of BRK routine"},
    {0x0317, 0x0317, "HI Pointer of BRK routine"},
    {0x0318, 0x0318, "LO Pointer of NMI routine"},
    {0x0319, 0x0319, "HI Pointer of NMI routine"},
};

}  // namespace

void Computer::addRoutineNames() {
    // The call passes an address and a text but no memory. The name of 0xA000 is thus not tied
    // here to the BASIC ROM, although other memory can show at that address.
    for (const auto& [address, name] : kRoutineNames) getTraceContext().setAddressName(address, name);
}

// Goes through getDatabus(), which belongs to the memory map. It can run in the constructor's
// body, where all members are built, but not from an initialiser that comes before the map.
void Computer::addAddressComments() {
    for (const auto& [first, last, text] : kAddressComments) {
        // The row from 0x00D9 to 0x00F0 sets its text on 24 entries, and a row with equal ends on
        // one.
        for (uint16_t address = first; address <= last; ++address) getDatabus()->getEntry(address)->setComment(text);
    }
}

}  // namespace zelk
