/*
 * Keeps configuration trees in a map by handle, together with weak references to the contexts that
 * were handed out from inside them. A tree lives here until free erases it; a context is never
 * kept alive by its handle. Both kinds take their handles from Registry::newHandle, so find can
 * try one map and then the other. Each store object holds the lock for its whole life, so its
 * methods touch the maps without locking again.
 */
#include "runtime/configuration_store.hpp"

#include <filesystem>

#include "platform/system/files.hpp"
#include "runtime/registry.hpp"

namespace zelk {

namespace {

bool isMissing(const std::string& path) {
    std::error_code ignored;
    // Only a definite "not found" counts as missing. A status that fails for another reason, such
    // as denied access, gives a different type, so the file is treated as present.
    return std::filesystem::status(platform::toPath(path), ignored).type() == std::filesystem::file_type::not_found;
}

}  // namespace

ConfigurationStore::Contents& ConfigurationStore::contents() {
    // Never destroyed, since static objects may own configurations.
    static Contents& instance = *new Contents;
    return instance;
}

uint64_t ConfigurationStore::read(const std::string& path) {
    auto root = std::make_shared<ConfigurationFile>(path);
    // A missing file just starts an empty tree. The mark is for a file that exists but failed to
    // load, and it stays until a save succeeds.
    const bool unloaded = !root->load() && !isMissing(path);
    const uint64_t handle = Registry::newHandle();
    contents_.trees.emplace(handle, Tree{std::move(root), unloaded});
    return handle;
}

bool ConfigurationStore::write(uint64_t handle) {
    const auto tree = contents_.trees.find(handle);
    if (tree == contents_.trees.end() || !tree->second.root->save()) return false;
    tree->second.unloaded = false;
    return true;
}

bool ConfigurationStore::wouldLoseFile(uint64_t handle) const {
    const auto tree = contents_.trees.find(handle);
    return tree != contents_.trees.end() && tree->second.unloaded;
}

void ConfigurationStore::free(uint64_t handle) {
    contents_.trees.erase(handle);
    // Contexts that only the erased tree owned have now expired, so their handles go too.
    dropDeadContexts();
}

std::shared_ptr<ConfigurationMap> ConfigurationStore::find(uint64_t handle) const {
    if (const auto tree = contents_.trees.find(handle); tree != contents_.trees.end()) return tree->second.root;
    const auto context = contents_.contexts.find(handle);
    if (context == contents_.contexts.end()) return nullptr;
    return std::static_pointer_cast<ConfigurationMap>(context->second.lock());
}

uint64_t ConfigurationStore::handleOf(ConfigurationMap* context) {
    if (!context) return 0;
    dropDeadContexts();
    // Searching by address is what gives a context the same handle each time.
    for (const auto& [handle, known] : contents_.contexts) {
        if (known.lock().get() == context) return handle;
    }
    return contents_.contexts.emplace(Registry::newHandle(), context->weak_from_this()).first->first;
}

void ConfigurationStore::dropDeadContexts() {
    std::erase_if(contents_.contexts, [](const auto& entry) { return entry.second.expired(); });
}

}  // namespace zelk
