// What the server sends to all its clients, and the settings that they share.

#include <algorithm>

#include "runtime/remote/tcp_server.hpp"

namespace zelk {

namespace {

constexpr size_t kSlotTableSize = 512;
constexpr uint8_t kTopSpeedPercent = 255;
constexpr float kTopSpeed = 100.0F;

Message infoMessage(InfoType type, uint8_t parameter, std::span<const uint8_t> data) {
    return std::move(Message(MessageType::Info).u8(static_cast<uint8_t>(type)).u8(parameter).bytes(data));
}

}  // namespace

void TCPServer::broadcast(const Message& message, const TCPClient* except) {
    for (TCPClient* client : clients_) {
        if (client != except) client->send(message);
    }
}

void TCPServer::frameLine(int line, int width, uint8_t* row) {
    frames_.addLine(line, {row, static_cast<size_t>(width)});
    OutputTap::frameLine(line, width, row);
}

void TCPServer::frameEnd(int width, int height, int stride, uint8_t* planes) {
    OutputTap::frameEnd(width, height, stride, planes);
    // The last client may have left while the screen behind was waiting.
    if (clients_.empty() || !frames_.takeTurn()) return;
    sendSound();
    frames_.setLag(std::ranges::max(clients_, {}, &ComputerTCPClient::frameLag)->frameLag());
    if (const Message* frame = frames_.encode(width, height)) broadcast(*frame);
}

void TCPServer::sendSound() {
    const Message* message = sound_.takeMessage();
    if (!message) return;
    if (sound_.isMuted()) ZELK_VERBOSE(log(), Module::Global, "Send Audio mute");
    for (ComputerTCPClient* client : clients_) {
        if (client->wantsSound()) client->send(*message);
    }
}

bool TCPServer::addSample(uint16_t left, uint16_t right) {
    sound_.addSample(left);
    return OutputTap::addSample(left, right);
}

void TCPServer::setSampleRate(int rate) {
    sound_.setSampleRate(rate);
    OutputTap::setSampleRate(rate);
}

void TCPServer::info(InfoType type, uint8_t parameter, const uint8_t* data, uint32_t length) {
    if (!clients_.empty()) broadcast(infoMessage(type, parameter, {data, length}));
}

std::vector<std::string> TCPServer::getClientNames() const {
    std::vector<std::string> names(clients_.size());
    std::ranges::transform(clients_, names.begin(), &ComputerTCPClient::getName);
    return names;
}

void TCPServer::sendClientList(const ComputerTCPClient& changed, bool online) {
    ZELK_INFO(log(), Module::Global, "Client[%s] from [%s] is %s", changed.getPrintableName().c_str(),
              changed.getPeerName().c_str(), online ? "Online" : "Offline");
    Message message(MessageType::ClientNames);
    message.u16(clients_.size());
    for (const std::string& name : getClientNames()) message.text(name);
    broadcast(message.zeros(2), online ? nullptr : &changed);
}

void TCPServer::setSlot(size_t slot, const TCPClient& client, bool claimed) {
    if (slot >= kInputSlots) return;
    slots_[slot] = claimed ? &client : nullptr;
    sendSlotTable(&client);
}

void TCPServer::sendSlotTable(const TCPClient* except) {
    Message message(MessageType::InputSlots);
    for (const TCPClient* holder : slots_) message.u8(holder != nullptr);
    broadcast(message.zeros(kSlotTableSize - kInputSlots), except);
}

void TCPServer::sendInitialInfo(TCPClient& client) {
    const auto tell = [&](InfoType type, uint8_t parameter, uint8_t value) {
        client.send(infoMessage(type, parameter, {&value, 1}));
    };
    tell(InfoType::Autopause, 0, autopause_);
    tell(InfoType::Paused, 0, machine_.computer->getTraceContext().isPaused());
    tell(InfoType::Speed, 0, machine_.clock->getSpeedPercent());
    for (const auto& drive : machine_.drives) {
        if (drive) tell(InfoType::DrivePower, drive->getDeviceNumber(), machine_.isOn(*drive));
    }
}

void TCPServer::applySetting(InfoType id, uint8_t parameter, uint8_t value) {
    switch (id) {
        case InfoType::Autopause:
            autopause_ = value != 0;
            info(InfoType::Autopause, 0, &value, 1);
            break;
        case InfoType::Speed:
            machine_.clock->setSpeed(value == kTopSpeedPercent ? kTopSpeed : static_cast<float>(value / 100.0));
            break;
        case InfoType::Paused: machine_.setPaused(value != 0); break;
        case InfoType::DrivePower: machine_.setDrivePower(parameter, value != 0); break;
        default: break;
    }
}

}  // namespace zelk
