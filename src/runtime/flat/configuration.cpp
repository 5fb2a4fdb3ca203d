/*
 * Gives C callers typed access to configuration trees and to the contexts inside them. Most calls
 * go through withMap, which locks the store, finds the tree or context and runs the work on it;
 * getValue and setValue build on that for the simple types. Getters write to the caller's memory
 * only after the value has been found. A context handle works wherever a tree handle does, except
 * for writing to a file.
 */
#include "runtime/calls.hpp"
#include "runtime/configuration_store.hpp"
#include "zelk/flat.h"

using namespace zelk;

namespace {

/// Works on a tree or context, if there is one and a key to go with it.
template <class Work>
auto withMap(uint64_t handle, const char* key, Work&& work) noexcept {
    return shielded([&] {
        // Held until the work is done. The map's share is declared after it and so is released
        // first, still under the lock.
        const ConfigurationStore store;
        const auto map = store.find(handle);
        // With no map or no key, the work is skipped and the result is the zero of its type:
        // handle 0 or false.
        return map && key ? work(*map) : std::invoke_result_t<Work, ConfigurationMap&>();
    });
}

template <class Stored, class Value>
int getValue(uint64_t handle, const char* key, Value* value,
             bool (ConfigurationMap::*getter)(std::string_view, Stored&) const) {
    return withMap(handle, key, [&](ConfigurationMap& map) {
        Stored stored{};
        // The value is read into a variable of the stored type first, so on failure the caller's
        // variable keeps its old content.
        if (!value || !(map.*getter)(key, stored)) return false;
        *value = static_cast<Value>(stored);
        return true;
    });
}

template <class Setter, class... Values>
int setValue(uint64_t handle, const char* key, Setter setter, Values... values) {
    return withMap(handle, key, [&](ConfigurationMap& map) {
        (map.*setter)(key, values...);
        // The setter's own result is not looked at; 1 means that the map and the key were there.
        return true;
    });
}

}  // namespace

uint64_t readConfiguration(const char* path) {
    // The temporary store lives to the end of the full expression, so the lock covers the whole
    // read.
    return shielded([&] { return ConfigurationStore().read(textOf(path)); });
}

int writeConfiguration(uint64_t configuration) {
    return shielded([&] { return ConfigurationStore().write(configuration); });
}

// The handle stays usable after this; freeConfiguration is what drops the tree.
void closeConfiguration(uint64_t /*configuration*/) {}

void freeConfiguration(uint64_t configuration) {
    ConfigurationStore().free(configuration);
}

uint64_t createContext(uint64_t configuration, const char* key) {
    // The work creates a second store while withMap still holds the first, which works because the
    // store's mutex is recursive.
    return withMap(configuration, key,
                   [&](ConfigurationMap& map) { return ConfigurationStore().handleOf(map.createContext(key)); });
}

uint64_t getContext(uint64_t configuration, const char* key) {
    return withMap(configuration, key,
                   [&](ConfigurationMap& map) { return ConfigurationStore().handleOf(map.getContext(key)); });
}

int getConfigurationInt(uint64_t configuration, const char* key, int* value) {
    return getValue(configuration, key, value, &ConfigurationMap::getInt);
}

int setConfigurationInt(uint64_t configuration, const char* key, int value) {
    return setValue(configuration, key, &ConfigurationMap::setInt, value);
}

int getConfigurationFloat(uint64_t configuration, const char* key, float* value) {
    return getValue(configuration, key, value, &ConfigurationMap::getDouble);
}

int setConfigurationFloat(uint64_t configuration, const char* key, float value) {
    return setValue(configuration, key, &ConfigurationMap::setDouble, value);
}

int getConfigurationBool(uint64_t configuration, const char* key, int* value) {
    return getValue(configuration, key, value, &ConfigurationMap::getBool);
}

int setConfigurationBool(uint64_t configuration, const char* key, int value) {
    // Every non-zero value is stored as true, so 2 is read back as 1.
    return setValue(configuration, key, &ConfigurationMap::setBool, value != 0);
}

int getConfiguration(uint64_t configuration, const char* key, char* buffer, uint64_t length) {
    return withMap(configuration, key, [&](ConfigurationMap& map) {
        std::string text;
        if (!buffer || length == 0 || !map.getString(key, text)) return false;
        // Copies at most length - 1 characters, leaving room for the zero. With a length of 4,
        // "abcdef" arrives as "abc", and the call still reports success.
        buffer[text.copy(buffer, length - 1)] = '\0';
        return true;
    });
}

int setConfiguration(uint64_t configuration, const char* key, const char* value) {
    // A null value is refused here and never reaches setString.
    return value && setValue(configuration, key, &ConfigurationMap::setString, value);
}

int getBinaryConfiguration(uint64_t configuration, const char* key, uint8_t* buffer, uint64_t length, uint64_t* count) {
    return withMap(configuration, key, [&](ConfigurationMap& map) {
        size_t copied = 0;
        if (!map.getData(key, buffer, length, &copied)) return false;
        // Adds to the caller's count instead of replacing it: 10 before and 4 bytes copied give
        // 14, so the caller must set a starting value.
        if (count) *count += copied;
        return true;
    });
}

int getBinaryConfigurationLength(uint64_t configuration, const char* key, uint64_t* length) {
    return withMap(configuration, key, [&](ConfigurationMap& map) {
        size_t stored = 0;
        if (!length || !map.getDataLength(key, &stored)) return false;
        *length = stored;
        return true;
    });
}

int setBinaryConfiguration(uint64_t configuration, const char* key, const uint8_t* bytes, uint64_t count) {
    return setValue(configuration, key, &ConfigurationMap::setData, bytes, count);
}
