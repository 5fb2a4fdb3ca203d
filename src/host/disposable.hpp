#pragma once

#include <memory>
#include <mutex>
#include <utility>

namespace zelk {

/// The object behind a public class, which one thread may dispose of while others use it.
template <class Object>
class Disposable {
public:
    template <class... Arguments>
    explicit Disposable(Arguments&&... arguments)
        : object_(std::make_shared<Object>(std::forward<Arguments>(arguments)...)) {}

    /// Keeps the object alive for one call; null once it has been taken.
    std::shared_ptr<Object> get() const {
        const std::lock_guard lock(mutex_);
        return object_;
    }

    /// The object goes with the result, or with the last call that is still under way.
    std::shared_ptr<Object> take() {
        const std::lock_guard lock(mutex_);
        return std::move(object_);
    }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<Object> object_;
};

}  // namespace zelk
