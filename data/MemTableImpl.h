#pragma once

// The parts of the word table share this header: the table's state and the helpers of its
// parts. Only the files of TMemTable include it.

#include "data/MemTable.h"
#include "data/OrderList.h"
#include "data/RecordStore.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace memtable {

inline constexpr std::string_view ClosedMessage =
    "Cannot perform this operation on a closed dataset";
inline constexpr std::string_view EmptyMessage =
    "Cannot perform this operation on an empty dataset";
inline constexpr std::string_view NotEditingMessage = "Dataset not in edit or insert mode";
inline constexpr std::string_view NotEditModeMessage = "Dataset is not in edit mode.";
inline constexpr std::string_view OpenMessage = "Cannot perform this operation on an open dataset";

bool storedAsInteger(TFieldType type);
std::string format1(std::string_view pattern, std::string_view a);
VembaError invalidInteger(std::string_view text, const TField& field);
VembaError indexError(int index);
bool isBlank(char c);
std::string_view trimmed(std::string_view text);
std::optional<std::int32_t> parseInteger(std::string_view text);
bool asciiEqualIgnoringCase(std::string_view a, std::string_view b);
bool namesEqual(std::string_view a, std::string_view b);

} // namespace memtable

struct TMemTable::Impl {
    // A value of the working copy. Strings keep their buffers between records, so a load
    // does not allocate per value.
    struct WorkValue {
        bool null = true;
        std::int32_t number = 0;
        std::string text;
    };

    struct SortSpec {
        std::vector<int> fields;
        bool caseInsensitive = false;
    };

    enum class NewRecord { Insert, Append };

    Impl(TMemTable& table, std::string tableName, Collation coll)
        : self(table)
        , name(std::move(tableName))
        , collation(std::move(coll)) {}

    TMemTable& self;
    std::string name;
    Collation collation;

    std::vector<std::unique_ptr<TField>> fields;
    std::vector<char> integerField; // per field: stored as an integer
    std::vector<TIndexDef> indexDefs;

    memtable::RecordStore store;
    OrderList rowOrder;
    OrderList sortOrder;
    std::optional<SortSpec> sort;

    TDataSetState state = TDataSetState::Inactive;
    int pos = 0;
    bool bof = true;
    bool eof = true;

    // The change in progress.
    std::vector<WorkValue> work;
    bool modified = false;
    NewRecord newRecord = NewRecord::Insert;
    int changePos = 0;       // cursor position when Edit/Insert/Append began
    bool hadCurrent = false; // Insert: a record was current
    bool fromLoader = false; // begun by a load, which fills every value itself
    std::uint32_t editSlot = 0;
    std::string encoded; // reused encoding buffer

    int disabled = 0;
    int loading = 0;
    std::vector<TableObserver*> observers;
    int notifying = 0;

    // -- basics

    [[noreturn]] void fail(std::string_view message) const { throw tableError(self, message); }

    void requireActive() const {
        if (state == TDataSetState::Inactive)
            fail(memtable::ClosedMessage);
    }

    bool editing() const { return state == TDataSetState::Edit || state == TDataSetState::Insert; }

    const OrderList& order() const { return sort ? sortOrder : rowOrder; }
    OrderList& order() { return sort ? sortOrder : rowOrder; }
    int count() const { return int(order().size()); }

    bool hasCurrent() const {
        return state != TDataSetState::Inactive && state != TDataSetState::Insert && count() > 0;
    }
    std::uint32_t currentSlot() const { return order()[size_t(pos)]; }
    // A record's slot with its serial: a bookmark never names a later record of the slot.
    TBookmark bookmarkOf(std::uint32_t slot) const {
        return TBookmark{(std::uint64_t(store.serial(slot)) << 32) | slot};
    }

    TField* find(std::string_view fieldName) const;

    TField& byName(std::string_view fieldName) const;

    // -- observers and events

    void notify(TableObserver::Change change);

    // Asked also while controls are disabled: disabling stops refreshes, and an edit box's
    // typing must still reach the record. A record a load began holds a line of the file,
    // which no edit box shows, so nothing is asked for it.
    void askForEdits();

    template <typename Tell>
    void tellObservers(Tell tell) {
        ++notifying;
        try {
            for (size_t i = 0; i < observers.size(); ++i)
                if (TableObserver* o = observers[i])
                    tell(*o);
        } catch (...) {
            endNotifying();
            throw;
        }
        endNotifying();
    }

    // Observers may detach while being told; their entries are cleared then and removed here.
    void endNotifying();

    void fire(const std::function<void(TMemTable&)>& event);

    // -- values

    memtable::StoredValue stored(std::uint32_t slot, int field) const;

    static TValue toValue(const memtable::StoredValue& v, bool integer);

    // The value a field shows now: of the working copy while editing, else of the current
    // record; null when there is none.
    memtable::StoredValue shown(int field) const;

    WorkValue& writable(int field);

    void changed();

    void setNull(int field);

    void setNumber(int field, std::int32_t number);

    void setText(int field, std::string_view text);

    void resetWork();

    void loadWork(std::uint32_t slot);

    const std::string& encodeWork();

    // -- comparing on the sort fields

    int compareValues(const memtable::StoredValue& a, const memtable::StoredValue& b, int field,
                      bool caseInsensitive) const;

    // Stored record against the working copy.
    int compareToWork(std::uint32_t slot) const;

    // Where the working copy goes: in front of the first record that is not smaller.
    size_t sortedPlace() const;

    // A record's key on the sort fields: compared bytewise, keys order records as the field
    // comparisons do. A string field gives its collation key ended by a NUL (the key holds no
    // NUL itself), so a shorter key sorts first whatever the next field holds; a null gives
    // the NUL alone and so sorts before every text. An integer field gives NUL for null, else
    // 1 and the number biased to sort as unsigned, big-endian.
    void appendKey(const Collation& coll, std::uint32_t slot, std::string& key) const;

    // One thread's share of a sort: the keys of its records, kept in large blocks so that
    // they are never moved, and its records sorted by key.
    class SortRun;

    void sortRun(const Collation& coll, const std::uint32_t* slots, size_t n, SortRun& run) const;

    // Builds the sort order from every record: records are ordered by their keys, equal keys
    // by slot number. Each key is made once. On large tables a second thread, with a collator
    // of its own, makes and sorts the keys of the upper half of the slots; the two runs are
    // then merged.
    void rebuildSortOrder();

    // -- cursor

    void settle();

    int positionOf(std::uint32_t slot) const;

    void scrolled();

    // -- changes

    void beginNew(NewRecord kind);

    // Finishes a pending change the way navigation does: a changed working copy is posted,
    // an untouched one dropped.
    void finishPending();

    // Drops the working copy without an event; after an Insert the record that was current
    // before is current again.
    void drop();

    // The new place is found before anything changes, so a failing comparison leaves the
    // table as it was. It is counted with the record still in the order.
    void storeEdit();

    void storeNew();

    void removeCurrent();

    void discardRecords();

    void rebuildRowOrder();

    // -- Locate

    struct Search {
        int field = 0;
        bool caseInsensitive = false;
        bool partial = false;
        bool integer = false;
        std::int32_t number = 0;
        std::string text;
        size_t characters = 0; // of text
    };

    bool matches(const Search& s, std::uint32_t slot) const;

    std::optional<int> scan(const Search& s, int from, int to) const;

    bool searchable(const Search& s) const;

    template <typename Less>
    int firstNotLess(Less less) const {
        const auto& o = order();
        return int(o.partitionPoint(less));
    }

    // Nulls come first in a sort order; the first non-null record.
    int firstValue(int field) const;

    std::optional<int> locate(const Search& s) const;

    std::optional<int> locateNumber(const Search& s) const;

    // The records equal to the value when case is ignored if either the sort or the search
    // ignores it form one run of the sort order, since ignoring case only merges neighbours;
    // the first match lies in that run.
    std::optional<int> locateText(const Search& s) const;

    // Texts that begin with the value's characters lie among the texts whose letters begin
    // with the value's letters, except where the value's last characters and what follows
    // them make one letter ("c" + "s" is the letter "cs" in Hungarian). Each such letter gives
    // one more run of the sort order to search. Within the runs the records are checked one by
    // one, so the first match found is the one a scan from the start would find.
    std::optional<int> locatePrefix(const Search& s) const;

    std::pair<int, int> letterRun(const Search& s, const std::string& letters) const;

    Search makeSearch(const TField& field, const TValue& value, TOptions options) const;

    // -- sort field list

    SortSpec parseSortFields(std::string_view list, TOptions options) const;
};
