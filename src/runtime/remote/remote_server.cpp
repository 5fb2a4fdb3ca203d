// The server's flat functions and its public class.

#include "runtime/classes/handles.hpp"
#include "runtime/remote/tcp_server.hpp"
#include "runtime/system_object.hpp"

using namespace zelk;

namespace {

struct ServerObject final : Object {
    explicit ServerObject(MachineControls machine) : server(std::move(machine)) {}
    TraceLog* log() override { return &server.log(); }

    TCPServer server;
};

template <class Kind>
std::shared_ptr<Kind> shareOfSystem(uint64_t handle) {
    const auto object = Registry::find<SystemObject>(handle);
    Kind* system = object ? dynamic_cast<Kind*>(&object->system()) : nullptr;
    return system ? std::shared_ptr<Kind>(object, system) : nullptr;
}

}  // namespace

uint64_t openServer(uint64_t computer, uint64_t clock, uint64_t drive1, uint64_t drive2, int port, const char* adapter,
                    const char* password, int sendBuffer, int noDelay) {
    return withClock(clock, [&](SystemClock& systemClock) -> uint64_t {
        MachineControls machine{shareOfSystem<Computer>(computer),
                                {Registry::find<ClockObject>(clock), &systemClock},
                                {shareOfSystem<DiscDrive1541>(drive1), shareOfSystem<DiscDrive1541>(drive2)}};
        if (!machine.computer) return 0;
        const auto object = std::make_shared<ServerObject>(std::move(machine));
        if (object->server.open(port, textOf(adapter), textOf(password)) != 0) return 0;
        object->server.setNoDelay(noDelay != 0);
        object->server.setSendBufferSize(sendBuffer);
        return Registry::add(object);
    });
}

void closeServer(uint64_t server) {
    auto object = betweenCycles<ServerObject>("closeServer", server, [&](ServerObject&) {
        auto share = Registry::find<ServerObject>(server);
        Registry::remove(server);
        return share;
    });
    if (!object) return;
    shielded([&] {
        object->server.close();
        // It may hold the last share of a machine.
        const MachineGuard guard;
        object.reset();
    });
}

void serverAutopause(uint64_t server, int on) {
    with<ServerObject>(server, [&](ServerObject& object) { object.server.setAutopause(on != 0); });
}

namespace ZelkRuntime {

RemoteServer::RemoteServer(const Computer& computer, const Clock& clock, const DiscDrive* discDrive1,
                           const DiscDrive* discDrive2)
    : computer_(computer.getSystemHandle()),
      clock_(clock.getSystemHandle()),
      drives_{discDrive1 ? discDrive1->getSystemHandle() : 0, discDrive2 ? discDrive2->getSystemHandle() : 0} {}

RemoteServer::~RemoteServer() {
    close();
}

bool RemoteServer::open(int tcpPort, const std::string& tcpInterface, const std::string& password, bool autoPause,
                        int tcpBuffer, bool noDelay) {
    close();
    const zelk::MachineGuard guard;
    if (server_ != 0) return false;  // closing was refused, or another thread has been quicker
    server_ = openServer(computer_, clock_, drives_[0], drives_[1], tcpPort, tcpInterface.c_str(), password.c_str(),
                         tcpBuffer, noDelay);
    serverAutopause(server_, autoPause);
    return server_ != 0;
}

void RemoteServer::close() {
    closeServer(takeForDeletion(server_));
}

}  // namespace ZelkRuntime
