// The test client itself, where the tests and the fuzzer lean on it.

#include <gmock/gmock.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <future>
#include <thread>

#include "runtime/remote/remote_client.hpp"

namespace zelk::test {
namespace {

using namespace std::chrono_literals;

Bytes concatenated(std::initializer_list<Bytes> parts) {
    Bytes bytes;
    for (const Bytes& part : parts) bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
}

TEST(RemoteClient, EndsAStreamWithWholeMessagesAndAnUnknownCommand) {
    const Bytes reads = concatenated({RemoteClient::framed("RM", {0, 0xD0, 0x12}), RemoteClient::framed("")});
    const Bytes end = RemoteClient::framed("??");
    EXPECT_EQ(RemoteClient::endedByTheServer({}), end);
    EXPECT_EQ(RemoteClient::endedByTheServer(reads), concatenated({reads, end}));
    EXPECT_EQ(RemoteClient::endedByTheServer(concatenated({reads, {0, 0, 0}})), concatenated({reads, end}));
    EXPECT_EQ(RemoteClient::endedByTheServer(concatenated({reads, {0, 0, 0, 3, 'R', 'M'}})),
              concatenated({reads, end}));
    const Bytes tooLong = concatenated({reads, {0, 0x03, 0x0D, 0x3D}});
    EXPECT_EQ(RemoteClient::endedByTheServer(concatenated({tooLong, {'R', 'K'}})), tooLong);
}

/// libFuzzer's timer is such a signal: one that breaks into a call that waits, instead of letting it go on.
class Interruption {
public:
    Interruption() {
        struct sigaction action {};
        action.sa_handler = [](int) { ++count; };
        sigaction(SIGUSR1, &action, &before_);
    }
    ~Interruption() { sigaction(SIGUSR1, &before_, nullptr); }

    static inline std::atomic<int> count = 0;

private:
    struct sigaction before_ {};
};

TEST(RemoteClient, ConnectsThoughASignalBreaksIntoTheWait) {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), size), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);
    ASSERT_EQ(listen(listener, 0), 0);
    const int port = ntohs(address.sin_port);
    // The queue of connections not yet accepted is full with this one, so the next one waits for the queue.
    const RemoteClient first(port, "");

    const Interruption interruption;
    const pthread_t self = pthread_self();
    auto room = std::async(std::launch::async, [&] {
        std::this_thread::sleep_for(200ms);
        pthread_kill(self, SIGUSR1);
        std::this_thread::sleep_for(200ms);
        const int accepted = accept(listener, nullptr, nullptr);
        close(accepted);
    });
    EXPECT_NO_THROW(RemoteClient(port, ""));
    room.get();
    EXPECT_EQ(Interruption::count, 1);
    close(listener);
}

}  // namespace
}  // namespace zelk::test
