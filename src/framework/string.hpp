#pragma once

#include <cstdarg>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

/// Has the compiler check a printf format against its arguments.
#if defined(__MINGW32__)
#define ZELK_PRINTF(format_, first) __attribute__((format(gnu_printf, format_, first)))
#elif defined(__GNUC__)
#define ZELK_PRINTF(format_, first) __attribute__((format(printf, format_, first)))
#else
#define ZELK_PRINTF(format_, first)
#endif

namespace zelk {

/// printf into a text of any length.
std::string formatText(const char* format, ...) ZELK_PRINTF(1, 2);
std::string formatTextList(const char* format, va_list arguments) ZELK_PRINTF(1, 0);

/// The small growable text of names, labels and instruction texts.
class String {
public:
    /// Formatting and replacing stop at this many characters.
    static constexpr size_t kWorkLength = 1023;

    String() : String("") {}
    explicit String(std::string_view text) { assign(text); }
    String(const String& other) : String(other.view()) {}
    String& operator=(const String& other);

    static String format(const char* format, ...) ZELK_PRINTF(1, 2);

    /// Allocates nothing while the text fits.
    void assign(std::string_view text);
    std::unique_ptr<String> clone() const { return std::make_unique<String>(*this); }

    /// Replaces from left to right until the result would pass kWorkLength. An empty needle changes nothing.
    String& replaceAll(std::string_view needle, std::string_view replacement);

    /// Valid until the next change.
    const char* text() const { return buffer_.data(); }
    std::string_view view() const { return buffer_.data(); }
    size_t capacity() const { return buffer_.size(); }

private:
    std::vector<char> buffer_;
};

}  // namespace zelk
