#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "drive/gcr.hpp"
#include "framework/state_archive.hpp"

namespace zelk {

/// How far the disc has turned under the head. It is kept across steps, so it may lie beyond a shorter track.
struct HeadPosition {
    uint32_t byte = 0;
    int bit = 0;      ///< 0 is the most significant, which comes first
    int bitTime = 0;  ///< ticks left in the bit cell
};

/// One half-track: a ring of GCR bytes, each with the speed zone that it was written in.
class DiscTrack {
public:
    /// The most that a G64 image can hold.
    static constexpr size_t kMaxSize = 0xFFFF;

    /// "18 (34)" or "18#(35)": the track, a mark when it lies between two, and the half-track.
    static std::string nameOf(int halfTrack);

    /// All bytes are then 0 and in zone 0. A size of 0 is no track.
    void resize(size_t size);
    size_t size() const { return data_.size(); }

    std::span<const uint8_t> data() const { return data_; }
    uint8_t zoneAt(size_t byte) const { return byte < size() ? zones_[byte] & kZoneMask : 0; }
    void setByte(size_t byte, uint8_t value, uint8_t zone) {
        data_[byte] = value;
        --zoneCounts_[zones_[byte] & kZoneMask];
        ++zoneCounts_[zone & kZoneMask];
        zones_[byte] = zone;
    }
    /// Whether every byte is in `zone`.
    bool isAllInZone(uint8_t zone) const { return zoneCounts_[zone & kZoneMask] == size(); }

    /// One tick of reading. It gives true when a cell begins that holds a flux change.
    bool readBit(HeadPosition& head) const {
        if (head.bitTime == 0) return beginCell(head);
        --head.bitTime;
        return false;
    }

    /// The tick in which the head comes to the next bit, which it gives.
    bool beginCell(HeadPosition& head) const {
        head.bitTime = kSpeedZones[zoneAt(head.byte)].cellTicks;
        advance(head);
        return head.byte < size() && (data_[head.byte] & maskOf(head));
    }

    /// beginCell() cell after cell, with the byte under the head and the width of its cells at hand: they change only
    /// when the head comes to another byte. `head` is where the head has come, and it may be changed between cells.
    class CellReader {
    public:
        CellReader(const DiscTrack& track, const HeadPosition& start) : head(start), track_(track) { takeByte(); }

        bool beginCell() {
            // The cell is as wide as the zone of the byte that the head leaves.
            head.bitTime = cellTicks_;
            if (++head.bit == 8) {
                head.bit = 0;
                if (++head.byte >= track_.size()) head.byte = 0;
                takeByte();
            }
            return byte_ & maskOf(head);
        }

        HeadPosition head;

    private:
        void takeByte() {
            byte_ = head.byte < track_.size() ? track_.data_[head.byte] : 0;
            cellTicks_ = kSpeedZones[track_.zoneAt(head.byte)].cellTicks;
        }

        const DiscTrack& track_;
        uint8_t byte_ = 0;
        int cellTicks_ = 0;
    };

    /// Whether the head is on a track of three bytes or more, all in `zone`. If so, `bits` holds the bits that follow
    /// the one under the head, at least 16 of them, the first one highest.
    bool followingBits(const HeadPosition& head, uint8_t zone, uint32_t& bits) const {
        const size_t trackSize = size();
        const size_t first = head.byte;
        if (first >= trackSize || !isAllInZone(zone)) return false;
        size_t second = first + 1;
        size_t third = first + 2;
        if (third >= trackSize) [[unlikely]] {
            if (trackSize < 3) return false;
            second = second == trackSize ? 0 : second;
            third = second + 1 == trackSize ? 0 : second + 1;
        }
        const uint32_t window = uint32_t{data_[first]} << 24 | uint32_t{data_[second]} << 16 | data_[third] << 8;
        bits = window << (head.bit + 1);
        return true;
    }

    /// Replaces the bit under the head, and moves on.
    void writeBit(HeadPosition& head, bool bit, uint8_t zone);

    /// Moves on by one bit. From beyond the track, the head comes to byte 0 when its byte ends.
    void advance(HeadPosition& head) const {
        if (++head.bit < 8) return;
        head.bit = 0;
        if (++head.byte >= size()) head.byte = 0;
    }

    void describeState(StateArchive& state);

private:
    static uint8_t maskOf(const HeadPosition& head) { return 0x80 >> head.bit; }

    std::vector<uint8_t> data_;
    std::vector<uint8_t> zones_;
    std::vector<uint8_t> written_;                    // a bit for each bit of the data
    std::array<size_t, kZoneMask + 1> zoneCounts_{};  // of the bytes in each zone
};

}  // namespace zelk
