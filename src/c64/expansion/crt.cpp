/*
 * Turns a cartridge image into chips in the computer's ROM windows and then follows the program's
 * bank switches. injectEntry parses the file, claims the expansion port, builds the chips,
 * connects whatever triggers switching, shows bank 0 and resets. After that, latch writes arrive
 * in onOutputChanged and watched reads in onRead; these select a chip through selectBank or set
 * Exrom and Game through reportLines. The chips, the latch and the current chip last until eject,
 * which the port calls.
 */
#include "c64/expansion/crt.hpp"

#include <algorithm>

#include "c64/computer.hpp"

namespace zelk {
namespace {

constexpr uint32_t kRomLow = 0x8000;
constexpr uint32_t kRomHigh = 0xA000;
constexpr uint32_t kRomUltimax = 0xE000;
constexpr uint32_t k4K = 0x1000;
constexpr uint32_t k8K = 0x2000;

/// Where the video chip finds the last 4 KB of an Ultimax cartridge, in its banks 0 to 2.
constexpr std::array<uint32_t, 3> kUltimaxVideoCopies = {0x3000, 0x7000, 0xB000};

constexpr uint32_t kMagicDeskOff = 0x80;

const char* levelName(bool released) {
    return released ? "Hi" : "Low";
}

}  // namespace

// The offset is counted over the whole window and not folded into sixteen registers, because one
// cartridge type takes its bank from it: a write to $DE25 in IO1 reports $25.
void CRTBankSwitchingDevice::write(uint32_t address, uint8_t value) {
    ExpansionDevice::write(address, value);
    notifyOutput("BankSwitch", address - getStart(), value, 0xFF);
}

// eject clears plugged_, so an image that another has replaced does nothing here. Without the test
// it would throw out its successor, since setCartridge(nullptr) ejects whatever is plugged in.
CRT::~CRT() {
    if (plugged_) computer_.getExpansionPort().setCartridge(nullptr);
}

TraceContext& CRT::trace() const {
    return computer_.getTraceContext();
}

// Plugging

InjectResult CRT::injectEntry(int, NativeMemory& memory) {
    std::optional<CrtFile> file = CrtFile::parse(image_, fileName_, trace());
    if (!file) return {};

    // This ejects the cartridge that was there, even when it is this one, so chips_ and latch_
    // start empty. plugged_ has to be set afterwards, because eject clears it.
    computer_.getExpansionPort().setCartridge(this);
    plugged_ = true;
    // The packets are spans into image_, which this object keeps unchanged for as long as it
    // lives.
    file_ = std::move(*file);
    ZELK_INFO(trace(), Module::Cartridge, "Insert Cartridge[%s] Type[%d:%s] Exrom[%s] Game[%s]", file_.name.c_str(),
              static_cast<int>(file_.type), getCartridgeTypeName(file_.type), levelName(file_.exrom),
              levelName(file_.game));

    // The chips come first, because both the Zaxxon read callback and the first bank are looked up
    // among them.
    for (const CrtFile::Packet& packet : file_.packets) addChip(packet);
    connectBankSwitching();
    showFirstBank(memory);
    computer_.getCPUPort().write(CPUIOPort::kDirection, 0);
    reportLines(file_.exrom, file_.game);
    // The reset is last, so the processor starts with the chips mapped and the lines set.
    computer_.reset(false);
    return {};
}

void CRT::addChip(const CrtFile::Packet& packet) {
    // Zaxxon's low chip appears twice, and which copy is read chooses the high chip.
    const bool mirrored = file_.type == CartridgeType::Zaxxon && packet.address == kRomLow;
    // The last address is inclusive. A $1000 chip at $8000 normally ends at $8FFF, but at $9FFF
    // when it is doubled for Zaxxon.
    const uint32_t last = packet.address + packet.size * (mirrored ? 2 : 1) - 1;
    // An empty chip would end before it starts, and $2000 bytes at $F000 would end at $10FFF,
    // beyond 16 bits. Only that chip is left out; the others still load.
    if (packet.size == 0 || last > 0xFFFF) {
        ZELK_WARNING(trace(), Module::Cartridge, "ROM with size[$%04X] can not be set to address $%04X", packet.size,
                     packet.address);
        return;
    }

    const std::string name =
        formatText("%s-$%04X-$%04X-$%04X", file_.name.c_str(), packet.bank, packet.address, packet.size);
    const auto& chip = chips_.emplace_back(
        std::make_shared<ExpansionMemory>(packet.ram, name, packet.address, last, packet.image, &trace(), packet.bank));
    // The constructor is given the image once, so the second copy is written here, 4 KB in. The
    // count is limited by the image, which may be cut short, and by the room that is left.
    if (mirrored && chip->getCount() > k4K) {
        const std::span<uint8_t> mirror = chip->cells().subspan(k4K);
        std::copy_n(packet.image.begin(), std::min(packet.image.size(), mirror.size()), mirror.begin());
    }
    ZELK_INFO(trace(), Module::Cartridge, "Cartridge[%s] Bank[%02d] Type[%s] Address[$%04X-$%04X] Size[$%04X]",
              file_.name.c_str(), packet.bank, packet.ram ? "RAM" : "ROM", packet.address, last, packet.size);
}

void CRT::connectBankSwitching() {
    switch (file_.type) {
        case CartridgeType::Normal: return;
        // Simons Basic needs both directions: a write to the latch pulls Game low and a read
        // releases it.
        case CartridgeType::SimonsBasic: addLatch("Simon", 1); return latch_->setReadCallback(this);
        case CartridgeType::Ocean: return addLatch("Ocean1", 1);
        case CartridgeType::SuperGames: return addLatch("Super Games", 2);
        case CartridgeType::GameSystem: return addLatch("C64 Game System", 1);
        case CartridgeType::MagicDesk: return addLatch("OCEAN", 1);
        case CartridgeType::Zaxxon:
            // Zaxxon has no latch. Reading the low chip is itself the switch, so the chip reports
            // its reads.
            if (const auto chip = findChip(0, kRomLow)) return chip->setReadCallback(this);
            ZELK_ERROR(trace(), Module::Cartridge, "Zaxxon ROM doesn't have a ROM chip at 0x8000 on bank 0");
            return;
    }
    // Only types without a case get here. Their chips are loaded and bank 0 is still shown, but
    // nothing switches them later.
    ZELK_WARNING(trace(), Module::Cartridge, "Cartridge[%s]: No special handling for Type[%d:%s]", file_.name.c_str(),
                 static_cast<int>(file_.type), getCartridgeTypeName(file_.type));
}

void CRT::addLatch(const char* kind, int port) {
    const NativeDeviceIO& window = *computer_.getPortWindow(port);
    latch_ = std::make_unique<CRTBankSwitchingDevice>(formatText("CRT BankSwitch [%s]", kind), window.getStart(),
                                                      window.getEnd(), window.getSourceMask(), &trace());
    computer_.insertPortDevice(port, *latch_);
    // ExpansionPort::setDevice points an arriving device's callback at the computer, so the
    // cartridge must claim it after the insertion to receive the writes in onOutputChanged.
    latch_->setDeviceCallback(this);
}

void CRT::showFirstBank(NativeMemory& ram) {
    // Exrom high with Game low selects Ultimax mode. The copies go into the RAM itself and replace
    // what it held there.
    if (const auto chip = findChip(0, kRomUltimax); chip && file_.exrom && !file_.game) {
        for (const uint32_t address : kUltimaxVideoCopies) ram.copyUpper4K(address, *chip);
    }
    // Bank 0 may have a separate chip for each window, so each start address is tried. Looking
    // first avoids selectBank's warning about chips that the cartridge doesn't have.
    for (const uint32_t address : {kRomLow, kRomHigh, kRomUltimax}) {
        if (findChip(0, address)) selectBank(0, address);
    }
}

// True means released. The mask covers both lines, so a call settles both: exrom true with game
// false sends kExrom alone, which leaves Game low.
void CRT::reportLines(bool exrom, bool game) {
    constexpr uint32_t kBoth = Computer::kExrom | Computer::kGame;
    computer_.onOutputChanged(nullptr, "ExpansionPort", Computer::kCartridgeLines,
                              exrom * Computer::kExrom | game * Computer::kGame, kBoth);
}

void CRT::eject() {
    reportLines(true, true);
    for (NativeRedirectMemory* window : computer_.getExpansionPort().romWindows()) {
        const auto isShown = [window](const auto& chip) { return chip.get() == window->getTarget(); };
        // A window is emptied only if it shows one of these chips. This has to happen before
        // chips_ is cleared, or no window would be recognised.
        if (std::ranges::any_of(chips_, isShown)) window->setTarget(nullptr);
    }
    latch_.reset();
    // A stale pointer could equal the address of a chip made later, and selectBank would then take
    // that chip for the current one and not map it.
    currentChip_ = nullptr;
    chips_.clear();
    plugged_ = false;
}

// Bank switching

std::shared_ptr<ExpansionMemory> CRT::findChip(uint32_t bank, uint32_t address) const {
    // The first match in file order wins, so a later chip with the same bank and address is never
    // found.
    const auto found = std::ranges::find_if(chips_, [&](const auto& chip) {
        return chip->getBank() == bank && (address == kAnyAddress || chip->getStart() == address);
    });
    return found != chips_.end() ? *found : nullptr;
}

// Called for each window in turn while a state loads. A window that names the current chip sets
// it; otherwise the pointer is cleared only if it was this window's former chip, so the answer of
// another window survives.
void CRT::followWindow(const ExpansionMemory* before, const ExpansionMemory* current) {
    if (current || currentChip_ == before) currentChip_ = current;
}

bool CRT::selectBank(uint32_t bank, uint32_t address) {
    const auto chip = findChip(bank, address);
    if (!chip) {
        ZELK_WARNING(trace(), Module::Cartridge, "%s ROM memorybank %d with address $%04X not found",
                     getCartridgeTypeName(file_.type), bank, address);
        return false;
    }
    // True is returned only when the mapping changes. Zaxxon comes here on each read of its low
    // chip, so repeats end before any logging or mapping.
    if (chip.get() == currentChip_) return false;

    ZELK_DEBUG(trace(), Module::Cartridge, "%s ROM set memory %s", getCartridgeTypeName(file_.type),
               chip->toString().text());
    mapChip(chip);
    currentChip_ = chip.get();
    return true;
}

// The size decides as well as the address. A $4000 chip at $8000 reaches $BFFF and so fills both
// windows, and Zaxxon's $1000 chip counts as $2000 because addChip doubled it.
void CRT::mapChip(const std::shared_ptr<ExpansionMemory>& chip) {
    const auto is = [&](uint32_t address, size_t size) {
        return chip->getStart() == address && chip->getCount() == size;
    };
    if (is(kRomLow, k8K)) {
        computer_.setExtRomLow(chip);
    } else if (is(kRomLow, 2 * k8K)) {
        computer_.setExtRomLow(chip);
        computer_.setExtRomHigh(chip);
    } else if (is(kRomHigh, k8K)) {
        computer_.setExtRomHigh(chip);
    } else if (is(kRomUltimax, k8K)) {
        computer_.setExtRomUltimax(chip);
    } else {
        ZELK_WARNING(trace(), Module::Cartridge, "ROM with size[$%04X] can not be set to address $%04X",
                     static_cast<uint32_t>(chip->getCount()), chip->getStart());
    }
}

void CRT::switchTo(uint32_t bank, const char* announcement) {
    ZELK_VERBOSE(trace(), Module::Cartridge, "%s %d", announcement, bank);
    // No address is given, so the first chip of the bank is taken and its own start address
    // chooses the window. The announcement is only log text.
    selectBank(bank);
}

// Each switch sets the lines outright, so the board's are the only copy and a loaded state needs no other.
void CRT::onOutputChanged(NativeDevice*, const char*, uint32_t offset, uint32_t value, uint32_t) {
    switch (file_.type) {
        case CartridgeType::Ocean: return switchTo(value & 63, "Ocean1 ROM switches to bank");
        case CartridgeType::SuperGames: return switchTo(value & 3, "Super Games ROM switches $8000 to Bank");
        // Here the address carries the bank and the value is ignored: any write to $DE05 selects
        // bank 5.
        case CartridgeType::GameSystem: return switchTo(offset & 63, "C64 Game System ROM switches $8000 to Bank");
        case CartridgeType::SimonsBasic:
            if (offset != 0) return;
            ZELK_VERBOSE(trace(), Module::Cartridge, "Simons Basic ROM sets Game line");
            return reportLines(file_.exrom, false);
        case CartridgeType::MagicDesk:
            if (offset != 0) return;
            if (value & kMagicDeskOff) {
                ZELK_VERBOSE(trace(), Module::Cartridge,
                             "Magic Desk, Domark, HES Australia ROM deactivates Game and Exrom line");
                reportLines(true, true);
            }
            // The top bit is not part of the bank number. Writing $82 releases both lines and
            // still switches to bank 2.
            return switchTo(value & ~kMagicDeskOff, "Magic Desk, Domark, HES Australia ROM switches $A000 to Bank");
        default: return;
    }
}

void CRT::onRead(NativeMemory* memory, uint32_t address, uint8_t) {
    const uint32_t offset = address - memory->getStart();
    if (file_.type == CartridgeType::SimonsBasic && offset == 0) {
        ZELK_VERBOSE(trace(), Module::Cartridge, "Simons Basic ROM released Game line");
        reportLines(file_.exrom, true);
    } else if (file_.type == CartridgeType::Zaxxon && offset < k8K) {
        // Each 4 KB copy stands for one bank: a read at $8123 selects the $A000 chip of bank 0,
        // and one at $9123 that of bank 1.
        const uint32_t bank = offset / k4K;
        if (selectBank(bank, kRomHigh)) {
            ZELK_VERBOSE(trace(), Module::Cartridge, "Zaxxon ROM switches $A000 to Bank %d", bank);
        }
    }
}

}  // namespace zelk
