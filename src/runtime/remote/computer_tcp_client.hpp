#pragma once

#include <string>
#include <vector>

#include "framework/byte_reader.hpp"
#include "runtime/remote/tcp_client.hpp"

namespace zelk {

class Computer;

/// A connection that logs in and then controls the computer. Its commands run on its receive thread, each under the
/// machine lock.
class ComputerTCPClient final : public TCPClient {
public:
    ComputerTCPClient(TCPServer& server, platform::Socket socket, platform::Endpoint peer, std::string password)
        : TCPClient(server, std::move(socket), peer, password), password_(std::move(password)) {}
    ~ComputerTCPClient() override { join(); }

    bool canSend() const override { return loggedIn_; }

    /// Empty before the login.
    const std::string& getName() const { return name_; }
    /// The same with nothing in it that could forge a log line or steer a terminal.
    std::string getPrintableName() const;
    bool wantsSound() const { return soundOn_; }
    uint32_t frameLag() const { return frameLag_; }

private:
    using Time = std::chrono::steady_clock;

    /// Keeps commands of one kind apart.
    struct Pace {
        std::chrono::milliseconds interval;
        Time::time_point last{};

        void waitInterval();
    };

    struct Command {
        std::string_view code;
        size_t parameters;  ///< with fewer it is ignored
        void (ComputerTCPClient::*run)(const ByteReader& parameters);
        Pace ComputerTCPClient::*pace = nullptr;
    };
    static const Command* findCommand(std::span<const uint8_t> code);

    bool onMessage(std::span<const uint8_t> payload) override;

    void enableAudio(const ByteReader& parameters);
    void logIn(const ByteReader& parameters);
    void changeDirectory(const ByteReader& parameters);
    void changeSetting(const ByteReader& parameters);
    void acknowledgeFrame(const ByteReader& parameters);
    void listDirectories(const ByteReader& parameters);
    void listFiles(const ByteReader& parameters);
    void moveJoystick(const ByteReader& parameters);
    void changeKey(const ByteReader& parameters);
    void loadFile(const ByteReader& parameters);
    void lockSlot(const ByteReader& parameters);
    void movePaddles(const ByteReader& parameters);
    void reset(const ByteReader& parameters);
    void requestKeyFrame(const ByteReader& parameters);
    void readMemory(const ByteReader& parameters);
    void typeText(const ByteReader& parameters);

    Computer& computer() const;
    void sendList(MessageType type, const std::vector<std::string>& names);

    std::string password_;
    std::string name_;
    bool loggedIn_ = false;
    bool soundOn_ = true;
    uint32_t frameLag_ = 0;
    Pace keyPace_{std::chrono::milliseconds(80)};
    Pace paddlePace_{std::chrono::milliseconds(10)};
};

}  // namespace zelk
