#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace zelk::platform {

/// An IPv4 address and port in host byte order. Address 0 is any local one.
struct Endpoint {
    uint32_t address = 0;
    uint16_t port = 0;

    /// "127.0.0.1:6464"
    std::string toString() const;
};

/// Nothing unless the text is a dotted IPv4 address.
std::optional<uint32_t> parseAddress(const std::string& dotted);

/// A TCP socket on which no call waits longer than it is told to, and none raises a signal.
class Socket {
public:
    /// How a send or receive went. No bytes with neither an error nor a time-out is the end of the stream.
    struct Transfer {
        size_t bytes = 0;
        int error = 0;
        bool timedOut = false;
    };

    Socket() = default;
    Socket(Socket&& other) noexcept;
    Socket& operator=(Socket&& other) noexcept;
    ~Socket();

    explicit operator bool() const { return handle_ != kNone; }

    /// Gives 0 or the error number. A port that has just been closed can be taken again at once.
    [[nodiscard]] int listen(Endpoint local, int backlog);
    /// The next connection, or no socket when none came in time or it could not be taken.
    Socket accept(Endpoint& peer, std::chrono::milliseconds timeout);

    Transfer send(std::span<const uint8_t> bytes, std::chrono::milliseconds timeout);
    Transfer receive(std::span<uint8_t> buffer, std::chrono::milliseconds timeout);

    /// Ends both directions, and with them another thread's wait in send or receive.
    void shutDown();

    bool setKeepAlive(bool on);
    bool setNoDelay(bool on);
    bool setSendBufferSize(int size);
    std::optional<int> getSendBufferSize() const;

private:
    static constexpr intptr_t kNone = -1;

    bool waitFor(short events, std::chrono::milliseconds timeout) const;
    bool setOption(int level, int option, int value);

    template <class Call>
    Transfer transfer(short events, std::chrono::milliseconds timeout, Call call);

    intptr_t handle_ = kNone;
};

}  // namespace zelk::platform
