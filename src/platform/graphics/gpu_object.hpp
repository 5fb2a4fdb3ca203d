#pragma once

#include <stdexcept>
#include <utility>

// Everything in this folder is made, used and destroyed on the thread of a Window, while that window exists.
namespace zelk::platform {

/// The graphics driver refused to make something; `what()` says why.
class GraphicsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Owns the driver's name for one object.
class GpuObject {
public:
    using Deleter = void (*)(unsigned);

    GpuObject() = default;
    GpuObject(unsigned name, Deleter deleter) : name_(name), deleter_(deleter) {}
    GpuObject(GpuObject&& other) noexcept { swap(other); }
    GpuObject& operator=(GpuObject&& other) noexcept {
        swap(other);
        return *this;
    }
    ~GpuObject() {
        if (name_ != 0) deleter_(name_);
    }

    unsigned name() const { return name_; }

private:
    void swap(GpuObject& other) noexcept {
        std::swap(name_, other.name_);
        std::swap(deleter_, other.deleter_);
    }

    unsigned name_ = 0;
    Deleter deleter_ = nullptr;
};

}  // namespace zelk::platform
