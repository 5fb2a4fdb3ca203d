#pragma once

#include <stdexcept>

namespace zelk::platform {

/// What all of this folder throws. The text says which step failed and why.
class MediaError : public std::runtime_error {
public:
    enum class Cause { Codec, Create, Write };

    MediaError(Cause cause, const std::string& text) : std::runtime_error(text), cause_(cause) {}

    Cause cause() const { return cause_; }

private:
    Cause cause_;
};

}  // namespace zelk::platform
