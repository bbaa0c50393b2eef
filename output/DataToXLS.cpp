/*
 * Writes a table as a single BIFF worksheet through TBiffFile. BeginExport creates the writer on
 * the export's stream and writes the fonts, the dimensions, the optional title and note, and the
 * header row. Each WriteRecord call writes one cell per saved column. EndExport closes the writer
 * and keeps its replaced-character count. row_ is shared by these steps and holds the sheet row
 * the next write goes to. AbortExport drops the writer without closing it.
 */
#include "output/DataToXLS.h"

namespace {

// DIMENSIONS claims these whatever the sheet holds; readers size the sheet from its cells.
constexpr int DimensionRows = 1025;
constexpr int DimensionColumns = 4;

// Left breaks out of the switch, so it shares the fallback return with any value the switch does
// not name.
TCellAttribute alignmentFlag(TxlAlignment alignment) {
    switch (alignment) {
    case TxlAlignment::Right:
        return caRight;
    case TxlAlignment::Center:
        return caCenter;
    case TxlAlignment::Left:
        break;
    }
    return caLeft;
}

} // namespace

// The listed integer-like types give integer cells and the listed decimal types give double cells;
// every other field type falls to a text label.
TCellType cellTypeOf(TFieldType type) {
    switch (type) {
    case TFieldType::SmallInt:
    case TFieldType::Integer:
    case TFieldType::Word:
    case TFieldType::Bytes:
    case TFieldType::AutoInc:
        return TCellType::ctInteger;
    case TFieldType::Boolean:
        return TCellType::ctBoolean;
    case TFieldType::Float:
    case TFieldType::Currency:
    case TFieldType::BCD:
        return TCellType::ctDouble;
    default:
        return TCellType::ctLabel;
    }
}

void TxlColumn::AssignField(const TField& field) {
    TExportField::AssignField(field);
    Title = field.DisplayName();
    // Only a right-aligned field keeps its alignment; any other field alignment becomes Left, so
    // Center is reached only by setting it directly.
    Alignment = field.Alignment() == TAlignment::Right ? TxlAlignment::Right : TxlAlignment::Left;
    ColWidth = 0;
    DataType = cellTypeOf(field.DataType());
}

TDataToXLS::TDataToXLS() {
    Title.Font.Bold = true;
    Header.Font.Bold = true;
}

TDataToXLS::~TDataToXLS() = default;

void TDataToXLS::CheckDataSet() const {
    TDataExport::CheckDataSet();
    // The count is the records plus one header row plus an optional title row. With a title, 65535
    // records give 65537 rows and are refused; without one they give 65536 and fit.
    const int rows = DataSet()->RecordCount() + 1 + (Title.Text.empty() ? 0 : 1);
    if (rows > MaxRows)
        throw VembaError(TooManyRowsMessage);
}

void TDataToXLS::BeginExport() {
    TDataExport::BeginExport();
    writer_ = std::make_unique<TBiffFile>(*Stream());
    row_ = 0;
    replaced_ = 0;
    // The title and header labels below use caFont2 and caFont3, so this order pairs them with the
    // second and third fonts written.
    writer_->WriteFont(Detail.Font);
    writer_->WriteFont(Title.Font);
    writer_->WriteFont(Header.Font);
    writer_->WriteDimensions(0, DimensionRows, 0, DimensionColumns);
    if (!Title.Text.empty()) {
        writer_->WriteLabel(0, 0, {caFont2}, Title.Text);
        row_ = 1;
    }
    // Cell (0,0) is the title cell when there is one, otherwise the first header cell.
    if (!Comment.empty())
        writer_->WriteNote(0, 0, Comment);
    // Only saved columns advance this counter, so the sheet's columns stay contiguous while
    // unsaved ones are skipped.
    int column = 0;
    for (int i = 0; i < Columns.Count(); ++i) {
        const TxlColumn& item = Columns[i];
        if (!item.Save)
            continue;
        if (item.ColWidth > 0)
            writer_->WriteColWidth(column, item.ColWidth);
        writer_->WriteLabel(row_, column, {caFont3}, item.Title);
        ++column;
    }
    // After the header, row_ is 1 without a title and 2 with one.
    ++row_;
}

void TDataToXLS::WriteRecord() {
    TMemTable& table = *DataSet();
    int column = 0;
    for (int i = 0; i < Columns.Count(); ++i) {
        const TxlColumn& item = Columns[i];
        if (!item.Save)
            continue;
        const TValue value = table.FieldByName(item.DataField).Value();
        writer_->WriteCell(row_, column, {alignmentFlag(item.Alignment)}, item.DataType, value);
        ++column;
    }
    ++row_;
}

void TDataToXLS::EndExport() {
    // Replaced is read only after Close, and the writer is released before the base class ends the
    // export.
    writer_->Close();
    replaced_ = writer_->Replaced();
    writer_.reset();
    TDataExport::EndExport();
}

void TDataToXLS::AbortExport() {
    // The writer is dropped without Close, so its replaced count is not taken.
    writer_.reset();
    TDataExport::AbortExport();
}
