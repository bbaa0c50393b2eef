#include "output/DelimitedText.h"

#include "platform/Cp1250.h"
#include "platform/SafeSave.h"
#include "platform/TableText.h"
#include "platform/Utf8.h"
#include "ui/TextRoutines.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QIODevice>
#include <algorithm>
#include <charconv>

namespace {

constexpr std::size_t FlushSize = 1 << 16;
constexpr std::string_view LineEnd = "\r\n";

enum class FieldKind { Plain, Memo, Blob };

FieldKind kindOf(TFieldType type) {
    switch (type) {
    case TFieldType::Memo:
    case TFieldType::FmtMemo:
    case TFieldType::HugeClob:
        return FieldKind::Memo;
    case TFieldType::Blob:
    case TFieldType::Graphic:
    case TFieldType::ParadoxOle:
    case TFieldType::dBaseOle:
    case TFieldType::TypedBinary:
    case TFieldType::HugeBlob:
        return FieldKind::Blob;
    default:
        return FieldKind::Plain;
    }
}

bool heldAsInteger(TFieldType type) {
    return type == TFieldType::Integer || type == TFieldType::SmallInt ||
           type == TFieldType::Word || type == TFieldType::AutoInc;
}

struct Column {
    const TField* field;
    FieldKind kind;
};

// Gathers the output (table text, UTF-8) and hands it to the device in large pieces, in the
// chosen encoding: this is where the export converts. Automatic holds the output back while
// every line has a code page form, since one later line may still need UTF-8.
class Output {
public:
    Output(QIODevice& device, TextEncoding encoding)
        : device_(device)
        , encoding_(encoding) {
        buffer_.reserve(FlushSize + 4096);
    }
    std::string& text() { return buffer_; }
    void endLine() {
        if (encoding_ == TextEncoding::Automatic) {
            const std::string_view line = std::string_view(buffer_).substr(lineStart_);
            if (!isAscii(line) && !fitsCp1250(line))
                encoding_ = TextEncoding::Utf8;
        }
        buffer_ += LineEnd;
        lineStart_ = buffer_.size();
        if (encoding_ != TextEncoding::Automatic && buffer_.size() >= FlushSize)
            flush();
    }
    // Writes the rest; the encoding is settled by now.
    void finish() {
        if (encoding_ == TextEncoding::Automatic)
            encoding_ = TextEncoding::Cp1250;
        flush();
    }
    std::size_t replaced() const { return replaced_; }

private:
    void flush() {
        if (!started_ && encoding_ == TextEncoding::Utf8)
            write(Utf8Mark);
        started_ = true;
        if (encoding_ == TextEncoding::Cp1250 && !isAscii(buffer_)) {
            converted_.clear();
            replaced_ += appendUtf8AsCp1250(buffer_, converted_);
            write(converted_);
        } else {
            write(buffer_);
        }
        buffer_.clear();
        lineStart_ = 0;
    }
    void write(std::string_view bytes) {
        const auto size = qint64(bytes.size());
        if (size > 0 && device_.write(bytes.data(), size) != size)
            throw VembaError(toTableText(device_.errorString()));
    }

    QIODevice& device_;
    TextEncoding encoding_;
    std::string buffer_;
    std::string converted_;
    std::size_t lineStart_ = 0;
    std::size_t replaced_ = 0;
    bool started_ = false;
};

class Writer {
public:
    Writer(const TMemTable& table, const DelimitedTextOptions& options, Output& out)
        : options_(options)
        , out_(out.text()) {
        for (int i = 0; i < table.FieldCount(); ++i) {
            const TField& field = table.Fields(i);
            if (std::find(options.Fields.begin(), options.Fields.end(), field.FieldName()) !=
                options.Fields.end())
                columns_.push_back({&field, kindOf(field.DataType())});
        }
    }

    void header() {
        if (options_.NoHeader)
            return;
        for (const Column& column : columns_)
            qualified(options_.FieldNames ? column.field->FieldName()
                                          : column.field->DisplayName());
    }

    void record() {
        for (const Column& column : columns_) {
            switch (column.kind) {
            case FieldKind::Plain:
                plain(*column.field);
                break;
            case FieldKind::Memo:
                qualified(options_.JoinMemoLines ? joinedMemo(*column.field) : "BLOB");
                break;
            case FieldKind::Blob:
                qualified("BLOB");
                break;
            }
        }
    }

private:
    void plain(const TField& field) {
        if (!heldAsInteger(field.DataType()) || field.IsNull()) {
            qualified(field.AsString());
            return;
        }
        char digits[16];
        const auto end = std::to_chars(digits, digits + sizeof digits, field.AsInteger()).ptr;
        qualified(std::string_view(digits, std::size_t(end - digits)));
    }

    std::string joinedMemo(const TField& field) const {
        std::string text = SorokOsszefuzese(field.AsString(), "|");
        std::replace(text.begin(), text.end(), options_.Delimiter, ',');
        return text;
    }

    // The qualifier inside a qualified text is doubled, so a reader can split the line back.
    // Without a qualifier a text that would break its line (the delimiter, CR, LF) or that
    // begins with a quotation mark is quoted the same way with '"'; every other text stays bare.
    void qualified(std::string_view text) {
        const std::string& q = options_.Qualifier;
        if (q.empty() && needsQuotes(text, options_.Delimiter)) {
            quoted(text, '"');
        } else if (q.empty()) {
            out_ += text;
        } else {
            out_ += q;
            for (char c : text) {
                out_ += c;
                if (c == q.front())
                    out_ += c;
            }
            out_ += q;
        }
        out_ += options_.Delimiter;
    }

    static bool needsQuotes(std::string_view text, char delimiter) {
        if (!text.empty() && text.front() == '"')
            return true;
        return std::any_of(text.begin(), text.end(), [delimiter](char c) {
            return c == delimiter || c == '\r' || c == '\n';
        });
    }

    void quoted(std::string_view text, char mark) {
        out_ += mark;
        for (char c : text) {
            out_ += c;
            if (c == mark)
                out_ += c;
        }
        out_ += mark;
    }

    const DelimitedTextOptions& options_;
    std::string& out_;
    std::vector<Column> columns_;
};

bool fitsCodePage(std::string_view text) {
    return isAscii(text) || fitsCp1250(text);
}

// Whether everything the export can write has a code page form: the written fields' texts in
// every record, their names and labels, and the qualifier. Then the automatic choice is the
// code page from the start and the output streams; otherwise it is held back line by line
// until it is known whether the written part needs UTF-8.
bool codePageExport(const TMemTable& table, const DelimitedTextOptions& options) {
    if (!fitsCodePage(options.Qualifier) || static_cast<unsigned char>(options.Delimiter) >= 0x80)
        return false;
    std::vector<int> indexes;
    for (int i = 0; i < table.FieldCount(); ++i) {
        const TField& field = table.Fields(i);
        if (std::find(options.Fields.begin(), options.Fields.end(), field.FieldName()) ==
            options.Fields.end())
            continue;
        if (!fitsCodePage(field.FieldName()) || !fitsCodePage(field.DisplayName()))
            return false;
        indexes.push_back(i);
    }
    return table.EveryText(indexes, fitsCodePage);
}

} // namespace

int TDelimitedTextExport::ExportToStream(TMemTable& table, QIODevice& device) {
    running_ = true;
    replaced_ = 0;
    int written = 0;
    try {
        table.First();
        QuietControls quiet(table);
        const TextEncoding encoding =
            Options.Encoding == TextEncoding::Automatic && codePageExport(table, Options)
                ? TextEncoding::Cp1250
                : Options.Encoding;
        Output out(device, encoding);
        Writer writer(table, Options, out);
        writer.header();
        out.endLine();
        QElapsedTimer sinceProgress;
        bool first = true;
        while (!table.Eof()) {
            // The clock is read every few records only; a record takes far less than that.
            if (OnProgress &&
                (first || ((written & 15) == 0 && sinceProgress.elapsed() >= ProgressInterval))) {
                first = false;
                OnProgress(written);
                sinceProgress.start();
            }
            if (!running_)
                break;
            writer.record();
            out.endLine();
            ++written;
            table.Next();
        }
        out.finish();
        replaced_ = out.replaced();
    } catch (...) {
        running_ = false;
        throw;
    }
    running_ = false;
    return written;
}

int TDelimitedTextExport::ExportToFile(TMemTable& table, const QString& path) {
    int written = 0;
    saveFileOrThrow(path, [&](QIODevice& device) { written = ExportToStream(table, device); });
    return written;
}

bool isWorkbookSuffix(const QString& suffix) {
    QString upper = suffix;
    for (QChar& c : upper)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return upper == QLatin1String("XLS");
}

bool isWorkbookPath(const QString& path) {
    return isWorkbookSuffix(QFileInfo(path).suffix());
}
