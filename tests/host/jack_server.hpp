#pragma once

#include <jack/jack.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "support/support.hpp"

namespace zelk::test {

/// A JACK server without hardware, to which all JACK clients of this process connect.
class JackServer {
public:
    JackServer() {
        setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
        jack_set_error_function([](const char*) {});
        jack_set_info_function([](const char*) {});

        // In synchronous mode the server waits for a slow client, where it would otherwise lose its messages.
        process_ = fork();
        if (process_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            execlp("jackd", "jackd", "-n", name_.c_str(), "-r", "-S", "-t", "5000", "-d", "dummy", "-p", "256",
                   nullptr);
            _exit(127);
        }
        if (!eventually([this] { return hasEnded() || answers(); }) || process_ == 0) {
            throw std::runtime_error("jackd does not start");
        }
    }

    ~JackServer() {
        stop();
        // A server that goes before its clients leaves their semaphores behind.
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", ignored)) {
            if (entry.path().string().find(name_ + "_") != std::string::npos) std::filesystem::remove(entry, ignored);
        }
    }

    void stop() {
        if (process_ == 0) return;
        kill(process_, SIGTERM);
        waitpid(process_, nullptr, 0);
        process_ = 0;
    }

private:
    bool hasEnded() {
        if (waitpid(process_, nullptr, WNOHANG) != 0) process_ = 0;
        return process_ == 0;
    }

    static bool answers() {
        jack_client_t* client = jack_client_open("probe", JackNoStartServer, nullptr);
        return client && jack_client_close(client) == 0;
    }

    const std::string name_ = "zelk-test-" + std::to_string(getpid());
    pid_t process_;
};

}  // namespace zelk::test
