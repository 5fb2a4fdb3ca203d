#include "platform/midi/midi_ports.hpp"

#include <RtMidi.h>
#include <jack/jack.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <utility>

namespace zelk::platform {

namespace {

constexpr char kClientName[] = "Zelk";
constexpr size_t kLongestJackMessage = 16'379;  // RtMidi drops a longer one without a word

/// Learns when the JACK server goes, which RtMidi does not. It would soon wait for ever for room to send. And opening
/// any new client makes JACK free those of the dead server, so that closing them afterwards would crash.
class JackWatch {
public:
    /// Does nothing unless `port` is one of JACK's. The watch must outlive it.
    template <class Client>
    void start(Client& port) {
        if (port.getCurrentApi() != RtMidi::UNIX_JACK) return;
        client_.reset(jack_client_open("Zelk watch", JackNoStartServer, nullptr));
        if (client_) jack_on_shutdown(client_.get(), onShutdown, this);
    }

    ~JackWatch() {
        client_.reset();
        if (serverGone_) --orphans_;
    }

    bool isJack() const { return client_ != nullptr; }
    bool serverGone() const { return serverGone_; }

    /// Whether a port of a dead server is still open.
    static bool anyOrphans() { return orphans_ > 0; }

private:
    static void onShutdown(void* watch) {
        if (!static_cast<JackWatch*>(watch)->serverGone_.exchange(true)) ++orphans_;
    }

    static inline std::atomic<int> orphans_ = 0;
    std::atomic<bool> serverGone_ = false;
    std::unique_ptr<jack_client_t, decltype(&jack_client_close)> client_{nullptr, jack_client_close};
};

/// A client of the first service that has a port in the client's direction, or null.
template <class Client>
std::unique_ptr<Client> connectToService() {
    std::vector<RtMidi::Api> services;
    RtMidi::getCompiledApi(services);
    for (const RtMidi::Api service : services) {
        if (service == RtMidi::UNIX_JACK && JackWatch::anyOrphans()) continue;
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
    static void onMessage(double, std::vector<uint8_t>* message, void* connection) {
        auto& self = *static_cast<Connection*>(connection);
        const std::lock_guard lock(self.mutex);
        if (self.listener && !message->empty()) self.listener->onMessage(*message);
    }

    static void onError(RtMidiError::Type, const std::string&, void* connection) {
        auto& self = *static_cast<Connection*>(connection);
        const std::lock_guard lock(self.mutex);
        if (self.listener) self.listener->onError();
    }

    void setListener(std::optional<Listener> replacement) {
        const std::lock_guard lock(mutex);
        listener = std::move(replacement);
    }

    std::mutex mutex;  // held during a call of the listener
    std::optional<Listener> listener;
    JackWatch watch;
    std::unique_ptr<RtMidiIn> client = connectToService<RtMidiIn>();
};

std::vector<std::string> MidiInput::portNames() {
    return portNamesOf<RtMidiIn>();
}

MidiInput::MidiInput(unsigned port, Listener listener) : connection_(std::make_unique<Connection>()) {
    RtMidiIn* client = connection_->client.get();
    if (client) {
        client->ignoreTypes(false, false, false);
        client->setCallback(Connection::onMessage, connection_.get());
    }
    error_ = openPort(client, port, "in");
    if (error_ != MidiError::None) return;
    client->setErrorCallback(Connection::onError, connection_.get());
    connection_->watch.start(*client);
    connection_->setListener(std::move(listener));
}

// JACK ends its thread by cancelling it, which must not happen inside the listener.
MidiInput::~MidiInput() {
    connection_->setListener(std::nullopt);
}

struct MidiOutput::Connection {
    bool failed = false;
    JackWatch watch;
    std::unique_ptr<RtMidiOut> client = connectToService<RtMidiOut>();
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
    connection_->watch.start(*client);
}

MidiOutput::~MidiOutput() = default;

bool MidiOutput::send(std::span<const uint8_t> message) {
    const JackWatch& watch = connection_->watch;
    if (error_ != MidiError::None || watch.serverGone()) return false;
    if (watch.isJack() && message.size() > kLongestJackMessage) return false;
    connection_->client->sendMessage(message.data(), message.size());
    return !std::exchange(connection_->failed, false);
}

}  // namespace zelk::platform
