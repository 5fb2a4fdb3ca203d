#pragma once

#include <atomic>
#include <chrono>
#include <deque>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "framework/machine_lock.hpp"
#include "platform/system/socket.hpp"
#include "runtime/remote/protocol.hpp"

namespace zelk {

class TCPServer;

/// One accepted connection: framing, scrambling, and the thread that receives on it. All sending is done under the
/// machine lock, which keeps messages whole and in order.
class TCPClient : Pinned {
public:
    TCPClient(TCPServer& server, platform::Socket socket, platform::Endpoint peer, std::string_view password);
    virtual ~TCPClient() = default;

    /// Starts the receive thread, whose last act is to take the connection off the server.
    void start() { thread_ = std::thread(&TCPClient::receiveThread, this); }
    /// Ends the connection without waiting for anything; safe from any thread, any number of times.
    void close();
    /// False once the connection is closing.
    bool isOpen() const { return running_; }
    /// Whether the receive thread is done with the machine lock, so that the connection may be destroyed.
    bool isFinished() const { return finished_; }

    /// Gives the number of bytes written to the socket. A client that keeps the machine waiting is closed.
    size_t send(const Message& message);
    /// Whether the client has logged in. Until then it gets nothing, and has only a short time to do so.
    virtual bool canSend() const = 0;

    std::string getPeerName() const { return peer_.toString(); }
    bool setNoDelay(bool on) { return socket_.setNoDelay(on); }
    bool setSendBuffer(int size) { return socket_.setSendBufferSize(size); }

protected:
    /// Called on the receive thread without the machine lock. False closes the connection.
    virtual bool onMessage(std::span<const uint8_t> payload) = 0;
    /// For the destructor of the class that the thread calls into.
    void join();

    TCPServer& server_;

private:
    using Time = std::chrono::steady_clock;

    /// How long sends have been held up of late.
    class Delays {
    public:
        void add(Time::time_point end, Time::duration length);
        bool tooLong() const;

    private:
        std::deque<std::pair<Time::time_point, Time::duration>> recent_;
        Time::duration total_{};
    };

    void receiveThread();
    void receive();
    bool dispatch(std::span<const uint8_t>& held);
    size_t flush();

    platform::Socket socket_;
    platform::Endpoint peer_;
    SimpleEncoder encoder_;
    std::atomic<bool> running_ = true;
    bool finished_ = false;
    std::thread thread_;

    std::vector<uint8_t> outgoing_;
    bool broken_ = false;
    Delays delays_;
};

}  // namespace zelk
