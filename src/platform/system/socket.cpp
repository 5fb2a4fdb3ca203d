/*
 * Puts the TCP sockets of Winsock and POSIX behind one set of small functions, on which the
 * methods of `Socket` are built. The sockets are set not to block: `accept` polls before it asks,
 * while `send` and `receive` try at once and poll only when the system is not ready. Addresses and
 * ports are in host byte order except in the system's own structures. A `Socket` owns its handle,
 * which changes hands by exchange or swap and is closed by the destructor.
 */
#include "platform/system/socket.hpp"

#include <thread>
#include <utility>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace zelk::platform {

namespace {

#ifdef _WIN32

using Native = SOCKET;
constexpr int kNoSignal = 0;
constexpr int kBothDirections = SD_BOTH;
constexpr int kAddressOption = SO_EXCLUSIVEADDRUSE;  // closed ports are free anyway; SO_REUSEADDR would share open ones

Native openNative() {
    // A static local is initialised once even when several threads arrive together, so Winsock is
    // started before the first socket is made.
    [[maybe_unused]] static const int started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data);
    }();
    return socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
}
Native neverBlocking(Native socket) {
    u_long on = 1;
    if (socket != INVALID_SOCKET) ioctlsocket(socket, FIONBIO, &on);
    return socket;
}
void closeNative(Native socket) {
    closesocket(socket);
}
int pollOne(pollfd& request, int milliseconds) {
    return WSAPoll(&request, 1, milliseconds);
}
int lastError() {
    return WSAGetLastError();
}
bool isNotYet(int error) {
    return error == WSAEWOULDBLOCK;
}

#else

using Native = int;
// Sending to a peer that has gone then gives the error EPIPE instead of raising SIGPIPE, which by
// default ends the process.
constexpr int kNoSignal = MSG_NOSIGNAL;
constexpr int kBothDirections = SHUT_RDWR;
// Lets a restarted server bind its port while old connections on it are still in TIME_WAIT.
constexpr int kAddressOption = SO_REUSEADDR;

Native openNative() {
    return socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
}
Native neverBlocking(Native socket) {
    if (socket >= 0) {
        fcntl(socket, F_SETFL, O_NONBLOCK);
        fcntl(socket, F_SETFD, FD_CLOEXEC);  // or a front end's child processes would keep the port
    }
    return socket;
}
void closeNative(Native socket) {
    close(socket);
}
int pollOne(pollfd& request, int milliseconds) {
    return poll(&request, 1, milliseconds);
}
int lastError() {
    return errno;
}
// A call broken off by a signal counts as not ready, so it is tried again rather than reported as
// an error.
bool isNotYet(int error) {
    return error == EAGAIN || error == EINTR;
}

#endif

Native native(intptr_t handle) {
    return static_cast<Native>(handle);
}

}  // namespace

std::string Endpoint::toString() const {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) text += std::to_string(address >> shift & 0xFF) + (shift ? '.' : ':');
    return text + std::to_string(port);
}

std::optional<uint32_t> parseAddress(const std::string& dotted) {
    in_addr address{};
    if (inet_pton(AF_INET, dotted.c_str(), &address) != 1) return std::nullopt;
    return ntohl(address.s_addr);
}

Socket::Socket(Socket&& other) noexcept : handle_(std::exchange(other.handle_, kNone)) {}

// The old handle passes to `other` and is closed when that is destroyed.
Socket& Socket::operator=(Socket&& other) noexcept {
    std::swap(handle_, other.handle_);
    return *this;
}

Socket::~Socket() {
    if (*this) closeNative(native(handle_));
}

// Works on a new socket and takes it over only once it listens. On failure the new one is closed
// and this object keeps what it had. Gives 0 or the system's error number.
int Socket::listen(Endpoint local, int backlog) {
    Socket opened;
    opened.handle_ = static_cast<intptr_t>(neverBlocking(openNative()));
    if (!opened) return lastError();
    opened.setOption(SOL_SOCKET, kAddressOption, 1);

    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(local.address);
    address.sin_port = htons(local.port);
    if (bind(native(opened.handle_), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(native(opened.handle_), backlog) != 0) {
        return lastError();
    }
    *this = std::move(opened);
    return 0;
}

Socket Socket::accept(Endpoint& peer, std::chrono::milliseconds timeout) {
    Socket accepted;
    if (!waitFor(POLLIN, timeout)) return accepted;
    sockaddr_in address{};
    socklen_t length = sizeof address;
    // The client may have given up since the wait; as the listening socket does not block, the
    // call then returns at once with nothing.
    accepted.handle_ =
        static_cast<intptr_t>(neverBlocking(::accept(native(handle_), reinterpret_cast<sockaddr*>(&address), &length)));
    peer = {ntohl(address.sin_addr.s_addr), ntohs(address.sin_port)};
    // Without a free descriptor the connection stays in the queue, and asking again at once would spin.
    if (!accepted && !isNotYet(lastError())) std::this_thread::sleep_for(timeout);
    return accepted;
}

// Calls at most twice, with one wait between, so the timeout is not spent more than once. If the
// second call is still not ready, that counts as timed out, as does a failed wait. `bytes` may be
// less than was asked for, and 0 from a receive into a non-empty buffer means that the peer has
// ended its side.
template <class Call>
Socket::Transfer Socket::transfer(short events, std::chrono::milliseconds timeout, Call call) {
    for (bool waited = false;; waited = true) {
        if (const auto count = call(); count >= 0) return {.bytes = static_cast<size_t>(count)};
        if (const int error = lastError(); !isNotYet(error)) return {.error = error};
        if (waited || !waitFor(events, timeout)) return {.timedOut = true};
    }
}

Socket::Transfer Socket::send(std::span<const uint8_t> bytes, std::chrono::milliseconds timeout) {
    return transfer(POLLOUT, timeout, [&] {
        return ::send(native(handle_), reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()),
                      kNoSignal);
    });
}

Socket::Transfer Socket::receive(std::span<uint8_t> buffer, std::chrono::milliseconds timeout) {
    return transfer(POLLIN, timeout, [&] {
        return recv(native(handle_), reinterpret_cast<char*>(buffer.data()), static_cast<int>(buffer.size()), 0);
    });
}

// The handle stays open and owned; only the connection ends, which also wakes a thread that is
// waiting on it.
void Socket::shutDown() {
    shutdown(native(handle_), kBothDirections);
}

bool Socket::setKeepAlive(bool on) {
    return setOption(SOL_SOCKET, SO_KEEPALIVE, on);
}

bool Socket::setNoDelay(bool on) {
    return setOption(IPPROTO_TCP, TCP_NODELAY, on);
}

bool Socket::setSendBufferSize(int size) {
    return setOption(SOL_SOCKET, SO_SNDBUF, size);
}

// Linux doubles the size it is given to make room for its own bookkeeping, so setting 65536 reads
// back as 131072.
std::optional<int> Socket::getSendBufferSize() const {
    int size = 0;
    socklen_t length = sizeof size;
    if (getsockopt(native(handle_), SOL_SOCKET, SO_SNDBUF, reinterpret_cast<char*>(&size), &length) != 0) {
        return std::nullopt;
    }
    return size;
}

bool Socket::waitFor(short events, std::chrono::milliseconds timeout) const {
    pollfd request{native(handle_), events, 0};
    // An error or hang-up counts as ready too, so that the call that follows can report it. A
    // negative timeout waits without limit.
    return pollOne(request, static_cast<int>(timeout.count())) > 0;
}

bool Socket::setOption(int level, int option, int value) {
    return setsockopt(native(handle_), level, option, reinterpret_cast<const char*>(&value), sizeof value) == 0;
}

}  // namespace zelk::platform
