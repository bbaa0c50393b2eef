#include "data/MemTableImpl.h"
#include "platform/TableText.h"
#include "platform/Utf8.h"

#include <charconv>
#include <system_error>

namespace memtable {

bool storedAsInteger(TFieldType type) {
    return type == TFieldType::Integer || type == TFieldType::SmallInt ||
           type == TFieldType::Word || type == TFieldType::AutoInc;
}

std::string format1(std::string_view pattern, std::string_view a) {
    std::string out;
    const size_t at = pattern.find("%s");
    out.append(pattern.substr(0, at)).append(a).append(pattern.substr(at + 2));
    return out;
}

VembaError invalidInteger(std::string_view text, const TField& field) {
    return VembaError("'" + std::string(text) + "' is not a valid integer value for field '" +
                      field.DisplayName() + "'");
}

VembaError indexError(int index) {
    return VembaError("List index out of bounds (" + std::to_string(index) + ")");
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// A whole decimal number with an optional sign; blanks around it are allowed. Nothing for
// anything else, including numbers outside the 32-bit range.
std::optional<std::int32_t> parseInteger(std::string_view text) {
    text = trimmed(text);
    const bool plus = !text.empty() && text.front() == '+';
    if (plus)
        text.remove_prefix(1);
    if (text.empty() || (plus && text.front() == '-'))
        return std::nullopt;
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

bool asciiEqualIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[i]);
        if (ca != cb && (ca | 0x20) != (cb | 0x20))
            return false;
        if (ca != cb && ((ca | 0x20) < 'a' || (ca | 0x20) > 'z'))
            return false;
    }
    return true;
}

bool namesEqual(std::string_view a, std::string_view b) {
    if (asciiEqualIgnoringCase(a, b))
        return true;
    // Accented letters: the letters must be the same, their case may differ. A full collation
    // comparison would also equate texts such as "ccs" and "cscs", which no user means as one
    // name.
    return fromTableText(a).compare(fromTableText(b), Qt::CaseInsensitive) == 0;
}
} // namespace memtable

using namespace memtable;

// ---- Fields, events, values and changes of the working copy --------------------------

TField* TMemTable::Impl::find(std::string_view fieldName) const {
    for (const auto& f : fields)
        if (asciiEqualIgnoringCase(f->FieldName(), fieldName))
            return f.get();
    for (const auto& f : fields)
        if (namesEqual(f->FieldName(), fieldName))
            return f.get();
    return nullptr;
}

TField& TMemTable::Impl::byName(std::string_view fieldName) const {
    if (TField* f = find(fieldName))
        return *f;
    fail(format1("Field '%s' not found", fieldName));
}

// -- observers and events
void TMemTable::Impl::notify(TableObserver::Change change) {
    if (disabled == 0)
        tellObservers([&](TableObserver& o) { o.tableChanged(self, change); });
}

// Asked also while controls are disabled: disabling stops refreshes, and an edit box's
// typing must still reach the record. A record a load began holds a line of the file,
// which no edit box shows, so nothing is asked for it.
void TMemTable::Impl::askForEdits() {
    if (!fromLoader)
        tellObservers([&](TableObserver& o) { o.updateRecord(self); });
}

// Observers may detach while being told; their entries are cleared then and removed here.
void TMemTable::Impl::endNotifying() {
    if (--notifying == 0)
        std::erase(observers, nullptr);
}

void TMemTable::Impl::fire(const std::function<void(TMemTable&)>& event) {
    if (!event)
        return;
    // A handler may assign another handler to its own event.
    const auto handler = event;
    handler(self);
}

// -- values
StoredValue TMemTable::Impl::stored(std::uint32_t slot, int field) const {
    const std::string_view rec = store.bytes(slot);
    const char* p = rec.data();
    for (int i = 0;; ++i) {
        const std::uint32_t tag = takeTag(p);
        const bool integer = integerField[size_t(i)];
        if (i == field) {
            StoredValue v;
            if (tag == 0)
                return v;
            v.null = false;
            if (integer)
                std::memcpy(&v.number, p, 4);
            else
                v.text = std::string_view(p, tag - 1);
            return v;
        }
        if (tag != 0)
            p += integer ? 4 : tag - 1;
    }
}

TValue TMemTable::Impl::toValue(const StoredValue& v, bool integer) {
    if (v.null)
        return std::monostate();
    if (integer)
        return v.number;
    return std::string(v.text);
}

// The value a field shows now: of the working copy while editing, else of the current
// record; null when there is none.
StoredValue TMemTable::Impl::shown(int field) const {
    if (editing()) {
        const WorkValue& w = work[size_t(field)];
        return StoredValue{w.null, w.number, w.text};
    }
    if (!hasCurrent())
        return {};
    return stored(currentSlot(), field);
}

TMemTable::Impl::WorkValue& TMemTable::Impl::writable(int field) {
    if (!editing())
        fail(NotEditModeMessage);
    return work[size_t(field)];
}

void TMemTable::Impl::changed() {
    modified = true;
    notify(TableObserver::Change::Record);
}

void TMemTable::Impl::setNull(int field) {
    writable(field).null = true;
    changed();
}

void TMemTable::Impl::setNumber(int field, std::int32_t number) {
    WorkValue& w = writable(field);
    if (integerField[size_t(field)]) {
        w.null = false;
        w.number = number;
        changed();
    } else {
        setText(field, std::to_string(number));
    }
}

void TMemTable::Impl::setText(int field, std::string_view text) {
    WorkValue& w = writable(field);
    const TField& f = *fields[size_t(field)];
    if (integerField[size_t(field)]) {
        if (trimmed(text).empty()) {
            w.null = true;
        } else {
            const auto number = parseInteger(text);
            if (!number)
                throw invalidInteger(text, f);
            w.null = false;
            w.number = *number;
        }
    } else {
        // Size counts characters; a longer text is cut after its last whole character.
        text = text.substr(0, text.find('\0'));
        text = text.substr(0, utf8PrefixBytes(text, size_t(f.Size())));
        w.null = false;
        w.text.assign(text);
    }
    changed();
}

void TMemTable::Impl::resetWork() {
    work.resize(fields.size());
    for (WorkValue& w : work)
        w.null = true;
    modified = false;
}

void TMemTable::Impl::loadWork(std::uint32_t slot) {
    resetWork();
    for (size_t i = 0; i < fields.size(); ++i) {
        const StoredValue v = stored(slot, int(i));
        WorkValue& w = work[i];
        w.null = v.null;
        w.number = v.number;
        if (!v.null && !integerField[i])
            w.text.assign(v.text);
    }
}

const std::string& TMemTable::Impl::encodeWork() {
    encoded.clear();
    for (size_t i = 0; i < fields.size(); ++i) {
        const WorkValue& w = work[i];
        if (w.null) {
            putTag(encoded, 0);
        } else if (integerField[i]) {
            putTag(encoded, 1);
            char bytes[4];
            std::memcpy(bytes, &w.number, 4);
            encoded.append(bytes, 4);
        } else {
            putTag(encoded, std::uint32_t(w.text.size()) + 1);
            encoded.append(w.text);
        }
    }
    return encoded;
}

// -- cursor
void TMemTable::Impl::settle() {
    bof = eof = count() == 0;
    pos = std::clamp(pos, 0, std::max(0, count() - 1));
}

int TMemTable::Impl::positionOf(std::uint32_t slot) const {
    const size_t at = order().find(slot);
    return at == order().size() ? -1 : int(at);
}

void TMemTable::Impl::scrolled() {
    notify(TableObserver::Change::Scroll);
    fire(self.AfterScroll);
}

// -- changes
void TMemTable::Impl::beginNew(NewRecord kind) {
    newRecord = kind;
    fromLoader = loading > 0;
    hadCurrent = count() > 0;
    changePos = kind == NewRecord::Append ? count() : (hadCurrent ? pos : 0);
    resetWork();
    state = TDataSetState::Insert;
    notify(TableObserver::Change::State);
    scrolled();
}

// Finishes a pending change the way navigation does: a changed working copy is posted,
// an untouched one dropped.
void TMemTable::Impl::finishPending() {
    if (!editing())
        return;
    if (modified)
        self.Post();
    else
        drop();
}

// Drops the working copy without an event; after an Insert the record that was current
// before is current again.
void TMemTable::Impl::drop() {
    const bool wasInsert = state == TDataSetState::Insert;
    state = TDataSetState::Browse;
    modified = false;
    if (wasInsert)
        pos = changePos;
    settle();
    notify(TableObserver::Change::State);
    notify(wasInsert ? TableObserver::Change::Scroll : TableObserver::Change::Record);
}

// The new place is found before anything changes, so a failing comparison leaves the
// table as it was. It is counted with the record still in the order.
void TMemTable::Impl::storeEdit() {
    const bool moves = sort && !loading && compareToWork(editSlot) != 0;
    size_t from = 0;
    size_t to = 0;
    if (moves) {
        from = sortOrder.find(editSlot);
        to = sortedPlace();
        if (to > from)
            --to;
    }
    store.replace(editSlot, encodeWork());
    if (!moves)
        return;
    sortOrder.erase(from);
    sortOrder.insert(to, editSlot);
}

void TMemTable::Impl::storeNew() {
    // The place in the sort order is found before the record is stored: it is the same,
    // and the comparisons then never meet the new record itself.
    const size_t sortAt = sort && !loading ? sortedPlace() : sortOrder.size();
    const std::uint32_t slot = store.add(encodeWork());
    if (newRecord == NewRecord::Insert && !sort && hadCurrent)
        rowOrder.insert(size_t(changePos), slot);
    else
        rowOrder.push_back(slot);
    if (sort)
        sortOrder.insert(sortAt, slot);
}

void TMemTable::Impl::removeCurrent() {
    const std::uint32_t slot = currentSlot();
    order().erase(size_t(pos));
    if (sort)
        rowOrder.erase(rowOrder.find(slot));
    store.remove(slot);
}

void TMemTable::Impl::discardRecords() {
    store.clear();
    rowOrder.clear();
    sortOrder.clear();
    pos = 0;
    bof = eof = true;
}

void TMemTable::Impl::rebuildRowOrder() {
    std::vector<std::uint32_t> slots;
    slots.reserve(store.count());
    for (std::uint32_t slot = 0; slot < store.slotCount(); ++slot)
        if (store.holds(slot))
            slots.push_back(slot);
    rowOrder.assign(slots);
}
