#include "platform/midi/midi_ports.hpp"

#include <RtMidi.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace zelk::platform {

namespace {

constexpr char kClientName[] = "Zelk";
constexpr size_t kLongestJackMessage = 16'379;  // RtMidi drops a longer one without a word
constexpr size_t kMostWaitingMessages = 8192;
constexpr std::chrono::seconds kPatienceOnClosing{1};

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

/// The messages on their way out. They have a thread of their own because RtMidi waits without end for a JACK
/// server that has died.
class MidiOutput::Connection {
public:
    explicit Connection(std::unique_ptr<RtMidiOut> client)
        : client_(std::move(client)), isJack_(client_->getCurrentApi() == RtMidi::UNIX_JACK) {
        client_->setErrorCallback(
            [](RtMidiError::Type, const std::string&, void* flag) { *static_cast<std::atomic<bool>*>(flag) = true; },
            &failed_);
    }

    static std::shared_ptr<Connection> start(std::unique_ptr<RtMidiOut> client) {
        auto connection = std::make_shared<Connection>(std::move(client));
        connection->sender_ = std::thread(&Connection::sendUntilClosed, connection);
        return connection;
    }

    bool queue(std::span<const uint8_t> message) {
        const std::lock_guard lock(mutex_);
        if (waiting_.size() >= kMostWaitingMessages || (isJack_ && message.size() > kLongestJackMessage)) return false;
        waiting_.emplace_back(message.begin(), message.end());
        changed_.notify_all();
        return !failed_.exchange(false);
    }

    void close() {
        std::unique_lock lock(mutex_);
        closing_ = true;
        changed_.notify_all();
        const bool drained = changed_.wait_for(lock, kPatienceOnClosing, [this] { return waiting_.empty(); });
        lock.unlock();
        drained ? sender_.join() : sender_.detach();
    }

private:
    void sendUntilClosed() {
        std::unique_lock lock(mutex_);
        while (true) {
            changed_.wait(lock, [this] { return closing_ || !waiting_.empty(); });
            if (waiting_.empty()) return;
            const std::vector<uint8_t> message = std::move(waiting_.front());
            lock.unlock();
            client_->sendMessage(&message);
            lock.lock();
            waiting_.pop_front();
            changed_.notify_all();
        }
    }

    std::atomic<bool> failed_ = false;
    const std::unique_ptr<RtMidiOut> client_;
    const bool isJack_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::vector<uint8_t>> waiting_;  // the first stays until it is sent
    bool closing_ = false;
    std::thread sender_;
};

std::vector<std::string> MidiOutput::portNames() {
    return portNamesOf<RtMidiOut>();
}

MidiOutput::MidiOutput(unsigned port) {
    std::unique_ptr<RtMidiOut> client = connectToService<RtMidiOut>();
    error_ = openPort(client.get(), port, "out");
    if (error_ == MidiError::None) connection_ = Connection::start(std::move(client));
}

MidiOutput::~MidiOutput() {
    if (connection_) connection_->close();
}

bool MidiOutput::send(std::span<const uint8_t> message) {
    return connection_ && connection_->queue(message);
}

}  // namespace zelk::platform
