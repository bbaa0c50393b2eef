#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The word table's record storage: records as byte strings in large chunks.

namespace memtable {

// ---- Record encoding -------------------------------------------------------------------
//
// A stored record is one byte string: for every field in order a tag, then the value. The tag
// is a variable-length number: 0 is null; an integer field has 1 followed by four bytes; a
// string field has its length + 1 followed by the characters.

inline void putTag(std::string& out, std::uint32_t tag) {
    while (tag >= 0x80) {
        out.push_back(char((tag & 0x7F) | 0x80));
        tag >>= 7;
    }
    out.push_back(char(tag));
}

inline std::uint32_t takeTag(const char*& p) {
    std::uint32_t tag = 0;
    int shift = 0;
    for (;;) {
        const auto byte = static_cast<unsigned char>(*p++);
        tag |= std::uint32_t(byte & 0x7F) << shift;
        if (!(byte & 0x80))
            return tag;
        shift += 7;
    }
}

struct StoredValue {
    bool null = true;
    std::int32_t number = 0;
    std::string_view text;
};

// ---- Record storage --------------------------------------------------------------------
//
// Records live in large chunks rather than one allocation each, which keeps a million-record
// test compact and quick to load. A slot names a record; freed slots are reused last in,
// first out. Every record that takes a slot gets a new serial number, so a marker of a deleted
// record never names the record that reuses its slot.
class RecordStore {
public:
    std::uint32_t add(std::string_view bytes) {
        std::uint32_t slot;
        if (!free_.empty()) {
            slot = free_.back();
            free_.pop_back();
        } else {
            slot = std::uint32_t(slots_.size());
            slots_.emplace_back();
        }
        Slot& s = slots_[slot];
        place(bytes, s);
        s.serial = nextSerial();
        live_ += bytes.size();
        ++count_;
        return slot;
    }

    void replace(std::uint32_t slot, std::string_view bytes) {
        Slot& s = slots_[slot];
        live_ += bytes.size();
        live_ -= s.length;
        if (bytes.size() <= s.length) {
            std::memcpy(chunks_[s.chunk].get() + s.offset, bytes.data(), bytes.size());
            wasted_ += s.length - bytes.size();
            s.length = std::uint32_t(bytes.size());
        } else {
            wasted_ += s.length;
            place(bytes, s);
        }
        compactIfWasteful();
    }

    void remove(std::uint32_t slot) {
        Slot& s = slots_[slot];
        live_ -= s.length;
        wasted_ += s.length;
        s = Slot{};
        free_.push_back(slot);
        --count_;
        compactIfWasteful();
    }

    void clear() {
        slots_ = std::vector<Slot>();
        free_ = std::vector<std::uint32_t>();
        chunks_ = std::vector<std::unique_ptr<char[]>>();
        used_ = capacity_ = 0;
        live_ = wasted_ = 0;
        count_ = 0;
    }

    std::string_view bytes(std::uint32_t slot) const {
        const Slot& s = slots_[slot];
        return {chunks_[s.chunk].get() + s.offset, s.length};
    }

    bool holds(std::uint32_t slot) const { return slot < slots_.size() && slots_[slot].serial; }
    std::uint32_t serial(std::uint32_t slot) const { return slots_[slot].serial; }
    std::uint32_t slotCount() const { return std::uint32_t(slots_.size()); }
    std::uint32_t count() const { return count_; }

private:
    static constexpr size_t ChunkSize = size_t(1) << 20;
    static constexpr size_t FirstChunkSize = size_t(1) << 12;

    struct Slot {
        std::uint32_t chunk = 0;
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
        std::uint32_t serial = 0; // 0: free
    };

    std::uint32_t nextSerial() {
        if (++serial_ == 0)
            ++serial_;
        return serial_;
    }

    void place(std::string_view bytes, Slot& s) {
        if (chunks_.empty() || used_ + bytes.size() > capacity_) {
            // Chunks start small and double, so a table of a few records (the scratch
            // table, a catalogue) does not take a whole large chunk.
            capacity_ = std::max(std::min(ChunkSize, std::max(FirstChunkSize, 2 * capacity_)),
                                 bytes.size());
            chunks_.push_back(std::make_unique_for_overwrite<char[]>(capacity_));
            used_ = 0;
        }
        if (!bytes.empty())
            std::memcpy(chunks_.back().get() + used_, bytes.data(), bytes.size());
        s.chunk = std::uint32_t(chunks_.size() - 1);
        s.offset = std::uint32_t(used_);
        s.length = std::uint32_t(bytes.size());
        used_ += bytes.size();
    }

    // Changed and deleted records leave their old bytes behind; once those outweigh the live
    // records the live ones are copied together.
    void compactIfWasteful() {
        if (wasted_ < 4 * ChunkSize || wasted_ < live_)
            return;
        std::vector<std::unique_ptr<char[]>> old;
        old.swap(chunks_);
        used_ = capacity_ = 0;
        for (Slot& s : slots_) {
            if (!s.serial)
                continue;
            const std::string_view bytes(old[s.chunk].get() + s.offset, s.length);
            place(bytes, s);
        }
        wasted_ = 0;
    }

    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
    std::vector<std::unique_ptr<char[]>> chunks_;
    size_t used_ = 0;
    size_t capacity_ = 0;
    size_t live_ = 0;
    size_t wasted_ = 0;
    std::uint32_t count_ = 0;
    std::uint32_t serial_ = 0;
};

} // namespace memtable
