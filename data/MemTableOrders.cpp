#include "data/MemTableImpl.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>

using namespace memtable;

namespace {

// Below this many records the second thread costs more than it saves.
constexpr size_t ParallelSortThreshold = 20000;

struct SortEntry {
    std::uint64_t head; // the first eight key bytes, big-endian, so most comparisons are cheap
    const char* key;
    std::uint32_t length;
    std::uint32_t slot;
};

bool operator<(const SortEntry& a, const SortEntry& b) {
    if (a.head != b.head)
        return a.head < b.head;
    const int c = std::string_view(a.key, a.length).compare(std::string_view(b.key, b.length));
    return c != 0 ? c < 0 : a.slot < b.slot;
}

std::uint64_t keyHead(std::string_view key) {
    std::uint64_t head = 0;
    for (size_t i = 0; i < 8; ++i)
        head = (head << 8) | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
    return head;
}

} // namespace

// ---- Sorting ---------------------------------------------------------------------------

// -- comparing on the sort fields
int TMemTable::Impl::compareValues(const StoredValue& a, const StoredValue& b, int field,
                                   bool caseInsensitive) const {
    if (a.null || b.null)
        return int(!a.null) - int(!b.null);
    if (integerField[size_t(field)])
        return (a.number > b.number) - (a.number < b.number);
    return collation.compare(a.text, b.text, caseInsensitive);
}

// Stored record against the working copy.
int TMemTable::Impl::compareToWork(std::uint32_t slot) const {
    for (const int field : sort->fields) {
        const WorkValue& w = work[size_t(field)];
        const int c = compareValues(stored(slot, field), StoredValue{w.null, w.number, w.text},
                                    field, sort->caseInsensitive);
        if (c != 0)
            return c;
    }
    return 0;
}

// Where the working copy goes: in front of the first record that is not smaller.
size_t TMemTable::Impl::sortedPlace() const {
    return sortOrder.partitionPoint([&](std::uint32_t slot) { return compareToWork(slot) < 0; });
}

// A record's key on the sort fields: compared bytewise, keys order records as the field
// comparisons do. A string field gives its collation key ended by a NUL (the key holds no
// NUL itself), so a shorter key sorts first whatever the next field holds; a null gives
// the NUL alone and so sorts before every text. An integer field gives NUL for null, else
// 1 and the number biased to sort as unsigned, big-endian.
void TMemTable::Impl::appendKey(const Collation& coll, std::uint32_t slot, std::string& key) const {
    for (const int field : sort->fields) {
        const StoredValue v = stored(slot, field);
        if (integerField[size_t(field)]) {
            key.push_back(v.null ? '\0' : '\x01');
            if (v.null)
                continue;
            const std::uint32_t biased = std::uint32_t(v.number) ^ 0x80000000u;
            for (int shift = 24; shift >= 0; shift -= 8)
                key.push_back(char((biased >> shift) & 0xFF));
        } else {
            if (!v.null)
                coll.appendSortKey(v.text, sort->caseInsensitive, key);
            key.push_back('\0');
        }
    }
}

// One thread's share of a sort: the keys of its records, kept in large blocks so that
// they are never moved, and its records sorted by key.
class TMemTable::Impl::SortRun {
public:
    void add(std::string_view key, std::uint32_t slot) {
        if (used_ + key.size() > capacity_) {
            // Blocks start small and double, as the record store's chunks do.
            capacity_ =
                std::max(std::min(BlockSize, std::max(FirstBlockSize, 2 * capacity_)), key.size());
            blocks_.push_back(std::make_unique_for_overwrite<char[]>(capacity_));
            used_ = 0;
        }
        char* kept = blocks_.back().get() + used_;
        std::memcpy(kept, key.data(), key.size());
        used_ += key.size();
        entries.push_back(SortEntry{keyHead(key), kept, std::uint32_t(key.size()), slot});
    }

    std::vector<SortEntry> entries;

private:
    static constexpr size_t BlockSize = size_t(1) << 20;
    static constexpr size_t FirstBlockSize = size_t(1) << 12;
    std::vector<std::unique_ptr<char[]>> blocks_;
    size_t used_ = 0;
    size_t capacity_ = 0;
};

void TMemTable::Impl::sortRun(const Collation& coll, const std::uint32_t* slots, size_t n,
                              SortRun& run) const {
    run.entries.reserve(n);
    std::string key;
    for (size_t i = 0; i < n; ++i) {
        key.clear();
        appendKey(coll, slots[i], key);
        run.add(key, slots[i]);
    }
    std::sort(run.entries.begin(), run.entries.end());
}

// Builds the sort order from every record: records are ordered by their keys, equal keys
// by slot number. Each key is made once. On large tables a second thread, with a collator
// of its own, makes and sorts the keys of the upper half of the slots; the two runs are
// then merged.
void TMemTable::Impl::rebuildSortOrder() {
    std::vector<std::uint32_t> slots = rowOrder.toVector();
    std::sort(slots.begin(), slots.end());
    const size_t n = slots.size();
    const size_t half = n >= ParallelSortThreshold ? n / 2 : n;
    SortRun lower;
    SortRun upper;
    if (half < n) {
        // Probing once here raises "Invalid locale." on this thread, before any work.
        collation.compare({}, {}, sort->caseInsensitive);
        const Collation own = collation.detached();
        std::exception_ptr failure;
        std::optional<std::thread> helper;
        try {
            helper.emplace([&] {
                try {
                    sortRun(own, slots.data() + half, n - half, upper);
                } catch (...) {
                    failure = std::current_exception();
                }
            });
        } catch (const std::system_error&) {
            // No thread to be had: this one does both halves.
            sortRun(collation, slots.data() + half, n - half, upper);
        }
        try {
            sortRun(collation, slots.data(), half, lower);
        } catch (...) {
            if (helper)
                helper->join();
            throw;
        }
        if (helper)
            helper->join();
        if (failure)
            std::rethrow_exception(failure);
    } else {
        sortRun(collation, slots.data(), n, lower);
    }
    slots = std::vector<std::uint32_t>();
    std::vector<std::uint32_t> sorted;
    sorted.reserve(n);
    auto a = lower.entries.begin();
    auto b = upper.entries.begin();
    while (a != lower.entries.end() || b != upper.entries.end()) {
        const bool fromUpper = a == lower.entries.end() || (b != upper.entries.end() && *b < *a);
        sorted.push_back(fromUpper ? (b++)->slot : (a++)->slot);
    }
    sortOrder.assign(sorted);
}

// -- sort field list
TMemTable::Impl::SortSpec TMemTable::Impl::parseSortFields(std::string_view list,
                                                           TOptions options) const {
    SortSpec sortDef;
    sortDef.caseInsensitive = options.testFlag(TOption::CaseInsensitive);
    for (;;) {
        const size_t semicolon = list.find(';');
        sortDef.fields.push_back(byName(trimmed(list.substr(0, semicolon))).Index());
        if (semicolon == std::string_view::npos)
            return sortDef;
        list.remove_prefix(semicolon + 1);
    }
}
