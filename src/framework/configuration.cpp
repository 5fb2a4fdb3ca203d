/*
 * Keeps settings as text in a tree of maps and converts them on the way in and out. Each setter
 * ends in setString(), which stores a fresh attribute through setChild(); each getter starts at
 * findText(), which yields null for a missing key and for a context alike. The integer getters
 * share getSize() and cut its 64-bit result down to their own type.
 */
#include "framework/configuration.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <typeinfo>

namespace zelk {

namespace {

/// A number as scanf finds it, but whatever the locale: blanks, a sign, then as much as fits.
template <class Number>
Number parseNumber(std::string_view text) {
    // Text that is all blanks gives npos, which min() turns into removing everything; the empty
    // rest then parses as 0.
    text.remove_prefix(std::min(text.find_first_not_of(" \t\n\v\f\r"), text.size()));
    const bool negative = text.starts_with('-');
    if (negative || text.starts_with('+')) text.remove_prefix(1);
    if (text.starts_with('-') || text.starts_with('+')) return 0;  // from_chars would take a second sign of a real
    Number value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // Only integers saturate, and before the sign is applied. A real out of range leaves the value
    // at 0.
    if (std::is_integral_v<Number> && result.ec == std::errc::result_out_of_range) {
        return std::numeric_limits<Number>::max();
    }
    // Unsigned subtraction wraps, which is how negative integers survive: "-1" becomes 2^64 - 1,
    // and getInt() keeps the low 32 bits, again -1.
    return negative ? Number{0} - value : value;
}

}  // namespace

Configuration* ConfigurationMap::findChild(std::string_view key) const {
    const auto child = children_.find(key);
    return child != children_.end() ? child->second.get() : nullptr;
}

ConfigurationMap* ConfigurationMap::getContext(std::string_view key) const {
    Configuration* node = findChild(key);
    // An exact type match: a ConfigurationFile stored as a child is not taken for a context.
    return node && typeid(*node) == typeid(ConfigurationMap) ? static_cast<ConfigurationMap*>(node) : nullptr;
}

ConfigurationMap* ConfigurationMap::createContext(std::string_view key) {
    const auto context = std::make_shared<ConfigurationMap>(std::string(key), this);
    // The map now shares ownership, so the returned pointer outlives the local one. A context
    // already under this key is replaced, not merged, and pointers borrowed from it may dangle.
    setChild(key, context);
    return context.get();
}

void ConfigurationMap::setChild(std::string_view key, std::shared_ptr<Configuration> node) {
    children_.insert_or_assign(std::string(key), std::move(node));
}

const std::string* ConfigurationMap::findText(std::string_view key) const {
    const auto* attribute = dynamic_cast<const ConfigurationAttribute*>(findChild(key));
    return attribute ? &attribute->value() : nullptr;
}

void ConfigurationMap::setString(std::string_view key, std::string value) {
    setChild(key, std::make_shared<ConfigurationAttribute>(std::move(value)));
}

void ConfigurationMap::setDouble(std::string_view key, double value) {
    constexpr int kDecimals = 6;
    // Room for the longest double in fixed form: a sign, 309 digits, the point and 6 decimals make
    // 317 characters, one less than the array holds.
    std::array<char, std::numeric_limits<double>::max_exponent10 + kDecimals + 4> text;
    const auto end = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, kDecimals);
    setString(key, {text.data(), end.ptr});
}

bool ConfigurationMap::getString(std::string_view key, std::string& value) const {
    const std::string* text = findText(key);
    if (text) value = *text;
    return text;
}

bool ConfigurationMap::getSize(std::string_view key, uint64_t& value) const {
    const std::string* text = findText(key);
    if (text) value = parseNumber<uint64_t>(*text);
    return text;
}

bool ConfigurationMap::getDouble(std::string_view key, double& value) const {
    const std::string* text = findText(key);
    if (text) value = parseNumber<double>(*text);
    return text;
}

void ConfigurationMap::setData(std::string_view key, const uint8_t* bytes, size_t length) {
    if (!bytes || length == 0) return;
    constexpr std::string_view kDigits = "0123456789ABCDEF";
    std::string text(2 * length, '0');
    for (size_t i = 0; i < length; ++i) {
        text[2 * i] = kDigits[bytes[i] >> 4];
        text[2 * i + 1] = kDigits[bytes[i] & 15];
    }
    setString(key, std::move(text));
}

bool ConfigurationMap::getDataLength(std::string_view key, size_t* length) const {
    const std::string* text = findText(key);
    if (!text || !length) return false;
    *length = text->size() / 2;
    return true;
}

bool ConfigurationMap::getData(std::string_view key, uint8_t* buffer, size_t capacity, size_t* count) const {
    const std::string* text = findText(key);
    if (!text || !buffer || capacity == 0) return false;
    // Rounds up, so an odd last digit fills a byte of its own: "A5F" gives 0xA5 and 0x0F.
    const size_t length = std::min(capacity, (text->size() + 1) / 2);
    for (size_t i = 0; i < length; ++i) {
        const std::string_view pair = std::string_view(*text).substr(2 * i, 2);
        // from_chars leaves its target alone when it finds no digit, so this makes such a pair
        // read as 0.
        buffer[i] = 0;
        std::from_chars(pair.data(), pair.data() + pair.size(), buffer[i], 16);
    }
    // Adds to what is there, so the caller must set the count before the first call.
    if (count) *count += length;
    return true;
}

}  // namespace zelk
