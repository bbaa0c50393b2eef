/*
 * Tests a page builder, THtmlOldal, and its helpers. The fixture fills an in-memory drill table
 * through add, then build parses column lines with MezoListaBetoltes, constructs a THtmlOldal and
 * returns the bytes of Build. The layout cases split those bytes at CR LF and compare them line
 * for line with expectedPage, built from the header and cell strings. The fixture's ScopedEnv
 * member pins SOURCE_DATE_EPOCH so the date line is EpochDate; tests that need another value nest
 * their own ScopedEnv, which hands the fixture's value back when it goes out of scope. Other tests
 * cover the table's state after a build, writing to a device or file, column-line parsing and the
 * proposed file name.
 */
#include "output/HtmlPage.h"

#include "data/FieldSets.h"
#include "platform/Cp1250.h"
#include "support/TestFiles.h"

#include <QBuffer>
#include <QDateTime>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Sets an environment variable for the life of a block and puts the old value back.
class ScopedEnv {
public:
    // The old value is read before set runs, so the destructor can restore it; nullopt records
    // "unset", which differs from a variable set to an empty value.
    ScopedEnv(const char* name, std::optional<QByteArray> value)
        : name_(name)
        , old_(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt) {
        set(value);
    }
    // Nested guards are destroyed in reverse order, so each one restores what the guard before it
    // had left.
    ~ScopedEnv() { set(old_); }
    // A copy would restore the same old value a second time from its own destructor, so copying is
    // refused.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // An empty optional unsets the variable instead of setting it to an empty string, so a
    // variable that was absent is absent again afterwards.
    void set(const std::optional<QByteArray>& value) {
        if (value)
            qputenv(name_, *value);
        else
            qunsetenv(name_);
    }
    const char* name_;
    std::optional<QByteArray> old_;
};

// 2023-11-14 22:13:20 UTC.
constexpr const char* Epoch = "1700000000";
// The date line expected while SOURCE_DATE_EPOCH holds Epoch; expectedPage uses it unless told
// otherwise.
constexpr const char* EpochDate = "2023.11.14 22:13:20";

// The lines of a page, split at CR LF; the page must end in one, and no other line break
// may occur.
Lines pageLines(const QByteArray& page) {
    // The loop below drops any text after the last CR LF, so this check is what catches a page
    // that does not end in one.
    EXPECT_TRUE(page.endsWith("\r\n"));
    Lines lines;
    qsizetype start = 0;
    // Each pass takes the text from start up to the next CR LF and then jumps past its two bytes:
    // for "a\r\nb\r\n", end 1 gives "a" and start 3, end 4 gives "b" and start 6, and then indexOf
    // returns -1.
    for (qsizetype end = page.indexOf("\r\n"); end >= 0; end = page.indexOf("\r\n", start)) {
        const std::string line = page.mid(start, end - start).toStdString();
        // A lone CR or LF inside a line counts as a stray line break.
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
        lines.push_back(line);
        start = end + 2;
    }
    return lines;
}

// The whole page around the lines of its table rows (the header row included), as the page
// layout has it, line for line.
Lines expectedPage(const std::string& title, const std::string& subtitle, const Lines& rows,
                   const std::string& date = EpochDate) {
    // The fixed lines before the table rows; the title appears twice, and each empty string stands
    // for a blank line of the page.
    Lines page = {
        "<!DOCTYPE html>",
        "<html>",
        "<head>",
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1250\">",
        "<title>" + title + "</title>",
        "<meta name=\"GENERATOR\" content=\"Kelvarom Bt. Rezi2Ruva\">",
        "</head>",
        "<body>",
        "<p><strong><font face=\"Verdana\" size=\"2\">" + title + "</font></strong></p>",
        "<p><strong><font face=\"Verdana\" size=\"1\">" + subtitle + "</font></strong></p>",
        "<div align=\"center\"><center>",
        "",
        "<table border=\"1\" cellpadding=\"3\" cellspacing=\"0\" width=\"90%\">",
    };
    // The rows, header row included, go between the table's opening tag and the closing part.
    page.insert(page.end(), rows.begin(), rows.end());
    // The closing part holds the date paragraph, which is the sixth line from the end of the page.
    const Lines end = {
        "</table>", "</center></div>",
        "",         "<p><font face=\"Verdana\" size=\"1\">" + date + "</font></p>",
        "",         "<p><font face=\"Courier New\" size=\"1\">Vemba 1.0.0.1</font></p>",
        "",         "</body>",
        "</html>",
    };
    page.insert(page.end(), end.begin(), end.end());
    return page;
}

// A header-row cell: grey background and bold text, with the column's width as a percentage.
std::string header(int width, const std::string& content) {
    return "    <td width=\"" + std::to_string(width) +
           "%\" bgcolor=\"#C0C0C0\"><font face=\"Verdana\" size=\"1\"><strong>" + content +
           "</strong></font></td>";
}

// A data cell: same font and width, but no background and no bold.
std::string cell(int width, const std::string& content) {
    return "    <td width=\"" + std::to_string(width) + "%\"><font face=\"Verdana\" size=\"1\">" +
           content + "</font></td>";
}

// A drill table holding the pairs (UTF-8) in this order, numbered from 1.
class HtmlPageTest : public ::testing::Test {
protected:
    // Every test starts with the drill fields defined and an open, empty table.
    void SetUp() override {
        DefineDrillFields(table);
        table.Open();
    }

    void add(const std::vector<std::pair<std::string, std::string>>& pairs) {
        for (const auto& [nyelv1, nyelv2] : pairs) {
            table.Append();
            // The first pair gets 1 and the second 2, as the IntegerColumnIsRightAligned case
            // expects of two records.
            table.SetFieldValue("sorszam", std::int32_t(table.RecordCount() + 1));
            table.SetFieldValue("nyelv1", std::string(nyelv1));
            table.SetFieldValue("nyelv2", std::string(nyelv2));
            table.Post();
        }
    }

    // The column lines are parsed again on each call, so a bad line fails inside build.
    QByteArray build(const std::vector<std::string>& columns, const std::string& title = "t",
                     const std::string& subtitle = "") {
        THtmlOldal page(table, MezoListaBetoltes(columns), title, subtitle);
        return page.Build();
    }

    // Declared before the table, so it is set before the table exists and restored only after the
    // table is gone.
    ScopedEnv epoch{"SOURCE_DATE_EPOCH", QByteArray(Epoch)};
    TMemTable table{"Tbl"};
};

// ---- the page -----------------------------------------------------------------------------

struct PageCase {
    // Used as the test name by PrintTo and by the instantiation's name lambda, so it must be a
    // valid test name.
    const char* name;
    std::vector<std::pair<std::string, std::string>> pairs; // UTF-8
    std::vector<std::string> columns;                       // UTF-8
    std::string title;                                      // UTF-8
    std::string subtitle;
    std::string titleShown; // as the page has them
    std::string subtitleShown;
    // Each data row is four lines: its opening tag, one line per shown column, and its closing
    // tag.
    Lines rows; // the table's rows as the page has them (cp1250)
};

// Googletest prints a failing parameter with this overload, so a failure shows the case name
// rather than the struct's bytes.
void PrintTo(const PageCase& c, std::ostream* os) {
    *os << c.name;
}

// Two of the first-language words have letters outside ASCII, so the expected rows pass them
// through cp.
const std::vector<std::pair<std::string, std::string>> ThreePairs = {
    {"alma", "apple"}, {"körte", "pear"}, {"šíp", "arrow"}};

// Empty captions give empty header cells; an integer field puts a right-aligned paragraph in its
// header and in every cell; an entry with no field name is left out along with its width; title,
// subtitle, captions and values all have their markup characters escaped.
const PageCase PageCases[] = {
    {"FirstLanguageFirst",
     ThreePairs,
     NyelvOszlopok(false),
     "elso.ask",
     "",
     "elso.ask",
     "",
     {"  <tr>", header(50, ""), header(50, ""), "  </tr>",          //
      "  <tr>", cell(50, "alma"), cell(50, "apple"), "  </tr>",     //
      "  <tr>", cell(50, cp("körte")), cell(50, "pear"), "  </tr>", //
      "  <tr>", cell(50, cp("šíp")), cell(50, "arrow"), "  </tr>"}},
    {"SecondLanguageFirst",
     ThreePairs,
     NyelvOszlopok(true),
     "elso.ask",
     "",
     "elso.ask",
     "",
     {"  <tr>", header(50, ""), header(50, ""), "  </tr>",          //
      "  <tr>", cell(50, "apple"), cell(50, "alma"), "  </tr>",     //
      "  <tr>", cell(50, "pear"), cell(50, cp("körte")), "  </tr>", //
      "  <tr>", cell(50, "arrow"), cell(50, cp("šíp")), "  </tr>"}},
    {"EmptyTableHasTheHeaderRowOnly",
     {},
     NyelvOszlopok(false),
     "",
     "",
     "",
     "",
     {"  <tr>", header(50, ""), header(50, ""), "  </tr>"}},
    {"IntegerColumnIsRightAligned",
     {{"a", "b"}, {"c", "d"}},
     {"sorszam;Sorszám;20;", "nyelv1;Szó;80;"},
     "t",
     "",
     "t",
     "",
     {"  <tr>", header(20, "<p align=\"right\">" + cp("Sorszám")), header(80, cp("Szó")),
      "  </tr>",                                                            //
      "  <tr>", cell(20, "<p align=\"right\">1"), cell(80, "a"), "  </tr>", //
      "  <tr>", cell(20, "<p align=\"right\">2"), cell(80, "c"), "  </tr>"}},
    {"FreeEntriesAreLeftOut",
     {{"a", "b"}},
     {";ures;10;", "nyelv2;;40;"},
     "t",
     "al",
     "t",
     "al",
     {"  <tr>", header(40, ""), "  </tr>", "  <tr>", cell(40, "b"), "  </tr>"}},
    {"MarkupIsShownAsTyped",
     {{"<b>", "fish & chips"}, {"\"idézet\"", "a > b"}},
     {"nyelv1;<i>&\"x\";50;", "nyelv2;;50;"},
     "<script>T & \"J\"</script>",
     "a<b",
     "&lt;script&gt;T &amp; &quot;J&quot;&lt;/script&gt;",
     "a&lt;b",
     {"  <tr>", header(50, "&lt;i&gt;&amp;&quot;x&quot;"), header(50, ""), "  </tr>", "  <tr>",
      cell(50, "&lt;b&gt;"), cell(50, "fish &amp; chips"), "  </tr>", "  <tr>",
      cell(50, cp("&quot;idézet&quot;")), cell(50, "a &gt; b"), "  </tr>"}},
};

// Combines the filled fixture with a PageCase parameter.
class HtmlPageLayout : public HtmlPageTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(HtmlPageLayout, WritesThePageLineByLine) {
    const PageCase& c = GetParam();
    add(c.pairs);
    const QByteArray page = build(c.columns, c.title, c.subtitle);
    // Comparing whole line vectors lets a mismatch show which line of the page differs.
    EXPECT_EQ(pageLines(page), expectedPage(c.titleShown, c.subtitleShown, c.rows));
}

// Each instance is named after its case instead of being given a number.
INSTANTIATE_TEST_SUITE_P(Cases, HtmlPageLayout, ::testing::ValuesIn(PageCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Only the four markup characters change: an apostrophe and non-ASCII letters stay, an existing
// entity is escaped once more, and empty input stays empty.
TEST(HtmlSzoveg, TurnsTheFourMarkupCharactersIntoEntities) {
    const std::pair<std::string, std::string> cases[] = {
        {"<b>", "&lt;b&gt;"},
        {"fish & chips", "fish &amp; chips"},
        {"\"q\"", "&quot;q&quot;"},
        {"&amp;", "&amp;amp;"},
        {"it's", "it's"},
        {"árvíztűrő", "árvíztűrő"},
        {"", ""},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(HtmlSzoveg(text), expected) << text;
}

// The bytes are code page 1250, the charset the page declares: "š" and the quotation marks
// are bytes the declared iso-8859-2 would show as other characters.
TEST_F(HtmlPageTest, BytesAreThoseOfTheDeclaredCharset) {
    // Both values hold characters whose code page 1250 bytes the checks below look for.
    add({{"šíp „x”", "ő"}});
    const QByteArray page = build(NyelvOszlopok(false));
    EXPECT_TRUE(page.contains("charset=windows-1250\">\r\n"));
    EXPECT_FALSE(page.contains("iso-8859-2"));
    // The expected bytes are written in hex, so this check does not depend on the encoding of this
    // source file.
    EXPECT_TRUE(page.contains(QByteArray("\x9a\xedp \x84x\x94")));
    EXPECT_TRUE(page.contains(QByteArray(">\xf5<")));
    // The page does not start with the UTF-8 byte order mark.
    EXPECT_FALSE(page.startsWith("\xef\xbb\xbf"));
}

// ---- the date line ------------------------------------------------------------------------

TEST_F(HtmlPageTest, DateLineShowsTheLocalTimeNowWithoutSourceDateEpoch) {
    // Unsets the fixture's value for this test; this guard is destroyed first, so the fixture's
    // value is restored before its own guard goes.
    ScopedEnv unset("SOURCE_DATE_EPOCH", std::nullopt);
    // The times taken before and after the build bracket the moment shown on the page.
    const QDateTime before = QDateTime::currentDateTime();
    const Lines lines = pageLines(build(NyelvOszlopok(false)));
    const QDateTime after = QDateTime::currentDateTime();
    // Counting from the end: html, body, blank, version line, blank, then the date line.
    const std::string line = lines.at(lines.size() - 6);
    const std::string prefix = "<p><font face=\"Verdana\" size=\"1\">";
    ASSERT_EQ(line.substr(0, prefix.size()), prefix);
    // 19 characters is the length of the yyyy.MM.dd HH:mm:ss format parsed below.
    const QString shown = QString::fromStdString(line.substr(prefix.size(), 19));
    // The parsed moment is in local time, and it is invalid if the text does not fit the format
    // exactly.
    const QDateTime moment = QDateTime::fromString(shown, QStringLiteral("yyyy.MM.dd HH:mm:ss"));
    ASSERT_TRUE(moment.isValid()) << line;
    // Comparing in whole seconds allows for the shown time having no fraction of a second.
    EXPECT_GE(moment.secsTo(after), 0);
    EXPECT_LE(moment.secsTo(before), 0);
}

// Month, day, hour, minute and second are padded to two digits; 21 stays 21, and midnight shows
// 00.
TEST(HtmlDatum, UsesTwoDigitsAndTheTwentyFourHourClock) {
    const QDateTime moment(QDate(2024, 3, 5), QTime(21, 7, 9));
    EXPECT_EQ(HtmlDatum(moment), "2024.03.05 21:07:09");
    EXPECT_EQ(HtmlDatum(QDateTime(QDate(1999, 12, 31), QTime(0, 0, 0))), "1999.12.31 00:00:00");
}

// SOURCE_DATE_EPOCH names a moment in UTC, whatever the local time zone; two runs give the
// same bytes. A value that is no number of seconds fails before the table is touched.
TEST_F(HtmlPageTest, SourceDateEpochMakesThePageReproducible) {
    add({{"a", "b"}});
    const struct {
        const char* value;
        const char* date; // nullptr: refused
    } cases[] = {
        {"0", "1970.01.01 00:00:00"}, {Epoch, EpochDate},  {" 1700000000\n", EpochDate},
        {"1700000000x", nullptr},     {"tegnap", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        ScopedEnv env("SOURCE_DATE_EPOCH", QByteArray(c.value));
        // Each build starts from the last record, not the first one that a finished build leaves
        // current.
        table.SetRecNo(table.RecordCount());
        if (!c.date) {
            EXPECT_THROW(build(NyelvOszlopok(false)), VembaError);
            // Even a refused build must leave display updates switched on.
            EXPECT_FALSE(table.ControlsDisabled());
            continue;
        }
        const QByteArray first = build(NyelvOszlopok(false));
        // A second build under the same value gives identical bytes.
        EXPECT_EQ(build(NyelvOszlopok(false)), first);
        EXPECT_TRUE(first.contains(QByteArray(c.date) + "</font></p>\r\n"));
    }
}

// ---- the table around the writing ---------------------------------------------------------

TEST_F(HtmlPageTest, ReportsEveryTenthRecordWithTheTableQuiet) {
    // With 25 records, Progress fires at 10 and 20 only, because 25 is not a multiple of ten.
    for (int i = 0; i < 25; ++i)
        add({{"x" + std::to_string(i), "y"}});
    // Starting from record 7 shows that the build, not the starting position, leaves record 1
    // current.
    table.SetRecNo(7);
    THtmlOldal page(table, MezoListaBetoltes(NyelvOszlopok(false)), "t", "");
    std::vector<int> reported;
    // Every report must come while the table's display updates are switched off.
    page.Progress = [&](int done) {
        EXPECT_TRUE(table.ControlsDisabled());
        reported.push_back(done);
    };
    page.Build();
    EXPECT_EQ(reported, (std::vector<int>{10, 20}));
    EXPECT_FALSE(table.ControlsDisabled());
    EXPECT_EQ(table.RecNo(), 1);
}

// A column naming a missing field fails with the table's error; display updates come back on
// and the first record is current, as after a page that was written.
TEST_F(HtmlPageTest, MissingFieldFailsAndRestoresTheTable) {
    add({{"a", "b"}, {"c", "d"}});
    table.SetRecNo(2);
    try {
        // The first column is valid; the second names a field the table lacks.
        build({"nyelv1;;50;", "nincs;;50;"});
        FAIL() << "no error";
    } catch (const VembaError& error) {
        // The message is the table's own: the table name, then the missing field.
        EXPECT_STREQ(error.what(), "Tbl: Field 'nincs' not found");
    }
    EXPECT_FALSE(table.ControlsDisabled());
    EXPECT_EQ(table.RecNo(), 1);
}

TEST_F(HtmlPageTest, ClosedTableFailsWithItsOwnError) {
    // Building from a closed table must still switch display updates back on.
    table.Close();
    EXPECT_THROW(build(NyelvOszlopok(false)), VembaError);
    EXPECT_FALSE(table.ControlsDisabled());
}

// ---- writing ------------------------------------------------------------------------------

TEST_F(HtmlPageTest, WritesToADeviceAndReplacesAFile) {
    add({{"a", "b"}});
    THtmlOldal page(table, MezoListaBetoltes(NyelvOszlopok(false)), "t", "");
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // Writing to an open device gives exactly the bytes of Build.
    page.Write(buffer);
    EXPECT_EQ(buffer.data(), page.Build());

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lap.htm"));
    // The old file is far longer than the page, so equality below shows it was replaced rather
    // than overwritten with a leftover tail.
    writeAll(path, QByteArray(100000, 'x'));
    page.WriteToFile(path);
    EXPECT_EQ(readAll(path), buffer.data());
}

// A page that cannot be built or stored leaves the file that was there as it was.
TEST_F(HtmlPageTest, FailureLeavesAnExistingFileUntouched) {
    add({{"a", "b"}});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lap.htm"));
    writeAll(path, "régi");
    THtmlOldal missing(table, MezoListaBetoltes({"nincs;;50;"}), "t", "");
    // The build fails on the missing field, and the old content must still be there.
    EXPECT_THROW(missing.WriteToFile(path), VembaError);
    EXPECT_EQ(readAll(path), QByteArray("régi"));

    THtmlOldal page(table, MezoListaBetoltes(NyelvOszlopok(false)), "t", "");
    // The folder does not exist, so the file cannot be created.
    const QString noFolder = dir.filePath(QStringLiteral("nincs/lap.htm"));
    try {
        page.WriteToFile(noFolder);
        FAIL() << "no error";
    } catch (const VembaError& error) {
        // rfind at position 0 tests that the message starts with this prefix.
        EXPECT_EQ(std::string(error.what()).rfind("Cannot create file \"", 0), 0u) << error.what();
    }
    // A failed write leaves no file behind.
    EXPECT_FALSE(QFile::exists(noFolder));
}

// ---- the column lines --------------------------------------------------------------------

TEST(MezoSpecifikacio, SplitsNameCaptionAndWidth) {
    // A line is split at semicolons into name, caption and width; the trailing semicolon is
    // optional, fields after the width are ignored, a sign is allowed, and 2147483647 still fits.
    const std::pair<std::string, TMezoRec> cases[] = {
        {"nyelv1;;50;", {"nyelv1", 50, ""}},
        {"nyelv1;;50", {"nyelv1", 50, ""}},
        {"a;Felirat;7;ez;is;elmarad", {"a", 7, "Felirat"}},
        {"a;b;-3;", {"a", -3, "b"}},
        {"a;b;+4;", {"a", 4, "b"}},
        {";;0;", {"", 0, ""}},
        {"a;b;2147483647;", {"a", 2147483647, "b"}},
    };
    for (const auto& [line, expected] : cases)
        EXPECT_EQ(MezoSpecifikacio(line), expected) << line;
}

TEST(MezoSpecifikacio, WidthThatIsNoDecimalIntegerFails) {
    // The width must be a plain decimal number that fits in 32 bits: a missing width, a leading
    // space, hex, a fraction, a lone sign and 2147483648 all fail, and the message quotes the
    // width text, or '' when it is missing.
    const std::pair<std::string, std::string> cases[] = {
        {"nyelv1", "''"},
        {"nyelv1;;", "''"},
        {"nyelv1;;x;", "'x'"},
        {"nyelv1;;5x;", "'5x'"},
        {"a;b; 5;", "' 5'"},
        {"a;b;0x10;", "'0x10'"},
        {"a;b;2147483648;", "'2147483648'"},
        {"a;b;1.5;", "'1.5'"},
        {"a;b;-;", "'-'"},
    };
    for (const auto& [line, quoted] : cases) {
        try {
            MezoSpecifikacio(line);
            ADD_FAILURE() << line << ": no error";
        } catch (const VembaError& error) {
            EXPECT_EQ(error.what(), quoted + " is not a valid integer value") << line;
        }
    }
}

TEST(MezoListaBetoltes, FillsEntriesInOrderAndTakesAtMostFifty) {
    // Entries are filled in the order of the lines, and unused entries stay default-constructed.
    const TMezoLista two = MezoListaBetoltes({"nyelv2;B;30;", "nyelv1;A;70;"});
    EXPECT_EQ(two[0], (TMezoRec{"nyelv2", 30, "B"}));
    EXPECT_EQ(two[1], (TMezoRec{"nyelv1", 70, "A"}));
    for (std::size_t i = 2; i < two.size(); ++i)
        EXPECT_EQ(two[i], TMezoRec{}) << i;

    // MaxMezo lines are accepted, and one line more fails.
    std::vector<std::string> lines(MaxMezo, "nyelv1;;2;");
    EXPECT_EQ(MezoListaBetoltes(lines).back(), (TMezoRec{"nyelv1", 2, ""}));
    lines.push_back("nyelv1;;2;");
    EXPECT_THROW(MezoListaBetoltes(lines), VembaError);
    // A bad line fails the whole list.
    EXPECT_THROW(MezoListaBetoltes({"nyelv1;;50;", "nyelv2;;fele;"}), VembaError);
}

TEST(NyelvOszlopok, FollowTheDirection) {
    // Passing true swaps the two language columns.
    EXPECT_EQ(NyelvOszlopok(false), (std::vector<std::string>{"nyelv1;;50;", "nyelv2;;50;"}));
    EXPECT_EQ(NyelvOszlopok(true), (std::vector<std::string>{"nyelv2;;50;", "nyelv1;;50;"}));
}

// ---- the proposed file name ---------------------------------------------------------------

TEST(HtmlAjanlottNev, DocumentsFolderAndTheTitleMadeSafe) {
    const QString docs = QStringLiteral("/home/u/Dokumentumok");
    const std::pair<std::string, QString> cases[] = {
        {"Német ábc", QStringLiteral("n_met-_bc.htm")},
        {"Angol 1: A/B", QStringLiteral("angol-1--a-b.htm")},
        {" !\"#%&'*+/:?@\\", QStringLiteral("--------------.htm")},
        {"$(),;<=>[]^_`{|}~", QStringLiteral("$(),;<=>[]^_`{|}~.htm")},
        {"€uro", QStringLiteral("€uro.htm")}, // 0x80 stays
        {"ABC.ask", QStringLiteral("abc.ask.htm")},
        {"Привет λ 😀", QStringLiteral("______-_-_.htm")},
        {"", QStringLiteral(".htm")},
    };
    for (const auto& [title, name] : cases)
        EXPECT_EQ(HtmlAjanlottNev(docs, title), docs + QLatin1Char('/') + name) << title;

    // Every other character of the code page is one '_', whatever its length in UTF-8.
    std::string high;
    // Bytes 0x81 to 0xFF are 127 characters, so 127 underscores are expected below.
    for (int byte = 0x81; byte <= 0xFF; ++byte) {
        const char c = char(byte);
        high += fromCp1250(std::string_view(&c, 1)).toStdString();
    }
    EXPECT_EQ(HtmlAjanlottNev(docs, high),
              docs + QLatin1Char('/') + QString(0x7F, QLatin1Char('_')) + QStringLiteral(".htm"));
    // No documents folder: the bare name, not one in the root folder.
    EXPECT_EQ(HtmlAjanlottNev(QString(), "A b"), QStringLiteral("a-b.htm"));
}

} // namespace
