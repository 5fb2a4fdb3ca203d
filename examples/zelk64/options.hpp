#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace zelk64 {

struct Options {
    std::string image;
    std::string kernal = "/usr/share/open-roms/C64/kernal";
    std::string basic = "/usr/share/open-roms/C64/basic";
    std::string chargen = "/usr/share/open-roms/C64/chargen";
    std::vector<std::string> dos;  ///< the two halves of the drive's ROM, or none
    bool ntsc = false;
    std::string text;  ///< with real line ends for Return
    std::optional<int> frames;
    std::optional<std::string> screenshot;
    std::optional<int> port;
    bool headless = false;
    std::string view = "desk";
    std::optional<std::string> record;  ///< the folder for an MP4 file
    std::string keymap;                 ///< empty for the US one
};

/// The options, or the exit status when the help or an error has been printed.
std::variant<Options, int> parseOptions(int argc, char** argv);

}  // namespace zelk64
