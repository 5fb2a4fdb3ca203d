// The text form of a configuration tree: "key=value" lines, and ">name" and "<name" around a context.

#include <algorithm>
#include <sstream>

#include "framework/configuration.hpp"
#include "platform/system/files.hpp"

namespace zelk {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kBlanks = " \t";
constexpr int kDepthPerContext = 2;
// Caps the indentation at 36 blanks, so deep trees do not make ever wider lines. Reading ignores
// indentation, so nothing is lost.
constexpr int kDeepestIndentation = 12;
constexpr size_t kBlanksPerDepth = 3;

bool holdsAny(std::string_view text, std::string_view characters) {
    return text.find_first_of(characters) != std::string_view::npos;
}

bool writeAttribute(std::ostream& out, std::string_view indentation, std::string_view key, std::string_view value) {
    // The reader splits at line ends and at the first '=', and skips a line that starts with '='.
    // A value may hold '=' itself: "a=b=c" reads as key "a" and value "b=c".
    if (key.empty() || holdsAny(key, "=\n") || holdsAny(value, "\n")) return false;
    if (key == value && key.find_first_not_of(kBlanks) == std::string_view::npos) {
        // A line of blanks in a file edited by hand reads as this attribute; it must not make the file unsavable.
        out << key << kLineEnd;
        return true;
    }
    // A leading '<' or '>' would read as a context's marker, and leading blanks would be stripped
    // as indentation.
    if (holdsAny(key.substr(0, 1), "<> \t")) return false;
    out << indentation << key << '=' << value << kLineEnd;
    return true;
}

}  // namespace

bool ConfigurationMap::writeText(std::ostream& out, int depth) const {
    // Depth grows by 2 for each context, so this is the same limit of 100 levels that readText()
    // sets, and it bounds the recursion.
    if (depth > kMaxNesting * kDepthPerContext) return false;
    const std::string indentation(kBlanksPerDepth * std::min(depth, kDeepestIndentation), ' ');
    const std::string contextIndentation(indentation.size() + kBlanksPerDepth, ' ');
    for (const auto& child : children_) {
        const std::string& key = child.first;
        if (const std::string* value = findText(key)) {
            if (!writeAttribute(out, indentation, key, *value)) return false;
        } else if (const ConfigurationMap* context = getContext(key)) {
            out << contextIndentation << '>' << key << kLineEnd;
            // A false return can leave part of the text in the stream, so the caller must discard
            // it.
            if (holdsAny(key, "\n") || !context->writeText(out, depth + kDepthPerContext)) return false;
            out << contextIndentation << '<' << key << kLineEnd;
        }
    }
    return out.good();
}

bool ConfigurationMap::readText(std::istream& in, int nesting) {
    clear();
    if (nesting > kMaxNesting) return false;
    for (std::string whole; std::getline(in, whole);) {
        std::string_view line = whole;
        if (line.ends_with('\r')) line.remove_suffix(1);
        // A line of blanks alone is kept whole and becomes an attribute whose key and value are
        // both those blanks.
        if (const size_t first = line.find_first_not_of(kBlanks); first != line.npos) line.remove_prefix(first);

        // Any '<' line closes the current context, whatever name follows it. An empty line closes
        // it too, and at the root ends the reading.
        if (line.empty() || line.front() == '<') break;
        if (line.front() == '>') {
            // The child reads on from the same stream and uses up its own closing line, so this
            // loop resumes just after it. On failure each level clears itself on the way out.
            if (createContext(line.substr(1))->readText(in, nesting + 1)) continue;
            clear();
            return false;
        }
        const size_t equals = line.find('=');
        if (equals == 0) continue;
        setString(line.substr(0, equals), std::string(equals == line.npos ? line : line.substr(equals + 1)));
    }
    return true;
}

bool ConfigurationFile::save() const {
    std::ostringstream text;
    // The text is completed in memory first, so a tree that cannot be written never reaches the
    // file.
    return writeText(text) && platform::replaceFile(path_, text.view()) == 0;
}

bool ConfigurationFile::load() {
    clear();
    const auto bytes = platform::readFile(path_);
    if (!bytes) return false;
    std::istringstream text(std::string(bytes->begin(), bytes->end()));
    return readText(text);
}

}  // namespace zelk
