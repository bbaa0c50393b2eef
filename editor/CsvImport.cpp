/*
 * Reads a whole device, turns its bytes into UTF-8 table text and adds one record per line after
 * the first. readCsvText gathers the bytes, csvTextFromFile converts them and csvLines splits the
 * result into views. Each line then goes through addPair, which uses csvPair and csvDequote to
 * fill nyelv1 and nyelv2. The line views point into the string importCsv holds, so that string
 * must stay alive until the loop ends. A throwing read or record stops the import; records already
 * posted stay.
 */
#include "editor/CsvImport.h"

#include "data/MemTable.h"
#include "platform/Cp1250.h"
#include "platform/Error.h"
#include "platform/RegularFile.h"
#include "platform/TableText.h"
#include "platform/Utf8.h"
#include "ui/TextRoutines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>
#include <cstring>

namespace {

constexpr char Quote = '"';
// Each read grows the buffer by this many bytes (64 KiB), then shrinks it back to what actually
// came.
constexpr qint64 ReadBlock = 1 << 16;

std::string_view untilNul(std::string_view text) {
    const void* nul = std::memchr(text.data(), '\0', text.size());
    // Cuts the view just before the first NUL: "ab\0cd" gives "ab"; text without a NUL is returned
    // whole.
    return nul ? text.substr(0, size_t(static_cast<const char*>(nul) - text.data())) : text;
}

bool isLineBreak(char c) {
    return c == '\r' || c == '\n';
}

VembaError openError(const QString& path, const QString& reason) {
    const QString full = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    return VembaError("Cannot open file \"" + toTableText(full) + "\". " + toTableText(reason));
}

void addPair(TMemTable& table, std::string_view line) {
    // Insert runs outside the try, so if Insert itself throws there is no pending record to
    // cancel.
    table.Insert();
    try {
        table.SetFieldValue("hanyszor", std::int32_t(1));
        CsvPair pair = csvPair(line);
        table.SetFieldValue("nyelv1", std::move(pair.nyelv1));
        table.SetFieldValue("nyelv2", std::move(pair.nyelv2));
        table.Post();
    } catch (...) {
        // A half-made record would stay in the grid as an empty pending row.
        table.Cancel();
        throw;
    }
}

} // namespace

std::string csvTextFromFile(std::string bytes) {
    const std::string_view all(bytes);
    const bool marked = all.starts_with(Utf8Mark);
    // Plain ASCII or valid UTF-8 without a mark is returned as the same bytes, with no copy or
    // conversion.
    if (!marked && (isAscii(all) || isValidUtf8(all)))
        return bytes;
    std::string text;
    // Reserves half again the input size, since Cp1250 letters beyond ASCII grow to two or three
    // bytes; appending past this still works.
    text.reserve(bytes.size() + bytes.size() / 2);
    if (marked)
        appendValidUtf8(all.substr(Utf8Mark.size()), text);
    else
        appendCp1250AsUtf8(all, text);
    return text;
}

std::vector<std::string_view> csvLines(std::string_view text) {
    text = untilNul(text);
    std::vector<std::string_view> lines;
    const char* at = text.data();
    const char* const end = at + text.size();
    while (at != end) {
        const char* const lineEnd = std::find_if(at, end, isLineBreak);
        lines.emplace_back(at, size_t(lineEnd - at));
        at = lineEnd;
        // CR LF counts as one break, but LF CR counts as two: "a\n\rb" gives "a", "" and "b". A
        // trailing break adds no empty last line, and empty text gives no lines.
        if (at != end && *at == '\r')
            ++at;
        if (at != end && *at == '\n')
            ++at;
    }
    return lines;
}

std::string csvDequote(std::string_view field) {
    if (field.empty() || field.front() != Quote)
        return std::string(field);
    std::string text;
    bool closed = false;
    // "\"a\"\"b\"x" gives a"b: the doubled quote adds one quote, the next quote closes the value
    // and x is dropped.
    for (size_t i = 1; i < field.size() && !closed; ++i) {
        if (field[i] != Quote)
            text += field[i];
        else if (i + 1 < field.size() && field[i + 1] == Quote)
            text += field[++i];
        else
            closed = true;
    }
    // An unclosed value loses its last character, the whole of it: the text is UTF-8.
    if (!closed && !text.empty()) {
        // Drops UTF-8 continuation bytes, then the lead byte: "\"ab" gives "a", and "\"é" empties
        // the text. The size check keeps one byte for the final pop.
        while (text.size() > 1 && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80)
            text.pop_back();
        text.pop_back();
    }
    return text.empty() ? std::string(field) : text;
}

CsvPair csvPair(std::string_view line) {
    return {csvDequote(Mezo(";", line, 1)), csvDequote(Mezo(";", line, 2))};
}

std::string readCsvText(QIODevice& device) {
    std::string text;
    for (;;) {
        const size_t used = text.size();
        text.resize(used + size_t(ReadBlock));
        // A negative count throws before any conversion. A count of 0 ends the loop, and the
        // resize has already trimmed the unused tail.
        const qint64 count = device.read(text.data() + used, ReadBlock);
        if (count < 0)
            throw VembaError(toTableText(device.errorString()));
        text.resize(used + size_t(count));
        if (count == 0)
            return text;
    }
}

int importCsv(TMemTable& table, QIODevice& device) {
    const std::string text = csvTextFromFile(readCsvText(device));
    const std::vector<std::string_view> lines = csvLines(text);
    if (lines.size() < 2)
        return 0;
    QuietControls quiet(table);
    int added = 0;
    // Starts at the second line, so the header is never parsed.
    for (auto line = lines.begin() + 1; line != lines.end(); ++line) {
        addPair(table, *line);
        ++added;
    }
    return added;
}

int importCsvFile(TMemTable& table, const QString& path) {
    requireRegularFile(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw openError(path, file.errorString());
    return importCsv(table, file);
}
