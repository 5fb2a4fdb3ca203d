// Listening, and the coming and going of clients.

#include "runtime/remote/tcp_server.hpp"

#include <algorithm>
#include <limits>

#include "framework/shielded.hpp"

namespace zelk {

namespace {

constexpr int kBacklog = 8;
constexpr int kMostWaitingForLogin = 64;
constexpr int kFallbackSendBufferSize = 8192;
constexpr std::chrono::milliseconds kAcceptTimeout{50};
constexpr std::chrono::seconds kReportInterval{1};

}  // namespace

int TCPServer::open(int port, const std::string& adapter, std::string password) {
    const auto address = adapter.empty() ? 0 : platform::parseAddress(adapter);
    const bool valid = address && port >= 0 && port <= std::numeric_limits<uint16_t>::max();
    if (const int error = valid ? listener_.listen({*address, static_cast<uint16_t>(port)}, kBacklog) : -1) {
        ZELK_ERROR(log(), Module::Global, "Can not bind port[%d] to adapter[%s] (error[%d])", port, adapter.c_str(),
                   error);
        return error;
    }
    password_ = std::move(password);
    running_ = accepting_ = true;
    acceptThread_ = std::thread(&TCPServer::acceptThread, this);

    machine_.setInfoSink(this);
    if (autopause_) machine_.setPaused(true);
    ZELK_INFO(log(), Module::Global, "TCP server started at port[%d] adapter[%s]", port, adapter.c_str());
    return 0;
}

void TCPServer::close() {
    ZELK_INFO(log(), Module::Global, "Closing TCP server");
    {
        const MachineGuard guard;
        running_ = false;
        for (const auto& connection : connections_) connection->close();
        machine::waitUntil([this] { return !accepting_ && std::ranges::all_of(connections_, &TCPClient::isFinished); });
        machine_.setInfoSink(nullptr, this);
        // A cycle that waits in a sink behind the server has yet to return through it.
        machine::waitForSuspendedCycles();
    }
    if (acceptThread_.joinable()) acceptThread_.join();
    freeFinishedConnections();
    listener_ = {};
}

void TCPServer::acceptThread() {
    while (running_) {
        shielded([this] {
            platform::Endpoint peer;
            if (auto socket = listener_.accept(peer, kAcceptTimeout)) admit(std::move(socket), peer);
            freeFinishedConnections();
            if (roomMade_ > 0) reportRoomMade(false);
        });
    }
    const MachineGuard guard;
    reportRoomMade(true);
    accepting_ = false;
    machine::notify();
}

void TCPServer::admit(platform::Socket socket, platform::Endpoint peer) {
    const MachineGuard guard;
    if (!running_) return;
    makeRoomToLogIn();
    auto client = std::make_unique<ComputerTCPClient>(*this, std::move(socket), peer, password_);
    if (sendBufferSize_ > 0) client->setSendBuffer(sendBufferSize_);
    if (noDelay_) client->setNoDelay(true);
    // Its thread needs the lock to do anything, so a client is listed before it can leave.
    client->start();
    addClient(*connections_.emplace_back(std::move(client)));
}

void TCPServer::makeRoomToLogIn() {
    // A client that logs in at once is among the newest: it gets in however many others wait, unless 64 more come
    // before its login does.
    const auto waiting = [](const ComputerTCPClient* client) { return client->isOpen() && !client->canSend(); };
    if (std::ranges::count_if(clients_, waiting) < kMostWaitingForLogin) return;
    (*std::ranges::find_if(clients_, waiting))->close();
    ++roomMade_;
    reportRoomMade(false);
}

void TCPServer::reportRoomMade(bool last) {
    const MachineGuard guard;
    const auto now = std::chrono::steady_clock::now();
    if (roomMade_ == 0 || (!last && now < lastRoomReport_ + kReportInterval)) return;
    ZELK_WARNING(log(), Module::Global, "Too many wait to log in: closed the oldest %d", roomMade_.load());
    roomMade_ = 0;
    lastRoomReport_ = now;
}

void TCPServer::addClient(ComputerTCPClient& client) {
    clients_.push_back(&client);
    requestKeyFrame();
    ZELK_INFO(log(), Module::Global, "TCP Client[%s] connected", client.getPeerName().c_str());
    if (clients_.size() > 1) return;
    frames_.restart();
    attach();
    if (autopause_) machine_.setPaused(false);
}

void TCPServer::removeClient(const TCPClient& client) {
    const auto listed = std::ranges::find(clients_, &client);
    const ComputerTCPClient& leaving = **listed;
    clients_.erase(listed);
    std::ranges::replace(slots_, &client, nullptr);
    ZELK_INFO(log(), Module::Global, "TCP Client[%s] disconnected", client.getPeerName().c_str());
    if (clients_.empty()) {
        detach();
        if (autopause_) machine_.setPaused(true);
    }
    sendSlotTable(nullptr);
    sendClientList(leaving, false);
}

void TCPServer::freeFinishedConnections() {
    std::vector<std::unique_ptr<ComputerTCPClient>> finished;  // joined and freed when the lock is free again
    const MachineGuard guard;
    for (auto& connection : connections_) {
        if (connection->isFinished()) finished.push_back(std::move(connection));
    }
    std::erase(connections_, nullptr);
}

void TCPServer::setAutopause(bool on) {
    autopause_ = on;
    machine_.setPaused(on && clients_.empty());
}

bool TCPServer::setNoDelay(bool on) {
    noDelay_ = on;
    return std::ranges::count_if(clients_, [on](TCPClient* client) { return !client->setNoDelay(on); }) == 0;
}

bool TCPServer::setSendBufferSize(int size) {
    // A new connection is not given the default: setting any size would stop the system from adapting it.
    sendBufferSize_ = size;
    if (size <= 0) size = listener_.getSendBufferSize().value_or(kFallbackSendBufferSize);
    return std::ranges::count_if(clients_, [size](TCPClient* client) { return !client->setSendBuffer(size); }) == 0;
}

}  // namespace zelk
