/*
 * Writes a table as an xlsx workbook through libxlsxwriter. BeginExport builds a Workbook, which
 * opens a temporary file and a constant-memory library workbook on it. It then sets the creation
 * time, adds the sheet and its formats, and writes the title, note and header. Each WriteRecord
 * call writes the row at row_. EndExport closes the workbook, copies the temporary file onto the
 * export's stream and drops it, while AbortExport only drops it. Every text goes through cellText,
 * which converts it, cuts it to a cell's limit and escapes it.
 */
#include "output/DataToXLSX.h"

#include "platform/OutputClock.h"
#include "platform/TableText.h"
#include "ui/TextRoutines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <array>
#include <cerrno>
#include <cstring>
#include <xlsxwriter.h>

namespace {

// Each read of the finished workbook takes at most 1 MiB (2^20 bytes).
constexpr qint64 CopyChunk = 1 << 20;

// Turns any library error into VembaError carrying the library's own description.
void check(lxw_error error) {
    if (error != LXW_NO_ERROR)
        throw VembaError(std::string("Excel workbook: ") + lxw_strerror(error));
}

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Readers take "_xHHHH_" in a cell's text for the character HHHH, the way the library writes
// control characters. A text that holds such a sequence literally keeps it when its underscore
// is written as "_x005F_".
QByteArray escapeLiteralEscapes(const QByteArray& text) {
    // A text without "_x" cannot hold an escape sequence and is returned unchanged.
    if (!text.contains("_x"))
        return text;
    // Checks for a full "_xHHHH_" at the underscore at position at; it needs 7 bytes, so "_x0041_"
    // starting at 0 needs a size of at least 7. Only a lowercase 'x' counts.
    auto startsEscape = [&](qsizetype at) {
        return at + 7 <= text.size() && text[at + 1] == 'x' && text[at + 6] == '_' &&
               isHexDigit(text[at + 2]) && isHexDigit(text[at + 3]) && isHexDigit(text[at + 4]) &&
               isHexDigit(text[at + 5]);
    };
    QByteArray escaped;
    // Each escaped underscore grows from 1 byte to 7, so the extra 12 bytes cover two escapes
    // without reallocating.
    escaped.reserve(text.size() + 12);
    for (qsizetype at = 0; at < text.size(); ++at) {
        // "a_x0041_b" becomes "a_x005F_x0041_b"; an underscore that does not start a full sequence
        // is copied unchanged.
        if (text[at] == '_' && startsEscape(at))
            escaped.append("_x005F_");
        else
            escaped.append(text[at]);
    }
    return escaped;
}

// The table's text as the library takes it: UTF-8, at most the characters a cell holds.
QByteArray cellText(std::string_view tableText) {
    QString text = fromTableText(tableText);
    // QString size counts UTF-16 code units, the same unit as MaxText.
    if (text.size() > TDataToXLSX::MaxText) {
        qsizetype length = TDataToXLSX::MaxText;
        // A cut that would end on a high surrogate drops it as well, keeping 32766 units, so no
        // half character remains.
        if (text.at(length - 1).isHighSurrogate())
            --length;
        text.truncate(length);
    }
    return escapeLiteralEscapes(text.toUtf8());
}

} // namespace

// What one export holds: the library's workbook, assembled in a temporary file of its own.
struct TDataToXLSX::Workbook {
    // QTemporaryFile replaces the XXXXXX with a unique name, and the file is removed when the
    // Workbook is destroyed.
    QTemporaryFile file{QDir::tempPath() + QStringLiteral("/vemba-XXXXXX.xlsx")};
    QByteArray fileName;
    // Kept as a member so the pointer handed to the library through options.tmpdir stays valid
    // after the constructor returns.
    QByteArray tempDir = QFile::encodeName(QDir::tempPath());
    lxw_workbook* book = nullptr;
    lxw_worksheet* sheet = nullptr;
    lxw_format* title = nullptr;
    lxw_format* header = nullptr;
    // Indexed by TxlAlignment's value: Left 0, Right 1, Center 2.
    std::array<lxw_format*, 3> detail{}; // by TxlAlignment

    // The temporary file is opened first so that its name exists for the library to write the
    // workbook to.
    Workbook() {
        if (!file.open())
            throw VembaError(toTableText(file.errorString()));
        fileName = QFile::encodeName(file.fileName());
        // Rows go to disk as they are written, so a million of them take little memory.
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        options.tmpdir = tempDir.data();
        book = workbook_new_opt(fileName.constData(), &options);
        if (book == nullptr)
            throw VembaError("Excel workbook: the workbook cannot be created");
    }
    // Frees only a workbook that was not closed, because close clears book.
    ~Workbook() {
        if (book != nullptr)
            lxw_workbook_free(book);
    }
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    // Every call adds a new format. Flags are set only when they are true, so a false flag keeps
    // the library's default.
    lxw_format* format(const TBiffFont& font) {
        lxw_format* result = workbook_add_format(book);
        if (result == nullptr)
            throw VembaError("Excel workbook: out of memory");
        format_set_font_name(result, cellText(font.Name).constData());
        format_set_font_size(result, font.Size);
        if (font.Bold)
            format_set_bold(result);
        if (font.Italic)
            format_set_italic(result);
        if (font.Underline)
            format_set_underline(result, LXW_UNDERLINE_SINGLE);
        if (font.StrikeOut)
            format_set_font_strikeout(result);
        return result;
    }

    // Writes the workbook's file and closes the workbook, whatever the outcome. A failing
    // file system (a full disk) adds its own reason to the library's message.
    void close() {
        // workbook_close also frees the workbook, so book is cleared first and the destructor does
        // not free it a second time, even when this throws.
        lxw_workbook* closing = book;
        book = nullptr;
        // errno is cleared so that a nonzero value after the call comes from the close.
        errno = 0;
        const lxw_error error = workbook_close(closing);
        const int reason = errno;
        if (error != LXW_NO_ERROR && reason != 0)
            throw VembaError(std::string("Excel workbook: ") + lxw_strerror(error) + " " +
                             std::strerror(reason));
        check(error);
    }

    // Reopens the written file by name and reads it from the start. An empty read with an error
    // set throws, and so does any short write to the device.
    void copyTo(QIODevice& device) {
        QFile written(file.fileName());
        if (!written.open(QIODevice::ReadOnly))
            throw VembaError(toTableText(written.errorString()));
        while (!written.atEnd()) {
            const QByteArray chunk = written.read(CopyChunk);
            if (chunk.isEmpty() && written.error() != QFileDevice::NoError)
                throw VembaError(toTableText(written.errorString()));
            if (device.write(chunk) != chunk.size())
                throw VembaError(toTableText(device.errorString()));
        }
    }
};

TDataToXLSX::TDataToXLSX() {
    Title.Font.Bold = true;
    Header.Font.Bold = true;
}

TDataToXLSX::~TDataToXLSX() = default;

void TDataToXLSX::CheckDataSet() const {
    TDataExport::CheckDataSet();
    // The count matches the XLS check: 1048575 records with a title give 1048577 rows and are
    // refused.
    const int rows = DataSet()->RecordCount() + 1 + (Title.Text.empty() ? 0 : 1);
    if (rows > MaxRows)
        throw VembaError(TooManyRowsMessage);
}

void TDataToXLSX::BeginExport() {
    TDataExport::BeginExport();
    // Each export gets a fresh Workbook and temporary file.
    book_ = std::make_unique<Workbook>();
    row_ = 0;
    Workbook& book = *book_;

    // The creation time is the one date the file holds; the library takes 0 for "now".
    lxw_doc_properties properties{};
    properties.created = time_t(outputNow().toSecsSinceEpoch());
    check(workbook_set_properties(book.book, &properties));
    book.sheet = workbook_add_worksheet(book.book, SheetName);
    if (book.sheet == nullptr)
        throw VembaError("Excel workbook: the sheet cannot be created");
    book.title = book.format(Title.Font);
    book.header = book.format(Header.Font);
    const std::array<std::pair<TxlAlignment, lxw_format_alignments>, 3> alignments = {
        {{TxlAlignment::Left, LXW_ALIGN_LEFT},
         {TxlAlignment::Center, LXW_ALIGN_CENTER},
         {TxlAlignment::Right, LXW_ALIGN_RIGHT}}};
    // Builds three detail formats with the Detail font, one per alignment, so each cell only picks
    // one.
    for (const auto& [alignment, align] : alignments) {
        lxw_format* detail = book.format(Detail.Font);
        format_set_align(detail, align);
        book.detail[std::size_t(alignment)] = detail;
    }

    if (!Title.Text.empty()) {
        check(
            worksheet_write_string(book.sheet, 0, 0, cellText(Title.Text).constData(), book.title));
        // Moves the header row below the title.
        row_ = 1;
    }
    if (!Comment.empty())
        check(worksheet_write_comment(book.sheet, 0, 0, cellText(Comment).constData()));
    lxw_col_t column = 0;
    // Only saved columns take a sheet column. A ColWidth of 2560 sets a width of 10 characters.
    for (int i = 0; i < Columns.Count(); ++i) {
        const TxlColumn& item = Columns[i];
        if (!item.Save)
            continue;
        // The worksheet's width is in 1/256 of a character, the workbook's in characters.
        if (item.ColWidth > 0)
            check(worksheet_set_column(book.sheet, column, column, item.ColWidth / 256.0, nullptr));
        check(worksheet_write_string(book.sheet, lxw_row_t(row_), column,
                                     cellText(item.Title).constData(), book.header));
        ++column;
    }
    // After the header, row_ is 1 without a title and 2 with one.
    ++row_;
}

void TDataToXLSX::WriteRecord() {
    TMemTable& table = *DataSet();
    Workbook& book = *book_;
    const auto row = lxw_row_t(row_);
    lxw_col_t column = 0;
    for (int i = 0; i < Columns.Count(); ++i) {
        const TxlColumn& item = Columns[i];
        if (!item.Save)
            continue;
        const TValue value = table.FieldByName(item.DataField).Value();
        // The cell's format follows the column's alignment, including for blank cells.
        lxw_format* format = book.detail[std::size_t(item.Alignment)];
        lxw_error written = LXW_NO_ERROR;
        // A null value and a ctBlank column both write a blank cell that still carries the format.
        if (isNull(value) || item.DataType == TCellType::ctBlank) {
            written = worksheet_write_blank(book.sheet, row, column, format);
        } else {
            switch (item.DataType) {
            case TCellType::ctInteger:
                // The library stores every number as a double, so the integer is converted before
                // it is written.
                written = worksheet_write_number(book.sheet, row, column,
                                                 double(cellIntegerOf(value)), format);
                break;
            case TCellType::ctDouble:
                written =
                    worksheet_write_number(book.sheet, row, column, VarSzam(value, 0), format);
                break;
            case TCellType::ctLabel:
                written = worksheet_write_string(
                    book.sheet, row, column, cellText(VarSzoveg(value, {})).constData(), format);
                break;
            case TCellType::ctBoolean:
                written = worksheet_write_boolean(book.sheet, row, column,
                                                  cellBooleanOf(value) ? 1 : 0, format);
                break;
            // ctBlank was already handled before the switch, so this case writes nothing and
            // written stays LXW_NO_ERROR.
            case TCellType::ctBlank:
                break;
            }
        }
        // Any failing cell write ends the export with VembaError.
        check(written);
        ++column;
    }
    ++row_;
}

void TDataToXLSX::EndExport() {
    // The workbook must be written and closed before it is copied; the reset then removes the
    // temporary file.
    book_->close();
    book_->copyTo(*Stream());
    book_.reset();
    TDataExport::EndExport();
}

void TDataToXLSX::AbortExport() {
    // Dropping the Workbook frees the unclosed library workbook and removes the temporary file,
    // and nothing reaches the stream.
    book_.reset();
    TDataExport::AbortExport();
}

// Only ASCII a to z are raised to capitals, so "xlsx" and "XlSx" match, while "xls" or any
// extension holding another letter does not.
bool isXlsxSuffix(const QString& suffix) {
    QString upper = suffix;
    for (QChar& c : upper)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return upper == QLatin1String("XLSX");
}

// QFileInfo takes the suffix after the last dot, so "report.old.xlsx" gives "xlsx". A name without
// a dot gives an empty suffix, which is false.
bool isXlsxPath(const QString& path) {
    return isXlsxSuffix(QFileInfo(path).suffix());
}
