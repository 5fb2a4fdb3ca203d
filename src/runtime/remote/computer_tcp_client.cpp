/*
 * Runs the commands of one remote client against the server's computer. A payload starts with a
 * two-byte code, which a table turns into a handler, the number of parameter bytes it needs and
 * perhaps a pace. Until a login succeeds, other commands are dropped. The dispatcher takes the
 * machine lock and checks that the computer still exists before it calls a handler, so the
 * handlers do neither.
 */
#include "runtime/remote/computer_tcp_client.hpp"

#include <algorithm>

#include "runtime/remote/tcp_server.hpp"
#include "zelk/runtime.hpp"

namespace zelk {

namespace {

constexpr size_t kCodeBytes = 2;
constexpr size_t kLongestName = 31;

/// Up to the first zero.
std::string textOf(std::span<const uint8_t> bytes) {
    return {bytes.begin(), std::ranges::find(bytes, 0)};
}

}  // namespace

// The code is cut at a zero byte before the lookup, so a single letter and a zero match nothing.
const ComputerTCPClient::Command* ComputerTCPClient::findCommand(std::span<const uint8_t> code) {
    using Self = ComputerTCPClient;
    // The number is the least that a handler's fixed fields take up: LD reads one byte and a
    // four-byte number, hence 5. Handlers rely on it and check no sizes, so it must grow with
    // them.
    static constexpr Command kCommands[] = {
        {"AE", 1, &Self::enableAudio},
        {"AT", 2, &Self::logIn},
        {"CD", 4, &Self::changeDirectory},
        {"CS", 3, &Self::changeSetting},
        {"FI", 4, &Self::acknowledgeFrame},
        {"GD", 0, &Self::listDirectories},
        {"GF", 0, &Self::listFiles},
        {"JY", 1, &Self::moveJoystick},
        {"KY", 3, &Self::changeKey, &Self::keyPace_},
        {"LD", 5, &Self::loadFile},
        {"LK", 2, &Self::lockSlot},
        {"PO", 2, &Self::movePaddles, &Self::paddlePace_},
        {"RE", 1, &Self::reset},
        {"RK", 0, &Self::requestKeyFrame},
        {"RM", 3, &Self::readMemory},
        {"SA", 1, &Self::typeText},
    };
    const auto* found = std::ranges::find(kCommands, textOf(code), &Command::code);
    return found != std::end(kCommands) ? found : nullptr;
}

bool ComputerTCPClient::onMessage(std::span<const uint8_t> payload) {
    if (payload.size() < kCodeBytes) return true;
    const Command* command = findCommand(payload.first(kCodeBytes));
    if (!loggedIn_ && !(command && command->run == &ComputerTCPClient::logIn)) return true;
    if (!command) {
        close();
        return true;
    }
    const ByteReader parameters(payload.subspan(kCodeBytes));
    if (parameters.size() < command->parameters) return true;
    // The wait comes before the lock, so a client that sends keys too fast holds up its own
    // receive thread but not the machine.
    if (command->pace) (this->*command->pace).waitInterval();

    const MachineGuard guard;
    if (!server_.machine().hasComputer()) return false;
    (this->*command->run)(parameters);
    return true;
}

// Counts from the end of the previous wait: with 80 ms, a key that comes 30 ms after that sleeps
// for 50.
void ComputerTCPClient::Pace::waitInterval() {
    std::this_thread::sleep_until(last + interval);
    last = Time::now();
}

Computer& ComputerTCPClient::computer() const {
    return *server_.machine().computer;
}

// Works on a copy and puts one question mark for each control character, so $C2 $9B becomes a
// single one. A $C2 at the very end is checked against the string's terminating zero and stays.
std::string ComputerTCPClient::getPrintableName() const {
    std::string name = name_;
    for (size_t i = 0; i < name.size(); ++i) {
        const auto byte = static_cast<uint8_t>(name[i]);
        // UTF-8 writes the second set of control characters, $80 to $9F, behind a $C2.
        const bool secondSet = byte == 0xC2 && (static_cast<uint8_t>(name[i + 1]) & 0xE0) == 0x80;
        if (byte < ' ' || byte == 0x7F || secondSet) name.replace(i, secondSet ? 2 : 1, "?");
    }
    return name;
}

void ComputerTCPClient::logIn(const ByteReader& parameters) {
    // These bytes change with the UTC hour, so the client's clock must be in the same hour as the
    // server's.
    const auto expected = loginBytes(password_, std::chrono::system_clock::now());
    if (!std::ranges::equal(parameters.bytes(0, expected.size()), expected)) return close();
    name_ = textOf(parameters.bytes(expected.size(), kLongestName));
    loggedIn_ = true;
    send(Message(MessageType::LoginAccepted));
    // The new client has no earlier picture that differences could be applied to.
    server_.requestKeyFrame();
    server_.sendClientList(*this, true);
    server_.sendSlotTable(this);
    server_.sendInitialInfo(*this);
}

// The stream

void ComputerTCPClient::enableAudio(const ByteReader& parameters) {
    soundOn_ = parameters.u8(0) & 1;
}

void ComputerTCPClient::acknowledgeFrame(const ByteReader& parameters) {
    // The minimum keeps a number ahead of the server's from wrapping: at 10, an acknowledged 7
    // gives a lag of 3, and 12 gives 0.
    frameLag_ = server_.frameNumber() - std::min(server_.frameNumber(), parameters.u32be(0));
}

void ComputerTCPClient::requestKeyFrame(const ByteReader&) {
    server_.requestKeyFrame();
}

// Input

void ComputerTCPClient::moveJoystick(const ByteReader& parameters) {
    constexpr uint8_t kPress = 0x80;
    constexpr uint8_t kPort2 = 0x40;
    constexpr uint8_t kContacts = 0x1F;
    const uint8_t bits = parameters.u8(0);
    // $C1 presses contact 0 of port 2 and $41 releases it; $90 presses contact 4 of port 1. Bit 5
    // is ignored.
    JoystickPort& port = *computer().getJoystick(bits & kPort2 ? 2 : 1);
    if (bits & kPress) {
        port.setJoystick(bits & kContacts);
    } else {
        port.releaseJoystick(bits & kContacts);
    }
}

void ComputerTCPClient::changeKey(const ByteReader& parameters) {
    if (parameters.u8(2)) {
        computer().keyPressed(parameters.u8(0), parameters.u8(1));
    } else {
        computer().keyReleased(parameters.u8(0), parameters.u8(1));
    }
}

void ComputerTCPClient::movePaddles(const ByteReader& parameters) {
    // The steps are signed: $FF moves by -1.
    computer().getSID().moveMouseX(static_cast<int8_t>(parameters.u8(0)));
    computer().getSID().moveMouseY(static_cast<int8_t>(parameters.u8(1)));
}

void ComputerTCPClient::typeText(const ByteReader& parameters) {
    computer().getKeyboard().typeText(textOf(parameters.bytes(0, parameters.size())).c_str());
}

void ComputerTCPClient::lockSlot(const ByteReader& parameters) {
    server_.setSlot(parameters.u8(1), *this, parameters.u8(0) != 0);
}

// The machine

void ComputerTCPClient::changeSetting(const ByteReader& parameters) {
    server_.applySetting(static_cast<InfoType>(parameters.u8(0)), parameters.u8(1), parameters.u8(2));
}

void ComputerTCPClient::reset(const ByteReader& parameters) {
    server_.machine().resetSystems(parameters.u8(0) != 0);
}

void ComputerTCPClient::readMemory(const ByteReader& parameters) {
    if (int value = 0; computer().readMemory(parameters.u16be(1), value)) {
        send(Message(MessageType::MemoryValue).u8(0).u8(parameters.u8(1)).u8(value));
    }
}

// The file library

void ComputerTCPClient::changeDirectory(const ByteReader& parameters) {
    // The number arrives as 32 bits and becomes signed, so $FFFFFFFF is -1. Without a library
    // there is no answer.
    if (auto* library = computer().getFileLibrary()) {
        send(
            Message(MessageType::DirectoryChanged).u8(library->changeDirectory(static_cast<int>(parameters.u32be(0)))));
    }
}

void ComputerTCPClient::listDirectories(const ByteReader&) {
    if (auto* library = computer().getFileLibrary()) sendList(MessageType::Directories, library->getDirectories());
}

void ComputerTCPClient::listFiles(const ByteReader&) {
    if (auto* library = computer().getFileLibrary()) sendList(MessageType::FileNames, library->getFiles());
}

void ComputerTCPClient::loadFile(const ByteReader& parameters) {
    // Mounting would wait for this itself, and meanwhile the front end could destroy the library.
    const CycleGuard guard("Loading a file");
    if (auto* library = computer().getFileLibrary()) {
        const bool loaded = library->loadFile(parameters.u8(0), static_cast<int>(parameters.u32be(1)));
        send(Message(MessageType::FileLoaded).u8(loaded));
    }
}

void ComputerTCPClient::sendList(MessageType type, const std::vector<std::string>& names) {
    Message message(type);
    size_t padding = 4;  // and one more for each name
    for (const std::string& name : names) {
        // The 2 stands for the name's own zero and the padding byte it brings, so a name is added
        // only if the padded list still fits. The first that does not fit ends the list, even if
        // shorter ones follow.
        if (message.payload().size() + name.size() + 2 + padding > kLongestPayload) break;
        message.text(name);
        ++padding;
    }
    send(message.zeros(padding));
}

}  // namespace zelk
