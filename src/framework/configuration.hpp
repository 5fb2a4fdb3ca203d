#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace zelk {

/// A node of the tree that holds settings, saved machines and presets. A tree is used by one thread at a time.
class Configuration : public std::enable_shared_from_this<Configuration> {
public:
    Configuration() = default;
    Configuration(const Configuration&) = delete;
    Configuration& operator=(const Configuration&) = delete;
    virtual ~Configuration() = default;
};

class ConfigurationAttribute final : public Configuration {
public:
    explicit ConfigurationAttribute(std::string value) : value_(std::move(value)) {}
    const std::string& value() const { return value_; }

private:
    std::string value_;
};

/// A context: attributes and further contexts in byte-wise key order. Storing under a key replaces what was there.
class ConfigurationMap : public Configuration {
public:
    /// Far deeper than any real tree, and shallow enough for any stack.
    static constexpr int kMaxNesting = 100;

    explicit ConfigurationMap(std::string name = {}, ConfigurationMap* parent = nullptr)
        : name_(std::move(name)), parent_(parent) {}

    const std::string& getName() const { return name_; }
    ConfigurationMap* getParent() const { return parent_; }

    // The pointers are borrowed, and valid while the node stays in the tree.
    Configuration* findChild(std::string_view key) const;
    ConfigurationMap* getContext(std::string_view key) const;
    ConfigurationMap* createContext(std::string_view key);
    void setChild(std::string_view key, std::shared_ptr<Configuration> node);

    void setString(std::string_view key, std::string value);
    void setInt(std::string_view key, int32_t value) { setString(key, std::to_string(value)); }
    void setUInt(std::string_view key, uint32_t value) { setString(key, std::to_string(value)); }
    void setByte(std::string_view key, uint8_t value) { setUInt(key, value); }
    void setBool(std::string_view key, bool value) { setInt(key, value); }
    void setULong(std::string_view key, uint32_t value) { setUInt(key, value); }
    void setSize(std::string_view key, uint64_t value) { setString(key, std::to_string(value)); }
    void setDouble(std::string_view key, double value);

    // False, with the value untouched, when the key holds no attribute. A text that is no number reads as 0, and
    // a number too wide for the type gives its low bits.
    bool getString(std::string_view key, std::string& value) const;
    bool getInt(std::string_view key, int32_t& value) const { return getInteger(key, value); }
    bool getUInt(std::string_view key, uint32_t& value) const { return getInteger(key, value); }
    bool getByte(std::string_view key, uint8_t& value) const { return getInteger(key, value); }
    bool getBool(std::string_view key, bool& value) const { return getInteger(key, value); }
    bool getULong(std::string_view key, uint32_t& value) const { return getInteger(key, value); }
    bool getSize(std::string_view key, uint64_t& value) const;
    bool getDouble(std::string_view key, double& value) const;

    /// Two hexadecimal digits a byte. No bytes leave the key as it is.
    void setData(std::string_view key, const uint8_t* bytes, size_t length);
    bool getDataLength(std::string_view key, size_t* length) const;
    /// Adds the number of bytes written to `count`.
    bool getData(std::string_view key, uint8_t* buffer, size_t capacity, size_t* count = nullptr) const;

    /// False when the tree holds something that would not read back as it is.
    [[nodiscard]] bool writeText(std::ostream& out, int depth = 0) const;
    /// Replaces the children. False, leaving none, when the text nests deeper than kMaxNesting.
    [[nodiscard]] bool readText(std::istream& in, int nesting = 0);

protected:
    void clear() { children_.clear(); }

private:
    const std::string* findText(std::string_view key) const;

    template <class Integer>
    bool getInteger(std::string_view key, Integer& value) const {
        uint64_t wide = 0;
        if (!getSize(key, wide)) return false;
        value = static_cast<Integer>(wide);
        return true;
    }

    std::map<std::string, std::shared_ptr<Configuration>, std::less<>> children_;
    std::string name_;
    ConfigurationMap* parent_;
};

/// The root of a tree, bound to a text file.
class ConfigurationFile final : public ConfigurationMap {
public:
    explicit ConfigurationFile(std::string path) : path_(std::move(path)) {}

    /// False, with the old file whole, when it cannot be written or the tree would not read back.
    [[nodiscard]] bool save() const;
    /// False, with an empty tree, when the file cannot be read or nests too deeply.
    [[nodiscard]] bool load();

private:
    std::string path_;
};

}  // namespace zelk
