/*
 * Formats text through printf and implements the small String class. String's changes go through
 * assign(), which keeps the buffer terminated and larger than its text.
 */
#include "framework/string.hpp"

#include <array>
#include <cstdio>
#include <cstring>

namespace zelk {

namespace {
constexpr size_t kGrowthSlack = 32;
}

std::string formatTextList(const char* format, va_list arguments) {
    va_list again;
    // Formatting uses up an argument list, and a long text needs a second pass, so the first one
    // runs on a copy.
    va_copy(again, arguments);
    std::array<char, 256> usual;
    const int length = std::vsnprintf(usual.data(), usual.size(), format, again);
    va_end(again);
    if (length < 0) return {};
    // The length excludes the terminator: 255 characters fit here, while 256 need the second pass.
    if (static_cast<size_t>(length) < usual.size()) return {usual.data(), static_cast<size_t>(length)};

    std::string text(length, '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, arguments);
    return text;
}

std::string formatText(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::string text = formatTextList(format, arguments);
    va_end(arguments);
    return text;
}

String& String::operator=(const String& other) {
    if (this != &other) assign(other.view());
    return *this;
}

String String::format(const char* format, ...) {
    std::array<char, kWorkLength + 1> work{};
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(work.data(), work.size(), format, arguments);
    va_end(arguments);
    return String(work.data());
}

void String::assign(std::string_view text) {
    // A view of this String's own text is shorter than the buffer, so it cannot be freed here
    // before it is copied; memmove allows the overlap. Ten characters in a new buffer make 43
    // bytes, enough for 42 without another allocation.
    if (buffer_.size() <= text.size()) buffer_ = std::vector<char>(text.size() + 1 + kGrowthSlack);
    if (!text.empty()) std::memmove(buffer_.data(), text.data(), text.size());
    buffer_[text.size()] = '\0';
}

String& String::replaceAll(std::string_view needle, std::string_view replacement) {
    if (needle.empty()) return *this;
    std::string result;
    std::string_view rest = view();
    // The search goes on behind the replaced part, so replacements are not searched again: "aa" to
    // "a" turns "aaa" into "aa".
    for (size_t at = rest.find(needle); at != std::string_view::npos; at = rest.find(needle)) {
        if (result.size() + at + replacement.size() > kWorkLength) break;
        result.append(rest.substr(0, at)).append(replacement);
        rest.remove_prefix(at + needle.size());
    }
    assign(result.append(rest));
    return *this;
}

}  // namespace zelk
