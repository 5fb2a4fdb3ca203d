#include "platform/midi/midi_ports.hpp"

#include <RtMidi.h>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <utility>

namespace zelk::platform {

namespace {

constexpr char kClientName[] = "Zelk";
constexpr size_t kLongestJackMessage = 16'379;  // RtMidi drops a longer one without a word
constexpr char kAlsaSequencer[] = "/dev/snd/seq";

/// Learns when the JACK server goes, which RtMidi does not. It would soon wait for ever for room to send. And opening
/// any new client makes JACK free those of the dead server, so that closing them afterwards would crash.
class JackWatch {
public:
    /// Does nothing unless `port` is one of JACK's. The watch must outlive it.
    template <class Client>
    void start(Client& port) {
        if (port.getCurrentApi() == RtMidi::UNIX_JACK) start();
    }

    void start() {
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

void note(const MidiNotes& notes, const std::string& text) {
    if (notes) notes(text);
}

/// RtMidi's errors, which it would otherwise print.
void passOn(RtMidiError::Type, const std::string& text, void* notes) {
    note(*static_cast<MidiNotes*>(notes), text);
}

/// ALSA would print that it cannot open it, and so would RtMidi; its errors can be caught only once it has a client.
bool hasAlsaSequencer(const MidiNotes& notes) {
    if (access(kAlsaSequencer, F_OK) == 0) return true;
    note(notes, std::string("ALSA is passed over: there is no ") + kAlsaSequencer);
    return false;
}

/// A client of the first service that has a port in the client's direction, or null. `notes` must outlive it.
template <class Client>
std::unique_ptr<Client> connectToService(MidiNotes& notes) {
    std::vector<RtMidi::Api> services;
    RtMidi::getCompiledApi(services);
    for (const RtMidi::Api service : services) {
        if (service == RtMidi::UNIX_JACK && JackWatch::anyOrphans()) continue;
        if (service == RtMidi::LINUX_ALSA && !hasAlsaSequencer(notes)) continue;
        try {
            auto client = std::make_unique<Client>(service, kClientName);
            client->setErrorCallback(passOn, &notes);
            if (client->getPortCount() > 0) return client;
        } catch (const RtMidiError& error) {
            note(notes, error.getMessage());  // the service is not running here
        }
    }
    return nullptr;
}

template <class Client>
std::vector<std::string> portNamesOf() {
    static MidiNotes nobody;
    std::vector<std::string> names;
    if (const auto client = connectToService<Client>(nobody)) {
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

/// An input from a port of JACK's. RtMidi's own lets go of its port while JACK's thread may still be reading it,
/// which now and then crashes; this one stops that thread first.
class JackInput {
public:
    using Receiver = void (*)(std::span<const uint8_t> message, void* context);

    /// Connects a port of its own to the port of that full name. False when JACK refuses any step.
    bool open(const std::string& source, Receiver receiver, void* context) {
        receiver_ = receiver;
        context_ = context;
        client_.reset(jack_client_open(kClientName, JackNoStartServer, nullptr));
        if (!client_) return false;
        port_ = jack_port_register(client_.get(), "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        if (!port_ || jack_set_process_callback(client_.get(), process, this) != 0) return false;
        if (jack_activate(client_.get()) != 0) return false;
        active_ = true;
        return jack_connect(client_.get(), source.c_str(), jack_port_name(port_)) == 0;
    }

    ~JackInput() {
        if (active_) jack_deactivate(client_.get());
    }

private:
    static int process(jack_nframes_t frames, void* input) {
        const auto& self = *static_cast<JackInput*>(input);
        void* events = jack_port_get_buffer(self.port_, frames);
        const uint32_t count = jack_midi_get_event_count(events);
        for (uint32_t index = 0; index < count; ++index) {
            jack_midi_event_t event;
            if (jack_midi_event_get(&event, events, index) == 0 && event.size > 0) {
                self.receiver_({event.buffer, event.size}, self.context_);
            }
        }
        return 0;
    }

    Receiver receiver_ = nullptr;
    void* context_ = nullptr;
    std::unique_ptr<jack_client_t, decltype(&jack_client_close)> client_{nullptr, jack_client_close};
    jack_port_t* port_ = nullptr;
    bool active_ = false;
};

struct MidiInput::Connection {
    static void deliver(std::span<const uint8_t> message, void* connection) {
        auto& self = *static_cast<Connection*>(connection);
        const std::lock_guard lock(self.mutex);
        if (self.listener && !message.empty()) self.listener->onMessage(message);
    }

    static void onMessage(double, std::vector<uint8_t>* message, void* connection) { deliver(*message, connection); }

    explicit Connection(MidiNotes serviceNotes) : notes(std::move(serviceNotes)) {}

    static void onError(RtMidiError::Type, const std::string& text, void* connection) {
        auto& self = *static_cast<Connection*>(connection);
        note(self.notes, text);
        const std::lock_guard lock(self.mutex);
        if (self.listener) self.listener->onError();
    }

    /// JACK's ports are read without RtMidi, whose client is only asked for the name.
    MidiError openJack(unsigned port) {
        if (port >= client->getPortCount()) return MidiError::NoSuchPort;
        const std::string source = client->getPortName(port);
        client.reset();  // it holds no port, so it may go at once
        watch.start();
        jack = std::make_unique<JackInput>();
        return jack->open(source, deliver, this) ? MidiError::None : MidiError::CannotOpen;
    }

    void setListener(std::optional<Listener> replacement) {
        const std::lock_guard lock(mutex);
        listener = std::move(replacement);
    }

    MidiNotes notes;
    std::mutex mutex;  // held during a call of the listener
    std::optional<Listener> listener;
    JackWatch watch;  // outlives the clients of its server
    std::unique_ptr<RtMidiIn> client = connectToService<RtMidiIn>(notes);
    std::unique_ptr<JackInput> jack;
};

std::vector<std::string> MidiInput::portNames() {
    return portNamesOf<RtMidiIn>();
}

MidiInput::MidiInput(unsigned port, Listener listener, MidiNotes notes)
    : connection_(std::make_unique<Connection>(std::move(notes))) {
    RtMidiIn* client = connection_->client.get();
    if (client && client->getCurrentApi() == RtMidi::UNIX_JACK) {
        error_ = connection_->openJack(port);
        if (error_ == MidiError::None) connection_->setListener(std::move(listener));
        return;
    }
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
    explicit Connection(MidiNotes serviceNotes) : notes(std::move(serviceNotes)) {}

    static void onError(RtMidiError::Type, const std::string& text, void* connection) {
        auto& self = *static_cast<Connection*>(connection);
        note(self.notes, text);
        self.failed = true;
    }

    MidiNotes notes;
    bool failed = false;
    JackWatch watch;
    std::unique_ptr<RtMidiOut> client = connectToService<RtMidiOut>(notes);
};

std::vector<std::string> MidiOutput::portNames() {
    return portNamesOf<RtMidiOut>();
}

MidiOutput::MidiOutput(unsigned port, MidiNotes notes) : connection_(std::make_unique<Connection>(std::move(notes))) {
    RtMidiOut* client = connection_->client.get();
    error_ = openPort(client, port, "out");
    if (error_ != MidiError::None) return;
    client->setErrorCallback(Connection::onError, connection_.get());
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
