/*
 * Reads a written .xlsx back through openpyxl. readXlsx runs a Python script in a child process,
 * and the script prints the workbook's sheet names, active-sheet cells, custom column widths,
 * first-cell comment and creation time as one JSON object. The C++ side then copies that object
 * into an XlsxBook. shownRow picks the shown values of one row for comparisons.
 */
#include "XlsxReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

// Debian's own python3: the one that sees python3-openpyxl, whatever else is on the PATH.
const char* const Python = "/usr/bin/python3";

// Each cell becomes an object with its tagged value, font and alignment. bool is tested before int
// and float because Python's bool is a subclass of int, so True would otherwise print as a number.
const char* const Script = R"(
import json, sys
import openpyxl
from openpyxl.utils.escape import unescape
book = openpyxl.load_workbook(sys.argv[1])
sheet = book.active
def shown(cell):
    v = cell.value
    if v is None:
        return "-"
    if isinstance(v, bool):
        return "b:" + ("true" if v else "false")
    if isinstance(v, (int, float)):
        return "n:" + repr(v)
    # "_xHHHH_" stands for a character, as spreadsheet programs read it.
    return "s:" + unescape(str(v))
rows = [[{"shown": shown(c), "bold": bool(c.font.b), "font": c.font.name or "",
          "size": float(c.font.sz or 0), "align": c.alignment.horizontal or ""}
         for c in row] for row in sheet.iter_rows()]
widths = {k: d.width for k, d in sheet.column_dimensions.items() if d.customWidth}
comment = sheet["A1"].comment
print(json.dumps({"sheets": book.sheetnames, "rows": rows, "widths": widths,
                  "comment": unescape(comment.text) if comment else "",
                  "created": book.properties.created.isoformat()
                             if book.properties.created else ""}))
)";

std::string text(const QJsonValue& value) {
    return value.toString().toStdString();
}

} // namespace

std::optional<XlsxBook> readXlsx(const QString& path, std::string* error) {
    QProcess python;
    python.start(QString::fromLatin1(Python),
                 {QStringLiteral("-c"), QString::fromUtf8(Script), path});
    // Waits up to 60 seconds; a timeout, a crash and a nonzero exit all count as failure.
    const bool finished = python.waitForFinished(60000);
    if (!finished || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
        // stderr carries the Python traceback, and errorString gives the QProcess reason, such as
        // the interpreter not starting.
        if (error != nullptr)
            *error =
                python.readAllStandardError().toStdString() + python.errorString().toStdString();
        return std::nullopt;
    }
    // Output that is not a JSON object gives an empty object, so the book comes back with empty
    // fields rather than nullopt.
    const QJsonObject root = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    XlsxBook book;
    for (const QJsonValue& sheet : root[QStringLiteral("sheets")].toArray())
        book.sheets.push_back(text(sheet));
    for (const QJsonValue& row : root[QStringLiteral("rows")].toArray()) {
        // emplace_back returns the new row, which is filled in place; cells arrive in the script's
        // row-major order.
        std::vector<XlsxCell>& cells = book.rows.emplace_back();
        for (const QJsonValue& value : row.toArray()) {
            const QJsonObject cell = value.toObject();
            cells.push_back(
                {text(cell[QStringLiteral("shown")]), cell[QStringLiteral("bold")].toBool(),
                 text(cell[QStringLiteral("font")]), cell[QStringLiteral("size")].toDouble(),
                 text(cell[QStringLiteral("align")])});
        }
    }
    const QJsonObject widths = root[QStringLiteral("widths")].toObject();
    for (auto it = widths.begin(); it != widths.end(); ++it)
        book.widths[it.key().toStdString()] = it.value().toDouble();
    book.comment = text(root[QStringLiteral("comment")]);
    book.created = text(root[QStringLiteral("created")]);
    return book;
}

std::vector<std::string> shownRow(const XlsxBook& book, std::size_t row) {
    std::vector<std::string> shown;
    // A row past the end gives an empty vector instead of failing.
    if (row < book.rows.size())
        for (const XlsxCell& cell : book.rows[row])
            shown.push_back(cell.shown);
    return shown;
}
