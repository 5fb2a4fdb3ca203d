#include "runtime/remote/tcp_client.hpp"

#include <cstring>

#include "framework/byte_reader.hpp"
#include "framework/shielded.hpp"
#include "runtime/remote/tcp_server.hpp"

namespace zelk {

namespace {

using namespace std::chrono_literals;

constexpr auto kLoginTime = 10s;
constexpr auto kReceiveTimeout = 250ms;
constexpr auto kSendTimeout = 5ms;
constexpr auto kLongestDelay = 2s;
constexpr auto kDelayWindow = 10s;

}  // namespace

void TCPClient::Delays::add(Time::time_point end, Time::duration length) {
    recent_.emplace_back(end, length);
    total_ += length;
    for (; recent_.front().first < end - kDelayWindow; recent_.pop_front()) total_ -= recent_.front().second;
}

bool TCPClient::Delays::tooLong() const {
    return total_ >= kLongestDelay;
}

TCPClient::TCPClient(TCPServer& server, platform::Socket socket, platform::Endpoint peer, std::string_view password)
    : server_(server), socket_(std::move(socket)), peer_(peer), encoder_(password, std::chrono::system_clock::now()) {
    socket_.setKeepAlive(true);
}

void TCPClient::close() {
    if (running_.exchange(false)) socket_.shutDown();
}

void TCPClient::join() {
    if (thread_.joinable()) thread_.join();
}

void TCPClient::receiveThread() {
    shielded([this] { receive(); });
    close();
    const MachineGuard guard;
    shielded([this] { server_.removeClient(*this); });
    server_.log().logInfo(Module::Global, "Client receive thread closed");
    finished_ = true;
    machine::notify();
}

void TCPClient::receive() {
    const auto loginDeadline = Time::now() + kLoginTime;
    std::vector<uint8_t> buffer(kConnectionBufferSize);
    size_t count = 0;
    while (running_) {
        if (!canSend() && Time::now() >= loginDeadline) {
            return server_.log().logWarning(Module::Global, "No login in time, close client");
        }
        const auto received = socket_.receive(std::span(buffer).subspan(count), kReceiveTimeout);
        if (received.timedOut) continue;
        if (received.error) {
            return server_.log().logWarning(Module::Global, "Receive error %d, close client", received.error);
        }
        if (received.bytes == 0) return server_.log().logInfo(Module::Global, "Receive was canceled, close client");

        encoder_.decode(std::span(buffer).subspan(count, received.bytes));
        std::span<const uint8_t> held(buffer.data(), count + received.bytes);
        if (!dispatch(held)) {
            return server_.log().logWarning(Module::Global, "Received invalid message from client, close client");
        }
        count = held.size();
        std::memmove(buffer.data(), held.data(), count);
    }
}

/// Hands on the whole messages among the bytes held, and leaves the rest.
bool TCPClient::dispatch(std::span<const uint8_t>& held) {
    while (running_ && held.size() >= kLengthBytes) {
        const ByteReader frame(held);
        const uint32_t length = frame.u32be(0);
        if (length > kLongestPayload) return false;
        if (!frame.has(kLengthBytes, length)) break;
        if (!onMessage(frame.bytes(kLengthBytes, length))) return false;
        held = held.subspan(kLengthBytes + length);
    }
    return true;
}

size_t TCPClient::send(const Message& message) {
    const std::span payload = message.payload();
    if (!running_ || broken_ || !canSend() || payload.size() > kLongestPayload) return 0;

    const size_t queued = outgoing_.size();
    outgoing_.resize(queued + kLengthBytes + payload.size());
    const std::span<uint8_t, kLengthBytes> header(&outgoing_[queued], kLengthBytes);
    for (size_t i = 0; i < kLengthBytes; ++i) header[i] = payload.size() >> 8 * (kLengthBytes - 1 - i);
    encoder_.encodeHeader(header);
    encoder_.encode(payload, header.data() + kLengthBytes);

    // A line that flush() logs can bring a front end's callback back here; its message then goes out behind.
    return queued == 0 ? flush() : 0;
}

size_t TCPClient::flush() {
    size_t written = 0;
    for (int retries = 0; written < outgoing_.size() && running_ && !broken_;) {
        const auto rest = std::span(outgoing_).subspan(written);
        auto sent = socket_.send(rest, 0ms);
        if (sent.timedOut) {
            const auto start = Time::now();
            sent = socket_.send(rest, kSendTimeout);
            delays_.add(Time::now(), Time::now() - start);
        }
        written += sent.bytes;

        if (sent.timedOut) {
            server_.log().logWarning(Module::Global, "Timeout sending data, retry %d...", ++retries);
        } else if (sent.bytes == 0) {
            broken_ = true;  // the receive thread still runs the commands that have come, and then ends
            server_.log().logError(Module::Global, "Error %d sending data, break send", sent.error);
        } else if (retries > 0) {
            server_.log().logInfo(Module::Global, "Send data after %d retry", std::exchange(retries, 0));
        }
        if (delays_.tooLong() || (sent.timedOut && !running_)) {
            close();
            server_.log().logInfo(Module::Global, "Timeout sending data, closing client");
        }
    }
    outgoing_.clear();
    return written;
}

}  // namespace zelk
