/*
 * Reads the numbered texts of one language into a map and formats texts for display.
 */
#include "display/texts.hpp"

#include <cstdarg>
#include <cstdio>
#include <sstream>

#include "host/resources.hpp"

namespace zelk {

Texts::Texts(std::string_view language) {
    std::istringstream file{std::string(findResource(language == "de" ? "texts/de.txt" : "texts/en.txt").value())};
    for (std::string line; std::getline(file, line);) {
        // In "12 Some words", stoi stops at the space and gives 12, and the rest is the text. A
        // line that does not begin with a number throws, and a repeated id keeps its last text.
        if (!line.empty() && line.front() != '#') texts_[std::stoi(line)] = line.substr(line.find(' ') + 1);
    }
}

const char* Texts::get(TextId first, int offset) const {
    const auto found = texts_.find(static_cast<int>(first) + offset);
    return found != texts_.end() ? found->second.c_str() : "";
}

std::string formatText(const char* format, ...) {
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    return text;
}

}  // namespace zelk
