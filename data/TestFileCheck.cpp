/*
 * Decides whether a file is a test, not a test or a damaged test, reading it line by line only as
 * far as the end of its definition block or its header line. Lines reads the device in 64 KiB
 * pieces and splits it on runs of CR, LF and NUL. values splits one line into quoted or bare
 * values. testFileKind looks at the first value of each line for the block marks, and
 * requireTestFile turns the two failing kinds into VembaError messages built by withPath.
 */
#include "data/TestFileCheck.h"

#include "data/MemTable.h"
#include "platform/Cp1250.h"
#include "platform/Error.h"
#include "platform/RegularFile.h"
#include "platform/TableText.h"
#include "platform/Utf8.h"

#include <QDir>
#include <QFile>
#include <string_view>
#include <unordered_set>

namespace {

// NUL ends a line like CR and LF do, so a run such as CR LF NUL counts as one break.
bool isLineBreak(char c) {
    return c == '\r' || c == '\n' || c == '\0';
}

// The lines of the device as the reader splits them: a run of CR, LF and NUL ends a line.
class Lines {
public:
    explicit Lines(QIODevice& device)
        : device_(device) {}

    // False at the end of the input.
    bool next(std::string& line) {
        line.clear();
        // Whether this line holds any character; together with started_ it decides whether a break
        // ends the line.
        bool any = false;
        for (;;) {
            // When the buffer is used up it is refilled; at the end of input a last line without a
            // trailing break is still returned (any is true), and the next call returns false.
            if (pos_ == buffer_.size() && !fill())
                return any;
            const char c = buffer_[pos_];
            if (isLineBreak(c)) {
                // Breaks at the very start of the input give one empty first line; after that, a
                // run of breaks never ends an empty line, because the run is skipped.
                if (any || !started_) {
                    started_ = true;
                    skipBreaks();
                    return true;
                }
                ++pos_;
                continue;
            }
            started_ = true;
            any = true;
            line.push_back(c);
            ++pos_;
        }
    }

private:
    bool fill() {
        buffer_.resize(64 * 1024);
        const qint64 count = device_.read(buffer_.data(), qint64(buffer_.size()));
        // A failed read throws with the device's own error text instead of ending the lines early.
        if (count < 0)
            throw VembaError(toTableText(device_.errorString()));
        // The buffer shrinks to what was read, so pos_ == size() means it is used up; at the end
        // of input it becomes empty.
        buffer_.resize(std::size_t(count));
        pos_ = 0;
        return count > 0;
    }

    void skipBreaks() {
        for (;;) {
            while (pos_ < buffer_.size() && isLineBreak(buffer_[pos_]))
                ++pos_;
            // A run of breaks may cross a buffer boundary, so the buffer is refilled until a
            // non-break character or the end of input.
            if (pos_ < buffer_.size() || !fill())
                return;
        }
    }

    QIODevice& device_;
    std::string buffer_;
    std::size_t pos_ = 0;
    // Set by the first character or break read; until then a break ends an empty first line.
    bool started_ = false;
};

// The values of a line: quoted with doubled marks inside, or bare up to the next comma.
std::vector<std::string> values(std::string_view line) {
    // Example: "a ""b""",c, gives the values a "b" and c. A trailing comma adds no empty value, a
    // leading comma gives an empty first value, and an empty line gives no values at all.
    std::vector<std::string> result;
    std::size_t pos = 0;
    while (pos < line.size()) {
        std::string value;
        if (line[pos] == '"') {
            ++pos;
            while (pos < line.size()) {
                if (line[pos] == '"') {
                    if (pos + 1 < line.size() && line[pos + 1] == '"') {
                        value.push_back('"');
                        pos += 2;
                        continue;
                    }
                    ++pos;
                    break;
                }
                value.push_back(line[pos++]);
            }
            if (pos < line.size() && line[pos] == ',')
                ++pos;
            else if (pos < line.size())
                ++pos;
        } else {
            const std::size_t comma = line.find(',', pos);
            const std::size_t end = comma == std::string_view::npos ? line.size() : comma;
            value.assign(line.substr(pos, end - pos));
            // pos moves past the comma; with no comma it stops at the end of the line, which ends
            // the loop.
            pos = end == line.size() ? end : end + 1;
        }
        result.push_back(std::move(value));
    }
    return result;
}

std::string firstValue(std::string_view line) {
    const std::vector<std::string> all = values(line);
    // An empty line has no values, so it yields an empty first value, which matches no mark.
    return all.empty() ? std::string() : all.front();
}

// Only ASCII a to z are changed, so accented letters must match exactly, and é and É count as
// different.
std::string asciiCapitals(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return text;
}

bool isMark(const std::string& value) {
    return value == "@@FILE VERSION@@" || value == "@@TABLEDEF START@@" ||
           value == "@@TABLEDEF END@@" || value == "@@INDEXDEF START@@" ||
           value == "@@INDEXDEF END@@";
}

std::string withPath(const char* text, const QString& path) {
    return text + toTableText(QDir::toNativeSeparators(path));
}

} // namespace

TestFileKind testFileKind(QIODevice& device, const TMemTable& table) {
    // As the reader does: UTF-8 after the byte-order mark, any other file code page 1250.
    const bool utf8 = device.peek(qint64(Utf8Mark.size())) ==
                      QByteArray::fromRawData(Utf8Mark.data(), qsizetype(Utf8Mark.size()));
    // The mark is skipped so that it does not become part of the first line's first value.
    if (utf8)
        device.skip(qint64(Utf8Mark.size()));
    Lines lines(device);
    std::string line;
    bool inTable = false;
    bool inIndexes = false;
    // Lines inside the table block but outside its index block; each one counts as a field
    // definition.
    int fieldLines = 0;
    // A file that starts as a test and then breaks off is a damaged test.
    bool versionLine = false;
    while (lines.next(line)) {
        const std::string mark = firstValue(line);
        if (mark == "@@TABLEDEF START@@") {
            inTable = true;
            // A second start mark begins the count again.
            fieldLines = 0;
        } else if (mark == "@@TABLEDEF END@@") {
            // The block's end is as far as the check reads; the records after it are never looked
            // at.
            return fieldLines > 0 ? TestFileKind::Test : TestFileKind::Damaged;
        } else if (mark == "@@INDEXDEF START@@") {
            inIndexes = true;
        } else if (mark == "@@INDEXDEF END@@") {
            inIndexes = false;
        } else if (isMark(mark)) {
            versionLine = true;
        } else if (inTable) {
            if (!inIndexes)
                ++fieldLines;
        } else {
            // The header line of a file without definitions.
            std::unordered_set<std::string> names;
            // Display names are raised to capitals the same way as the header names, so a field
            // Nev matches a header NEV or nev.
            for (int i = 0; i < table.FieldCount(); ++i)
                names.insert(asciiCapitals(table.Fields(i).DisplayName()));
            for (const std::string& name : values(line)) {
                std::string text;
                // The header bytes are read in the file's code page and brought to UTF-8 before
                // they are compared with the table's names.
                if (utf8)
                    appendValidUtf8(name, text);
                else
                    appendCp1250AsUtf8(name, text);
                if (names.count(asciiCapitals(std::move(text))) != 0)
                    return TestFileKind::Test;
            }
            // Only the first header line decides; a header naming no field after a version line
            // counts as damaged.
            return versionLine ? TestFileKind::Damaged : TestFileKind::NotATest;
        }
    }
    // The input ended before any header or block end: damaged if a block or a version line had
    // begun, otherwise (an empty file, for example) not a test.
    if (inTable || versionLine)
        return TestFileKind::Damaged;
    return TestFileKind::NotATest;
}

std::string notATestMessage(const QString& path) {
    return withPath("A fájl nem Vemba-teszt: ", path);
}

std::string damagedTestMessage(const QString& path) {
    return withPath("A fájl sérült: ", path);
}

void requireTestFile(const QString& path, const TMemTable& table) {
    requireRegularFile(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    switch (testFileKind(file, table)) {
    case TestFileKind::Test:
        return;
    case TestFileKind::NotATest:
        throw VembaError(notATestMessage(path));
    case TestFileKind::Damaged:
        throw VembaError(damagedTestMessage(path));
    }
}
