/*
 * Runs a private Xvfb server as a child process and names it in DISPLAY, which is how later
 * windows, xdotool, openbox and screen grabs find it. Each child's process ID goes into
 * processes_, the server's first, for the destructor to end. Screen contents come back as an
 * Image, stored row by row.
 */
#include "support/virtual_display.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "support/support.hpp"

namespace zelk::test {
namespace {

/// The program ends with this process at the latest.
pid_t start(const std::string& command) {
    // With exec the program takes the place of bash, so the process ID given back is its own and
    // SIGTERM reaches it directly.
    const std::string line = "exec " + command + " >/dev/null 2>&1";
    const pid_t process = fork();
    if (process < 0) throw std::runtime_error("cannot start " + command);
    if (process == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        execl("/bin/bash", "bash", "-c", line.c_str(), nullptr);
        _exit(127);
    }
    return process;
}

}  // namespace

// The rectangle must lie within the image. at() checks only the final index, so in an image 10
// wide, column 10 of row 0 reads column 0 of row 1.
Image Image::crop(int x, int y, int cropWidth, int cropHeight) const {
    Image part{cropWidth, cropHeight, {}};
    for (int row = y; row < y + cropHeight; ++row) {
        for (int column = x; column < x + cropWidth; ++column) part.pixels.push_back(at(column, row));
    }
    return part;
}

int Image::count(uint32_t colour) const {
    return static_cast<int>(
        std::ranges::count_if(pixels, [=](uint32_t pixel) { return (pixel & 0xFFFFFF) == colour; }));
}

VirtualDisplay::VirtualDisplay() {
    // The server picks a free display number, and writes it to the pipe when it is ready.
    int ends[2];
    if (pipe(ends) != 0) throw std::runtime_error("cannot make a pipe");
    processes_.push_back(start("Xvfb -noreset -r -nolisten tcp -displayfd " + std::to_string(ends[1]) + " -screen 0 " +
                               std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24"));
    // The server has its own copy of this end. While ours stays open, the read below would wait
    // forever if the server ended without writing a number.
    close(ends[1]);
    std::string name = ":";
    for (char digit = 0; read(ends[0], &digit, 1) == 1 && digit != '\n';) name += digit;
    close(ends[0]);
    if (name == ":") throw std::runtime_error("Xvfb does not start");

    setenv("DISPLAY", name.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("LANGUAGE", "en", 1);
}

VirtualDisplay::~VirtualDisplay() {
    // Last started ends first, so the window manager goes before its server; waitpid leaves no
    // zombie behind.
    for (; !processes_.empty(); processes_.pop_back()) {
        kill(processes_.back(), SIGTERM);
        waitpid(processes_.back(), nullptr, 0);
    }
    unsetenv("DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
}

void VirtualDisplay::startWindowManager() {
    const TempDir folder;
    const std::string sign = folder.file("started");
    processes_.push_back(start("openbox --sm-disable --startup 'touch " + sign + "'"));
    if (!eventually([&] { return access(sign.c_str(), F_OK) == 0; }))
        throw std::runtime_error("openbox does not start");
}

std::string VirtualDisplay::input(const std::string& arguments) const {
    return outputOf("xdotool " + arguments);
}

Image VirtualDisplay::grab(int x, int y, int width, int height) const {
    const std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
    if (!display) throw std::runtime_error("the display is gone");
    // The rectangle must lie on the screen, or the X server answers with BadMatch.
    XImage* shot = XGetImage(display.get(), DefaultRootWindow(display.get()), x, y, width, height, AllPlanes, ZPixmap);
    Image image{width, height, {}};
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            image.pixels.push_back(static_cast<uint32_t>(XGetPixel(shot, column, row) & 0xFFFFFF));
        }
    }
    XDestroyImage(shot);
    return image;
}

}  // namespace zelk::test
