/*
 * Starts a whole emulated machine when constructed and puts a remote server in front of it on
 * loopback. A test calls open() first, as join() connects to the port that open() found.
 */
#pragma once

#include <memory>
#include <stdexcept>

#include "runtime/remote/remote_client.hpp"
#include "support/support.hpp"
#include "zelk/runtime.hpp"

namespace zelk::test {

/// A running computer with an idle drive 8, and a server for both on loopback.
struct ServedMachine {
    static constexpr const char* kPassword = "long enough password";

    ServedMachine() {
        clock.addSystem(computer);
        clock.addSystem(drive);
        computer.startComputer();
        drive.startDiscDrive();
        clock.startSystemClock();
    }

    void open(bool autopause = false, int sendBuffer = 0) {
        // Something else may take the port between freePort() and open(), so each attempt asks for
        // a new one.
        for (int attempt = 0; attempt < 20; ++attempt) {
            port = freePort();
            if (server.open(port, "127.0.0.1", kPassword, autopause, sendBuffer, true)) return;
        }
        throw std::runtime_error("cannot open a server");
    }

    /// A client that has logged in.
    std::unique_ptr<RemoteClient> join(const std::string& name = "guest") const {
        auto client = std::make_unique<RemoteClient>(port, kPassword);
        if (!client->logIn(name)) throw std::runtime_error("the login was refused");
        return client;
    }

    // The order matters: prepare() needs dir and must write the ROM before drive is given its
    // path, and server is destroyed before the machine it serves.
    TempDir dir;
    std::string idleRom = prepare(dir);
    ZelkRuntime::Clock clock;
    ZelkRuntime::Computer computer{clock, romPath("kernal"), romPath("basic"), romPath("chargen")};
    ZelkRuntime::DiscDrive drive{clock, computer, 8, idleRom, idleRom};
    ZelkRuntime::RemoteServer server{computer, clock, &drive, nullptr};
    int port = 0;

private:
    static std::string prepare(const TempDir& dir) {
        ZelkRuntime::Zelk::setTraceFilePath(dir.path());
        Bytes rom(0x2000, 0xEA);
        // $EAEA less $E000 is offset $0AEA, and the filler supplies the jump's operand.
        rom[0x0AEA] = 0x4C;  // every vector leads to $EAEA: JMP $EAEA
        writeBytes(dir.file("idle.rom"), rom);
        return dir.file("idle.rom");
    }
};

}  // namespace zelk::test
