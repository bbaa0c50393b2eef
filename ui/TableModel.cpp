/*
 * A Qt table model that shows a TMemTable's records: it registers itself as the table's observer,
 * maps each GridColumn to a field index by name, and caches the row count between resets. Views
 * read cell values live from the table through those cached indices. The table's notifications
 * choose the update: activation or a new data set rebuild the whole model, a record change
 * repaints one row, and a scroll or state change only emits currentRecordChanged.
 */
#include "ui/TableModel.h"

#include "platform/TableText.h"

#include <QBrush>

TableModel::TableModel(QObject* parent)
    : QAbstractTableModel(parent) {}

// Unregistering here stops the table from calling tableChanged on a destroyed model.
TableModel::~TableModel() {
    if (table_)
        table_->RemoveObserver(this);
}

// Passing the current table again returns without a reset; otherwise the observer moves from the
// old table to the new one before the rebuild, so the old table's changes stop reaching this
// model.
void TableModel::setTable(TMemTable* table) {
    if (table == table_)
        return;
    if (table_)
        table_->RemoveObserver(this);
    table_ = table;
    if (table_)
        table_->AddObserver(this);
    rebuild();
}

void TableModel::setColumns(std::vector<GridColumn> columns) {
    // Columns are swapped inside a reset because fieldIndex_ and rows_ must match the new columns_
    // before any view queries the model again.
    beginResetModel();
    columns_ = std::move(columns);
    bindFields();
    rows_ = liveRowCount();
    endResetModel();
    Q_EMIT currentRecordChanged();
}

void TableModel::setColumnColor(int column, const QColor& color) {
    if (column < 0 || column >= columnCount())
        return;
    columns_[size_t(column)].Color = color;
    // With no rows there is no valid range to report, so only the stored colour changes.
    if (rows_ > 0)
        Q_EMIT dataChanged(index(0, column), index(rows_ - 1, column), {Qt::BackgroundRole});
}

const TField* TableModel::field(int column) const {
    if (!table_ || !table_->Active() || column < 0 || column >= columnCount())
        return nullptr;
    // A column whose name bindFields could not find keeps -1, and an index past FieldCount can be
    // left over after the fields changed; both give nullptr.
    const int fieldIndex = fieldIndex_[size_t(column)];
    if (fieldIndex < 0 || fieldIndex >= table_->FieldCount())
        return nullptr;
    return &table_->Fields(fieldIndex);
}

int TableModel::currentRow() const {
    if (!table_ || !table_->Active() || table_->State() == TDataSetState::Insert)
        return -1;
    // RecNo counts from 1, so RecNo 3 is row 2. During Insert the new record is not among the
    // cached rows, so no row is current.
    const int row = table_->RecNo() - 1;
    return row >= 0 && row < rows_ ? row : -1;
}

int TableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int TableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant TableModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    switch (role) {
    case Qt::DisplayRole: {
        const TField* f = field(index.column());
        return f ? displayValue(index.row(), f->Index()) : QVariant();
    }
    case Qt::TextAlignmentRole: {
        const TField* f = field(index.column());
        // Only right-aligned fields are aligned right; unbound columns and all other fields are
        // aligned left.
        const Qt::Alignment horizontal =
            f && f->Alignment() == TAlignment::Right ? Qt::AlignRight : Qt::AlignLeft;
        return QVariant::fromValue(horizontal | Qt::AlignVCenter);
    }
    case Qt::BackgroundRole: {
        const QColor& color = columns_[size_t(index.column())].Color;
        return color.isValid() ? QVariant(QBrush(color)) : QVariant();
    }
    default:
        return {};
    }
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= columnCount())
        return {};
    const GridColumn& column = columns_[size_t(section)];
    // The title comes from the column's own Title first, then from the bound field's display name,
    // and finally from the field name itself when no field was found.
    if (!column.Title.empty())
        return fromTableText(column.Title);
    if (const TField* f = field(section))
        return fromTableText(f->DisplayName());
    return fromTableText(column.FieldName);
}

Qt::ItemFlags TableModel::flags(const QModelIndex& index) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void TableModel::tableChanged(TMemTable& table, Change change) {
    (void)table;
    switch (change) {
    case Change::Active:
    case Change::DataSet:
        rebuild();
        break;
    case Change::Record:
        currentRowChanged();
        break;
    case Change::Scroll:
    case Change::State:
        Q_EMIT currentRecordChanged();
        break;
    }
}

// Records may have come, gone or been reordered anywhere, and a load may have replaced the
// fields, so everything is asked again; views query only what they show.
void TableModel::rebuild() {
    beginResetModel();
    bindFields();
    rows_ = liveRowCount();
    endResetModel();
    Q_EMIT currentRecordChanged();
}

void TableModel::bindFields() {
    // Every entry starts at -1, so fieldIndex_ always has one entry per column, even when no table
    // is set or a name is not found.
    fieldIndex_.assign(columns_.size(), -1);
    if (!table_)
        return;
    for (size_t i = 0; i < columns_.size(); ++i)
        if (const TField* f = table_->FindField(columns_[i].FieldName))
            fieldIndex_[i] = f->Index();
}

int TableModel::liveRowCount() const {
    return table_ && table_->Active() ? table_->RecordCount() : 0;
}

// The row being edited shows its working copy, as the edit boxes change it. Between a change
// behind disabled controls and the refresh that follows, rows or fields may be gone: those
// cells stay empty.
QVariant TableModel::displayValue(int row, int fieldIndex) const {
    if (!table_->Active() || row >= table_->RecordCount() || fieldIndex >= table_->FieldCount())
        return {};
    // While the table is in Edit, the current row reads the field's working copy; for example,
    // with RecNo 5 row 4 shows Fields(i).Value(), and every other row reads the stored ValueAt.
    const TValue value = table_->State() == TDataSetState::Edit && row == table_->RecNo() - 1
                             ? table_->Fields(fieldIndex).Value()
                             : table_->ValueAt(row, fieldIndex);
    if (const auto* number = std::get_if<std::int32_t>(&value))
        return QString::number(*number);
    if (const auto* text = std::get_if<std::string>(&value))
        return fromTableText(*text);
    // Values other than a 32-bit integer or a string, null among them, leave the cell empty.
    return {};
}

void TableModel::currentRowChanged() {
    const int row = currentRow();
    // When no row is current, or there are no columns, nothing is emitted; otherwise every column
    // of the row repaints its display text.
    if (row < 0 || columns_.empty())
        return;
    Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1), {Qt::DisplayRole});
}
