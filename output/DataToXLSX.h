#pragma once

#include "output/DataToXLS.h"

#include <QString>
#include <memory>
#include <string>

// Writes a table as an Office Open XML workbook of one sheet, laid out as TDataToXLS lays out
// its worksheet: an optional title row, a header row of the saved columns' titles, one row per
// record, the same fonts, alignments and column widths. Unlike the worksheet it keeps every
// character (the cells hold Unicode) and every number whole, and a sheet holds a million rows.
//
// The workbook is assembled in a temporary file and then copied onto the export's device, so
// ExportToFile replaces a file only with a complete workbook. With SOURCE_DATE_EPOCH set the
// workbook's creation time is that moment and two exports of a table are the same bytes.
class TDataToXLSX : public TDataExport {
public:
    static constexpr int MaxRows = 1048576;
    static constexpr const char* TooManyRowsMessage =
        "Az Excel munkafüzetbe legfeljebb 1048576 sor fér.";
    // Longer texts are cut: a cell holds no more UTF-16 code units.
    static constexpr int MaxText = 32767;
    static constexpr const char* SheetName = "Munka1";

    TDataToXLSX();
    ~TDataToXLSX() override;

    // As TDataToXLS's; texts are the table's text.
    TxlColumns Columns;
    TxlTitle Title;
    TxlHeader Header;
    TxlDetail Detail;
    std::string Comment;

    // The sheet row the next row goes to.
    int Row() const { return row_; }

    TExportFields& GetColumns() override { return Columns; }

protected:
    void CheckDataSet() const override;
    void BeginExport() override;
    void EndExport() override;
    void WriteRecord() override;
    void AbortExport() override;

private:
    struct Workbook;
    std::unique_ptr<Workbook> book_;
    int row_ = 0;
};

// The export dialog's rule for the workbook: the file name's extension, from its last dot,
// with the letters a to z made capitals, is ".XLSX".
bool isXlsxPath(const QString& path);
// The same for an extension without its dot, as QFileInfo::suffix gives it.
bool isXlsxSuffix(const QString& suffix);
