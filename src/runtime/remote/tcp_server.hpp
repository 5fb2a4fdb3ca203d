#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/system/socket.hpp"
#include "runtime/remote/computer_tcp_client.hpp"
#include "runtime/remote/frame_stream.hpp"
#include "runtime/remote/machine_controls.hpp"
#include "runtime/remote/output_tap.hpp"
#include "runtime/remote/sound_stream.hpp"

namespace zelk {

/// Lets TCP clients watch, hear and control a computer. While one is connected the server taps the computer's frames
/// and sound.
///
/// It has no lock of its own. Every command touches the machine, and any step may log, so the accept thread and the
/// receive threads take the machine lock, as do all who call the operations here. Only close() is different.
class TCPServer final : public OutputTap, public IInfoCallback {
public:
    explicit TCPServer(MachineControls machine) : OutputTap(*machine.computer), machine_(std::move(machine)) {}

    /// Gives 0 when it listens, -1 for an adapter that is no dotted address or a port that is none, and otherwise the
    /// error number. An empty adapter is any address.
    int open(int port, const std::string& adapter, std::string password);
    /// Ends every connection and waits for the threads, letting go of the lock meanwhile. Not for callbacks. An open
    /// server has to be closed before it is destroyed.
    void close();

    /// Whether the computer is paused while no client is connected.
    void setAutopause(bool on);
    // These give whether every connection accepted the setting.
    bool setNoDelay(bool on);
    /// 0 leaves the size to the system.
    bool setSendBufferSize(int size);

    void frameLine(int line, int width, uint8_t* row) override;
    void frameEnd(int width, int height, int stride, uint8_t* planes) override;
    bool addSample(uint16_t left, uint16_t right) override;
    void setSampleRate(int rate) override;
    void info(InfoType type, uint8_t parameter, const uint8_t* data, uint32_t length) override;

    // For the connections.
    const MachineControls& machine() const { return machine_; }
    void removeClient(const TCPClient& client);
    void sendClientList(const ComputerTCPClient& changed, bool online);
    void sendSlotTable(const TCPClient* except);
    void sendInitialInfo(TCPClient& client);
    void setSlot(size_t slot, const TCPClient& client, bool claimed);
    void applySetting(InfoType id, uint8_t parameter, uint8_t value);
    void requestKeyFrame() { frames_.requestKeyFrame(); }
    uint32_t frameNumber() const { return frames_.frameNumber(); }
    /// The computer's, which any thread may log to.
    TraceLog& log() const { return machine_.computer->getTraceContext(); }

private:
    static constexpr size_t kInputSlots = 64;

    void acceptThread();
    void admit(platform::Socket socket, platform::Endpoint peer);
    /// Closes the oldest connection that waits to log in while as many wait as may.
    void makeRoomToLogIn();
    /// A warning for the connections closed to make room, at most one a second unless it is the last.
    void reportRoomMade(bool last);
    void addClient(ComputerTCPClient& client);
    void freeFinishedConnections();
    std::vector<std::string> getClientNames() const;
    void broadcast(const Message& message, const TCPClient* except = nullptr);
    void sendSound();

    MachineControls machine_;
    std::string password_;
    bool autopause_ = false;
    bool noDelay_ = false;
    int sendBufferSize_ = 0;

    platform::Socket listener_;
    std::thread acceptThread_;
    std::atomic<bool> running_ = false;
    bool accepting_ = false;
    std::atomic<int> roomMade_ = 0;  ///< connections closed since the last warning of them
    std::chrono::steady_clock::time_point lastRoomReport_ = std::chrono::steady_clock::time_point::min();

    std::vector<std::unique_ptr<ComputerTCPClient>> connections_;  ///< until their threads have ended
    std::vector<ComputerTCPClient*> clients_;                      ///< those still connected, oldest first
    std::array<const TCPClient*, kInputSlots> slots_{};

    FrameStream frames_;
    SoundStream sound_;
};

}  // namespace zelk
