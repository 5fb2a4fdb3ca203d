#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// A client written from docs/remote-protocol.md. It shares no code with the server.
namespace zelk::test {

using Bytes = std::vector<uint8_t>;

/// A loopback port that was free a moment ago.
int freePort();

class RemoteClient {
public:
    /// Connects over loopback, or throws.
    RemoteClient(int port, std::string password);
    /// Closes as a client normally does: when the server has not closed first, this end is left in TIME_WAIT.
    ~RemoteClient();
    RemoteClient(const RemoteClient&) = delete;
    RemoteClient& operator=(const RemoteClient&) = delete;

    /// Whether the server accepted it.
    [[nodiscard]] bool logIn(const std::string& name);
    /// Sends the login without waiting for an answer.
    void sendLogin(const std::string& name);

    static Bytes framed(const std::string& command, const Bytes& parameters = {});
    /// The stream's whole messages and then a command that the server does not know, on which it closes the
    /// connection of a client that has logged in. A message that the stream cuts short would never be carried out, as
    /// the stream ends there; a length that can never fit ends the connection, and the stream with it. When the server
    /// has closed, reset() leaves nothing behind.
    static Bytes endedByTheServer(std::span<const uint8_t> stream);
    void send(const std::string& command, const Bytes& parameters = {}) { sendRaw(framed(command, parameters)); }
    /// Scrambles the bytes, but adds no length.
    void sendRaw(Bytes bytes);
    /// Ends this side's stream, and goes on reading.
    void endSending();

    /// The next message; nothing once the server has closed the connection.
    std::optional<Bytes> next();
    /// The next message that begins with these bytes; empty when none comes.
    Bytes await(const Bytes& start);
    /// Whether the server has not closed the connection; it waits for nothing and takes no message.
    bool isOpen();
    /// This end's port, which the server's log shows.
    int localPort() const;
    /// Closes at once with a reset, which leaves neither end in TIME_WAIT. Nothing may be called afterwards.
    void reset();
    /// Reads until the server closes the connection, and gives the number of messages that came first.
    int awaitClose();

private:
    bool receive(std::span<uint8_t> bytes);

    int socket_;
    std::string password_;
    Bytes key_;
    size_t sent_ = 0;
    size_t received_ = 0;
};

/// The picture that a run of frame messages gives.
struct RemotePicture {
    /// Throws for a message that does not decode to exactly its size, or a delta with nothing before it.
    void apply(const Bytes& message);

    bool wasKeyFrame = false;
    unsigned width = 0;
    unsigned height = 0;
    uint32_t number = 0;
    Bytes pixels;
};

}  // namespace zelk::test
