#pragma once

#include <map>
#include <string>
#include <string_view>

namespace zelk {

/// The ids in resources/texts/. A run of texts is named by its first.
enum class TextId {
    MenuLines = 208,
    Normal = 219,
    Smooth = 220,
    EditorHelp = 221,
    GeneralHelp = 234,
    WindowTitle = 241,
    EditStatus = 242,
    EditValues = 243,
    LayerNames = 244,
    EditModeNames = 249,
    GroupStatus = 256,
    DebuggerHelp = 257,
};

/// The window's texts in one language, as UTF-8.
class Texts {
public:
    /// German for "de", English for any other language.
    explicit Texts(std::string_view language);

    /// Empty for an id that has no text.
    const char* get(TextId first, int offset = 0) const;

private:
    std::map<int, std::string> texts_;
};

/// `printf` into a string, which ends after 1,023 bytes.
[[gnu::format(printf, 1, 2)]] std::string formatText(const char* format, ...);

}  // namespace zelk
