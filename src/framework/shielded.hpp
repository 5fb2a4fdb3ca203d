#pragma once

#include <type_traits>

namespace zelk {

/// Reports the exception that is being handled on standard error.
void reportException() noexcept;

/// Lets no exception out: neither ours to a front end, nor that of its callback into a chip that is half-way through
/// a cycle. Gives what `work` gives, or else zero, null or nothing.
template <class Work>
auto shielded(Work&& work) noexcept {
    try {
        return work();
    } catch (...) {
        reportException();
        return std::invoke_result_t<Work>();
    }
}

}  // namespace zelk
