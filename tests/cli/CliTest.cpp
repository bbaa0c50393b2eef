/*
 * Exercises the info, convert and check commands through run(), plus the file checks every reader
 * makes. A few cases start the built program as a child process, to see how it handles locale,
 * missing display and session, SOURCE_DATE_EPOCH and time zones. convert picks its writer by OUT's
 * extension in any letter case: .ask tests, .xls and .xlsx workbooks read back by BiffReader and
 * XlsxReader, .htm/.html pages, .pdf printed lists read with pdfText, and delimited text for
 * anything else. Failures exit 1 with the underlying message and leave no new or altered output;
 * wrong option combinations exit 2 with the usage text.
 */
#include "cli/Cli.h"

#include "../output/BiffReader.h"
#include "CliRun.h"
#include "data/FieldSets.h"
#include "data/MemTable.h"
#include "platform/TableText.h"
#include "support/PdfText.h"
#include "support/TestFiles.h"
#include "support/XlsxReader.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <utility>
#include <vector>

namespace {

// VEMBA_SOURCE_DIR comes from the build. The trailing slash lets fixture names be appended
// directly.
const QString Fixtures = QStringLiteral(VEMBA_SOURCE_DIR "/tests/data/fixtures/");

class CliTest : public ::testing::Test {
protected:
    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    // A fresh directory for each test, so checks such as an empty directory or an exact file list
    // can hold.
    QTemporaryDir dir;
};

TEST_F(CliTest, InfoListsFieldsAndRecordCount) {
    CliRun r = run({QStringLiteral("info"), Fixtures + QStringLiteral("editor.ask")});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    // Each field line gives name, type, size and display label separated by tabs; the final line
    // gives the record count.
    EXPECT_EQ(r.out, QStringLiteral("sorszam\tInteger\t0\tsorszam\n"
                                    "nyelv1\tString\t255\tElső nyelv\n"
                                    "nyelv2\tString\t255\tMásodik nyelv\n"
                                    "hanyszor\tInteger\t0\tHányszor?\n"
                                    "hanyszorvolt\tInteger\t0\thanyszorvolt\n"
                                    "records\t2\n"));
}

// Both reference files come back byte for byte, whichever window's fields the table starts
// with, since their definitions replace the table's fields.
TEST_F(CliTest, ConvertRoundTripsReferenceFilesExactly) {
    for (const char* fixture : {"drill.ask", "editor.ask"}) {
        for (const char* table : {"drill", "editor", "catalogue"}) {
            SCOPED_TRACE(std::string(fixture) + " as " + table);
            const QString in = Fixtures + QString::fromUtf8(fixture);
            CliRun r = run({QStringLiteral("convert"), QStringLiteral("--table"),
                            QString::fromUtf8(table), in, path("out.ask")});
            ASSERT_EQ(r.status, 0) << r.err.toStdString();
            // Byte equality also covers the header, the definitions and the line endings.
            EXPECT_EQ(readAll(path("out.ask")), readAll(in));
        }
    }
}

TEST_F(CliTest, ConvertSortsIgnoringCaseWhenAsked) {
    // In nyelv1, B and b differ only in case; sorszam 1 to 3 identify each row in the output.
    writeAll(path("in.ask"), QByteArray("\"sorszam\",\"nyelv1\",\"nyelv2\",\r\n"
                                        "\"1\",\"B\",\"x\",\r\n"
                                        "\"2\",\"b\",\"y\",\r\n"
                                        "\"3\",\"a\",\"z\",\r\n"));
    auto order = [&](const QStringList& options) {
        CliRun r = run(QStringList{QStringLiteral("convert")} + options +
                       QStringList{path("in.ask"), path("out.ask")});
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        QByteArray keys; // the sorszam of each data line, in file order
        // Keeps each line that starts with a quote followed by a digit, which is a data line, and
        // takes that one digit; the header line starts with a quote and a letter.
        for (const QByteArray& line : readAll(path("out.ask")).split('\n'))
            if (line.size() > 1 && line.at(0) == '"' && std::isdigit(line.at(1)))
                keys += line.at(1);
        return keys;
    };
    // Without --sort, the rows stay in file order.
    EXPECT_EQ(order({}), QByteArray("123"));
    // Lower case sorts before upper case; ignoring case, "B" and "b" tie and keep file order.
    EXPECT_EQ(order({QStringLiteral("--sort"), QStringLiteral("nyelv1")}), QByteArray("321"));
    // Ignoring case, a sorts first, and B and b tie and keep their file order, giving 3, 1, 2.
    EXPECT_EQ(order({QStringLiteral("--sort"), QStringLiteral("nyelv1"),
                     QStringLiteral("--case-insensitive")}),
              QByteArray("312"));
    // Spaces around the names and ';' between them are accepted. The nyelv2 values x, y and z
    // already follow file order, so nyelv1 never has a tie to break.
    EXPECT_EQ(order({QStringLiteral("--sort"), QStringLiteral(" nyelv2 ; nyelv1 ")}),
              QByteArray("123"));
}

TEST_F(CliTest, ShuffleKeepsEveryPairOfEveryFile) {
    const QString in = Fixtures + QStringLiteral("drill.ask");
    CliRun r =
        run({QStringLiteral("convert"), QStringLiteral("--shuffle"), QStringLiteral("--append"),
             Fixtures + QStringLiteral("editor.ask"), in, path("out.ask")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    CliRun info = run({QStringLiteral("info"), path("out.ask")});
    EXPECT_TRUE(info.out.endsWith(QStringLiteral("records\t4\n"))) << info.out.toStdString();
    const QByteArray out = readAll(path("out.ask"));
    EXPECT_EQ(out.count(cp("\"körte\",\"pear\"").c_str()), 2);
    EXPECT_EQ(out.count("\"alma\",\"apple\""), 2);

    // Written in the drill's order, by the keys drawn anew for every pair: the appended
    // pairs had none, and the stored keys 97 and 812 are not used.
    TMemTable written("Tbl");
    // Read back as a plain table, so sorszam can be inspected as values rather than text.
    written.LoadFromFile(path("out.ask"));
    std::vector<std::int32_t> keys;
    for (written.First(); !written.Eof(); written.Next()) {
        const TValue key = written.FieldValue("sorszam");
        // Stops at the first row whose sorszam is empty or not an int32.
        ASSERT_TRUE(std::holds_alternative<std::int32_t>(key));
        keys.push_back(std::get<std::int32_t>(key));
    }
    ASSERT_EQ(keys.size(), 4u);
    // Sorted keys show that rows are written in key order, and excluding 97 and 812 shows that
    // every stored key was replaced.
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    EXPECT_EQ(std::count(keys.begin(), keys.end(), 97) + std::count(keys.begin(), keys.end(), 812),
              0);
}

// The imported pairs come out as the editor saves them: its five fields and labels,
// hanyszor 1, and the file order replaced by nyelv1 ignoring case.
TEST_F(CliTest, ImportWritesTheEditorsTest) {
    // A Magyar;Angol header, a quoted field, a third column x, and a last line with no line end.
    // The result must still equal editor.ask exactly, so x is dropped and the unterminated line is
    // read.
    const std::string csv = cp("Magyar;Angol\r\n\"körte\";pear;x\r\nalma;apple");
    writeAll(path("in.csv"), QByteArray::fromStdString(csv));
    CliRun r = run(
        {QStringLiteral("convert"), QStringLiteral("--import"), path("in.csv"), path("out.ask")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(readAll(path("out.ask")), readAll(Fixtures + QStringLiteral("editor.ask")));
}

TEST_F(CliTest, ImportSortsOnTheFirstLanguageIgnoringCase) {
    // Rows separated by \n, \r\n and a lone \r, with nyelv1 values that differ in case.
    writeAll(path("in.csv"), QByteArray("nyelv1;nyelv2\nBanan;1\nalma;2\r\nCitrom;3\rAlmafa;4\n"));
    CliRun r = run(
        {QStringLiteral("convert"), QStringLiteral("--import"), path("in.csv"), path("out.ask")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    QByteArrayList data; // the data lines, after the header of display names
    const QByteArrayList lines = readAll(path("out.ask")).split('\n');
    // Data lines begin with an empty sorszam followed by a quoted nyelv1; trimmed() removes the
    // line end.
    for (const QByteArray& line : lines)
        if (line.startsWith(",\""))
            data += line.trimmed();
    // Ordered alma, Almafa, Banan, Citrom ignoring case; every row gets hanyszor 1 and empty
    // trailing fields.
    EXPECT_EQ(data, QByteArrayList({",\"alma\",\"2\",\"1\",,", ",\"Almafa\",\"4\",\"1\",,",
                                    ",\"Banan\",\"1\",\"1\",,", ",\"Citrom\",\"3\",\"1\",,"}));
}

// A failure is reported with the table's own message and leaves no output file.
TEST_F(CliTest, ErrorsExitWithStatusOneAndNoOutput) {
    // A sorszam of x1 is not an integer, so loading this test fails.
    writeAll(path("bad.ask"), QByteArray("\"sorszam\",\"nyelv1\",\"nyelv2\",\r\n"
                                         "\"x1\",\"a\",\"b\",\r\n"));
    struct Case {
        QStringList arguments;
        QString message;
    };
    // A missing input, an unparsable value, an unknown sort field, a missing first file under
    // --append and a missing import file. Each expects the exact message, with the path filled in
    // where the message names it.
    const Case cases[] = {
        {{QStringLiteral("convert"), path("missing.ask"), path("out.ask")},
         QStringLiteral("vemba-cli: Cannot open file \"%1\". No such file or directory\n")
             .arg(path("missing.ask"))},
        {{QStringLiteral("convert"), path("bad.ask"), path("out.ask")},
         QStringLiteral("vemba-cli: 'x1' is not a valid integer value for field 'sorszam'\n")},
        {{QStringLiteral("convert"), QStringLiteral("--sort"), QStringLiteral("nincs"),
          Fixtures + QStringLiteral("drill.ask"), path("out.ask")},
         QStringLiteral("vemba-cli: Tbl: Field 'nincs' not found\n")},
        {{QStringLiteral("convert"), QStringLiteral("--shuffle"), QStringLiteral("--append"),
          path("missing.ask"), Fixtures + QStringLiteral("drill.ask"), path("out.ask")},
         QStringLiteral("vemba-cli: Cannot open file \"%1\". No such file or directory\n")
             .arg(path("missing.ask"))},
        {{QStringLiteral("convert"), QStringLiteral("--import"), path("missing.csv"),
          path("out.ask")},
         QStringLiteral("vemba-cli: Cannot open file \"%1\". No such file or directory\n")
             .arg(path("missing.csv"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        CliRun r = run(c.arguments);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.message);
        // No case may create OUT, not even partly.
        EXPECT_FALSE(QFile::exists(path("out.ask")));
    }
}

TEST_F(CliTest, UsageErrorsExitWithStatusTwo) {
    const QString in = Fixtures + QStringLiteral("drill.ask");
    // Text-only options aimed at .xls or .xlsx, delimited-text options aimed at .ask, an unknown
    // delimiter, qualifier or table, --append without --shuffle, --case-insensitive without
    // --sort, --shuffle with --sort, --import with options it refuses or without OUT, printed-list
    // options for a test, and --left with no value.
    const QStringList cases[] = {
        {},
        {QStringLiteral("frobnicate")},
        {QStringLiteral("info")},
        {QStringLiteral("convert"), in},
        {QStringLiteral("convert"), QStringLiteral("--delimiter"), QStringLiteral("tab"), in,
         path("out.xls")},
        {QStringLiteral("convert"), QStringLiteral("--no-header"), in, path("out.XLS")},
        {QStringLiteral("convert"), QStringLiteral("--field-names"), in, path("out.xls")},
        {QStringLiteral("convert"), QStringLiteral("--qualifier"), QStringLiteral("'"), in,
         path("out.xls")},
        {QStringLiteral("convert"), QStringLiteral("--delimiter"), QStringLiteral("tab"), in,
         path("out.xlsx")},
        {QStringLiteral("convert"), QStringLiteral("--title"), QStringLiteral("T"), in,
         path("out.XLSX")},
        {QStringLiteral("convert"), QStringLiteral("--fields"), QStringLiteral("nyelv1"), in,
         path("out.ask")},
        {QStringLiteral("convert"), QStringLiteral("--delimiter"), QStringLiteral("ASK"), in,
         path("out.csv")},
        {QStringLiteral("convert"), QStringLiteral("--delimiter"), QStringLiteral(";;"), in,
         path("out.csv")},
        {QStringLiteral("convert"), QStringLiteral("--qualifier"), QStringLiteral("*"), in,
         path("out.csv")},
        {QStringLiteral("convert"), QStringLiteral("--table"), QStringLiteral("nincs"), in,
         path("out.ask")},
        {QStringLiteral("convert"), QStringLiteral("--append"), in, in, path("out.ask")},
        {QStringLiteral("convert"), QStringLiteral("--case-insensitive"), in, path("out.ask")},
        {QStringLiteral("convert"), QStringLiteral("--shuffle"), QStringLiteral("--sort"),
         QStringLiteral("nyelv1"), in, path("out.ask")},
        {QStringLiteral("convert"), QStringLiteral("--no-such-option"), in, path("out.ask")},
        {QStringLiteral("convert"), QStringLiteral("--import"), QStringLiteral("--shuffle"), in,
         path("out.ask")},
        {QStringLiteral("convert"), QStringLiteral("--import"), QStringLiteral("--table"),
         QStringLiteral("editor"), in, path("out.ask")},
        {QStringLiteral("convert"), QStringLiteral("--import"), QStringLiteral("--sort"),
         QStringLiteral("nyelv1"), in, path("out.ask")},
        {QStringLiteral("convert"), QStringLiteral("--import"), in},
        // The printed list's options with a test file.
        {QStringLiteral("convert"), QStringLiteral("--title"), QStringLiteral("T"), in,
         path("out.ask")},
        {QStringLiteral("convert"), QStringLiteral("--left"), QStringLiteral("nyelv2"), in,
         path("out.ask")},
        {QStringLiteral("convert"), QStringLiteral("--shuffle"), QStringLiteral("--right"),
         QStringLiteral("nyelv1"), in, path("out.ask")},
        {QStringLiteral("convert"), in, path("out.pdf"), QStringLiteral("--left")},
    };
    for (const QStringList& arguments : cases) {
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        CliRun r = run(arguments);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("vemba-cli: ")));
        EXPECT_TRUE(r.err.contains(QStringLiteral("Usage:")));
        // An empty directory shows that no partial or temporary file was left either.
        EXPECT_TRUE(QDir(dir.path()).isEmpty()) << "no output";
    }
}

// Any extension but .ask, .xls, .xlsx, .htm, .html and .pdf writes delimited text as the
// export dialog does, in the
// table's current order, with the dialog's defaults: ";", no qualifier, a header line.
TEST_F(CliTest, ConvertWritesDelimitedText) {
    const QString drill = Fixtures + QStringLiteral("drill.ask");
    const QString editor = Fixtures + QStringLiteral("editor.ask");
    struct Case {
        QStringList arguments; // before IN
        QString in;
        const char* out;
        const char* text; // UTF-8
    };
    // Every line ends with the delimiter. --field-names puts field names in the header instead of
    // labels such as Első nyelv. --fields hanyszor,nyelv1 is written in the table's field order,
    // nyelv1 first. --no-header leaves an empty first line. A file with no extension and an .xlsm
    // file both get delimited text. An empty --fields list writes only line ends: one for the
    // header and one for each of the two rows.
    const Case cases[] = {
        {{}, drill, "out.csv", "sorszam;nyelv1;nyelv2;\r\n97;alma;apple;\r\n812;körte;pear;\r\n"},
        {{QStringLiteral("--table"), QStringLiteral("editor")},
         editor,
         "out.txt",
         "sorszam;Első nyelv;Második nyelv;Hányszor?;hanyszorvolt;\r\n;alma;apple;1;;\r\n"
         ";körte;pear;1;;\r\n"},
        {{QStringLiteral("--field-names"), QStringLiteral("--fields"),
          QStringLiteral("hanyszor,nyelv1")},
         editor,
         "out.Csv",
         "nyelv1;hanyszor;\r\nalma;1;\r\nkörte;1;\r\n"},
        {{QStringLiteral("--delimiter"), QStringLiteral("tab"), QStringLiteral("--qualifier"),
          QStringLiteral("\""), QStringLiteral("--sort"), QStringLiteral("sorszam")},
         drill,
         "out.tsv",
         "\"sorszam\"\t\"nyelv1\"\t\"nyelv2\"\t\r\n\"97\"\t\"alma\"\t\"apple\"\t\r\n"
         "\"812\"\t\"körte\"\t\"pear\"\t\r\n"},
        {{QStringLiteral("--no-header"), QStringLiteral("--delimiter"), QStringLiteral(","),
          QStringLiteral("--qualifier"), QStringLiteral("'")},
         drill,
         "out",
         "\r\n'97','alma','apple',\r\n'812','körte','pear',\r\n"},
        {{QStringLiteral("--delimiter"), QStringLiteral("|"), QStringLiteral("--qualifier"),
          QStringLiteral("none"), QStringLiteral("--fields"), QString()},
         drill,
         "out.xlsm",
         "\r\n\r\n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out);
        CliRun r = run(QStringList{QStringLiteral("convert")} + c.arguments +
                       QStringList{c.in, path(c.out)});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        // The UTF-8 expectation is compared after cp, as every accented file expectation in this
        // file is.
        EXPECT_EQ(readAll(path(c.out)), QByteArray::fromStdString(cp(c.text)));
    }
}

TEST_F(CliTest, ConvertWritesTheWorkbookForXlsInAnyCase) {
    const QString in = Fixtures + QStringLiteral("drill.ask");
    // A test whose definitions hide nyelv2: the dialog's columns leave it out, so does this.
    writeAll(path("rejtett.ask"), QByteArray(R"("@@FILE VERSION@@","251"
"@@TABLEDEF START@@"
"nyelv1=String,255,""nyelv1"","""",255,Data,"""""
"nyelv2=String,255,""nyelv2"","""",255,INV,Data,"""""
"@@TABLEDEF END@@"
"nyelv1","nyelv2",
"alma","apple",
)")
                                      .replace("\n", "\r\n"));
    struct Case {
        QStringList arguments;
        const char* out;
        std::vector<std::string> cells;
        QString in = {}; // default: the drill fixture
    };
    // Each cell reads as row,column, record kind, value and trailing bytes; header labels have
    // different trailing bytes from data labels, and sorszam is written as INTEGER. --fields
    // nyelv2,sorszam still writes sorszam first. Naming the hidden nyelv2 in --fields does not
    // bring it back.
    const Case cases[] = {
        {{},
         "out.xls",
         {"0,0 LABEL sorszam 00 80 00", "0,1 LABEL nyelv1 00 80 00", "0,2 LABEL nyelv2 00 80 00",
          "1,0 INTEGER 97 00 00 03", "1,1 LABEL alma 00 00 01", "1,2 LABEL apple 00 00 01",
          "2,0 INTEGER 812 00 00 03", "2,1 LABEL körte 00 00 01", "2,2 LABEL pear 00 00 01"}},
        {{QStringLiteral("--fields"), QStringLiteral("nyelv2,sorszam"), QStringLiteral("--sort"),
          QStringLiteral("nyelv2")},
         "out.XlS",
         {"0,0 LABEL sorszam 00 80 00", "0,1 LABEL nyelv2 00 80 00", "1,0 INTEGER 97 00 00 03",
          "1,1 LABEL apple 00 00 01", "2,0 INTEGER 812 00 00 03", "2,1 LABEL pear 00 00 01"}},
        {{},
         "rejtett.xls",
         {"0,0 LABEL nyelv1 00 80 00", "1,0 LABEL alma 00 00 01"},
         path("rejtett.ask")},
        {{QStringLiteral("--fields"), QStringLiteral("nyelv1,nyelv2")},
         "rejtett2.xls",
         {"0,0 LABEL nyelv1 00 80 00", "1,0 LABEL alma 00 00 01"},
         path("rejtett.ask")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out);
        CliRun r = run(QStringList{QStringLiteral("convert")} + c.arguments +
                       QStringList{c.in.isEmpty() ? in : c.in, path(c.out)});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        const auto records = biffRecords(readAll(path(c.out)));
        // biffRecords returns no value for a stream it cannot split into records; the first record
        // must be BOF.
        ASSERT_TRUE(records.has_value());
        EXPECT_EQ(biffKinds(*records).front(), "BOF");
        std::vector<std::string> cells;
        for (const BiffCell& cell : biffCells(*records))
            cells.push_back(describe(cell));
        EXPECT_EQ(cells, c.cells);
    }
}

// A drill test of UTF-8 pairs, written as the table's text, so rows in any script the table
// holds can join the cases.
void writeDrillTest(const QString& path,
                    const std::vector<std::pair<const char*, const char*>>& pairs) {
    TMemTable table("Tbl");
    DefineDrillFields(table);
    table.Open();
    // sorszam counts 1, 2, 3 in the given order, which the magyar.xlsx case expects.
    std::int32_t key = 0;
    for (const auto& [first, second] : pairs) {
        table.Append();
        table.SetFieldValue("sorszam", ++key);
        table.SetFieldValue("nyelv1", toTableText(QString::fromUtf8(first)));
        table.SetFieldValue("nyelv2", toTableText(QString::fromUtf8(second)));
        table.Post();
    }
    table.SaveToFile(path);
}

// .xlsx in any case writes the workbook the export dialog writes, read back by a real reader:
// the header row, numbers as numbers, every letter kept, --fields and hidden fields as .xls.
TEST_F(CliTest, ConvertWritesTheXlsxWorkbookInAnyCase) {
    // Pairs with ő, ű and other accented letters, so the workbook must keep every letter.
    writeDrillTest(path("magyar.ask"), {{"Árvíztűrő tükörfúrógép", "flood-proof mirror drill"},
                                        {"őszibarack", "peach"},
                                        {"csütörtök", "Thursday"}});
    writeAll(path("rejtett.ask"), QByteArray(R"("@@FILE VERSION@@","251"
"@@TABLEDEF START@@"
"nyelv1=String,255,""nyelv1"","""",255,Data,"""""
"nyelv2=String,255,""nyelv2"","""",255,INV,Data,"""""
"@@TABLEDEF END@@"
"nyelv1","nyelv2",
"alma","apple",
)")
                                      .replace("\n", "\r\n"));
    const QString drill = Fixtures + QStringLiteral("drill.ask");
    struct Case {
        QStringList arguments;
        QString in;
        const char* out;
        std::vector<std::vector<std::string>> rows;
    };
    // s: marks a string cell and n: a numeric one, as shownRow reports them. As with .xls, sorszam
    // stays first whatever the --fields order, and the hidden nyelv2 is left out.
    const Case cases[] = {
        {{},
         drill,
         "out.xlsx",
         {{"s:sorszam", "s:nyelv1", "s:nyelv2"},
          {"n:97", "s:alma", "s:apple"},
          {"n:812", "s:körte", "s:pear"}}},
        {{QStringLiteral("--fields"), QStringLiteral("nyelv2,sorszam"), QStringLiteral("--sort"),
          QStringLiteral("nyelv2")},
         drill,
         "out.XLSX",
         {{"s:sorszam", "s:nyelv2"}, {"n:97", "s:apple"}, {"n:812", "s:pear"}}},
        {{},
         path("magyar.ask"),
         "magyar.xlsx",
         {{"s:sorszam", "s:nyelv1", "s:nyelv2"},
          {"n:1", "s:Árvíztűrő tükörfúrógép", "s:flood-proof mirror drill"},
          {"n:2", "s:őszibarack", "s:peach"},
          {"n:3", "s:csütörtök", "s:Thursday"}}},
        {{}, path("rejtett.ask"), "rejtett.xlsx", {{"s:nyelv1"}, {"s:alma"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out);
        CliRun r = run(QStringList{QStringLiteral("convert")} + c.arguments +
                       QStringList{c.in, path(c.out)});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        std::string error;
        const std::optional<XlsxBook> book = readXlsx(path(c.out), &error);
        ASSERT_TRUE(book.has_value()) << error;
        std::vector<std::vector<std::string>> rows;
        for (std::size_t row = 0; row < book->rows.size(); ++row)
            rows.push_back(shownRow(*book, row));
        EXPECT_EQ(rows, c.rows);
        // Only the header's first cell is checked for bold.
        EXPECT_TRUE(book->rows[0][0].bold);
    }
}

// A failed export exits 1 with its message and leaves the file that was there as it was, and
// no temporary file beside it.
TEST_F(CliTest, FailedExportKeepsTheExistingFile) {
    // A header and no records, so the export reports an empty dataset.
    writeAll(path("empty.ask"), QByteArray("\"sorszam\",\"nyelv1\",\"nyelv2\",\r\n"));
    const QString drill = Fixtures + QStringLiteral("drill.ask");
    struct Case {
        QStringList arguments;
        const char* out;
        QString message;
    };
    const Case cases[] = {
        {{path("empty.ask")},
         "old.xls",
         QStringLiteral("vemba-cli: Cannot perform this operation on an empty dataset\n")},
        {{QStringLiteral("--fields"), QStringLiteral("nyelv1,nincs"), drill},
         "old.csv",
         QStringLiteral("vemba-cli: Tbl: Field 'nincs' not found\n")},
        {{QStringLiteral("--fields"), QStringLiteral("nincs"), drill},
         "old.xls",
         QStringLiteral("vemba-cli: Tbl: Field 'nincs' not found\n")},
        {{path("empty.ask")},
         "old.xlsx",
         QStringLiteral("vemba-cli: Cannot perform this operation on an empty dataset\n")},
        {{QStringLiteral("--fields"), QStringLiteral("nincs"), drill},
         "old.xlsx",
         QStringLiteral("vemba-cli: Tbl: Field 'nincs' not found\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out);
        // The old content is written before the run so the test can see that it is left untouched.
        writeAll(path(c.out), "previous");
        CliRun r =
            run(QStringList{QStringLiteral("convert")} + c.arguments + QStringList{path(c.out)});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.message);
        EXPECT_EQ(readAll(path(c.out)), QByteArray("previous"));
        // QDir::Hidden also lists dot-named files, so a leftover temporary file beside OUT would
        // show up here.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList({QStringLiteral("empty.ask"), QString::fromUtf8(c.out)}));
        // Removed so that a later case reusing old.xls starts clean and the listing stays at
        // exactly two files.
        QFile::remove(path(c.out));
    }
    // The directory nincs does not exist, so the file cannot be created. Only the prefix is
    // checked, because the system's reason follows it.
    const QString missing = path("nincs/out.csv");
    CliRun r = run({QStringLiteral("convert"), drill, missing});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(
        r.err.startsWith(QStringLiteral("vemba-cli: Cannot create file \"%1\". ").arg(missing)))
        << r.err.toStdString();
}

// The program reads its arguments and writes its output and errors as UTF-8, whatever the
// terminal's locale.
TEST_F(CliTest, ProgramSpeaksUtf8AndExitsWithTheStatus) {
    // A copy under an accented name, to check that non-ASCII paths survive the arguments.
    const QString accented = path("körte.ask");
    ASSERT_TRUE(QFile::copy(Fixtures + QStringLiteral("editor.ask"), accented));
    // waitForFinished uses Qt's default timeout; the output is decoded as UTF-8 whatever the
    // child's locale.
    auto program = [](const QStringList& arguments) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        // As under a plain terminal or a service: no session, no display.
        environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(VEMBA_CLI), arguments);
        process.waitForFinished();
        return CliRun{process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                      QString::fromUtf8(process.readAllStandardError())};
    };

    // The accented label in the output shows that stdout is UTF-8 under LC_ALL=C.
    const CliRun info = program({QStringLiteral("info"), accented});
    EXPECT_EQ(info.status, 0) << info.err.toStdString();
    EXPECT_TRUE(info.out.contains(QStringLiteral("nyelv1\tString\t255\tElső nyelv\n")));

    // A normal run says nothing on stderr, the printed list's (which needs fonts) included.
    const CliRun pdf = program({QStringLiteral("convert"), accented, path("lista.pdf")});
    // A status of 0 and an existing file show that the PDF was written without a session or
    // display.
    EXPECT_EQ(pdf.status, 0);
    EXPECT_EQ(pdf.err, QString());
    EXPECT_TRUE(QFile::exists(path("lista.pdf")));

    const QString missing = path("nincs-tükör.ask");
    const CliRun failed = program({QStringLiteral("convert"), missing, path("ki.ask")});
    EXPECT_EQ(failed.status, 1);
    // The accented path must come back exactly in the message, so stderr is UTF-8 too.
    EXPECT_EQ(failed.err,
              QStringLiteral("vemba-cli: Cannot open file \"%1\". No such file or directory\n")
                  .arg(missing));
    EXPECT_FALSE(QFile::exists(path("ki.ask")));

    // convert with IN and no OUT is a usage error, status 2.
    const CliRun usage = program({QStringLiteral("convert"), accented});
    EXPECT_EQ(usage.status, 2);
    EXPECT_TRUE(usage.err.contains(QStringLiteral("Usage:")));
}

// The web page: the lines that depend on the command line, the rest being the page writer's.
class CliHtmlTest : public CliTest {
protected:
    // A fixed SOURCE_DATE_EPOCH pins the page's time stamp. The input name has a space and
    // accents, and its values contain <b> and &, so both the title and the cells must be escaped.
    void SetUp() override {
        qputenv("SOURCE_DATE_EPOCH", "1700000000");
        writeAll(path("Német ábc.ask"),
                 QByteArray::fromStdString(cp("\"sorszam\",\"nyelv1\",\"nyelv2\",\r\n"
                                              "\"1\",\"<b>\",\"körte & co\",\r\n")));
    }
    // Unset again so later tests in this process do not inherit the fixed moment.
    void TearDown() override { qunsetenv("SOURCE_DATE_EPOCH"); }
    QString in() const { return path("Német ábc.ask"); }
};

TEST_F(CliHtmlTest, ConvertWritesThePage) {
    // Builds one expected table cell, with its width percentage and the page's font markup.
    const auto cell = [](const char* width, const std::string& text) {
        return "    <td width=\"" + std::string(width) + "%\"><font face=\"Verdana\" size=\"1\">" +
               text + "</font></td>\r\n";
    };
    // The default title is IN's file name with an empty subtitle, and --title "" leaves the title
    // empty. --column takes field;text;width with an optional trailing ';'. Columns appear in the
    // order given with their widths, and the sorszam cell is right-aligned.
    const struct {
        const char* name;
        QStringList options;
        const char* out;
        std::string title;    // cp1250, as the page shows it
        std::string subtitle; // the same
        std::string row;      // the data row's cells
    } cases[] = {
        {"defaults",
         {},
         "lap.htm",
         cp("Német ábc.ask"),
         "",
         cell("50", "&lt;b&gt;") + cell("50", cp("körte &amp; co"))},
        {".html and an empty title",
         {QStringLiteral("--title"), QString()},
         "lap.HTML",
         "",
         "",
         cell("50", "&lt;b&gt;") + cell("50", cp("körte &amp; co"))},
        {"title, subtitle and columns",
         {QStringLiteral("--title"), QStringLiteral("Cím & <más>"), QStringLiteral("--subtitle"),
          QStringLiteral("Alcím"), QStringLiteral("--column"), QStringLiteral("nyelv2;Angol;70;"),
          QStringLiteral("--column"), QStringLiteral("sorszam;Sor;30")},
         "lap.htm",
         cp("Cím &amp; &lt;más&gt;"),
         cp("Alcím"),
         cell("70", cp("körte &amp; co")) + cell("30", "<p align=\"right\">1")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString out = path(c.out);
        CliRun r = run(QStringList{QStringLiteral("convert")} + c.options + QStringList{in(), out});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
        const std::string page = readAll(out).toStdString();
        // Each part is searched for inside the page rather than comparing the whole page, since
        // the rest comes from the page writer.
        EXPECT_NE(page.find("\r\n<title>" + c.title + "</title>\r\n"), std::string::npos);
        EXPECT_NE(page.find("size=\"1\">" + c.subtitle + "</font></strong></p>\r\n"),
                  std::string::npos);
        EXPECT_NE(page.find("  <tr>\r\n" + c.row + "  </tr>\r\n</table>"), std::string::npos)
            << page;
        // The stamp comes from the fixed moment set in SetUp, not from the clock.
        EXPECT_NE(page.find(">2023.11.14 22:13:20</font>"), std::string::npos);
        // SOURCE_DATE_EPOCH makes a second run write the same bytes.
        ASSERT_EQ(run(QStringList{QStringLiteral("convert")} + c.options +
                      QStringList{in(), path("masodik.htm")})
                      .status,
                  0);
        // The second run, to another file, must write identical bytes.
        EXPECT_EQ(readAll(path("masodik.htm")), readAll(out));
    }
}

TEST_F(CliHtmlTest, WrongOptionsAreUsageErrorsAndFailuresLeaveNoPage) {
    // Page options aimed at .ask, a width of 50 with .ask, a non-numeric width, a spec with no ';'
    // and 51 --column options are usage errors (2). An unknown field is a run failure (1).
    const struct {
        QStringList options;
        const char* out;
        int status;
    } cases[] = {
        {{QStringLiteral("--title"), QStringLiteral("x")}, "ki.ask", 2},
        {{QStringLiteral("--subtitle"), QStringLiteral("x")}, "ki.ask", 2},
        {{QStringLiteral("--column"), QStringLiteral("nyelv1;;50;")}, "ki.ask", 2},
        {{QStringLiteral("--column"), QStringLiteral("nyelv1;;fele;")}, "ki.htm", 2},
        {{QStringLiteral("--column"), QStringLiteral("nyelv1")}, "ki.htm", 2},
        {QStringList(51, QStringLiteral("--column=nyelv1;;1;")), "ki.htm", 2},
        {{QStringLiteral("--column"), QStringLiteral("nincs;;50;")}, "ki.htm", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.join(QLatin1Char(' ')).toStdString());
        CliRun r = run(QStringList{QStringLiteral("convert")} + c.options +
                       QStringList{in(), path(c.out)});
        EXPECT_EQ(r.status, c.status) << r.err.toStdString();
        // Only usage errors print the usage text.
        EXPECT_EQ(r.err.contains(QStringLiteral("Usage:")), c.status == 2);
        EXPECT_FALSE(QFile::exists(path(c.out)));
    }
    CliRun missing = run({QStringLiteral("convert"), QStringLiteral("--column"),
                          QStringLiteral("nincs;;50;"), in(), path("ki.htm")});
    // The unknown column field fails with the table's own message.
    EXPECT_EQ(missing.err, QStringLiteral("vemba-cli: Tbl: Field 'nincs' not found\n"));
    CliRun bad = run({QStringLiteral("convert"), QStringLiteral("--column"),
                      QStringLiteral("nyelv1;;fele;"), in(), path("ki.htm")});
    // A bad width names the option and the value that failed.
    EXPECT_TRUE(bad.err.startsWith(
        QStringLiteral("vemba-cli: --column: 'fele' is not a valid integer value\n")));
}

// Only the printed list needs Qt's GUI classes; the program makes its application by this.
TEST_F(CliTest, OnlyThePrintedListNeedsTheGuiClasses) {
    const QString in = Fixtures + QStringLiteral("drill.ask");
    struct Case {
        QStringList arguments;
        bool gui;
    };
    // Only convert to .pdf, in any letter case and with any valid options, needs the GUI classes.
    // A usage error aimed at .pdf, info on a .pdf name, convert without OUT, and --help do not.
    const Case cases[] = {
        {{QStringLiteral("convert"), in, path("out.pdf")}, true},
        {{QStringLiteral("convert"), QStringLiteral("--shuffle"), in, path("OUT.PDF")}, true},
        {{QStringLiteral("convert"), QStringLiteral("--title"), QStringLiteral("T"), in,
          path("out.pdf")},
         true},
        {{QStringLiteral("convert"), in, path("out.ask")}, false},
        {{QStringLiteral("info"), path("x.pdf")}, false},
        {{QStringLiteral("convert"), in}, false},
        {{QStringLiteral("convert"), QStringLiteral("--no-such-option"), in, path("out.pdf")},
         false},
        {{QStringLiteral("--help")}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(needsGuiApplication(c.arguments), c.gui);
    }
    // Without one, the printed list is a plain failure, not a crash.
    CliRun r = run({QStringLiteral("convert"), in, path("out.pdf")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, QStringLiteral("vemba-cli: The printed word list needs a QGuiApplication\n"));
    // The failure leaves no PDF behind.
    EXPECT_FALSE(QFile::exists(path("out.pdf")));
}

// The program writes the printed list as a PDF by itself, without a display: the title, the
// fields and the order the options make.
TEST_F(CliTest, ProgramWritesThePrintedListWithoutADisplay) {
    // Pairs c/x, a/z, b/y: nyelv1 and nyelv2 each give a different order from file order.
    writeAll(path("gyümölcs.ask"), QByteArray("\"sorszam\",\"nyelv1\",\"nyelv2\",\r\n"
                                              "\"1\",\"c\",\"x\",\r\n"
                                              "\"2\",\"a\",\"z\",\r\n"
                                              "\"3\",\"b\",\"y\",\r\n"));
    struct Case {
        const char* name;
        QStringList options;
        QString title;
        QString lines; // each pair as its left and right word, in the order printed
    };
    // Swapping --left and --right mirrors each line, and --sort nyelv2 orders by x, y, z, giving c
    // x, b y, a z.
    const Case cases[] = {
        {"defaults: IN's file name, nyelv1 beside nyelv2, file order",
         {},
         QStringLiteral("gyümölcs.ask"),
         QStringLiteral("c x|a z|b y")},
        {"options",
         {QStringLiteral("--title"), QStringLiteral("Árlista"), QStringLiteral("--left"),
          QStringLiteral("nyelv2"), QStringLiteral("--right"), QStringLiteral("nyelv1")},
         QStringLiteral("Árlista"),
         QStringLiteral("x c|z a|y b")},
        {"sorted",
         {QStringLiteral("--sort"), QStringLiteral("nyelv2")},
         QStringLiteral("gyümölcs.ask"),
         QStringLiteral("c x|b y|a z")},
    };
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With every display variable removed, the program has to write the PDF by itself without a
    // display.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed first, so a file left by the previous case cannot pass this one.
        QFile::remove(path("lista.pdf"));
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(VEMBA_CLI),
                      QStringList{QStringLiteral("convert")} + c.options +
                          QStringList{path("gyümölcs.ask"), path("lista.pdf")});
        ASSERT_TRUE(process.waitForFinished());
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        const QString text = pdfText(path("lista.pdf"));
        EXPECT_TRUE(text.trimmed().startsWith(c.title)) << text.toStdString();
        QStringList lines;
        // Each printed pair simplifies to exactly three characters, as in "c x", which filters out
        // the title and any other text on the page.
        for (const QString& line : text.split(QLatin1Char('\n')))
            if (line.simplified().size() == 3)
                lines << line.simplified();
        EXPECT_EQ(lines.join(QLatin1Char('|')), c.lines);
    }

    // A field the test does not have is an error, and leaves no file.
    QFile::remove(path("lista.pdf"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(VEMBA_CLI),
                  {QStringLiteral("convert"), QStringLiteral("--left"), QStringLiteral("nincs"),
                   path("gyümölcs.ask"), path("lista.pdf")});
    ASSERT_TRUE(process.waitForFinished());
    EXPECT_EQ(process.exitCode(), 1);
    // Checked with endsWith, since other output may come before the message.
    EXPECT_TRUE(QString::fromUtf8(process.readAllStandardError())
                    .endsWith(QStringLiteral("vemba-cli: Tbl: Field 'nincs' not found\n")));
    EXPECT_FALSE(QFile::exists(path("lista.pdf")));
}

// With SOURCE_DATE_EPOCH two runs, seconds apart and in different time zones, write the same
// bytes, dated with that moment.
TEST_F(CliTest, PrintedListWithAFixedMomentIsTheSameOnEveryRun) {
    const QString in = Fixtures + QStringLiteral("drill.ask");
    QByteArray first;
    // The same fixed moment under two time zones must give the same bytes.
    for (const char* zone : {"UTC", "Asia/Tokyo"}) {
        SCOPED_TRACE(zone);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("SOURCE_DATE_EPOCH"), QStringLiteral("1700000000"));
        environment.insert(QStringLiteral("TZ"), QString::fromLatin1(zone));
        // Unlike the test above, this one sets the offscreen platform explicitly.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(VEMBA_CLI), {QStringLiteral("convert"), in, path("a.pdf")});
        ASSERT_TRUE(process.waitForFinished());
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        const QByteArray pdf = readAll(path("a.pdf"));
        // The creation date is the fixed moment, written the same under both zones.
        EXPECT_TRUE(pdf.contains("/CreationDate (D:20231114221320"));
        if (first.isEmpty()) {
            first = pdf;
            QThread::msleep(1100); // into the next second of the clock
        } else {
            EXPECT_TRUE(pdf == first) << "the second run wrote other bytes";
        }
    }
}

TEST_F(CliTest, HelpAndVersion) {
    CliRun help = run({QStringLiteral("--help")});
    EXPECT_EQ(help.status, 0);
    // The help must cover every convert form and the delimited-text options.
    EXPECT_TRUE(help.out.contains(QStringLiteral("vemba-cli convert --shuffle")));
    EXPECT_TRUE(help.out.contains(QStringLiteral("vemba-cli convert --import IN OUT")));
    EXPECT_TRUE(help.out.contains(QStringLiteral("--column SPEC")));
    EXPECT_TRUE(help.out.contains(QStringLiteral("[--right FIELD] IN OUT.pdf")));
    EXPECT_TRUE(help.out.contains(QStringLiteral("  .xlsx         an Excel workbook")));
    for (const char* option : {"--fields F1,F2,...", "--delimiter ';'|tab|','|'|'",
                               "--qualifier '\"'|\"'\"|none", "--no-header", "--field-names"})
        EXPECT_TRUE(help.out.contains(QString::fromUtf8(option))) << option;
    CliRun version = run({QStringLiteral("--version")});
    EXPECT_EQ(version.status, 0);
    // The version line is the program name and VEMBA_VERSION from the build.
    EXPECT_EQ(version.out, QStringLiteral("vemba-cli " VEMBA_VERSION "\n"));
}

} // namespace

namespace {

// check prints the verdict word; its options are the switches of the settings page, and "--"
// lets an answer start with a dash.
TEST(CliCheck, PrintsTheVerdictWord) {
    struct Case {
        QStringList arguments;
        const char* verdict;
    };
    const QString kor = QString::fromUtf8("kör");
    // A parenthesised prefix and case are ignored by default; accents give their own verdict
    // unless --ignore-accents is given. A switch may follow the answers, and an empty answer is
    // wrong.
    const Case cases[] = {
        {{QStringLiteral("check"), QStringLiteral("(to) run"), QStringLiteral("Run")}, "exact"},
        {{QStringLiteral("check"), kor, QStringLiteral("kor")}, "accents"},
        {{QStringLiteral("check"), QStringLiteral("--ignore-accents"), kor, QStringLiteral("kor")},
         "exact"},
        {{QStringLiteral("check"), QStringLiteral("Budapest"), QStringLiteral("budapest"),
          QStringLiteral("--case-sensitive")},
         "typo"},
        {{QStringLiteral("check"), QStringLiteral("--keep-punctuation"), QStringLiteral("it's"),
          QStringLiteral("its")},
         "wrong"},
        {{QStringLiteral("check"), QStringLiteral("--"), QStringLiteral("-ing"),
          QStringLiteral("ing")},
         "exact"},
        {{QStringLiteral("check"), QStringLiteral("alma"), QString()}, "wrong"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        CliRun r = run(c.arguments);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, QString::fromUtf8(c.verdict) + QLatin1Char('\n'));
        EXPECT_TRUE(r.err.isEmpty());
    }
    // One answer, three answers, or an option that check does not know are usage errors that print
    // nothing on stdout.
    for (const QStringList& arguments :
         {QStringList{QStringLiteral("check"), QStringLiteral("alma")},
          QStringList{QStringLiteral("check"), QStringLiteral("a"), QStringLiteral("b"),
                      QStringLiteral("c")},
          QStringList{QStringLiteral("check"), QStringLiteral("--sort"), QStringLiteral("a"),
                      QStringLiteral("b")}}) {
        CliRun r = run(arguments);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.err.contains(QStringLiteral("Usage:")));
        EXPECT_TRUE(r.out.isEmpty());
    }
}

// Special files are refused at once by every reader; the drill's conversions take tests only,
// while a plain convert keeps reading any text as the table reader does.
TEST(CliFiles, SpecialFilesAndFilesThatAreNoTest) {
    QTemporaryDir dir;
    // An HTML page saved under an .ask name, so only its content can mark it as not a test.
    const QString page = dir.filePath(QStringLiteral("lap.ask"));
    writeAll(page, "<html><body>nem teszt</body></html>\r\n");
    const QString test = Fixtures + QStringLiteral("drill.ask");
    const QString out = dir.filePath(QStringLiteral("ki.ask"));
    const struct {
        QStringList arguments;
        int status;
        QString err;
    } cases[] = {
        {{QStringLiteral("info"), QStringLiteral("/dev/zero")},
         1,
         QStringLiteral("vemba-cli: Nem szabályos fájl: /dev/zero\n")},
        {{QStringLiteral("convert"), QStringLiteral("/dev/zero"), out},
         1,
         QStringLiteral("vemba-cli: Nem szabályos fájl: /dev/zero\n")},
        {{QStringLiteral("convert"), QStringLiteral("--import"), dir.path(), out},
         1,
         QStringLiteral("vemba-cli: Nem szabályos fájl: ") + dir.path() + QLatin1Char('\n')},
        {{QStringLiteral("convert"), QStringLiteral("--shuffle"), page, out},
         1,
         QStringLiteral("vemba-cli: A fájl nem Vemba-teszt: ") + page + QLatin1Char('\n')},
        {{QStringLiteral("convert"), QStringLiteral("--shuffle"), QStringLiteral("--append"), page,
          test, out},
         1,
         QStringLiteral("vemba-cli: A fájl nem Vemba-teszt: ") + page + QLatin1Char('\n')},
        {{QStringLiteral("convert"), page, out}, 0, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        // OUT is removed before each case; afterwards it must exist only when the status is 0.
        QFile::remove(out);
        const CliRun r = run(c.arguments);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(QFileInfo::exists(out), c.status == 0);
    }
}

} // namespace
