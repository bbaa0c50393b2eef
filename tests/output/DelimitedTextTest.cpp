/*
 * Tests TDelimitedTextExport on an in-memory table. Each case fills the table and exports into a
 * QBuffer or a file, then compares the whole text. The fixture decodes the Cp1250 bytes and shows
 * each CR LF as "¶". One exporter is shared by a test's exports, and only its Options are replaced
 * before each run, so OnProgress set by a test stays in force. Parameterised cases cover header,
 * delimiter, qualifier and field choice. The other tests cover the cursor and control state after
 * a run, large-object fields, stopping from the progress callback, write failures and the
 * workbook-extension rule.
 */
#include "output/DelimitedText.h"

#include "data/FieldSets.h"
#include "platform/Cp1250.h"
#include "support/TestFiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The editor's fields: sorszam, nyelv1 ("Első nyelv"), nyelv2 ("Második nyelv"), hanyszor
// ("Hányszor?"), hanyszorvolt.
class TextTest : public ::testing::Test {
protected:
    // Fields are defined before Open. The header-label test keeps the same order when it closes
    // the table, clears the fields and opens it again. Each test begins on an open table with no
    // records.
    void SetUp() override {
        DefineEditorFields(table);
        table.Open();
    }

    // Leaves hanyszor and hanyszorvolt unset, which the qualifier case shows written as empty
    // values. A default TValue for sorszam gives an empty first column, so the second record's
    // line starts with the delimiter.
    void add(TValue sorszam, const char* nyelv1, const char* nyelv2) {
        table.Append();
        table.SetFieldValue("sorszam", sorszam);
        table.SetFieldValue("nyelv1", std::string(nyelv1));
        table.SetFieldValue("nyelv2", std::string(nyelv2));
        table.Post();
    }

    // The output as UTF-8 with "¶" for CR LF, so a case shows every line end.
    std::string exported(const DelimitedTextOptions& options) {
        // A new buffer on each call, so a test that exports twice checks each output on its own.
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        exporter.Options = options;
        exporter.ExportToStream(table, buffer);
        QByteArray bytes = buffer.data();
        // Counts CR LF pairs against all LFs, so any LF written without a CR before it makes the
        // counts differ and the case fail.
        EXPECT_EQ(bytes.count("\r\n"), bytes.count('\n')) << "a line end without CR";
        // Decodes from Cp1250 before each CR LF becomes "¶", so the expected texts can hold the
        // Hungarian letters as ordinary UTF-8.
        return fromCp1250(bytes.toStdString())
            .replace(QStringLiteral("\r\n"), QString::fromUtf8("¶"))
            .toStdString();
    }

    TMemTable table{"Tbl"};
    TDelimitedTextExport exporter;
};

// Only Fields is set, and every other member keeps its default unless change edits it. The first
// case shows those defaults: ";" after every field, display labels in the header and no qualifier.
DelimitedTextOptions options(std::vector<std::string> fields,
                             const std::function<void(DelimitedTextOptions&)>& change = {}) {
    DelimitedTextOptions o;
    o.Fields = std::move(fields);
    if (change)
        change(o);
    return o;
}

// The name serves only PrintTo, so gtest reports a failing case by it rather than by dumping its
// options and text.
struct TextCase {
    const char* name;
    DelimitedTextOptions options;
    const char* text;
};

void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.name;
}

class TextCases : public TextTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(TextCases, WriteTheLines) {
    // One plain record and one with an empty sorszam whose texts hold a quotation mark, ';', ','
    // and an apostrophe. Each case thus shows which of these force quoting under its options.
    add(7, "alma", "apple");
    add(TValue{}, "say \"hi\"", "a;b,c'd");
    EXPECT_EQ(exported(GetParam().options), GetParam().text);
}

const std::vector<std::string> Drill = {"sorszam", "nyelv1", "nyelv2"};

// Every line, header included, ends with the delimiter after its last field, as "apple;¶" shows.
// "a;b,c'd" stays bare with a tab and is quoted with ',', so only the chosen delimiter counts.
// Fields lists nyelv2 before sorszam yet sorszam is written first, because columns follow the
// table. With no field ticked, the header and two records give three empty lines.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextCases,
    ::testing::Values(
        // Without a qualifier a value holding the delimiter is enclosed in quotation marks;
        // one that merely holds a mark inside stays bare.
        TextCase{"DefaultsHeaderOfDisplayNames", options(Drill),
                 "sorszam;Első nyelv;Második nyelv;¶7;alma;apple;¶;say \"hi\";\"a;b,c'd\";¶"},
        TextCase{"FieldNamesInTheHeader", options(Drill, [](auto& o) { o.FieldNames = true; }),
                 "sorszam;nyelv1;nyelv2;¶7;alma;apple;¶;say \"hi\";\"a;b,c'd\";¶"},
        TextCase{"NoHeaderMakesAnEmptyFirstLine",
                 options(Drill, [](auto& o) { o.NoHeader = true; }),
                 "¶7;alma;apple;¶;say \"hi\";\"a;b,c'd\";¶"},
        TextCase{"Tab", options(Drill, [](auto& o) { o.Delimiter = '\t'; }),
                 "sorszam\tElső nyelv\tMásodik nyelv\t¶7\talma\tapple\t¶\tsay \"hi\"\ta;b,c'd\t¶"},
        TextCase{"CommaInsideAValueIsQuoted",
                 options({"nyelv2"}, [](auto& o) { o.Delimiter = ','; }),
                 "Második nyelv,¶apple,¶\"a;b,c'd\",¶"},
        TextCase{"Pipe", options({"sorszam"}, [](auto& o) { o.Delimiter = '|'; }),
                 "sorszam|¶7|¶|¶"},
        TextCase{"DoubleQuoteIsDoubledInsideValuesAndLabels",
                 options({"nyelv1", "hanyszor"}, [](auto& o) { o.Qualifier = "\""; }),
                 "\"Első nyelv\";\"Hányszor?\";¶\"alma\";\"\";¶\"say \"\"hi\"\"\";\"\";¶"},
        TextCase{"ApostropheIsDoubledInsideValues",
                 options({"nyelv2"}, [](auto& o) { o.Qualifier = "'"; }),
                 "'Második nyelv';¶'apple';¶'a;b,c''d';¶"},
        TextCase{"NoFieldTickedGivesEmptyLines", options({}), "¶¶¶"},
        TextCase{"TickedFieldsKeepTheTablesOrder", options({"nyelv2", "sorszam"}),
                 "sorszam;Második nyelv;¶7;apple;¶;\"a;b,c'd\";¶"},
        TextCase{"NamesOfNoFieldAreIgnored", options({"nincs", "nyelv1"}),
                 "Első nyelv;¶alma;¶say \"hi\";¶"}));

TEST_F(TextTest, EmptyTableGivesTheHeaderLineOnly) {
    // With NoHeader the header line is still written, only empty, so an empty table gives a single
    // line end.
    EXPECT_EQ(exported(options(Drill)), "sorszam;Első nyelv;Második nyelv;¶");
    EXPECT_EQ(exported(options(Drill, [](auto& o) { o.NoHeader = true; })), "¶");
}

// The walk ends past the last record, with RecNo 3 and Eof true. The caller's DisableControls is
// still in force afterwards and one EnableControls undoes it, so the exporter's own disabling is
// balanced.
TEST_F(TextTest, CursorEndsOnTheLastRecordWithControlsBack) {
    add(1, "a", "b");
    add(2, "c", "d");
    add(3, "e", "f");
    table.First();
    table.DisableControls();
    exported(options(Drill));
    EXPECT_EQ(table.RecNo(), 3);
    EXPECT_TRUE(table.Eof());
    EXPECT_TRUE(table.ControlsDisabled()) << "the caller's own disabling stays";
    table.EnableControls();
    EXPECT_FALSE(table.ControlsDisabled());
}

// A table with large-object fields, which the word table holds as text.
TEST(TextLargeObjects, MemoIsBlobUnlessItsLinesAreJoined) {
    // Memo and Graphic fields hold plain text here, yet by default each is written as "BLOB"
    // whatever it holds.
    TMemTable table("Tbl");
    table.AddField("jegyzet", TFieldType::Memo, 255);
    table.AddField("kep", TFieldType::Graphic, 255);
    table.Open();
    table.Append();
    // Holds CR LF, a lone CR, a trailing LF and both ';' and '|', so the joined forms show each
    // replacement.
    table.SetFieldValue("jegyzet", std::string("egy;\r\nketto|\rharom\n"));
    table.SetFieldValue("kep", std::string("PNG"));
    table.Post();
    TDelimitedTextExport exporter;
    auto text = [&](const std::function<void(DelimitedTextOptions&)>& change) {
        exporter.Options = options({"jegyzet", "kep"}, change);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        exporter.ExportToStream(table, buffer);
        // Piece 1 of the LF split is the first record's line, still ending in the CR of its CR LF.
        return buffer.data().split('\n').value(1).toStdString();
    };
    EXPECT_EQ(text({}), "BLOB;BLOB;\r");
    // The delimiter is replaced after the lines are joined, so with "|" the joins go too.
    EXPECT_EQ(text([](auto& o) { o.JoinMemoLines = true; }), "egy,|ketto||harom;BLOB;\r");
    // With ';' each line end becomes '|' and ';' becomes ',', giving "egy,|ketto||harom". With '|'
    // those joins and the stored '|' all become ',', while ';' stays, giving "egy;,ketto,,harom".
    // In both, the trailing LF leaves nothing.
    EXPECT_EQ(text([](auto& o) {
                  o.JoinMemoLines = true;
                  o.Delimiter = '|';
              }),
              "egy;,ketto,,harom|BLOB|\r");
}

// OnProgress is called with 0 before the first record is written. Calling Stop there means no
// record line follows the header, Running is false afterwards and the cursor stays on record 1.
TEST_F(TextTest, StopBeforeTheNextRecordKeepsWhatWasWritten) {
    for (int i = 0; i < 100; ++i)
        add(i, "x", "y");
    int calls = 0;
    exporter.OnProgress = [&](int finished) {
        EXPECT_EQ(finished, 0); // the first record; the next call comes 20 ms later
        ++calls;
        exporter.Stop();
    };
    EXPECT_EQ(exported(options({"sorszam"})), "sorszam;¶");
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(exporter.Running());
    EXPECT_EQ(table.RecNo(), 1);
}

// Two hundred records at 1 ms per move outlast the progress interval, so a second report comes
// before the walk ends. Stopping there leaves a partial output whose length the checks tie to that
// report.
TEST_F(TextTest, ProgressIsReportedWhileItRuns) {
    for (int i = 0; i < 200; ++i)
        add(i, "x", "y");
    // Each step to the next record takes a millisecond, so the interval passes mid-walk.
    table.AfterScroll = [](TMemTable&) { QThread::msleep(1); };
    std::vector<int> finished;
    exporter.OnProgress = [&](int done) {
        finished.push_back(done);
        if (finished.size() == 2)
            exporter.Stop();
    };
    const std::string text = exported(options({"sorszam"}));
    ASSERT_EQ(finished.size(), 2u);
    EXPECT_EQ(finished[0], 0);
    // The count must reach half of ProgressInterval and stay below 200, so the report came
    // mid-walk, neither at the start nor after the end.
    EXPECT_GE(finished[1], TDelimitedTextExport::ProgressInterval / 2);
    EXPECT_LT(finished[1], 200);
    // The header line and exactly the records finished before the stop.
    EXPECT_EQ(QString::fromStdString(text).count(QString::fromUtf8("¶")), finished[1] + 1);
    EXPECT_EQ(table.RecNo(), finished[1] + 1);
}

// A device that takes nothing.
class FullDevice : public QIODevice {
protected:
    qint64 readData(char*, qint64) override { return -1; }
    // Sets the error string before failing, so the exporter can carry it into the VembaError text.
    qint64 writeData(const char*, qint64) override {
        setErrorString(QStringLiteral("No space left on device"));
        return -1;
    }
};

// The device's error string becomes the exception text. The cleanup also runs on this path:
// controls are enabled again and Running is false.
TEST_F(TextTest, FailedWriteThrowsAndTurnsControlsBackOn) {
    add(1, "a", "b");
    FullDevice device;
    device.open(QIODevice::WriteOnly);
    exporter.Options = options(Drill);
    try {
        exporter.ExportToStream(table, device);
        // Reached only when ExportToStream returns without throwing.
        ADD_FAILURE() << "no failure";
    } catch (const VembaError& error) {
        EXPECT_STREQ(error.what(), "No space left on device");
    }
    EXPECT_FALSE(table.ControlsDisabled());
    EXPECT_FALSE(exporter.Running());
}

// A closed table makes ExportToFile throw. The earlier content survives and the folder still holds
// only that one file, so no partial or extra file is left. The second export replaces the file and
// returns 1 for its one record, in Cp1250 with display labels.
TEST_F(TextTest, FailedExportLeavesTheExistingFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("szavak.csv"));
    writeAll(path, "previous");
    table.Close();
    exporter.Options = options(Drill);
    EXPECT_THROW(exporter.ExportToFile(table, path), VembaError);
    EXPECT_EQ(readAll(path), QByteArray("previous"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("szavak.csv")});

    table.Open();
    add(1, "ő", "b");
    EXPECT_EQ(exporter.ExportToFile(table, path), 1);
    EXPECT_EQ(readAll(path),
              QByteArray("sorszam;Els\xf5 nyelv;M\xe1sodik nyelv;\r\n1;\xf5;b;\r\n"));
}

struct ExtensionRow {
    const char* path;
    bool workbook;
};

// Only the text after the path's last dot counts, compared in capitals. A dot in a folder name is
// ignored, "xls.csv" is text and "csv.xls" is a workbook. A trailing space, an empty suffix and
// "xlsx" do not match.
TEST(WorkbookRule, ExtensionFromTheLastDotInCapitals) {
    const ExtensionRow rows[] = {
        {"/home/a/szavak.xls", true},  {"szavak.XLS", true},      {"szavak.Xls", true},
        {"/a.b/szavak.xLs", true},     {"szavak.xlsx", false},    {"szavak", false},
        {"/home/a.xls/szavak", false}, {"szavak.xls.csv", false}, {"szavak.csv.xls", true},
        {"szavak.xls ", false},        {"szavak.", false},        {"szavak.txt", false},
    };
    for (const ExtensionRow& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(isWorkbookPath(QString::fromUtf8(row.path)), row.workbook);
    }
    // The long s has the Unicode capital S, so full uppercasing would give "XLS". Raising only a
    // to z keeps the result false.
    EXPECT_FALSE(isWorkbookSuffix(QString::fromUtf8("xlſ"))); // only a to z are made capitals
}

} // namespace

// Without a qualifier exactly the values that would break their row are enclosed in quotation
// marks (the marks inside doubled): the delimiter, CR, LF, or a mark at the start. Every other
// value, and a header without such names, stays byte for byte as it was.
TEST_F(TextTest, WithoutAQualifierOnlyValuesThatBreakTheirRowAreQuoted) {
    // "=1+2" and "@home" stay bare. "a,b" stays bare too, since ',' is not the delimiter, and an
    // empty value writes nothing before the ';'. A mark inside a value stays single, but a mark at
    // the start quotes the whole value with every mark doubled.
    const struct {
        const char* value;
        const char* written;
    } cases[] = {
        {"alma", "alma"},
        {"a;b", "\"a;b\""},
        {"two\r\nlines", "\"two\r\nlines\""},
        {"lone\nLF", "\"lone\nLF\""},
        {"lone\rCR", "\"lone\rCR\""},
        {"\"quoted\" start", "\"\"\"quoted\"\" start\""},
        {"mid \"mark\"", "mid \"mark\""},
        {"-ság", "-s\xe1g"},
        {"=1+2", "=1+2"},
        {"@home", "@home"},
        {"a,b", "a,b"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // Emptied each round so the export holds only this value's record.
        table.EmptyTable();
        table.Append();
        table.SetFieldValue("nyelv1", std::string(c.value));
        table.Post();
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        exporter.Options = options({"nyelv1"}, [](auto& o) { o.NoHeader = true; });
        exporter.ExportToStream(table, buffer);
        // NoHeader still writes an empty first line, so the bytes begin with CR LF. "-ság" is
        // compared as its Cp1250 bytes.
        EXPECT_EQ(buffer.data(), QByteArray("\r\n") + c.written + ";\r\n");
    }
}

TEST_F(TextTest, AHeaderNameHoldingTheDelimiterIsQuotedToo) {
    // The table is closed before its fields are cleared and redefined. The fourth AddField
    // argument becomes the header label, as the output shows.
    table.Close();
    table.ClearFields();
    table.AddField("a", TFieldType::String, 10, "Szó;jelentés");
    table.AddField("b", TFieldType::String, 10, "Megjegyzés");
    table.Open();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    exporter.Options = options({"a", "b"});
    exporter.ExportToStream(table, buffer);
    // Only the label holding ';' is enclosed and the other stays bare, the same rule as for
    // values.
    EXPECT_EQ(buffer.data(), QByteArray("\"Sz\xf3;jelent\xe9s\";Megjegyz\xe9s;\r\n"));
}
