/*
 * Turns the command line into an Options value. CLI11 writes each argument into the field that its
 * option is bound to, so a field keeps its initial value when the option is not given.
 * parseOptions() declares the options, parses, and then puts real line ends into the text to type.
 */
#include "options.hpp"

#include <CLI/CLI.hpp>
#include <limits>

namespace zelk64 {

std::variant<Options, int> parseOptions(int argc, char** argv) {
    Options options;
    CLI::App app("Runs a Commodore 64.", "zelk64");
    // Options take these defaults over when they are added, so this has to come before the first
    // add_option(). The help then shows the fields' initial values.
    app.option_defaults()->always_capture_default();
    app.add_option("IMAGE", options.image, "A program (PRG), tape (T64), cartridge (CRT) or disc (D64, G64)");
    app.add_option("--kernal", options.kernal, "The Kernal ROM")->type_name("FILE");
    app.add_option("--basic", options.basic, "The BASIC ROM")->type_name("FILE");
    app.add_option("--chargen", options.chargen, "The character ROM")->type_name("FILE");
    // Either two files or none. With no extra arguments allowed, a third word is left for IMAGE,
    // as in --dos low high game.d64.
    app.add_option("--dos", options.dos, "The 1541's ROM for $C000 and for $E000, which gives a drive 8")
        ->expected(2)
        ->allow_extra_args(false)
        ->option_text("LOW HIGH");
    app.add_flag("--ntsc", options.ntsc, "An NTSC machine in place of a PAL one");
    app.add_option("--type", options.text, "Type this once the machine is ready, with \\n for Return");
    app.add_option("--frames", options.frames, "End after that many frames; headless, 250 by default")
        ->check(CLI::Range(1, std::numeric_limits<int>::max()).description(""))
        ->type_name("N");
    app.add_option("--screenshot", options.screenshot, "The bitmap of the last frame; headless, zelk64.bmp by default")
        ->type_name("FILE");
    app.add_flag("--headless", options.headless, "Run with no window, then print the text screen and write the bitmap");
    app.add_option("--serve", options.port,
                   "Serve remote clients on this loopback port until interrupted, with the password in ZELK_PASSWORD "
                   "and the current directory as their file library")
        ->check(CLI::Range(1, 65535).description(""))
        ->type_name("PORT");
    app.add_option("--view", options.view, "What the window shows first")
        ->check(CLI::IsMember({"desk", "flat", "voxels", "vic"}));
    app.add_option("--keymap", options.keymap,
                   "A keyboard-mapping file in place of the US one; zelk:keymaps/de.txt is the German one")
        ->type_name("FILE");
    // excludes() looks the other option up by its name, so --headless must have been added by now.
    app.add_option("--record", options.record, "Record the window, with sound, as an MP4 file in this folder")
        ->check(CLI::ExistingDirectory.description(""))
        ->excludes("--headless")
        ->type_name("DIR");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        return app.exit(error);
    }

    // The search goes on at the line end just written, which cannot match again. For RUN and the
    // two characters after it, at stays 3 and five characters become four.
    for (size_t at = 0; (at = options.text.find("\\n", at)) != std::string::npos;) options.text.replace(at, 2, "\n");
    return options;
}

}  // namespace zelk64
