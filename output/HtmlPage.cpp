/*
 * Builds an HTML table page from a TMemTable. Column specifications are parsed from
 * "name;caption;width" lines into a TMezoLista, and THtmlOldal writes a fixed head, a header row,
 * one table row per record for each named column, a timestamp and a maker line. Text is
 * entity-escaped and each line ends in CR LF. The finished page is stored as ASCII, as code page
 * 1250, or as UTF-8 after a byte-order mark, depending on its characters. Build returns the bytes,
 * Write sends them to a device, and WriteToFile passes Write to saveFileOrThrow.
 */
#include "output/HtmlPage.h"

#include "platform/Cp1250.h"
#include "platform/OutputClock.h"
#include "platform/SafeSave.h"
#include "platform/TableText.h"
#include "platform/Utf8.h"
#include "ui/TextRoutines.h"

#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <charconv>

namespace {

// The name and version the page shows as its maker.
constexpr std::string_view ProgramLine = "Vemba 1.0.0.1";

// Accepts an optional leading '+' and requires the whole text to be consumed: "50" gives 50 and
// "+7" gives 7, while an empty text, "+", "5x" or "50 " throw with the original text quoted.
std::int32_t decimalInteger(const std::string& text) {
    std::string_view digits(text);
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        throw VembaError("'" + text + "' is not a valid integer value");
    return value;
}

// Every page line ends in CR LF.
void line(std::string& page, std::string_view text) {
    page += text;
    page += "\r\n";
}

void line(std::string& page, std::initializer_list<std::string_view> parts) {
    for (std::string_view part : parts)
        page += part;
    page += "\r\n";
}

// Appends the text with '&', '<', '>' and '"' as entities, a run of plain text at a time.
void appendEscaped(std::string& page, std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t special = text.find_first_of("&<>\"", pos);
        // When no special character remains, special is npos and substr keeps the rest of the
        // text; "a<b" becomes "a&lt;b".
        page.append(text.substr(pos, special - pos));
        if (special == std::string_view::npos)
            break;
        switch (text[special]) {
        case '&':
            page += "&amp;";
            break;
        case '<':
            page += "&lt;";
            break;
        case '>':
            page += "&gt;";
            break;
        default:
            // Only '"' reaches the default case, since find_first_of stops only at these four
            // characters.
            page += "&quot;";
        }
        pos = special + 1;
    }
}

std::string_view alignmentPrefix(const TField& field) {
    // Right-aligned fields get a paragraph prefix in their header and data cells; all other fields
    // get none.
    return field.Alignment() == TAlignment::Right ? std::string_view("<p align=\"right\">")
                                                  : std::string_view();
}

// A column in use: its field and the start of its data cells, which never changes.
struct Column {
    int field;
    std::string cellStart;
};

// What a cell shows of a value: the field's display text.
void appendValue(std::string& page, const TValue& value) {
    // Values that are neither a string nor a 32-bit integer leave the cell empty.
    if (const auto* text = std::get_if<std::string>(&value))
        appendEscaped(page, *text);
    else if (const auto* number = std::get_if<std::int32_t>(&value))
        page += std::to_string(*number);
}

} // namespace

TMezoRec MezoSpecifikacio(std::string_view line) {
    TMezoRec column;
    // The fields are taken by position after ';': "nyelv1;;50;" gives the name nyelv1, an empty
    // caption and width 50.
    column.FieldName = Mezo(";", line, 1);
    column.Caption = Mezo(";", line, 2);
    column.Width = decimalInteger(Mezo(";", line, 3));
    return column;
}

TMezoLista MezoListaBetoltes(const std::vector<std::string>& lines) {
    // More than MaxMezo lines throw; with fewer, the remaining entries keep an empty FieldName,
    // which buildRows skips.
    if (lines.size() > static_cast<std::size_t>(MaxMezo))
        throw VembaError("At most " + std::to_string(MaxMezo) + " columns can be given, not " +
                         std::to_string(lines.size()));
    TMezoLista columns;
    for (std::size_t i = 0; i < lines.size(); ++i)
        columns[i] = MezoSpecifikacio(lines[i]);
    return columns;
}

std::vector<std::string> NyelvOszlopok(bool masodikElol) {
    if (masodikElol)
        return {"nyelv2;;50;", "nyelv1;;50;"};
    return {"nyelv1;;50;", "nyelv2;;50;"};
}

std::string HtmlSzoveg(std::string_view text) {
    std::string result;
    appendEscaped(result, text);
    return result;
}

std::string HtmlDatum(const QDateTime& moment) {
    return moment.toString(QStringLiteral("yyyy.MM.dd HH:mm:ss")).toStdString();
}

QString HtmlAjanlottNev(const QString& documentsFolder, const std::string& title) {
    const QString name = fromTableText(FileNevTisztitas(title + ".htm"));
    // With no folder, only the cleaned file name is returned.
    if (documentsFolder.isEmpty())
        return name;
    return QDir(documentsFolder).filePath(name);
}

namespace {

constexpr std::string_view CodePageCharset = "charset=windows-1250";

// The page in code page 1250 when every character of it has a form there, as the page always
// was; otherwise UTF-8 after the byte-order mark. The declared charset says which.
std::string encodedPage(std::string page) {
    // ASCII bytes read the same under the declared windows-1250 charset, so the page is kept
    // unchanged.
    if (isAscii(page))
        return page;
    if (fitsCp1250(page)) {
        std::string bytes;
        bytes.reserve(page.size());
        appendUtf8AsCp1250(page, bytes);
        return bytes;
    }
    // The charset declaration in the meta line is rewritten before the mark is prepended, so the
    // header matches the bytes.
    page.replace(page.find(CodePageCharset), CodePageCharset.size(), "charset=utf-8");
    return std::string(Utf8Mark) + page;
}

} // namespace

THtmlOldal::THtmlOldal(TMemTable& table, const TMezoLista& columns, std::string title,
                       std::string subtitle)
    : table_(table)
    , columns_(columns)
    , title_(HtmlSzoveg(title))
    , subtitle_(HtmlSzoveg(subtitle)) {}

QByteArray THtmlOldal::Build() {
    // Only builds the bytes; nothing is written.
    const std::string page = buildPage();
    return QByteArray(page.data(), static_cast<qsizetype>(page.size()));
}

std::string THtmlOldal::buildPage() {
    // The time is read once per build, before the rows.
    const std::string now = HtmlDatum(outputNow());
    std::string page;
    line(page, "<!DOCTYPE html>");
    line(page, "<html>");
    line(page, "<head>");
    line(page, "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1250\">");
    line(page, {"<title>", title_, "</title>"});
    line(page, "<meta name=\"GENERATOR\" content=\"Kelvarom Bt. Rezi2Ruva\">");
    line(page, "</head>");
    line(page, "<body>");
    line(page, {"<p><strong><font face=\"Verdana\" size=\"2\">", title_, "</font></strong></p>"});
    line(page,
         {"<p><strong><font face=\"Verdana\" size=\"1\">", subtitle_, "</font></strong></p>"});
    line(page, "<div align=\"center\"><center>");
    line(page, "");
    line(page, "<table border=\"1\" cellpadding=\"3\" cellspacing=\"0\" width=\"90%\">");
    buildRows(page);
    line(page, "</table>");
    line(page, "</center></div>");
    line(page, "");
    line(page, {"<p><font face=\"Verdana\" size=\"1\">", now, "</font></p>"});
    line(page, "");
    line(page, {"<p><font face=\"Courier New\" size=\"1\">", ProgramLine, "</font></p>"});
    line(page, "");
    line(page, "</body>");
    line(page, "</html>");
    return encodedPage(std::move(page));
}

// The header row and one row per record in the current order, read without moving the
// cursor, so no scroll handler runs per record. The table's controls stay quiet meanwhile, and
// the first record is current again afterwards, however the rows end.
void THtmlOldal::buildRows(std::string& page) {
    // QuietControls is held for the whole method, whether it returns or throws.
    QuietControls quiet(table_);
    try {
        table_.First();
        std::vector<Column> used;
        line(page, "  <tr>");
        for (const TMezoRec& entry : columns_) {
            // Empty slots of the fixed-size list are skipped, so they produce neither a header
            // cell nor a data cell.
            if (entry.FieldName.empty())
                continue;
            const TField& field = table_.FieldByName(entry.FieldName);
            const std::string width = std::to_string(entry.Width);
            const std::string_view prefix = alignmentPrefix(field);
            line(page, {"    <td width=\"", width,
                        "%\" bgcolor=\"#C0C0C0\"><font face=\"Verdana\" size=\"1\"><strong>",
                        prefix, HtmlSzoveg(entry.Caption), "</strong></font></td>"});
            // The field index and the opening tag of its data cells are worked out once per
            // column, not once per record.
            used.push_back({field.Index(), "    <td width=\"" + width +
                                               "%\"><font face=\"Verdana\" size=\"1\">" +
                                               std::string(prefix)});
        }
        line(page, "  </tr>");
        const int count = table_.RecordCount();
        // A size estimate; for example, 100 records and 2 columns reserve 100 × (16 + 160) + 512 =
        // 18112 extra bytes.
        page.reserve(page.size() + std::size_t(count) * (16 + 80 * used.size()) + 512);
        for (int row = 0; row < count; ++row) {
            line(page, "  <tr>");
            for (const Column& column : used) {
                page += column.cellStart;
                // The value is read by row and field index, so the cursor stays on the first
                // record.
                appendValue(page, table_.ValueAt(row, column.field));
                page += "</font></td>\r\n";
            }
            line(page, "  </tr>");
            // Reports after every tenth row: 25 records report 10 and 20, but not 25.
            if ((row + 1) % 10 == 0 && Progress)
                Progress(row + 1);
        }
        table_.First();
    } catch (...) {
        // The first record is made current again on failure too, before the original exception is
        // rethrown.
        try {
            table_.First();
        } catch (...) {
            // A closed table has no first record; the first failure is the one reported.
        }
        throw;
    }
}

void THtmlOldal::Write(QIODevice& device) {
    const std::string page = buildPage();
    // A short write throws with the device's error text.
    if (device.write(page.data(), qint64(page.size())) != qint64(page.size()))
        throw VembaError(toTableText(device.errorString()));
}

void THtmlOldal::WriteToFile(const QString& path) {
    saveFileOrThrow(path, [this](QIODevice& device) { Write(device); });
}
