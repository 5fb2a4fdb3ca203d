#pragma once

#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "framework/configuration.hpp"

namespace zelk {

class TraceLog;

template <class T>
concept StateInteger = (std::integral<T> && !std::same_as<T, bool>) || std::is_enum_v<T>;

/// Carries a component's state into a context or out of it, so that one list of keys serves both ways:
///
///     void OSC::describeState(StateArchive& state) {
///         state.field("AttackTimeIndex", attackIndex_, {0, 15});
///         state.field("Gate", gate_);
///     }
///
/// A state is outside input: whatever later indexes, divides or could overflow gets a range. A value outside its
/// range is logged as an error and treated as missing, and a missing value leaves its field alone; so is a number
/// that its field cannot hold. Every call gives whether the value was taken, which is always so when saving.
class StateArchive {
public:
    /// Both ends are included.
    struct Range {
        int64_t first;
        int64_t last;
    };
    struct RealRange {
        double first;
        double last;
    };
    /// The bits that a value may have set.
    struct Bits {
        uint64_t mask;
    };

    static StateArchive saving(ConfigurationMap& context) { return {context, false, nullptr}; }
    static StateArchive loading(ConfigurationMap& context, TraceLog* log) { return {context, true, log}; }

    bool isLoading() const { return loading_; }
    bool foundLast() const { return foundLast_; }

    bool field(const char* key, bool& value);
    bool field(const char* key, std::string& value);

    /// Written signed or unsigned as the type is. Without a range, any number that the type holds is taken.
    template <StateInteger T>
    bool field(const char* key, T& value) {
        static_assert(!std::is_enum_v<T>, "an enumeration needs a range");
        return integer(key, value, rangeOf<T>());
    }
    template <StateInteger T>
    bool field(const char* key, T& value, Range range) {
        return integer(key, value, range);
    }
    /// A value with a bit outside `bits` is refused as one out of range is.
    template <StateInteger T>
    bool field(const char* key, T& value, Bits bits) {
        T stored = value;
        if (!field(key, stored)) return false;
        if (loading_ && !allows(key, static_cast<uint64_t>(stored), bits)) return foundLast_ = false;
        value = stored;
        return true;
    }

    /// An unsigned field whose key is written signed.
    bool signedField(const char* key, uint32_t& value);

    /// Six decimals. Without a range, any finite number is taken.
    bool field(const char* key, double& value, RealRange range = {-1e308, 1e308});
    bool field(const char* key, float& value, RealRange range = {-3e38, 3e38});

    /// A block of fixed size. Of a stored block of another size what fits is copied, and an error is logged.
    bool bytes(const char* key, std::span<uint8_t> block);
    /// A block that takes the stored size, unless that is more than `maxSize`.
    bool bytes(const char* key, std::vector<uint8_t>& block, size_t maxSize);

    /// A child context for a component with a `describeState`, or for a function of a StateArchive. When it is
    /// missing from a loaded state, neither is called.
    template <class Component>
    bool child(const char* key, Component&& component) {
        ConfigurationMap* context = loading_ ? context_.getContext(key) : context_.createContext(key);
        if (context) {
            StateArchive nested(*context, loading_, log_);
            if constexpr (std::invocable<Component, StateArchive&>) {
                component(nested);
            } else {
                component.describeState(nested);
            }
        }
        return foundLast_ = context != nullptr;
    }

    /// Logs that a loaded value cannot be used, for checks that a range cannot express.
    void reject(const char* key, const std::string& reason);

private:
    StateArchive(ConfigurationMap& context, bool loading, TraceLog* log)
        : context_(context), log_(log), loading_(loading) {}

    /// None for the widest types, which any stored number fits.
    template <class T>
    static std::optional<Range> rangeOf() {
        if constexpr (sizeof(T) >= sizeof(int64_t)) {
            return std::nullopt;
        } else {
            return Range{std::numeric_limits<T>::min(), std::numeric_limits<T>::max()};
        }
    }

    template <class T>
    bool integer(const char* key, T& value, std::optional<Range> range) {
        auto wide = static_cast<int64_t>(value);
        if (!wideInteger(key, wide, !std::same_as<T, uint64_t>, range)) return false;
        value = static_cast<T>(wide);
        return true;
    }
    bool wideInteger(const char* key, int64_t& value, bool isSigned, std::optional<Range> range);
    bool allows(const char* key, uint64_t value, Bits bits);

    ConfigurationMap& context_;
    TraceLog* log_;
    bool loading_;
    bool foundLast_ = false;
};

/// A component whose state can be saved and loaded. It lists that state once, in describeState, and there also
/// recomputes what it derives from it (`if (state.isLoading())`).
class IPersistentState {
public:
    /// Gives whether the last key was found. No context changes nothing.
    bool loadState(ConfigurationMap* context);
    void saveState(ConfigurationMap* context);

    virtual void describeState(StateArchive& state) = 0;
    virtual ~IPersistentState() = default;

protected:
    /// Where loadState reports unusable values; with none they go to standard error.
    virtual TraceLog* stateLog() { return nullptr; }
};

}  // namespace zelk
