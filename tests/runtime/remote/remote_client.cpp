#include "runtime/remote/remote_client.hpp"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <thread>
#include <utility>

namespace zelk::test {

namespace {

sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

std::tm utcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    return utc;
}

uint32_t bigEndian(std::span<const uint8_t> bytes) {
    uint32_t value = 0;
    for (const uint8_t byte : bytes) value = value * 256 + byte;
    return value;
}

}  // namespace

int freePort() {
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(0);
    socklen_t size = sizeof address;
    const bool found = bind(probe, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
                       getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size) == 0;
    close(probe);
    if (!found) throw std::runtime_error("no free port");
    return ntohs(address.sin_port);
}

RemoteClient::RemoteClient(int port, std::string password)
    : socket_(socket(AF_INET, SOCK_STREAM, 0)), password_(std::move(password)) {
    // Connecting and logging in have to fall into one hour, on both ends.
    std::tm now = utcNow();
    for (; now.tm_min == 59 && now.tm_sec >= 50; now = utcNow()) std::this_thread::sleep_for(std::chrono::seconds(1));
    key_ = {static_cast<uint8_t>(now.tm_wday * 32 + now.tm_hour), static_cast<uint8_t>(now.tm_yday + 1)};
    for (const char character : password_) key_.push_back(character ^ 0xA7);

    const int on = 1;
    const timeval patience{120, 0};
    setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    const sockaddr_in address = loopback(port);
    // A signal such as libFuzzer's timer may break into the wait, while the connection goes on being made.
    for (int result = connect(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address); result != 0;
         result = connect(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address)) {
        if (errno == EISCONN) break;
        if (errno == EINTR || errno == EALREADY) {
            pollfd request{socket_, POLLOUT, 0};
            poll(&request, 1, 1000);
            continue;
        }
        const int error = errno;
        close(socket_);
        throw std::runtime_error(std::string("cannot connect: ") + std::strerror(error));
    }
}

RemoteClient::~RemoteClient() {
    if (socket_ >= 0) close(socket_);
}

void RemoteClient::reset() {
    const linger abort{1, 0};
    setsockopt(socket_, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    close(std::exchange(socket_, -1));
}

void RemoteClient::sendLogin(const std::string& name) {
    unsigned crc = 0;
    for (const char character : password_) {
        for (int bit = 7; bit >= 0; --bit)
            crc = (crc << 1 & 0xFFFF) ^ (((crc >> 15) ^ (character >> bit & 1)) * 0x1021);
    }
    const std::tm now = utcNow();
    Bytes parameters(name.size() + 2);
    parameters[0] = (now.tm_hour * 8 + now.tm_wday) ^ (crc / 256);
    parameters[1] = ((now.tm_mday + now.tm_year + 1900) % 256) ^ (crc % 256);
    std::ranges::copy(name, parameters.begin() + 2);
    send("AT", parameters);
}

bool RemoteClient::logIn(const std::string& name) {
    sendLogin(name);
    return next() == Bytes{6};
}

Bytes RemoteClient::framed(const std::string& command, const Bytes& parameters) {
    const size_t length = command.size() + parameters.size();
    Bytes bytes(4 + length);
    for (int i = 0; i < 4; ++i) bytes[i] = length >> (24 - 8 * i);
    std::ranges::copy(parameters, std::ranges::copy(command, bytes.begin() + 4).out);
    return bytes;
}

Bytes RemoteClient::endedByTheServer(std::span<const uint8_t> stream) {
    size_t end = 0;
    while (stream.size() - end >= 4) {
        const uint32_t length = bigEndian(stream.subspan(end, 4));
        if (length > 199996) return {stream.begin(), stream.begin() + static_cast<ptrdiff_t>(end + 4)};
        if (stream.size() - end - 4 < length) break;
        end += 4 + length;
    }
    Bytes bytes(stream.begin(), stream.begin() + static_cast<ptrdiff_t>(end));
    std::ranges::copy(framed("??"), back_inserter(bytes));
    return bytes;
}

void RemoteClient::sendRaw(Bytes bytes) {
    for (uint8_t& byte : bytes) byte ^= key_[sent_++ % key_.size()];
    for (std::span rest(bytes); !rest.empty();) {
        const ssize_t count = ::send(socket_, rest.data(), rest.size(), MSG_NOSIGNAL);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return;  // a closed connection shows when reading
        rest = rest.subspan(count);
    }
}

void RemoteClient::endSending() {
    shutdown(socket_, SHUT_WR);
}

bool RemoteClient::receive(std::span<uint8_t> bytes) {
    for (auto rest = bytes; !rest.empty();) {
        const ssize_t count = recv(socket_, rest.data(), rest.size(), 0);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0 && errno == EAGAIN) throw std::runtime_error("the server neither sends nor closes");
        if (count <= 0) return false;
        rest = rest.subspan(count);
    }
    for (uint8_t& byte : bytes) byte ^= key_[received_++ % key_.size()];
    return true;
}

std::optional<Bytes> RemoteClient::next() {
    Bytes bytes(4);
    if (!receive(bytes)) return std::nullopt;
    const uint32_t length = bigEndian(bytes);
    if (length == 0 || length > 199996) throw std::runtime_error("the stream is out of step");
    bytes.resize(length);
    if (!receive(bytes)) return std::nullopt;
    return bytes;
}

Bytes RemoteClient::await(const Bytes& start) {
    const std::time_t deadline = std::time(nullptr) + 120;
    for (auto message = next(); message && std::time(nullptr) < deadline; message = next()) {
        if (std::ranges::mismatch(start, *message).in1 == start.end()) return *message;
    }
    return {};
}

bool RemoteClient::isOpen() {
    uint8_t byte = 0;
    const ssize_t count = recv(socket_, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return count > 0 || (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
}

int RemoteClient::localPort() const {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size);
    return ntohs(address.sin_port);
}

int RemoteClient::awaitClose() {
    const std::time_t deadline = std::time(nullptr) + 120;
    int messages = 0;
    for (; next(); ++messages) {
        if (std::time(nullptr) > deadline) throw std::runtime_error("the server does not close");
    }
    return messages;
}

void RemotePicture::apply(const Bytes& message) {
    const auto field = [&](size_t offset, size_t size) { return bigEndian(std::span(message).subspan(offset, size)); };
    wasKeyFrame = message.at(1);
    width = field(2, 2);
    height = field(4, 2);
    number = field(18, 4);
    if (wasKeyFrame) pixels.assign(field(6, 4), 0);
    if (pixels.size() != size_t{width} * height) throw std::runtime_error("a frame does not fit the picture");

    size_t position = 22 * 8;
    const auto bits = [&](int count) {
        unsigned value = 0;
        for (; count > 0; --count, ++position) value = value * 2 + (message.at(position / 8) >> (7 - position % 8) & 1);
        return value;
    };
    for (size_t at = 0; at < pixels.size();) {
        const unsigned code = bits(2);
        const unsigned run = code == 0 ? 1 : 2 + bits(code == 1 ? 3 : code == 2 ? 8 : 14);
        const int value = static_cast<int>(bits(wasKeyFrame ? 4 : 5));
        for (unsigned i = 0; i < run; ++i) pixels.at(at++) += value < 16 ? value : value - 32;
    }
    if (message.size() != position / 8 + 1) throw std::runtime_error("a frame has the wrong length");
}

}  // namespace zelk::test
