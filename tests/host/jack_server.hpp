#pragma once

#include <fcntl.h>
#include <jack/jack.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "support/support.hpp"

namespace zelk::test {

/// A JACK server without hardware, to which all JACK clients of this process connect.
///
/// A host has room for eight servers, and one that was killed keeps its place until another takes its name. So all
/// tests use one name, and take turns.
class JackServer {
public:
    JackServer() : turn_(open(("/tmp/zelk-test-jack-" + std::to_string(getuid())).c_str(), O_CREAT | O_RDWR, 0600)) {
        if (flock(turn_, LOCK_EX) != 0) throw std::runtime_error("cannot wait for a turn with JACK");
        setenv("JACK_DEFAULT_SERVER", kName, 1);
        jack_set_error_function([](const char*) {});
        jack_set_info_function([](const char*) {});

        // It takes several starts when the last holder of the name has been killed only just now.
        const auto isUp = [this] {
            if (process_ == 0 || hasEnded()) start();
            return answers();
        };
        if (!eventually(isUp)) throw std::runtime_error("jackd does not start");
    }

    ~JackServer() {
        stop();
        close(turn_);
    }

    void stop() {
        if (process_ == 0) return;
        kill(process_, SIGTERM);
        if (!eventually([this] { return hasEnded(); })) kill(process_, SIGKILL);
    }

private:
    static constexpr char kName[] = "zelk-test";

    // In synchronous mode the server waits for a slow client, where it would otherwise lose its messages.
    void start() {
        process_ = fork();
        if (process_ < 0) throw std::runtime_error("cannot start a process");
        if (process_ > 0) return;
        prctl(PR_SET_PDEATHSIG, SIGKILL);  // with its clients dead it may never act on SIGTERM
        execlp("jackd", "jackd", "-n", kName, "-r", "-S", "-t", "5000", "-d", "dummy", "-p", "256", nullptr);
        _exit(1);
    }

    bool hasEnded() {
        if (waitpid(process_, nullptr, WNOHANG) != 0) process_ = 0;
        return process_ == 0;
    }

    static bool answers() {
        jack_client_t* client = jack_client_open("probe", JackNoStartServer, nullptr);
        return client && jack_client_close(client) == 0;
    }

    int turn_;
    pid_t process_ = 0;
};

}  // namespace zelk::test
