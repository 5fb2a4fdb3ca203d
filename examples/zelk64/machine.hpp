#pragma once

#include <memory>
#include <string>
#include <zelk/runtime.hpp>

#include "options.hpp"

namespace zelk64 {

enum class ImageKind { None, Program, Cartridge, Disc };

/// The computer, its drive and the image that the options ask for, powered on but with the clock still standing.
struct Machine {
    /// Throws a std::runtime_error that names a file which is missing or cannot be used.
    explicit Machine(const Options& options);

    /// Sends the frames and all events to the receiver, and starts the clock.
    void start(ZelkRuntime::ICallback& receiver);
    /// Stops the clock and disposes of the machines, after which the receiver may go.
    void shutDown();

    ImageKind imageKind;
    ZelkRuntime::Clock clock;
    ZelkRuntime::Computer computer;
    std::unique_ptr<ZelkRuntime::DiscDrive> drive;  ///< null without a DOS
    ZelkRuntime::Disc image;
    std::unique_ptr<ZelkRuntime::FileLibraryWrapper> files;
    std::unique_ptr<ZelkRuntime::RemoteServer> server;  ///< null unless it serves

private:
    void mount(const std::string& path);
    void serve(int port);
};

}  // namespace zelk64
