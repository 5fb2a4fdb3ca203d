#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "framework/configuration.hpp"
#include "framework/machine_lock.hpp"

namespace zelk {

/// Access to the configuration trees that front ends have read, by handle, for as long as this object lives.
///
/// The trees have a lock of their own, so that reading and writing their files does not hold up the machines. Whoever
/// needs the machine lock as well takes that one first.
class ConfigurationStore : Pinned {
public:
    ConfigurationStore() : contents_(contents()), lock_(contents_.mutex) {}

    uint64_t read(const std::string& path);
    /// False for a context.
    bool write(uint64_t handle);
    /// Whether the tree's file is there but could not be loaded, so that writing would lose what it holds.
    bool wouldLoseFile(uint64_t handle) const;
    void free(uint64_t handle);

    /// A tree or a context; null once it is gone.
    std::shared_ptr<ConfigurationMap> find(uint64_t handle) const;
    /// The handle of a context inside a tree, which is the same every time; 0 for none.
    uint64_t handleOf(ConfigurationMap* context);

private:
    struct Tree {
        std::shared_ptr<ConfigurationFile> root;
        bool unloaded;
    };

    struct Contents {
        std::recursive_mutex mutex;
        std::map<uint64_t, Tree> trees;
        std::map<uint64_t, std::weak_ptr<Configuration>> contexts;
    };

    static Contents& contents();
    void dropDeadContexts();

    Contents& contents_;
    std::lock_guard<std::recursive_mutex> lock_;
};

}  // namespace zelk
