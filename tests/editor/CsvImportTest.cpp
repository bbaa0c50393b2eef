/*
 * Checks the CSV import of word pairs into the editor's table, starting from its pieces.
 * csvDequote strips one layer of quoting from a field. csvLines splits decoded text at CR, LF or
 * CRLF and stops at a NUL. csvPair takes the first two semicolon-separated fields of a line, and
 * csvTextFromFile turns file bytes into UTF-8 text. The fixture feeds bytes through a read-only
 * QBuffer into importCsv on a freshly opened editor table, then reads the records back in the
 * table's current order. Later tests cover sort order, observer notification, truncation to 255
 * characters and the errors from failing devices, missing files, tables without hanyszor and
 * closed tables.
 */
#include "editor/CsvImport.h"

#include "data/FieldSets.h"
#include "data/MemTable.h"
#include "editor/TesztLogic.h"
#include "platform/Error.h"
#include "support/TestFiles.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <cstring>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::UnorderedElementsAre;

namespace {

// ---- Dequoting a field -------------------------------------------------------------------

struct DequoteCase {
    // The lambda at the end of INSTANTIATE_TEST_SUITE_P uses this as the test name, so it must be
    // unique and hold only letters, digits and underscores.
    const char* name;
    std::string field;
    std::string expected;
};

class CsvDequoteTest : public ::testing::TestWithParam<DequoteCase> {};

TEST_P(CsvDequoteTest, GivesTheImportedText) {
    // The cases below fix the rules. A field is dequoted only when its first character is a quote,
    // and a doubled quote inside it becomes one. Text after the closing quote is dropped, so
    // "alma"fa gives alma. An unclosed field loses its last character, a whole UTF-8 character
    // rather than one byte, so "körő gives kör. Some short forms, such as "", "a, """ and ""fa,
    // come back unchanged.
    EXPECT_EQ(csvDequote(GetParam().field), GetParam().expected);
}

// Q in the names stands for the double quote.
INSTANTIATE_TEST_SUITE_P(
    Fields, CsvDequoteTest,
    ::testing::Values(
        DequoteCase{"plain", "alma", "alma"}, DequoteCase{"QalmaQ", "\"alma\"", "alma"},
        DequoteCase{"doubled_quote", "\"al\"\"ma\"", "al\"ma"},
        DequoteCase{"text_after_closing_dropped", "\"alma\"fa", "alma"},
        DequoteCase{"unclosed_loses_last", "\"alma", "alm"},
        DequoteCase{"unclosed_loses_its_last_letter_whole", "\"körő", "kör"},
        DequoteCase{"QQ_unchanged", "\"\"", "\"\""}, DequoteCase{"Qa_unchanged", "\"a", "\"a"},
        DequoteCase{"leading_blank_unchanged", " \"alma\"", " \"alma\""},
        DequoteCase{"lone_quote_unchanged", "\"", "\""},
        DequoteCase{"QQ_then_text_unchanged", "\"\"fa", "\"\"fa"}, DequoteCase{"empty", "", ""},
        DequoteCase{"trailing_blank_kept", "alma ", "alma "},
        DequoteCase{"quote_inside_plain_kept", "al\"ma", "al\"ma"},
        DequoteCase{"only_doubled_quote_inside", "\"\"\"\"", "\""},
        DequoteCase{"unclosed_single_escaped_quote_unchanged", "\"\"\"", "\"\"\""},
        DequoteCase{"unclosed_ending_in_doubled_quote", "\"alma\"\"", "alma"},
        DequoteCase{"blanks_inside_quotes_kept", "\" alma \"", " alma "},
        DequoteCase{"accented_and_other_scripts", "\"körte привет\"", "körte привет"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Splitting the text into lines -------------------------------------------------------

struct LinesCase {
    const char* name;
    std::string text;
    std::vector<std::string_view> lines;
};

class CsvLinesTest : public ::testing::TestWithParam<LinesCase> {};

TEST_P(CsvLinesTest, SplitsAtEveryKindOfLineEnd) {
    // CR, LF and CRLF each end one line, while LF CR and CR CRLF count as two ends with an empty
    // line between them. A line end after the last line adds no empty line, but an empty line
    // before it is kept. A NUL cuts the text where it stands, so a leading NUL gives no lines at
    // all.
    EXPECT_THAT(csvLines(GetParam().text), ElementsAreArray(GetParam().lines));
}

using namespace std::string_literals;

INSTANTIATE_TEST_SUITE_P(
    Texts, CsvLinesTest,
    ::testing::Values(LinesCase{"crlf", "h\r\na\r\nb\r\n", {"h", "a", "b"}},
                      LinesCase{"lone_cr", "h\ra\rb", {"h", "a", "b"}},
                      LinesCase{"lone_lf", "h\na\nb\n", {"h", "a", "b"}},
                      LinesCase{"mixed", "h\r\na\rb\nc", {"h", "a", "b", "c"}},
                      LinesCase{"lf_cr_is_two_ends", "h\n\ra", {"h", "", "a"}},
                      LinesCase{"cr_cr_lf_is_two_ends", "h\r\r\na", {"h", "", "a"}},
                      LinesCase{"last_line_without_end", "h\r\na", {"h", "a"}},
                      LinesCase{
                          "empty_line_in_the_middle", "h\r\na\r\n\r\nb\r\n", {"h", "a", "", "b"}},
                      LinesCase{"empty_lines_at_the_end", "h\r\na\r\n\r\n", {"h", "a", ""}},
                      LinesCase{"nul_ends_the_text", "h\r\na;b\0c\r\nd;e\r\n"s, {"h", "a;b"}},
                      LinesCase{"nul_after_a_line_end", "h\r\na\r\n\0\r\nb"s, {"h", "a"}},
                      LinesCase{"nul_first", "\0h\r\na"s, {}},
                      LinesCase{"header_only", "h\r\n", {"h"}},
                      LinesCase{"empty_header_only", "\r\n", {""}}, LinesCase{"empty", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The pair of a line ------------------------------------------------------------------

TEST(CsvPair, TakesTheFirstTwoFieldsDequoted) {
    // A line splits at every semicolon before dequoting. A missing second field gives an empty
    // text, fields after the second are ignored, and blanks around a field are kept.
    const std::pair<std::string, CsvPair> cases[] = {
        {"alma;apple;x", {"alma", "apple"}},
        {"\"alma\";\"apple\"", {"alma", "apple"}},
        {"\"a;b\";c", {"\"a", "b\""}}, // a ";" inside quotes still ends the field
        {"alma", {"alma", ""}},
        {"", {"", ""}},
        {";", {"", ""}},
        {";apple", {"", "apple"}},
        {" alma ; apple ", {" alma ", " apple "}},
        {"körte;pear;;ő", {"körte", "pear"}},
        {"λόγος;szó", {"λόγος", "szó"}},
    };
    for (const auto& [line, expected] : cases) {
        // Names the failing line in the test output, since one test walks every case.
        SCOPED_TRACE(line);
        EXPECT_EQ(csvPair(line), expected);
    }
}

// ---- Importing into the editor's table ---------------------------------------------------

struct Row {
    // Raw values rather than texts, so a test can tell a null field from an empty string.
    TValue sorszam, nyelv1, nyelv2, hanyszor, hanyszorvolt;
};

// Shows null as <null>, so pairs() can show a missing second text; any other value must hold a
// string, or std::get throws std::bad_variant_access.
std::string text(const TValue& value) {
    return isNull(value) ? "<null>" : std::get<std::string>(value);
}

// A test editor's table as it is right after the editor opened: its five fields, empty, in
// the order of nyelv1 ignoring case.
class CsvImportTest : public ::testing::Test {
protected:
    CsvImportTest() {
        // Per the class comment, the table is open with its five fields and sorted on nyelv1
        // ignoring case, as the editor leaves it.
        openEditorTable(table);
        // Counts every posted record, so a test can tell how many records an import added.
        table.AfterPost = [this](TMemTable&) { ++posts; };
    }

    int import(const std::string& bytes) {
        // The explicit size keeps any NUL bytes inside the data, which the NUL cases depend on.
        QByteArray data(bytes.data(), qsizetype(bytes.size()));
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        // Returns importCsv's count of imported pairs.
        return importCsv(table, buffer);
    }

    // "nyelv1/nyelv2" of every record, in the current order.
    std::vector<std::string> pairs() const {
        std::vector<std::string> result;
        const int n1 = table.FieldByName("nyelv1").Index();
        const int n2 = table.FieldByName("nyelv2").Index();
        // Walks rows by index, so the result follows the table's current sort order, or its
        // insertion order when there is none.
        for (int row = 0; row < table.RecordCount(); ++row)
            result.push_back(text(table.ValueAt(row, n1)) + "/" + text(table.ValueAt(row, n2)));
        return result;
    }

    Row row(int index) const {
        auto at = [&](const char* name) {
            return table.ValueAt(index, table.FieldByName(name).Index());
        };
        return {at("sorszam"), at("nyelv1"), at("nyelv2"), at("hanyszor"), at("hanyszorvolt")};
    }

    // The name "Tbl" is the prefix of the table's error messages that the failure tests compare
    // against.
    TMemTable table{"Tbl"};
    int posts = 0;
};

TEST_F(CsvImportTest, MakesSortedPairsWithHanyszorOne) {
    // The header line is skipped and the third field x is ignored, so three pairs are imported.
    EXPECT_EQ(import("nyelv1;nyelv2\r\nkorte;pear\r\nAlma;apple;x\r\nbanan;banana\r\n"), 3);
    // The sort ignores case, so Alma comes before banan.
    EXPECT_THAT(pairs(), ElementsAre("Alma/apple", "banan/banana", "korte/pear"));
    EXPECT_EQ(posts, 3);
    EXPECT_EQ(table.State(), TDataSetState::Browse);
    ASSERT_EQ(table.FieldCount(), 5);
    for (int i = 0; i < table.RecordCount(); ++i) {
        const Row r = row(i);
        // Only nyelv1, nyelv2 and hanyszor are filled; sorszam and hanyszorvolt stay null.
        EXPECT_TRUE(isNull(r.sorszam));
        EXPECT_EQ(std::get<std::int32_t>(r.hanyszor), 1);
        EXPECT_TRUE(isNull(r.hanyszorvolt));
    }
}

TEST_F(CsvImportTest, EveryLineAfterTheHeaderIsOnePair) {
    // The header holds a real pair and is lost; the empty line gives two empty texts, not
    // nulls; the line end after the last line adds nothing.
    EXPECT_EQ(import("elveszik;lost\r\nb;2\r\n\r\nc\r\n\"a;x\";y\r\n\"a\";\"b\";c\r\n"), 5);
    // In the sort, the empty pair comes first, then "a/x" from the quoted semicolon, whose leading
    // quote sorts before letters, then a/b, b/2 and c with an empty second text.
    EXPECT_THAT(pairs(), ElementsAre("/", "\"a/x\"", "a/b", "b/2", "c/"));
    const Row empty = row(0);
    EXPECT_EQ(std::get<std::string>(empty.nyelv1), "");
    EXPECT_EQ(std::get<std::string>(empty.nyelv2), "");
}

TEST_F(CsvImportTest, FewerThanTwoLinesImportNothing) {
    // The last case starts with a NUL, which ends the text before its first line, so the pair on
    // the second line is never read.
    for (const std::string& bytes : {""s, "alma;apple"s, "alma;apple\r\n"s, "\0x\r\nb;c"s}) {
        SCOPED_TRACE(bytes);
        EXPECT_EQ(import(bytes), 0);
        EXPECT_EQ(posts, 0);
        EXPECT_EQ(table.RecordCount(), 0);
    }
}

// Four imports go into one table: a code-page file, two UTF-8 files with a byte order mark and one
// UTF-8 file without. The order of the results is not checked.
TEST_F(CsvImportTest, CodePageAndUtf8FilesKeepEveryCharacter) {
    import("h\r\n" + cp("őrült;ÁRVÍZ tűrő") + "\r\n");
    import("\xef\xbb\xbfh\r\n\xc5\x91z;deer\r\n");
    import("\xef\xbb\xbfh\r\nпривет;szia 😀\r\n");
    import("h\r\nniño;garçon\r\n");
    EXPECT_THAT(pairs(), UnorderedElementsAre("őrült/ÁRVÍZ tűrő", "őz/deer", "привет/szia 😀",
                                              "niño/garçon"));
}

struct Encoding {
    const char* name;
    std::string file;
    std::string text; // UTF-8
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const Encoding& e, std::ostream* os) {
    *os << e.name;
}

class CsvEncodingTest : public ::testing::TestWithParam<Encoding> {};

TEST_P(CsvEncodingTest, GivesUtf8Text) {
    // Bytes that are valid UTF-8 are taken as UTF-8, even with a character the code page lacks,
    // and a leading byte order mark is dropped. Otherwise every byte is read in the code page that
    // cp() writes, so a mixed file or a sequence cut off at the end is read byte by byte. A byte
    // order mark before broken UTF-8 still means UTF-8, and the bad byte becomes U+FFFD.
    EXPECT_EQ(csvTextFromFile(GetParam().file), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Files, CsvEncodingTest,
    ::testing::Values(Encoding{"Ascii", "a;b\r\n", "a;b\r\n"},
                      Encoding{"CodePage", cp("őz;tűz"), "őz;tűz"},
                      Encoding{"Utf8", "\xc5\x91z;t\xc5\xb1z", "őz;tűz"},
                      Encoding{"Utf8WithByteOrderMark", "\xef\xbb\xbf\xc5\x91z", "őz"},
                      Encoding{"ByteOrderMarkOnAsciiText",
                               "\xef\xbb\xbf"
                               "a;b",
                               "a;b"},
                      Encoding{"CharacterTheCodePageLacks", "a\xe6\x97\xa5;b", "a日;b"},
                      // A code page letter among UTF-8 ones makes the file not UTF-8.
                      Encoding{"Utf8AndCodePageMixed", "\xc5\x91z;" + cp("ő"), "Ĺ‘z;ő"},
                      // Found by fuzzing: a sequence cut off by the end of the file is not UTF-8.
                      Encoding{"Utf8CutOffAtTheEnd", "\r\xef", "\rď"},
                      Encoding{"ByteOrderMarkWithBrokenUtf8",
                               "\xef\xbb\xbf"
                               "a\xf5",
                               "a\uFFFD"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CsvImportTest, LongTextsAreCutTo255Characters) {
    import("h\r\n" + std::string(300, 'a') + ";" + std::string(256, 'b'));
    // 300 a's keep their first 255, and 256 b's lose one.
    EXPECT_THAT(pairs(), ElementsAre(std::string(255, 'a') + "/" + std::string(255, 'b')));
}

TEST_F(CsvImportTest, LongCyrillicTextsAreCutTo255CharactersNeverInsideOne) {
    auto times = [](int n, const std::string& c) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += c;
        return s;
    };
    import("\xef\xbb\xbfh\r\n" + times(300, "ж") + ";" + times(255, "λ") + "\r\n");
    EXPECT_THAT(pairs(), ElementsAre(times(255, "ж") + "/" + times(255, "λ")));
}

TEST_F(CsvImportTest, PairsJoinThoseAlreadyThere) {
    import("h\nb;1\nd;2\n");
    import("h\nc;3\na;4\n");
    // The second file's pairs are merged into the first file's pairs in the nyelv1 order, not
    // appended.
    EXPECT_THAT(pairs(), ElementsAre("a/4", "b/1", "c/3", "d/2"));
    // One post for each of the four new records, across both imports.
    EXPECT_EQ(posts, 4);
}

// A table without a sort order (as after opening a file) takes each new pair in front of the
// current record, which the pair then becomes: the pairs land in reverse file order there.
TEST_F(CsvImportTest, WithoutSortOrderPairsGoInFrontOfTheCurrentRecord) {
    // An empty sort clears the order that the fixture's table had.
    table.SortOn("");
    for (const char* word : {"x", "y"}) {
        table.Append();
        table.SetFieldValue("nyelv1", std::string(word));
        table.Post();
    }
    table.First();
    table.Next(); // y is current
    import("h\na;1\nb;2\nc;3\n");
    // a goes in front of y and becomes current, then b goes in front of a, then c goes in front of
    // b. x stays first, and the two appended records keep a null second text.
    EXPECT_THAT(pairs(), ElementsAre("x/<null>", "c/3", "b/2", "a/1", "y/<null>"));
}

// The controls hear nothing until the import has finished, and then are refreshed once.
TEST_F(CsvImportTest, ControlsAreRefreshedOnceAtTheEnd) {
    struct Counter : TableObserver {
        // Records every change the table reports, in order.
        void tableChanged(TMemTable&, Change change) override { changes.push_back(change); }
        std::vector<Change> changes;
    } counter;
    table.AddObserver(&counter);
    import("h\na;1\nb;2\n");
    table.RemoveObserver(&counter);
    EXPECT_THAT(counter.changes, ElementsAre(TableObserver::Change::DataSet));
    // The import leaves the controls enabled once it returns.
    EXPECT_FALSE(table.ControlsDisabled());
}

// ---- Failures ----------------------------------------------------------------------------

// A device whose reads fail after it has handed out some bytes.
class FailingDevice : public QIODevice {
public:
    // Opened in the constructor so that importCsv can read from it at once.
    FailingDevice() { open(QIODevice::ReadOnly); }

protected:
    // The first call hands out a header and one full pair, cut to maxSize. Every later call sets
    // the error string and returns -1, which the test expects importCsv to throw as VembaError
    // with that text.
    qint64 readData(char* data, qint64 maxSize) override {
        if (served_) {
            setErrorString(QStringLiteral("Input/output error"));
            return -1;
        }
        served_ = true;
        const QByteArray part("h\r\na;b\r\n");
        const qint64 n = std::min(maxSize, qint64(part.size()));
        std::memcpy(data, part.constData(), size_t(n));
        return n;
    }
    // Writing always fails, since the device only serves reads.
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    bool served_ = false;
};

// Although the first read held a complete pair, the table must stay empty and nothing may be
// posted.
TEST_F(CsvImportTest, AnUnreadableDeviceAddsNothing) {
    FailingDevice device;
    try {
        importCsv(table, device);
        FAIL() << "no error";
    } catch (const VembaError& e) {
        EXPECT_STREQ(e.what(), "Input/output error");
    }
    EXPECT_EQ(table.RecordCount(), 0);
    EXPECT_EQ(posts, 0);
}

TEST_F(CsvImportTest, AMissingFileLeavesTheTableAsItWas) {
    import("h\na;1\n");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("nincs.csv"));
    try {
        importCsvFile(table, path);
        FAIL() << "no error";
    } catch (const VembaError& e) {
        // The expected message names the path with native separators, followed by the system's
        // reason.
        const std::string expected = "Cannot open file \"" +
                                     QDir::toNativeSeparators(path).toStdString() +
                                     "\". No such file or directory";
        EXPECT_EQ(e.what(), expected);
    }
    EXPECT_THAT(pairs(), ElementsAre("a/1"));
    EXPECT_EQ(posts, 1);
}

TEST_F(CsvImportTest, ReadsAFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("szavak.csv"));
    // The header's column names do not matter; the quoted fields of the second line are dequoted.
    writeAll(path, QByteArray("Magyar;Angol\r\n\"alma\";\"apple\"\r\n"));
    EXPECT_EQ(importCsvFile(table, path), 1);
    EXPECT_THAT(pairs(), ElementsAre("alma/apple"));
}

// A test saved by the main window has no hanyszor: the first new record fails when it is set,
// is cancelled rather than left pending, and the table's message comes through.
TEST(CsvImportFailure, ATableWithoutHanyszorKeepsNoPendingRecord) {
    TMemTable table("Tbl");
    // The fields come from DefineDrillFields, which leaves out hanyszor, so setting it on the
    // first new record fails.
    DefineDrillFields(table);
    table.Open();
    int posts = 0;
    table.AfterPost = [&](TMemTable&) { ++posts; };
    QByteArray data("h\r\na;b\r\n");
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    try {
        importCsv(table, buffer);
        FAIL() << "no error";
    } catch (const VembaError& e) {
        EXPECT_STREQ(e.what(), "Tbl: Field 'hanyszor' not found");
    }
    // The Browse state shows that the failed record was cancelled rather than left in insert mode.
    EXPECT_EQ(table.State(), TDataSetState::Browse);
    EXPECT_EQ(table.RecordCount(), 0);
    EXPECT_EQ(posts, 0);
    // The controls are enabled again even though the import failed.
    EXPECT_FALSE(table.ControlsDisabled());
}

TEST(CsvImportFailure, AClosedTableFails) {
    TMemTable table("Tbl");
    // The fields are defined, but Open is never called.
    DefineEditorFields(table);
    QByteArray data("h\r\na;b\r\n");
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    // The inner try checks the message, and the rethrow lets EXPECT_THROW check the exception type
    // as well.
    EXPECT_THROW(
        {
            try {
                importCsv(table, buffer);
            } catch (const VembaError& e) {
                EXPECT_STREQ(e.what(), "Tbl: Cannot perform this operation on a closed dataset");
                throw;
            }
        },
        VembaError);
}

} // namespace
