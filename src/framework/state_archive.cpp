/*
 * Moves single values between a component's fields and a configuration context, in the direction
 * fixed when the archive was made. loadState() and saveState() build the archive and pass it to
 * the component's describeState(), whose calls end in the functions here. On loading, they check a
 * value before it reaches the field and note the outcome in foundLast_, which loadState() finally
 * returns.
 */
#include "framework/state_archive.hpp"

#include <algorithm>

#include "framework/trace_log.hpp"

namespace zelk {

bool StateArchive::field(const char* key, bool& value) {
    if (loading_) return foundLast_ = context_.getBool(key, value);
    context_.setBool(key, value);
    return true;
}

bool StateArchive::field(const char* key, std::string& value) {
    if (loading_) return foundLast_ = context_.getString(key, value);
    // Such texts are names to show. A line end in one must not keep the whole machine from being saved.
    std::string line = value;
    // Works on a copy, so the component keeps its line ends, while a later load brings back
    // spaces.
    std::replace(line.begin(), line.end(), '\n', ' ');
    context_.setString(key, std::move(line));
    return true;
}

// The common path of the integer fields, which arrive widened to 64 bits. isSigned matters for
// saving: with the top bit set, a uint64_t must be written as a large positive number. On loading,
// `value` is assigned after the range check, so a refusal leaves it as it was. A uint8_t field
// without a range of its own gets 0 to 255 from rangeOf(), and a stored 256 is refused.
bool StateArchive::wideInteger(const char* key, int64_t& value, bool isSigned, std::optional<Range> range) {
    if (!loading_) {
        context_.setString(key, isSigned ? std::to_string(value) : std::to_string(static_cast<uint64_t>(value)));
        return true;
    }
    uint64_t bits = 0;
    if (!context_.getSize(key, bits)) return foundLast_ = false;
    const auto stored = static_cast<int64_t>(bits);
    if (range && (stored < range->first || stored > range->last)) {
        reject(key, std::to_string(stored) + " is outside " + std::to_string(range->first) + " to " +
                        std::to_string(range->last));
        return foundLast_ = false;
    }
    value = stored;
    return foundLast_ = true;
}

bool StateArchive::allows(const char* key, uint64_t value, Bits bits) {
    // With the mask $0F, $1F leaves $10 and is refused. A negative number arrives sign-extended,
    // so its high bits count too.
    if (!(value & ~bits.mask)) return true;
    reject(key, formatText("$%llX has bits outside $%llX", static_cast<unsigned long long>(value),
                           static_cast<unsigned long long>(bits.mask)));
    return false;
}

// $FFFFFFFF is saved as -1. If loading takes nothing, the two casts give the old value back.
bool StateArchive::signedField(const char* key, uint32_t& value) {
    auto asSigned = static_cast<int32_t>(value);
    const bool taken = field(key, asSigned);
    value = static_cast<uint32_t>(asSigned);
    return taken;
}

bool StateArchive::field(const char* key, double& value, RealRange range) {
    if (!loading_) {
        context_.setDouble(key, value);
        return true;
    }
    double stored = 0;
    if (!context_.getDouble(key, stored)) return foundLast_ = false;
    // Written as a negated "inside" test because comparisons with NaN are false; testing for
    // "outside" would let NaN through.
    if (!(stored >= range.first && stored <= range.last)) {  // also true of NaN
        reject(key, formatText("%g is outside %g to %g", stored, range.first, range.last));
        return foundLast_ = false;
    }
    value = stored;
    return foundLast_ = true;
}

// The range is checked in double, before narrowing. A float survives the way to double and back,
// so a refused value leaves the field unchanged.
bool StateArchive::field(const char* key, float& value, RealRange range) {
    double wide = value;
    const bool taken = field(key, wide, range);
    value = static_cast<float>(wide);
    return taken;
}

bool StateArchive::bytes(const char* key, std::span<uint8_t> block) {
    if (!loading_) {
        context_.setData(key, block.data(), block.size());
        return true;
    }
    size_t length = 0;
    if (!context_.getDataLength(key, &length)) return foundLast_ = false;
    // A wrong length is logged but still counts as found; the smaller of the two sizes limits the
    // copy.
    if (length != block.size()) reject(key, formatText("%zu bytes in place of %zu", length, block.size()));
    context_.getData(key, block.data(), std::min(length, block.size()));
    return foundLast_ = true;
}

bool StateArchive::bytes(const char* key, std::vector<uint8_t>& block, size_t maxSize) {
    if (size_t length = 0; loading_ && context_.getDataLength(key, &length)) {
        if (length > maxSize) {
            reject(key, formatText("%zu bytes are more than %zu", length, maxSize));
            return foundLast_ = false;
        }
        // Once resized, the block matches the stored length, so the call below copies all of it.
        // With a missing key the size stays, and that call reports the miss.
        block.resize(length);
    }
    return bytes(key, block);
}

// Only logs: callers set foundLast_ and decide whether to keep the value.
void StateArchive::reject(const char* key, const std::string& reason) {
    logErrorTo(log_, formatText("Bad state value[%s/%s]: %s", context_.getName().c_str(), key, reason.c_str()));
}

bool IPersistentState::loadState(ConfigurationMap* context) {
    if (!context) return false;
    // foundLast_ starts false, so a component that describes no fields makes this return false.
    StateArchive state = StateArchive::loading(*context, stateLog());
    describeState(state);
    return state.foundLast();
}

void IPersistentState::saveState(ConfigurationMap* context) {
    if (!context) return;
    StateArchive state = StateArchive::saving(*context);
    describeState(state);
}

}  // namespace zelk
