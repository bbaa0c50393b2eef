/*
 * Implements the in-memory table and its fields on top of a private Impl, d, which holds the
 * records, the orders, the cursor and the state. A TField reads through d->shown, which gives the
 * working copy during Edit and Insert and the current record otherwise, and it writes through
 * d->setText, setNumber and setNull. The navigation operations (First, Next, SetRecNo, Locate,
 * GotoBookmark) call requireActive and finishPending before they set pos, a 0-based position in
 * the current order, along with the bof and eof flags. Changes are reported to observers through
 * d->notify and to event handlers through d->fire.
 */
#include "data/MemTableImpl.h"

#include <utility>

using namespace memtable;

// ---- TField ----------------------------------------------------------------------------

TField::TField(TMemTable& table, int index, std::string name, TFieldType type, int size)
    : table_(table)
    , index_(index)
    , name_(std::move(name))
    , type_(type)
    , size_(storedAsInteger(type) ? 0 : size) {}

TAlignment TField::Alignment() const {
    return storedAsInteger(type_) ? TAlignment::Right : TAlignment::Left;
}

void TField::SetDisplayLabel(std::string label) {
    label_ = label == name_ ? std::string() : std::move(label);
}

int TField::DisplayWidth() const {
    if (width_ != 0)
        return width_;
    // With no width set, an integer field shows 10 wide and a string field as wide as its size, so
    // a String of size 255 gives 255.
    return storedAsInteger(type_) ? 10 : size_;
}

std::string TField::AsString() const {
    const StoredValue v = table_.d->shown(index_);
    if (v.null)
        return {};
    // Null reads as empty text, like an empty string; only IsNull tells the two apart.
    return storedAsInteger(type_) ? std::to_string(v.number) : std::string(v.text);
}

void TField::SetAsString(std::string_view text) {
    table_.d->setText(index_, text);
}

std::int32_t TField::AsInteger() const {
    const StoredValue v = table_.d->shown(index_);
    if (v.null)
        return 0;
    // A null value gives 0. A text field is parsed, so "12" gives 12, while "abc" throws "'abc' is
    // not a valid integer value".
    if (storedAsInteger(type_))
        return v.number;
    const auto number = parseInteger(v.text);
    if (!number)
        throw VembaError("'" + std::string(v.text) + "' is not a valid integer value");
    return *number;
}

void TField::SetAsInteger(std::int32_t value) {
    table_.d->setNumber(index_, value);
}

TValue TField::Value() const {
    return TMemTable::Impl::toValue(table_.d->shown(index_), storedAsInteger(type_));
}

void TField::SetValue(const TValue& value) {
    // A null (monostate) value clears the field to null.
    if (const auto* number = std::get_if<std::int32_t>(&value))
        SetAsInteger(*number);
    else if (const auto* text = std::get_if<std::string>(&value))
        SetAsString(*text);
    else
        Clear();
}

bool TField::IsNull() const {
    return table_.d->shown(index_).null;
}

void TField::Clear() {
    table_.d->setNull(index_);
}

// ---- TMemTable -------------------------------------------------------------------------

TMemTable::TMemTable(std::string name, Collation collation)
    : d(std::make_unique<Impl>(*this, std::move(name), std::move(collation))) {}

TMemTable::~TMemTable() = default;

const std::string& TMemTable::Name() const {
    return d->name;
}

TField& TMemTable::AddField(std::string name, TFieldType type, int size, std::string label) {
    if (d->state != TDataSetState::Inactive)
        d->fail(OpenMessage);
    // The new field's index is its position in the list, so Fields(i).Index() is i.
    const int index = int(d->fields.size());
    std::unique_ptr<TField> field(new TField(*this, index, std::move(name), type, size));
    field->SetDisplayLabel(std::move(label));
    d->fields.push_back(std::move(field));
    // integerField runs parallel to fields, one flag per index; ValueAt, TextAt and EveryText read
    // this flag, not the field's type.
    d->integerField.push_back(storedAsInteger(type));
    return *d->fields.back();
}

void TMemTable::ClearFields() {
    if (d->state != TDataSetState::Inactive)
        d->fail(OpenMessage);
    // Both vectors are cleared together, so they stay in step.
    d->fields.clear();
    d->integerField.clear();
}

int TMemTable::FieldCount() const {
    return int(d->fields.size());
}

TField& TMemTable::Fields(int index) const {
    if (index < 0 || index >= FieldCount())
        throw indexError(index);
    return *d->fields[size_t(index)];
}

TField& TMemTable::FieldByName(std::string_view name) const {
    return d->byName(name);
}

TField* TMemTable::FindField(std::string_view name) const {
    return d->find(name);
}

std::vector<TIndexDef>& TMemTable::IndexDefs() {
    return d->indexDefs;
}

const std::vector<TIndexDef>& TMemTable::IndexDefs() const {
    return d->indexDefs;
}

void TMemTable::Open() {
    // Opening an open table does nothing; otherwise it starts with no records and no sort.
    if (d->state != TDataSetState::Inactive)
        return;
    d->discardRecords();
    d->sort.reset();
    d->state = TDataSetState::Browse;
    d->notify(TableObserver::Change::Active);
}

void TMemTable::Close() {
    if (d->state == TDataSetState::Inactive)
        return;
    d->modified = false;
    d->discardRecords();
    d->sort.reset();
    d->state = TDataSetState::Inactive;
    d->notify(TableObserver::Change::Active);
}

bool TMemTable::Active() const {
    return d->state != TDataSetState::Inactive;
}

void TMemTable::EmptyTable() {
    // Because of the QuietControls guard, observers get a single DataSet refresh at the end rather
    // than one per discarded record.
    d->requireActive();
    d->finishPending();
    QuietControls quiet(*this);
    d->discardRecords();
}

void TMemTable::SortOn(std::string_view fieldList, TOptions options) {
    // Unlike most operations, a closed table makes SortOn return silently instead of throwing.
    if (!Active())
        return;
    fieldList = trimmed(fieldList);
    std::optional<Impl::SortSpec> sortDef;
    // An empty list after trimming leaves sortDef empty, which removes the sort and returns to the
    // row order. The list is parsed before finishPending, so a bad list throws before any pending
    // work is touched.
    if (!fieldList.empty())
        sortDef = d->parseSortFields(fieldList, options);
    d->finishPending();
    const bool hadCurrent = d->hasCurrent();
    // The current record's slot is kept, so the same record stays current after the reorder.
    const std::uint32_t current = hadCurrent ? d->currentSlot() : 0;
    std::optional<Impl::SortSpec> oldSort = std::exchange(d->sort, std::move(sortDef));
    OrderList oldOrder = std::exchange(d->sortOrder, {});
    if (d->sort) {
        try {
            d->rebuildSortOrder();
        } catch (...) {
            // A failed rebuild puts back the old sort and order before rethrowing, leaving the
            // table as it was.
            d->sort = std::move(oldSort);
            d->sortOrder = std::move(oldOrder);
            throw;
        }
    }
    d->notify(TableObserver::Change::DataSet);
    if (!hadCurrent) {
        First();
        return;
    }
    // positionOf finds where the remembered record now sits in the new order.
    d->pos = d->positionOf(current);
    d->bof = d->eof = false;
    d->notify(TableObserver::Change::Scroll);
}

bool TMemTable::Sorted() const {
    return d->sort.has_value();
}

void TMemTable::First() {
    d->requireActive();
    d->finishPending();
    d->pos = 0;
    d->bof = true;
    // On an empty table, both bof and eof are set.
    d->eof = d->count() == 0;
    d->scrolled();
}

void TMemTable::Next() {
    d->requireActive();
    d->finishPending();
    if (d->eof)
        return;
    d->bof = false;
    // At the last record, eof is set but pos stays put. With 3 records and pos 2, Next gives eof
    // true and pos 2.
    if (d->pos + 1 < d->count())
        ++d->pos;
    else
        d->eof = true;
    d->scrolled();
}

bool TMemTable::Eof() const {
    // A closed table reports Eof and Bof as true, so a loop that runs until Eof ends at once.
    return !Active() || d->eof;
}

bool TMemTable::Bof() const {
    return !Active() || d->bof;
}

int TMemTable::RecordCount() const {
    d->requireActive();
    return d->count();
}

int TMemTable::RecNo() const {
    return d->hasCurrent() ? d->pos + 1 : -1;
}

void TMemTable::SetRecNo(int recNo) {
    d->requireActive();
    d->finishPending();
    // A recNo outside 1..count, such as 0 or count+1, is ignored, even though pending work has
    // already been finished.
    if (recNo < 1 || recNo > d->count())
        return;
    d->pos = recNo - 1;
    d->bof = d->eof = false;
    d->scrolled();
}

bool TMemTable::IsEmpty() const {
    return !Active() || d->count() == 0;
}

bool TMemTable::Locate(std::string_view fieldName, const TValue& value, TOptions options) {
    d->requireActive();
    const TField& field = d->byName(fieldName);
    // The field lookup and makeSearch run before finishPending, so an unknown field throws before
    // any pending work is finished.
    const Impl::Search search = d->makeSearch(field, value, options);
    d->finishPending();
    // Null matches nothing, and neither does a number spelled as empty text.
    if (isNull(value) || (search.integer && !search.partial && trimmed(search.text).empty()))
        return false;
    const std::optional<int> found = d->locate(search);
    if (!found)
        return false;
    d->pos = *found;
    d->bof = d->eof = false;
    d->scrolled();
    return true;
}

TBookmark TMemTable::GetBookmark() const {
    // With no current record the result is the null bookmark, id 0.
    if (!d->hasCurrent())
        return {};
    return d->bookmarkOf(d->currentSlot());
}

void TMemTable::FreeBookmark(TBookmark& bookmark) {
    // Only the caller's copy is reset; the table keeps nothing per bookmark.
    bookmark = TBookmark{};
}

void TMemTable::GotoBookmark(const TBookmark& bookmark) {
    if (bookmark.isNull())
        return;
    d->requireActive();
    // The low 32 bits hold the slot and the high 32 bits the serial. For example, id
    // 0x0000000500000003 gives slot 3 and serial 5. A slot that now holds a later record has a
    // different serial, so the bookmark is ignored.
    const auto slot = std::uint32_t(bookmark.id & 0xFFFFFFFFu);
    const auto serial = std::uint32_t(bookmark.id >> 32);
    auto valid = [&] { return d->store.holds(slot) && d->store.serial(slot) == serial; };
    if (!valid())
        return;
    // The check is repeated after finishPending, so the slot used below is one the store holds at
    // that point.
    d->finishPending();
    if (!valid())
        return;
    d->pos = d->positionOf(slot);
    d->bof = d->eof = false;
    d->scrolled();
}

void TMemTable::Insert() {
    d->requireActive();
    d->finishPending();
    d->beginNew(Impl::NewRecord::Insert);
}

void TMemTable::Append() {
    d->requireActive();
    d->finishPending();
    d->beginNew(Impl::NewRecord::Append);
}

void TMemTable::Edit() {
    d->requireActive();
    // Calling Edit while already editing does nothing, and on an empty table Edit becomes Insert.
    if (d->editing())
        return;
    if (d->count() == 0) {
        Insert();
        return;
    }
    // The edited slot and its position are remembered for Post. fromLoader false marks the record
    // as one edited outside a load, and loadWork copies the record into the working copy.
    d->editSlot = d->currentSlot();
    d->changePos = d->pos;
    d->fromLoader = false;
    d->loadWork(d->editSlot);
    d->state = TDataSetState::Edit;
    d->notify(TableObserver::Change::State);
}

void TMemTable::Post() {
    d->requireActive();
    if (!d->editing())
        d->fail(NotEditingMessage);
    // Observers write their text into the working copy here. If editing has ended by the time they
    // return, Post returns without storing.
    d->askForEdits();
    if (!d->editing())
        return;
    if (d->state == TDataSetState::Edit)
        d->storeEdit();
    else
        d->storeNew();
    d->state = TDataSetState::Browse;
    d->modified = false;
    // The cursor goes back to the position the change started from, then settle runs. The
    // notifications follow in this order: DataSet, then State, then AfterPost.
    d->pos = d->changePos;
    d->settle();
    d->bof = d->eof = false;
    d->notify(TableObserver::Change::DataSet);
    d->notify(TableObserver::Change::State);
    d->fire(AfterPost);
}

void TMemTable::Cancel() {
    if (!d->editing())
        return;
    // AfterScroll is fired only when a dropped Insert leaves the cursor on another record.
    const bool wasInsert = d->state == TDataSetState::Insert;
    d->drop();
    if (wasInsert)
        d->fire(AfterScroll);
}

void TMemTable::Delete() {
    d->requireActive();
    // Deleting during Insert cancels the new record instead of removing a stored one.
    if (d->state == TDataSetState::Insert) {
        Cancel();
        return;
    }
    if (d->count() == 0)
        d->fail(EmptyMessage);
    // A pending Edit is left without storing, so its changes are lost along with the record.
    if (d->state == TDataSetState::Edit) {
        d->state = TDataSetState::Browse;
        d->modified = false;
        d->notify(TableObserver::Change::State);
    }
    d->removeCurrent();
    d->settle();
    d->notify(TableObserver::Change::DataSet);
    d->fire(AfterDelete);
    d->scrolled();
}

TDataSetState TMemTable::State() const {
    return d->state;
}

bool TMemTable::Modified() const {
    // In Browse this is always false, whatever the flag holds.
    return d->editing() && d->modified;
}

TValue TMemTable::FieldValue(std::string_view fieldName) const {
    return FieldByName(fieldName).Value();
}

void TMemTable::SetFieldValue(std::string_view fieldName, const TValue& value) {
    FieldByName(fieldName).SetValue(value);
}

TValue TMemTable::ValueAt(int row, int fieldIndex) const {
    d->requireActive();
    if (row < 0 || row >= d->count())
        throw tableError(*this, "List index out of bounds (" + std::to_string(row) + ")");
    if (fieldIndex < 0 || fieldIndex >= FieldCount())
        throw indexError(fieldIndex);
    // The row is a position in the current order (the sort order when there is one), which order()
    // maps to a storage slot.
    const StoredValue v = d->stored(d->order()[size_t(row)], fieldIndex);
    return Impl::toValue(v, d->integerField[size_t(fieldIndex)]);
}

std::optional<std::string_view> TMemTable::TextAt(int row, int fieldIndex) const {
    d->requireActive();
    if (row < 0 || row >= d->count())
        throw tableError(*this, "List index out of bounds (" + std::to_string(row) + ")");
    if (fieldIndex < 0 || fieldIndex >= FieldCount())
        throw indexError(fieldIndex);
    // An integer field gives nullopt just as a null does, so the caller falls back to ValueAt.
    if (d->integerField[size_t(fieldIndex)])
        return std::nullopt;
    const StoredValue v = d->stored(d->order()[size_t(row)], fieldIndex);
    return v.null ? std::nullopt : std::optional<std::string_view>(v.text);
}

bool TMemTable::EveryText(const std::vector<int>& fieldIndexes,
                          const std::function<bool(std::string_view)>& test) const {
    d->requireActive();
    // Every index is checked before any record is visited, so a bad index throws even on an empty
    // table.
    for (const int field : fieldIndexes)
        if (field < 0 || field >= FieldCount())
            throw indexError(field);
    for (const std::uint32_t slot : d->rowOrder.toVector())
        for (const int field : fieldIndexes) {
            // Integer fields are skipped and null texts pass; the walk stops at the first text
            // that fails the test.
            if (d->integerField[size_t(field)])
                continue;
            const StoredValue v = d->stored(slot, field);
            if (!v.null && !test(v.text))
                return false;
        }
    return true;
}

TBookmark TMemTable::BookmarkAt(int row) const {
    d->requireActive();
    if (row < 0 || row >= d->count())
        throw tableError(*this, "List index out of bounds (" + std::to_string(row) + ")");
    return d->bookmarkOf(d->order()[size_t(row)]);
}

void TMemTable::DisableControls() {
    // Disabling nests. With two DisableControls calls, the first EnableControls sends nothing and
    // the second sends DataSet.
    ++d->disabled;
}

void TMemTable::EnableControls() {
    // An extra EnableControls at zero is ignored, so the count never goes below zero.
    if (d->disabled == 0)
        return;
    if (--d->disabled == 0)
        d->notify(TableObserver::Change::DataSet);
}

bool TMemTable::ControlsDisabled() const {
    return d->disabled > 0;
}

void TMemTable::AddObserver(TableObserver* observer) {
    // A null observer and one already added are ignored.
    if (observer &&
        std::find(d->observers.begin(), d->observers.end(), observer) == d->observers.end())
        d->observers.push_back(observer);
}

void TMemTable::RemoveObserver(TableObserver* observer) {
    const auto it = std::find(d->observers.begin(), d->observers.end(), observer);
    if (it == d->observers.end())
        return;
    // While observers are being notified, the entry is set to nullptr rather than erased, so the
    // vector being walked keeps its size.
    if (d->notifying > 0)
        *it = nullptr;
    else
        d->observers.erase(it);
}

void TMemTable::BeginLoad() {
    DisableControls();
    ++d->loading;
}

void TMemTable::FinishLoad() {
    // BeginLoad's disabling lasts until the orders are rebuilt, however this is left; then the
    // controls get their one refresh.
    QuietControls quiet(*this);
    EnableControls();
    // loading never drops below zero, even when FinishLoad is called without a matching BeginLoad.
    d->loading = std::max(0, d->loading - 1);
    // A closed table gets no rebuild, but the guard still enables its controls.
    if (!Active())
        return;
    d->finishPending();
    // The sort order is rebuilt from the row order, so the row order has to be rebuilt first.
    d->rebuildRowOrder();
    if (d->sort)
        d->rebuildSortOrder();
    First();
}

VembaError tableError(const TMemTable& table, std::string_view message) {
    // The table's name comes first, so a table named "Tbl" gives "Tbl: <message>".
    return VembaError(table.Name() + ": " + std::string(message));
}
