#include "platform/midi/midi_ports.hpp"

#include <RtMidi.h>
#include <jack/jack.h>

#include <atomic>
#include <optional>
#include <utility>

namespace zelk::platform {

namespace {

constexpr char kClientName[] = "Zelk";
constexpr size_t kLongestJackMessage = 16'379;  // RtMidi drops a longer one without a word

/// Learns when the JACK server goes. RtMidi does not, and would soon wait for ever for room to send.
class JackWatch {
public:
    JackWatch() : client_(jack_client_open("Zelk watch", JackNoStartServer, nullptr), jack_client_close) {
        if (!client_) return;
        jack_on_shutdown(
            client_.get(), [](void* flag) { *static_cast<std::atomic<bool>*>(flag) = true; }, &serverGone_);
    }

    bool serverGone() const { return serverGone_; }

private:
    std::atomic<bool> serverGone_ = false;
    std::unique_ptr<jack_client_t, decltype(&jack_client_close)> client_;
};

/// A client of the first service that has a port in the client's direction, or null.
template <class Client>
std::unique_ptr<Client> connectToService() {
    std::vector<RtMidi::Api> services;
    RtMidi::getCompiledApi(services);
    for (const RtMidi::Api service : services) {
        try {
            auto client = std::make_unique<Client>(service, kClientName);
            if (client->getPortCount() > 0) return client;
        } catch (const RtMidiError&) {
            continue;  // the service is not running here
        }
    }
    return nullptr;
}

template <class Client>
std::vector<std::string> portNamesOf() {
    std::vector<std::string> names;
    if (const auto client = connectToService<Client>()) {
        client->setErrorCallback([](RtMidiError::Type, const std::string&, void*) {});
        names.resize(client->getPortCount());
        for (unsigned port = 0; port < names.size(); ++port) {
            names[port] = client->getPortName(port);
            if (names[port].empty()) break;
        }
    }
    return names;
}

MidiError openPort(RtMidi* client, unsigned port, const char* ownName) {
    try {
        if (!client || port >= client->getPortCount()) return MidiError::NoSuchPort;
        client->openPort(port, ownName);
        return client->isPortOpen() ? MidiError::None : MidiError::CannotOpen;
    } catch (const RtMidiError&) {
        return MidiError::CannotOpen;
    }
}

}  // namespace

struct MidiInput::Connection {
    Listener listener;
    std::unique_ptr<RtMidiIn> client;
};

std::vector<std::string> MidiInput::portNames() {
    return portNamesOf<RtMidiIn>();
}

MidiInput::MidiInput(unsigned port, Listener listener)
    : connection_(std::make_unique<Connection>(Connection{std::move(listener), connectToService<RtMidiIn>()})) {
    RtMidiIn* client = connection_->client.get();
    if (client) {
        client->ignoreTypes(false, false, false);
        client->setCallback(
            [](double, std::vector<uint8_t>* message, void* target) {
                if (!message->empty()) static_cast<Listener*>(target)->onMessage(*message);
            },
            &connection_->listener);
    }
    error_ = openPort(client, port, "in");
    if (error_ != MidiError::None) return;
    client->setErrorCallback(
        [](RtMidiError::Type, const std::string&, void* target) { static_cast<Listener*>(target)->onError(); },
        &connection_->listener);
}

MidiInput::~MidiInput() = default;

struct MidiOutput::Connection {
    bool failed = false;
    std::unique_ptr<RtMidiOut> client = connectToService<RtMidiOut>();
    std::optional<JackWatch> jack;
};

std::vector<std::string> MidiOutput::portNames() {
    return portNamesOf<RtMidiOut>();
}

MidiOutput::MidiOutput(unsigned port) : connection_(std::make_unique<Connection>()) {
    RtMidiOut* client = connection_->client.get();
    error_ = openPort(client, port, "out");
    if (error_ != MidiError::None) return;
    client->setErrorCallback(
        [](RtMidiError::Type, const std::string&, void* flag) { *static_cast<bool*>(flag) = true; },
        &connection_->failed);
    if (client->getCurrentApi() == RtMidi::UNIX_JACK) connection_->jack.emplace();
}

MidiOutput::~MidiOutput() = default;

bool MidiOutput::send(std::span<const uint8_t> message) {
    const std::optional<JackWatch>& jack = connection_->jack;
    if (error_ != MidiError::None || (jack && (jack->serverGone() || message.size() > kLongestJackMessage)))
        return false;
    connection_->client->sendMessage(message.data(), message.size());
    return !std::exchange(connection_->failed, false);
}

}  // namespace zelk::platform
