#include "data/CsvStreamFormat.h"
#include "data/CsvStreamFormatParts.h"
#include "data/MemTable.h"
#include "platform/Cp1250.h"
#include "platform/SafeSave.h"
#include "platform/TableText.h"
#include "platform/Utf8.h"

#include <QIODevice>
#include <charconv>
#include <string>
#include <string_view>
#include <vector>

using namespace csvformat;

namespace {

// ---------------------------------------------------------------------------------------
// Writing

// Collects the output in one chunk and hands it to the device every 64 KiB, so a large
// table costs few device writes. After a failed write the rest is dropped.
class BufferedWriter {
public:
    // A code page writer turns each line into code page 1250 as it ends; any other writes
    // the UTF-8 byte-order mark first and the table's text as it is.
    BufferedWriter(QIODevice& device, bool codePage)
        : device_(device)
        , codePage_(codePage) {
        chunk_.reserve(FlushSize + 4096);
        if (!codePage_)
            put(Utf8Mark);
    }

    void put(char c) { chunk_.push_back(c); }
    void put(std::string_view text) { chunk_.append(text); }

    // Q(text): the text in quotation marks, each quotation mark in it doubled.
    void quoted(std::string_view text) {
        put(Quote);
        putRuns(text, [](char c) { return c == Quote; });
        put(Quote);
    }

    // Q(escape(text)): a string value, kept on one line by its escapes.
    void escapedValue(std::string_view text) {
        put(Quote);
        putRuns(text, needsEscape);
        put(Quote);
    }

    void endLine() {
        if (codePage_) {
            const std::string_view line = std::string_view(chunk_).substr(lineStart_);
            if (!isAscii(line)) {
                converted_.assign(line);
                chunk_.resize(lineStart_);
                appendUtf8AsCp1250(converted_, chunk_);
            }
        }
        put("\r\n");
        lineStart_ = chunk_.size();
        if (chunk_.size() >= FlushSize)
            flush();
    }

    bool failed() const { return failed_; }

    // Writes what is left; false when any write failed.
    bool finish() {
        flush();
        return !failed_;
    }

private:
    static constexpr std::size_t FlushSize = 64 * 1024;

    static bool needsEscape(char c) { return EscapedBytes[static_cast<unsigned char>(c)]; }

    // A lookup, as every byte of every string value passes through it.
    static constexpr std::array<bool, 256> EscapedBytes = [] {
        std::array<bool, 256> bytes{};
        for (unsigned char c : {'%', '\r', '\n', '\0', '"'})
            bytes[c] = true;
        return bytes;
    }();

    static std::string_view escaped(char c) {
        switch (c) {
        case '%':
            return "%%";
        case '\r':
            return "%c";
        case '\n':
            return "%n";
        case '\0':
            return std::string_view("%0", 2);
        default:
            return "\"\"";
        }
    }

    // Copies the ordinary characters in runs and replaces each special one (see escaped()).
    template <typename Special>
    void putRuns(std::string_view text, Special special) {
        auto run = text.begin();
        for (auto it = run; it != text.end(); ++it) {
            if (!special(*it))
                continue;
            put(std::string_view(run, it));
            put(escaped(*it));
            run = it + 1;
        }
        put(std::string_view(run, text.end()));
    }

    void flush() {
        const auto size = qint64(chunk_.size());
        if (!failed_ && size > 0 && device_.write(chunk_.data(), size) != size)
            failed_ = true;
        chunk_.clear(); // keeps the capacity for the next chunk
        lineStart_ = 0;
    }

    QIODevice& device_;
    std::string chunk_; // plain appends inline, which matters for a million records
    bool codePage_;
    std::size_t lineStart_ = 0;
    std::string converted_;
    bool failed_ = false;
};

std::vector<const TField*> savedFields(const TMemTable& table) {
    std::vector<const TField*> fields;
    for (int i = 0; i < table.FieldCount(); ++i) {
        const TField& field = table.Fields(i);
        if (field.FieldKind() == TFieldKind::Data)
            fields.push_back(&field);
    }
    return fields;
}

void appendQuoted(std::string& out, std::string_view text) {
    out += Quote;
    for (char c : text) {
        if (c == Quote)
            out += Quote;
        out += c;
    }
    out += Quote;
}

std::string fieldDefinition(const TField& field) {
    std::string item = field.FieldName();
    item += '=';
    item += typeName(field.DataType());
    item += ',' + std::to_string(field.Size()) + ',';
    appendQuoted(item, field.DisplayName());
    item += ',';
    appendQuoted(item, field.EditMask());
    item += ',' + std::to_string(field.DisplayWidth());
    if (field.Required())
        item += ",REQ";
    if (field.ReadOnly())
        item += ",RO";
    if (!field.Visible())
        item += ",INV";
    item += ',';
    item += kindName(field.FieldKind());
    item += ',';
    appendQuoted(item, field.DefaultExpression());
    return item;
}

std::string indexDefinition(const TIndexDef& index) {
    std::string item = index.Name + '=';
    appendQuoted(item, index.Fields);
    item += ',';
    appendQuoted(item, index.Name);
    if (index.Descending)
        item += ",DESC";
    if (index.CaseInsensitive)
        item += ",CASE";
    if (index.NonMaintained)
        item += ",NONMT";
    if (index.Unique)
        item += ",UNIQ";
    return item;
}

void writeItemLine(BufferedWriter& out, std::string_view item) {
    out.quoted(item);
    out.endLine();
}

void writeDefinitions(BufferedWriter& out, const TMemTable& table,
                      const std::vector<const TField*>& fields) {
    out.quoted(FileVersionMark);
    out.put(Comma);
    out.quoted(LayoutVersion);
    out.endLine();
    writeItemLine(out, TableDefStart);
    for (const TField* field : fields)
        writeItemLine(out, fieldDefinition(*field));
    writeItemLine(out, IndexDefStart);
    for (const TIndexDef& index : table.IndexDefs())
        writeItemLine(out, indexDefinition(index));
    writeItemLine(out, IndexDefEnd);
    writeItemLine(out, TableDefEnd);
}

void writeHeader(BufferedWriter& out, const std::vector<const TField*>& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out.put(Comma);
        out.quoted(fields[i]->DisplayName());
    }
    out.put(Comma);
    out.endLine();
}

void writeValue(BufferedWriter& out, const TValue& value) {
    if (const auto* number = std::get_if<std::int32_t>(&value)) {
        char digits[16];
        auto result = std::to_chars(std::begin(digits), std::end(digits), *number);
        out.put(Quote);
        out.put(std::string_view(digits, std::size_t(result.ptr - digits)));
        out.put(Quote);
    } else if (const auto* text = std::get_if<std::string>(&value)) {
        out.escapedValue(*text);
    }
}

// Text values are read in place: a million records are written without copying their texts.
void writeRecord(BufferedWriter& out, const TMemTable& table,
                 const std::vector<const TField*>& fields, int row) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out.put(Comma);
        const int index = fields[i]->Index();
        if (const std::optional<std::string_view> text = table.TextAt(row, index))
            out.escapedValue(*text);
        else
            writeValue(out, table.ValueAt(row, index)); // a number, or null: nothing
    }
    out.put(Comma);
    out.endLine();
}

bool fitsCodePage(std::string_view text) {
    return isAscii(text) || fitsCp1250(text);
}

// Whether every text the file will hold (definitions, display names, values) has a code page
// 1250 form. Then the file is code page 1250 without a mark, as a test file always was.
bool codePageFile(const TMemTable& table, const std::vector<const TField*>& fields) {
    for (const TField* field : fields)
        if (!fitsCodePage(fieldDefinition(*field)))
            return false;
    for (const TIndexDef& index : table.IndexDefs())
        if (!fitsCodePage(indexDefinition(index)))
            return false;
    std::vector<int> indexes;
    for (const TField* field : fields)
        indexes.push_back(field->Index());
    return table.EveryText(indexes, fitsCodePage);
}

// False when the device refused a write; the table's own failures are thrown.
bool writeTable(TMemTable& table, QIODevice& device) {
    if (!table.Active())
        throw tableError(table, "Cannot perform this operation on a closed dataset");
    QuietControls quiet(table);
    const std::vector<const TField*> fields = savedFields(table);
    BufferedWriter out(device, codePageFile(table, fields));
    writeDefinitions(out, table, fields);
    writeHeader(out, fields);
    const int count = table.RecordCount();
    for (int row = 0; row < count && !out.failed(); ++row)
        writeRecord(out, table, fields, row);
    return out.finish();
}

} // namespace

void TCSVStreamFormat::Save(TMemTable& table, QIODevice& device) {
    if (!writeTable(table, device))
        throw VembaError(toTableText(device.errorString()));
}

// A failed save leaves the file that was there untouched (platform/SafeSave.h).
void TMemTable::SaveToFile(const QString& path) {
    const std::optional<QString> failure =
        saveFileSafely(path, [this](QIODevice& device) { return writeTable(*this, device); });
    if (failure)
        throw fileError("Cannot create file", path, *failure);
}
