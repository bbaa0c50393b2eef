/*
 * Checks how TCSVStreamFormat saves in-memory tables to bytes and loads them back. Saved output is
 * compared byte for byte with reference fixtures and hand-built texts. Reading is checked for line
 * breaks, quoting, escapes, field and index definitions, matching header columns to fields,
 * failures and encodings. AskText and Q build the file bytes, load and save run the format over a
 * QBuffer, and rows, texts and fieldNames read the table back so results can be compared with one
 * EXPECT_EQ. Parameterised suites take their cases from value tables, and a seeded TableGenerator
 * drives a save, load and save-again round trip over random tables.
 */
#include "data/CsvStreamFormat.h"

#include "data/FieldSets.h"
#include "data/MemTable.h"
#include "platform/Cp1250.h"
#include "support/Faults.h"
#include "support/TestFiles.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using Text = std::optional<std::string>; // nullopt stands for a null value
using Row = std::vector<TValue>;

// Sentinel that texts() puts in place of a null field, so rows of texts can be compared as plain
// strings; a read value would have to equal it exactly to be mistaken for a null.
const std::string Null = "\x01null"; // marks a null value in a row of expected texts

// ---------------------------------------------------------------------------------------
// Tables

// Six text fields f1..f6, for reading values as they stand.
void defineTexts(TMemTable& table) {
    // Size 255 keeps every value-reading case below the field size, so no text is cut. With six
    // columns, the seventh and later values of a line have no field and are dropped
    // (values_beyond_last_column_ignored).
    for (int i = 1; i <= 6; ++i)
        table.AddField("f" + std::to_string(i), TFieldType::String, 255);
}

// Values are assigned by position, so a shorter row leaves the trailing fields unset. A
// default-constructed TValue ({}) is how these tests write a null.
void addRecord(TMemTable& table, const Row& values) {
    table.Append();
    for (std::size_t i = 0; i < values.size(); ++i)
        table.Fields(int(i)).SetValue(values[i]);
    table.Post();
}

// Reads every record in record order through ValueAt, field by field, so a whole table can be
// compared against a literal vector of rows.
std::vector<Row> rows(const TMemTable& table) {
    std::vector<Row> result;
    for (int row = 0; row < table.RecordCount(); ++row) {
        Row values;
        for (int field = 0; field < table.FieldCount(); ++field)
            values.push_back(table.ValueAt(row, field));
        result.push_back(values);
    }
    return result;
}

std::vector<std::string> fieldNames(const TMemTable& table) {
    std::vector<std::string> names;
    for (int i = 0; i < table.FieldCount(); ++i)
        names.push_back(table.Fields(i).FieldName());
    return names;
}

// Texts of one record as AsString reads them, Null where the field is null.
std::vector<std::string> texts(const TMemTable& table, int row) {
    // Integers become their decimal text. Any other non-null value is taken as a string; std::get
    // throws bad_variant_access if it holds some other alternative.
    std::vector<std::string> result;
    for (int field = 0; field < table.FieldCount(); ++field) {
        const TValue value = table.ValueAt(row, field);
        if (isNull(value))
            result.push_back(Null);
        else if (const auto* number = std::get_if<std::int32_t>(&value))
            result.push_back(std::to_string(*number));
        else
            result.push_back(std::get<std::string>(value));
    }
    return result;
}

// ---------------------------------------------------------------------------------------
// File text

std::string Q(std::string_view text) {
    // Wraps text in double quotes and doubles each embedded quote, so say "hi" becomes "say
    // ""hi""". It does not escape % or line breaks, so it only matches Save's output for text
    // without them.
    std::string out = "\"";
    for (char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

// Builds the bytes of a test file line by line.
class AskText {
public:
    // Appends the text, then the line end. CRLF is the default because Save writes it; the
    // line-break cases pass other ends, and "" gives a final line with no break.
    AskText& line(std::string_view text, std::string_view end = "\r\n") {
        bytes_ += text;
        bytes_ += end;
        return *this;
    }
    AskText& raw(std::string_view bytes) {
        bytes_ += bytes;
        return *this;
    }
    // First line of a definition block. Load accepts any version value here
    // (AnyVersionIsAcceptedAndFirstValueDecides).
    AskText& version() { return line(Q("@@FILE VERSION@@") + "," + Q("251")); }
    AskText& item(std::string_view text) { return line(Q(text)); }

    // The definition block with these field definition items and no index definitions.
    AskText& definitions(const std::vector<std::string>& fields) {
        // Builds the layout Save writes for a table without index definitions: version, start
        // marker, one quoted item per field, an empty index block and the end marker. Compare the
        // hand-built block in WritesFlagsKindsIndexesAndSkipsFieldsThatAreNotData.
        version().item("@@TABLEDEF START@@");
        for (const std::string& field : fields)
            item(field);
        return item("@@INDEXDEF START@@").item("@@INDEXDEF END@@").item("@@TABLEDEF END@@");
    }

    // Three field items whose labels equal their field names, so a header line can name these
    // fields directly.
    AskText& drillDefinitions() {
        return definitions({R"(sorszam=Integer,0,"sorszam","",10,Data,"")",
                            R"(nyelv1=String,255,"nyelv1","",255,Data,"")",
                            R"(nyelv2=String,255,"nyelv2","",255,Data,"")"});
    }

    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
};

// The QBuffer reads from data by reference, so data must outlive Load; both are locals of this
// call, which covers the whole load.
void load(TMemTable& table, const std::string& bytes) {
    QByteArray data(bytes.data(), qsizetype(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    TCSVStreamFormat::Load(table, buffer);
}

// A write-only QBuffer with no array of its own collects everything Save writes, and data()
// returns all of it.
std::string save(TMemTable& table) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TCSVStreamFormat::Save(table, buffer);
    return buffer.data().toStdString();
}

// The message of the error a call throws, or "" when it throws none.
template <typename Call>
std::string failure(Call call) {
    // Only VembaError is caught. Any other exception escapes and fails the test, and the returned
    // what() text is compared exactly with the expected messages.
    try {
        call();
    } catch (const VembaError& error) {
        return error.what();
    }
    return {};
}

// The path is built from the VEMBA_SOURCE_DIR compile definition, so fixtures are read from the
// source tree wherever the tests run.
std::string fixture(const char* name) {
    return readAll(QStringLiteral(VEMBA_SOURCE_DIR "/tests/data/fixtures/") +
                   QString::fromLatin1(name))
        .toStdString();
}

std::string dataLines(TMemTable& table) {
    const std::string all = save(table);
    const std::size_t header = all.find("@@TABLEDEF END@@");
    // Skips two line ends after the end marker: the first closes the "@@TABLEDEF END@@" item, and
    // the second closes the header line of display names. What remains is the data lines. This
    // relies on Save ending lines with CRLF.
    const std::size_t first = all.find("\r\n", all.find("\r\n", header) + 2) + 2;
    return all.substr(first);
}

// ---------------------------------------------------------------------------------------
// The two reference files

TEST(CsvStreamFormatSave, DrillTableWritesTheReferenceFile) {
    // The fixture must match exactly, line ends and the encoding of the accented text included.
    TMemTable table("Tbl");
    DefineDrillFields(table);
    table.Open();
    addRecord(table, {97, "alma", "apple"});
    addRecord(table, {812, "körte", "pear"});

    EXPECT_EQ(save(table), fixture("drill.ask"));
}

TEST(CsvStreamFormatSave, EditorTableWritesTheReferenceFile) {
    TMemTable table("Tbl");
    DefineEditorFields(table);
    table.Open();
    // The first and last fields are left null; they must appear in the reference as empty values
    // between commas.
    addRecord(table, {{}, "alma", "apple", 1, {}});
    addRecord(table, {{}, "körte", "pear", 1, {}});

    EXPECT_EQ(save(table), fixture("editor.ask"));
}

TEST(CsvStreamFormatSave, WritesTheCurrentOrderWithoutMovingTheCursorOrFiringEvents) {
    // Records are appended out of order and then sorted, so a match with the fixture (97 first)
    // shows that Save writes the current sort order. The cursor is put on the second record before
    // saving.
    TMemTable table("Tbl");
    DefineDrillFields(table);
    table.Open();
    addRecord(table, {812, "körte", "pear"});
    addRecord(table, {97, "alma", "apple"});
    table.SortOn("sorszam");
    table.First();
    table.Next();
    // The handlers are attached after the setup, so only events fired during Save are counted.
    int events = 0;
    table.AfterScroll = [&](TMemTable&) { ++events; };
    table.AfterPost = [&](TMemTable&) { ++events; };

    EXPECT_EQ(save(table), fixture("drill.ask"));
    EXPECT_EQ(table.RecNo(), 2);
    EXPECT_EQ(table.FieldValue("sorszam"), TValue(812));
    EXPECT_EQ(events, 0);
    // The controls are enabled again after Save, so any disabling Save does is undone before it
    // returns.
    EXPECT_FALSE(table.ControlsDisabled());
}

TEST(CsvStreamFormatSave, CatalogueTableWritesItsFieldsAndLabels) {
    TMemTable table("Tbl");
    DefineCatalogueFields(table);
    table.Open();
    addRecord(table, {"angol", "Első lecke", "http://x/1.ask"});

    // Display names, not field names, make up the header line. Where the label equals the field
    // name ("nyelv"), the name appears as it stands. Both the header and the record line end with
    // a comma before the break.
    const std::string expected =
        AskText()
            .definitions({R"(nyelv=String,25,"nyelv","",25,Data,"")",
                          R"(nev=String,50,"Teszt neve","",50,Data,"")",
                          cp(R"(link=String,100,"Letöltési link","",100,Data,"")")})
            .line(cp(R"("nyelv","Teszt neve","Letöltési link",)"))
            .line(cp(R"("angol","Első lecke","http://x/1.ask",)"))
            .bytes();
    EXPECT_EQ(save(table), expected);
}

TEST(CsvStreamFormatLoad, ReferenceFilesGiveBackTheirTables) {
    // The editor fields defined beforehand must be replaced by the file's three definitions.
    // Saving again must give the fixture back unchanged.
    TMemTable drill("Tbl");
    DefineEditorFields(drill); // replaced by the file's fields
    load(drill, fixture("drill.ask"));
    EXPECT_EQ(fieldNames(drill), (std::vector<std::string>{"sorszam", "nyelv1", "nyelv2"}));
    EXPECT_EQ(rows(drill), (std::vector<Row>{{97, "alma", "apple"}, {812, "körte", "pear"}}));
    EXPECT_EQ(save(drill), fixture("drill.ask"));

    TMemTable editor("Tbl");
    DefineDrillFields(editor);
    load(editor, fixture("editor.ask"));
    // Labels come from the file's definitions; field 4 is expected to have an empty DisplayLabel.
    EXPECT_EQ(editor.Fields(2).DisplayLabel(), "Második nyelv");
    EXPECT_EQ(editor.Fields(3).DisplayLabel(), "Hányszor?");
    EXPECT_EQ(editor.Fields(4).DisplayLabel(), "");
    EXPECT_EQ(rows(editor),
              (std::vector<Row>{{{}, "alma", "apple", 1, {}}, {{}, "körte", "pear", 1, {}}}));
    EXPECT_EQ(save(editor), fixture("editor.ask"));
}

// ---------------------------------------------------------------------------------------
// Writing values and definitions

struct WrittenValue {
    // One written-value case: a name for the test, the value to store, and its expected text on
    // the data line.
    const char* name;
    TValue value;
    std::string written;
};

// gtest prints a parameter through PrintTo, so the case name is shown instead of the struct's
// bytes.
void PrintTo(const WrittenValue& row, std::ostream* out) {
    *out << row.name;
}

class CsvStreamFormatWrittenValue : public ::testing::TestWithParam<WrittenValue> {};

TEST_P(CsvStreamFormatWrittenValue, IsQuotedAndEscapedOnOneLine) {
    TMemTable table("Tbl");
    table.AddField("n", TFieldType::Integer);
    table.AddField("s", TFieldType::String, 255);
    table.Open();
    // Integer cases go into n and text cases into s, and the other field stays null.
    const bool number = std::holds_alternative<std::int32_t>(GetParam().value);
    addRecord(table, number ? Row{GetParam().value, {}} : Row{{}, GetParam().value});

    // A null is written as nothing between commas, and every line ends with a comma, so a number
    // gives "v,," and a text gives ",v,".
    const std::string expected =
        number ? GetParam().written + ",," : "," + GetParam().written + ",";
    EXPECT_EQ(dataLines(table), expected + "\r\n");
}

// The cases show the write rules. Quotes are doubled, % becomes %%, CR becomes %c and LF becomes
// %n. A literal "%c" turns into "%%c", so it cannot be read back as an escape. Commas stay inside
// the quotes, and numbers are quoted too.
INSTANTIATE_TEST_SUITE_P(
    Cases, CsvStreamFormatWrittenValue,
    ::testing::Values(
        WrittenValue{"plain", "alma", R"("alma")"}, WrittenValue{"empty_is_not_null", "", R"("")"},
        WrittenValue{"quote_doubled", R"(say "hi")", R"("say ""hi""")"},
        WrittenValue{"comma_kept", "a,b", R"("a,b")"},
        WrittenValue{"percent_escaped", "50%", R"("50%%")"},
        WrittenValue{"cr_lf_escaped", "a\r\nb", R"("a%c%nb")"},
        WrittenValue{"escape_lookalike", "%c", R"("%%c")"},
        WrittenValue{"accented_letters_in_the_code_page", "őŐűŰ", "\"" + cp("őŐűŰ") + "\""},
        WrittenValue{"negative_number", -42, R"("-42")"},
        WrittenValue{"smallest_number", std::int32_t(-2147483647 - 1), R"("-2147483648")"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CsvStreamFormatSave, WritesFlagsKindsIndexesAndSkipsFieldsThatAreNotData) {
    TMemTable table("Tbl");
    // The label holds a quote, which must come out doubled in both the definition item and the
    // header.
    TField& text = table.AddField("szo", TFieldType::String, 20, "Label \"x\"");
    text.SetRequired(true);
    text.SetReadOnly(true);
    text.SetVisible(false);
    text.SetDisplayWidth(7);
    text.SetEditMask("mask");
    text.SetDefaultExpression("'d'");
    // A calculated field must not appear in the definitions, the header or the data. Its value 5
    // is never written.
    table.AddField("calc", TFieldType::Integer).SetFieldKind(TFieldKind::Calculated);
    table.IndexDefs().push_back({"ix", "szo;calc", true, true, true, true});
    table.IndexDefs().push_back({"plain", "szo", false, false, false, false});
    table.Open();
    addRecord(table, {"v", 5});

    // Definition item layout: name=Type,size,"label","mask",width, then the set flags REQ, RO and
    // INV, then the kind, then the quoted default. An index item is name="fields","name" followed
    // by its set flags in the order DESC, CASE, NONMT, UNIQ.
    const std::string expected =
        AskText()
            .version()
            .item("@@TABLEDEF START@@")
            .item(R"(szo=String,20,"Label ""x""","mask",7,REQ,RO,INV,Data,"'d'")")
            .item("@@INDEXDEF START@@")
            .item(R"(ix="szo;calc","ix",DESC,CASE,NONMT,UNIQ)")
            .item(R"(plain="szo","plain")")
            .item("@@INDEXDEF END@@")
            .item("@@TABLEDEF END@@")
            .line(R"("Label ""x""",)")
            .line(R"("v",)")
            .bytes();
    EXPECT_EQ(save(table), expected);
}

// ---------------------------------------------------------------------------------------
// Reading lines

struct LineEnds {
    // One line-break case: a test name and the full file bytes.
    const char* name;
    std::string bytes;
};

void PrintTo(const LineEnds& row, std::ostream* out) {
    *out << row.name;
}

class CsvStreamFormatLineEnds : public ::testing::TestWithParam<LineEnds> {};

// None of these files has a definition block, so the header is matched against the drill fields'
// display names. Every case must give the same three records, with nyelv2 null where the line has
// two commas in a row.
TEST_P(CsvStreamFormatLineEnds, ReadTheSameRecords) {
    TMemTable table("Tbl");
    DefineDrillFields(table);
    table.Open();
    load(table, GetParam().bytes);

    EXPECT_EQ(rows(table), (std::vector<Row>{{1, "a", "b"}, {2, "c", {}}, {3, "e", "f"}}));
}

// Every line but the last takes end, and the last takes last, so a case can leave the final line
// without a break.
std::string linesEndedBy(std::string_view end, std::string_view last) {
    return AskText()
        .line(R"("sorszam","nyelv1","nyelv2",)", end)
        .line(R"("1","a","b",)", end)
        .line(R"("2","c",,)", end)
        .line(R"("3","e","f",)", last)
        .bytes();
}

// CRLF, LF, CR and NUL each end a line, and any run of them counts as one break, so blank lines
// add no records. The last case also drops the quotes and the trailing commas.
INSTANTIATE_TEST_SUITE_P(
    Cases, CsvStreamFormatLineEnds,
    ::testing::Values(LineEnds{"cr_lf", linesEndedBy("\r\n", "\r\n")},
                      LineEnds{"lf", linesEndedBy("\n", "\n")},
                      LineEnds{"cr", linesEndedBy("\r", "\r")},
                      LineEnds{"nul",
                               linesEndedBy(std::string_view("\0", 1), std::string_view("\0", 1))},
                      LineEnds{"no_break_after_last", linesEndedBy("\r\n", "")},
                      LineEnds{"blank_lines_between", linesEndedBy("\r\n\r\n\n\r", "\n\n\n")},
                      LineEnds{"mixed_breaks", linesEndedBy(std::string_view("\n\r\0\r", 4), "\r")},
                      LineEnds{"unquoted_values", "sorszam,nyelv1,nyelv2\n1,a,b\n2,c,\n3,e,f"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CsvStreamFormatLoad, LinesCrossBlocksAndHaveNoLengthLimit) {
    // Place the break of the first data line around the 8192-byte block border, and make
    // one line far longer than a block.
    for (std::size_t pad = 8150; pad < 8200; ++pad) {
        for (std::string_view end : {"\r\n", "\n", "\r\n\r\n"}) {
            TMemTable table("Tbl");
            DefineDrillFields(table);
            table.Open();
            // The "skipped" column matches no field, so the first value of every data line is
            // dropped.
            const std::string header = R"("skipped","sorszam","nyelv1","nyelv2",)";
            // The x run is wrapped in 11 bytes of quotes, commas and short values. The first data
            // line's break therefore starts at byte pad + end.size() - 1, and across the loop it
            // moves from before the 8192 border to after it.
            const std::string first =
                "\"" + std::string(pad - header.size() - 12, 'x') + "\",\"1\",\"a\",";
            // The second data line holds 50000 quoted bytes, far more than one block. The last
            // line has no break and no trailing comma.
            const std::string bytes =
                AskText()
                    .line(header, end)
                    .line(first, end)
                    .line(Q(std::string(50000, 'y')) + R"(,"2","b","c",)", end)
                    .line(R"("z","3","d","e")", "")
                    .bytes();
            load(table, bytes);
            // The first data line has no third value, so nyelv2 of record 1 stays null.
            ASSERT_EQ(rows(table), (std::vector<Row>{{1, "a", {}}, {2, "b", "c"}, {3, "d", "e"}}))
                << "pad " << pad;
        }
    }
}

TEST(CsvStreamFormatLoad, FileStartingWithABreakIsReadAsDataLinesOnly) {
    TMemTable table("Tbl");
    DefineCatalogueFields(table);
    table.Open();
    // A break before everything stops the first line from being taken as the version or header.
    // Every fixture line is then read as data into the three catalogue fields by position.
    load(table, "\r\n" + fixture("drill.ask"));

    const std::vector<Row> all = rows(table);
    ASSERT_EQ(all.size(), 11u);
    // Markers and the version are read as plain text values. Values beyond the third column are
    // dropped.
    EXPECT_EQ(all[0], (Row{"@@FILE VERSION@@", "251", {}}));
    EXPECT_EQ(all[1], (Row{"@@TABLEDEF START@@", {}, {}}));
    EXPECT_EQ(all[8], (Row{"sorszam", "nyelv1", "nyelv2"}));
    // Fields are not replaced, because no definition block was recognised.
    EXPECT_EQ(fieldNames(table), (std::vector<std::string>{"nyelv", "nev", "link"}));
}

// ---------------------------------------------------------------------------------------
// Reading values

struct ValueLine {
    // One value-reading case. values lists the expected texts of f1..f6 and may be shorter;
    // missing ones are padded with Null.
    const char* name;
    std::string line;
    std::vector<std::string> values; // f1..f6, Null for null
};

void PrintTo(const ValueLine& row, std::ostream* out) {
    *out << row.name;
}

class CsvStreamFormatValues : public ::testing::TestWithParam<ValueLine> {};

// A leading break leaves the file without definitions and header, so the line's values go
// to f1..f6 in order.
TEST_P(CsvStreamFormatValues, AreTakenApartByTheReadingRules) {
    TMemTable table("Tbl");
    defineTexts(table);
    table.Open();
    // The leading "\n" puts the line first in a file with no definitions and no header.
    load(table, "\n" + GetParam().line + "\r\n");

    ASSERT_EQ(table.RecordCount(), 1);
    std::vector<std::string> expected = GetParam().values;
    // Columns the line does not reach stay null, so the expected texts are padded with Null up to
    // the six fields.
    expected.resize(6, Null);
    EXPECT_EQ(texts(table, 0), expected);
}

const std::string N = Null;

// A quoted "" is an empty string, but nothing between commas is null. A trailing comma adds no
// value. Unquoted text keeps its blanks and quotes. After a closing quote one character is
// skipped, whatever it is.
INSTANTIATE_TEST_SUITE_P(
    Cases, CsvStreamFormatValues,
    ::testing::Values(
        ValueLine{"quoted", R"("a","b c")", {"a", "b c"}},
        ValueLine{"doubled_quotes", R"("a""b","""")", {"a\"b", "\""}},
        ValueLine{"empty_quoted_is_not_null", R"("","x")", {"", "x"}},
        ValueLine{"leading_comma_is_null", R"(,"b")", {N, "b"}},
        ValueLine{"two_commas_make_a_null", R"("a",,"c")", {"a", N, "c"}},
        ValueLine{"trailing_comma_adds_nothing", R"("a","b",)", {"a", "b"}},
        ValueLine{"unquoted_keeps_blanks", R"( a b ,c)", {" a b ", "c"}},
        ValueLine{"unquoted_keeps_quotes", R"(ab"c,"d")", {"ab\"c", "d"}},
        ValueLine{"one_character_after_quote_skipped", R"("a"x"b";c)", {"a", "b", "c"}},
        // "\xf5" is the code page's "ő", two bytes once read: the whole letter is skipped.
        ValueLine{"letter_after_quote_skipped_whole", "\"a\"\xf5\"b\",\"c\"", {"a", "b", "c"}},
        ValueLine{"comma_inside_quotes", R"("a,b",c)", {"a,b", "c"}},
        ValueLine{"unclosed_without_pair_is_empty", R"("a","bcd)", {"a", ""}},
        ValueLine{"unclosed_keeps_text_to_last_pair", R"("a""b""c,d)", {"a\"b\""}},
        ValueLine{"escapes_undone", R"("50%%","a%cb%nc","x%0y")", {"50%", "a\rb\nc", "x"}},
        ValueLine{"percent_at_end_dropped", R"("end%","%")", {"end", ""}},
        ValueLine{"unknown_escape_kept", R"("%x%C","100%")", {"%x%C", "100"}},
        ValueLine{"values_beyond_last_column_ignored",
                  R"(1,2,3,4,5,6,7,8)",
                  {"1", "2", "3", "4", "5", "6"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CsvStreamFormatLoad, TextIsCutToTheFieldSizeAndNumbersAreParsed) {
    TMemTable table("Tbl");
    table.AddField("short", TFieldType::String, 3);
    table.AddField("n", TFieldType::Integer);
    table.AddField("m", TFieldType::Integer);
    table.Open();
    // The first line fills all three columns. The second has no break and a trailing comma, so m
    // stays null.
    load(table, "\n\"abcdef\",\"-17\",\"\"\n\"%%%%%%%%\",\"+5\",");

    // "abcdef" is cut to the size of 3. The eight % signs are unescaped to four and then cut to
    // three, so the cut happens after unescaping. "+5" parses as 5, and an empty quoted value in
    // an integer field is null.
    EXPECT_EQ(rows(table), (std::vector<Row>{{"abc", -17, {}}, {"%%%", 5, {}}}));
}

// ---------------------------------------------------------------------------------------
// Reading definitions

struct FieldDefinition {
    // Expected properties of the one field a definition item gives. required and readOnly default
    // to false and visible to true, so cases list flags only when they are set.
    const char* name;
    std::string item;
    std::string fieldName;
    TFieldType type;
    int size;
    std::string label;
    std::string editMask;
    int width;
    TFieldKind kind;
    std::string defaultExpression;
    bool required = false;
    bool readOnly = false;
    bool visible = true;
};

void PrintTo(const FieldDefinition& row, std::ostream* out) {
    *out << row.name;
}

class CsvStreamFormatFieldDefinition : public ::testing::TestWithParam<FieldDefinition> {};

TEST_P(CsvStreamFormatFieldDefinition, GivesTheField) {
    const FieldDefinition& def = GetParam();
    TMemTable table("Tbl");
    // Only a definition block is loaded, into a table with no fields, so the result rests on the
    // item alone. The table must be active afterwards.
    load(table, AskText().definitions({cp(def.item)}).bytes());

    ASSERT_EQ(table.FieldCount(), 1);
    const TField& field = table.Fields(0);
    EXPECT_EQ(field.FieldName(), def.fieldName);
    EXPECT_EQ(field.DataType(), def.type);
    EXPECT_EQ(field.Size(), def.size);
    EXPECT_EQ(field.DisplayLabel(), def.label);
    EXPECT_EQ(field.EditMask(), def.editMask);
    EXPECT_EQ(field.DisplayWidth(), def.width);
    EXPECT_EQ(field.FieldKind(), def.kind);
    EXPECT_EQ(field.DefaultExpression(), def.defaultExpression);
    EXPECT_EQ(field.Required(), def.required);
    EXPECT_EQ(field.ReadOnly(), def.readOnly);
    EXPECT_EQ(field.Visible(), def.visible);
    EXPECT_TRUE(table.Active());
}

using K = TFieldKind;
using T = TFieldType;

// Cases of the definition rules. A label equal to the field name reads as empty. REQ and INV are
// found anywhere in the item, even inside the quoted label. Blanks, tabs and control bytes around
// parts are skipped, and blanks separate unquoted parts.
INSTANTIATE_TEST_SUITE_P(
    Cases, CsvStreamFormatFieldDefinition,
    ::testing::Values(
        FieldDefinition{"as_written", R"(szo=String,25,"Szó","",25,Data,"")", "szo", T::String, 25,
                        "Szó", "", 25, K::Data, ""},
        FieldDefinition{"label_equal_to_name_is_empty", R"(n=Integer,0,"n","",10,Data,"")", "n",
                        T::Integer, 0, "", "", 10, K::Data, ""},
        FieldDefinition{"flags_and_all_texts",
                        R"(x=String,20,"L ""q""","99",7,REQ,RO,INV,Data,"'d'")", "x", T::String, 20,
                        "L \"q\"", "99", 7, K::Data, "'d'", true, true, false},
        FieldDefinition{"flags_found_anywhere", R"(x=String,20,"a,REQ,INV","",7,Data,"")", "x",
                        T::String, 20, "a,REQ,INV", "", 7, K::Data, "", true, false, false},
        FieldDefinition{"blanks_around_parts", "x=\t String ,20 ,\x01\"L\" ,  \"\",7\t", "x",
                        T::String, 20, "L", "", 7, K::Data, ""},
        FieldDefinition{"blank_separates_unquoted_parts", R"(x=String 20 L "" 7)", "x", T::String,
                        20, "L", "", 7, K::Data, ""},
        FieldDefinition{"five_parts_is_data", R"(x=String,20,"L","",7)", "x", T::String, 20, "L",
                        "", 7, K::Data, ""},
        FieldDefinition{"sixth_part_is_kind", R"(x=String,20,"L","",7,Lookup)", "x", T::String, 20,
                        "L", "", 7, K::Lookup, ""},
        FieldDefinition{"unknown_kind_is_data", R"(x=String,20,"L","",7,Weird,"e")", "x", T::String,
                        20, "L", "", 7, K::Data, "e"},
        FieldDefinition{"last_of_many_parts_is_default", R"(x=String,20,"L","",7,Lookup,"a","b")",
                        "x", T::String, 20, "L", "", 7, K::Data, "b"},
        FieldDefinition{"final_comma_adds_empty_part", R"(x=String,20,"L","",7,Lookup,"e",)", "x",
                        T::String, 20, "L", "", 7, K::Data, ""},
        FieldDefinition{"kind_before_final_comma", R"(x=String,20,"L","",7,Calculated,)", "x",
                        T::String, 20, "L", "", 7, K::Calculated, ""},
        FieldDefinition{"zero_width_means_default", R"(x=String,30,"L","",0,Data,"")", "x",
                        T::String, 30, "L", "", 30, K::Data, ""},
        FieldDefinition{"integer_size_ignored", R"(x=Integer,4,"L","",+8,Data,"")", "x", T::Integer,
                        0, "L", "", 8, K::Data, ""},
        FieldDefinition{"negative_size_holds_nothing", R"(x=String,-5,"L","",3,Data,"")", "x",
                        T::String, 0, "L", "", 3, K::Data, ""},
        FieldDefinition{"small_integer_read_as_integer", R"(x=SmallInt,0,"L","",5,Data,"")", "x",
                        T::Integer, 0, "L", "", 5, K::Data, ""},
        FieldDefinition{"fixed_text_read_as_string", R"(x=FixedChar,8,"L","",8,Data,"")", "x",
                        T::String, 8, "L", "", 8, K::Data, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CsvStreamFormatLoad, DefinitionsReplaceFieldsRecordsSortOrderAndIndexes) {
    TMemTable table("Tbl");
    DefineEditorFields(table);
    // The old index, record and sort order are set up so the test can show that the definition
    // block removes all of them.
    table.IndexDefs().push_back({"old", "nyelv1"});
    table.Open();
    addRecord(table, {1, "x", "y", 2, 3});
    table.SortOn("nyelv1");

    const std::string bytes = AskText()
                                  .version()
                                  .item("@@TABLEDEF START@@")
                                  .item(R"(a=String,10,"A","",10,Data,"")")
                                  .item("@@INDEXDEF START@@")
                                  .item(R"(ia="a","ia",DESC,UNIQ)")
                                  .item("@@INDEXDEF END@@")
                                  .item("@@TABLEDEF END@@")
                                  .line(R"("A",)")
                                  .line(R"("q",)")
                                  .bytes();
    // The index item sets only DESC and UNIQ, so CASE and NONMT must read as false.
    load(table, bytes);

    EXPECT_EQ(fieldNames(table), std::vector<std::string>{"a"});
    EXPECT_EQ(rows(table), std::vector<Row>{{"q"}});
    EXPECT_FALSE(table.Sorted());
    ASSERT_EQ(table.IndexDefs().size(), 1u);
    EXPECT_EQ(table.IndexDefs()[0].Name, "ia");
    EXPECT_EQ(table.IndexDefs()[0].Fields, "a");
    EXPECT_TRUE(table.IndexDefs()[0].Descending);
    EXPECT_FALSE(table.IndexDefs()[0].CaseInsensitive);
    EXPECT_FALSE(table.IndexDefs()[0].NonMaintained);
    EXPECT_TRUE(table.IndexDefs()[0].Unique);
    // Saving gives the loaded bytes back, index block included.
    EXPECT_EQ(save(table), bytes);
}

TEST(CsvStreamFormatLoad, AnyVersionIsAcceptedAndFirstValueDecides) {
    TMemTable table("Tbl");
    // Markers are found by the first value of a line alone, quoted or not; anything after it on
    // the line is ignored. Version 999 is accepted.
    const std::string bytes = AskText()
                                  .line(R"(@@FILE VERSION@@,"999",ignored)")
                                  .line(R"(@@TABLEDEF START@@,anything)")
                                  .item(R"(a=Integer,0,"a","",10,Data,"")")
                                  .line(R"(@@TABLEDEF END@@)")
                                  .line(R"("a",)")
                                  .line(R"("7",)")
                                  .bytes();
    load(table, bytes);

    EXPECT_EQ(rows(table), std::vector<Row>{{7}});
}

TEST(CsvStreamFormatLoad, DefinitionBlockEndedByTheFileHasNoHeader) {
    TMemTable table("Tbl");
    // The file ends right after the definitions. The fields exist and the table is open, with no
    // header and no records.
    load(table, AskText().drillDefinitions().bytes());

    EXPECT_TRUE(table.Active());
    EXPECT_EQ(table.FieldCount(), 3);
    EXPECT_EQ(table.RecordCount(), 0);
}

TEST(CsvStreamFormatLoad, FieldsOfOtherKindsGetNoValues) {
    TMemTable table("Tbl");
    // The header names both fields, but only Data fields take values, so "2" is dropped and c
    // stays null.
    load(table, AskText()
                    .definitions({R"(a=String,10,"a","",10,Data,"")",
                                  R"(c=String,10,"c","",10,Calculated,"")"})
                    .line(R"("a","c",)")
                    .line(R"("1","2",)")
                    .bytes());

    EXPECT_EQ(rows(table), (std::vector<Row>{{"1", {}}}));
    EXPECT_EQ(table.Fields(1).FieldKind(), TFieldKind::Calculated);
}

// ---------------------------------------------------------------------------------------
// Matching columns

TEST(CsvStreamFormatLoad, ColumnsMatchDisplayNamesWithOnlyAToZCapitalised) {
    TMemTable table("Tbl");
    DefineEditorFields(table);
    table.Open();
    // Header columns are matched against display names with only ASCII a to z folded to upper
    // case. "ELSő NYELV" matches because its ő is already lower case. "SorSzam" matches the field
    // name, which stands in for an empty label. "unknown" matches nothing.
    const std::string bytes = AskText()
                                  .line(cp(R"("HANYSZOR?","ELSő NYELV","MÁSODIK NYELV","unknown",)"
                                           R"("Hányszor?","SorSzam",)"))
                                  .line(R"("1","a","b","c","2","3",)")
                                  .bytes();
    load(table, bytes);

    // "HANYSZOR?" lacks the accent and "MÁSODIK" would need "Á" capitalised: both skipped.
    EXPECT_EQ(rows(table), (std::vector<Row>{{3, "a", {}, 2, {}}}));
}

TEST(CsvStreamFormatLoad, AColumnTakesTheFirstFieldWhoseDisplayNameMatches) {
    TMemTable table("Tbl");
    // All three labels fold to the same upper-case text, so both header columns map to field a.
    load(table, AskText()
                    .definitions({R"(a=String,10,"word","",10,Data,"")",
                                  R"(b=String,10,"WORD","",10,Data,"")",
                                  R"(c=String,10,"Word","",10,Data,"")"})
                    .line(R"("Word","wORD",)")
                    .line(R"("1","2",)")
                    .bytes());

    // Both columns name the first field; the second value is the one kept.
    EXPECT_EQ(rows(table), (std::vector<Row>{{"2", {}, {}}}));
}

TEST(CsvStreamFormatLoad, HeaderNamingAFieldByItsNameInsteadOfItsLabelLosesTheColumn) {
    TMemTable table("Tbl");
    DefineCatalogueFields(table);
    table.Open();
    // nev's display name is its label "Teszt neve", so the header column "nev" matches nothing and
    // its value "Első" is lost. nyelv's label equals its name, so that column matches.
    load(table,
         cp("\"nyelv\",\"nev\",\"Letöltési link\",\r\n\"angol\",\"Első\",\"http://x/1.ask\",\r\n"));

    EXPECT_EQ(rows(table), (std::vector<Row>{{"angol", {}, "http://x/1.ask"}}));
}

TEST(CsvStreamFormatLoad, FileWithoutDefinitionsIsAddedToTheRecords) {
    TMemTable table("Tbl");
    DefineDrillFields(table);
    table.Open();
    addRecord(table, {1, "a", "b"});
    // Without definitions the table keeps its fields and its record, and the file's records are
    // appended. Values beyond the header's two columns are dropped. A line with one value fills
    // only the first column's field.
    load(table, "\"nyelv2\",\"sorszam\",\r\n\"z\",\"9\",\"extra\",\"more\",\r\n\"y\"\r\n");

    EXPECT_EQ(rows(table), (std::vector<Row>{{1, "a", "b"}, {9, {}, "z"}, {{}, {}, "y"}}));
}

TEST(CsvStreamFormatLoad, EditorFileGivesTheDrillTableFiveFieldsAndDrillFileGivesTheEditorThree) {
    TMemTable drill("Tbl");
    DefineDrillFields(drill);
    // The editor file redefines the drill table with five fields and their labels.
    load(drill, fixture("editor.ask"));
    EXPECT_EQ(drill.FieldCount(), 5);
    EXPECT_EQ(drill.FieldByName("nyelv1").DisplayName(), "Első nyelv");
    EXPECT_EQ(drill.FieldByName("hanyszor").DisplayName(), "Hányszor?");

    TMemTable editor("Tbl");
    DefineEditorFields(editor);
    editor.Open();
    // The drill file replaces all five editor fields with three. DisplayName falls back to the
    // field name when the label is empty.
    load(editor, fixture("drill.ask"));
    EXPECT_EQ(fieldNames(editor), (std::vector<std::string>{"sorszam", "nyelv1", "nyelv2"}));
    EXPECT_EQ(editor.FindField("hanyszor"), nullptr);
    EXPECT_EQ(editor.FieldByName("nyelv1").DisplayName(), "nyelv1");
}

// ---------------------------------------------------------------------------------------
// Events, empty file, failures

TEST(CsvStreamFormatLoad, FiresEventsPerRecordAndMakesTheFirstRecordCurrent) {
    // The table has no fields and is not open, so Load itself must define and open it before the
    // events fire.
    TMemTable table("Tbl");
    int scrolls = 0;
    int posts = 0;
    table.AfterScroll = [&](TMemTable&) { ++scrolls; };
    table.AfterPost = [&](TMemTable&) { ++posts; };
    load(table, fixture("drill.ask"));

    // AfterPost fires once for each record read, and AfterScroll three times for the two records.
    // Load ends on the first record in Browse state with the controls enabled.
    EXPECT_EQ(posts, 2);
    EXPECT_EQ(scrolls, 3);
    EXPECT_EQ(table.RecNo(), 1);
    EXPECT_EQ(table.State(), TDataSetState::Browse);
    EXPECT_FALSE(table.ControlsDisabled());
}

TEST(CsvStreamFormatLoad, EmptyFileLeavesTheTableAsItWas) {
    TMemTable table("Tbl");
    DefineEditorFields(table);
    table.Open();
    addRecord(table, {1, "a", "b", 2, 3});
    addRecord(table, {4, "c", "d", 5, 6});
    // Empty input neither redefines nor clears the table, and the cursor stays on the first
    // record.
    load(table, "");

    EXPECT_EQ(table.FieldCount(), 5);
    EXPECT_EQ(rows(table), (std::vector<Row>{{1, "a", "b", 2, 3}, {4, "c", "d", 5, 6}}));
    EXPECT_EQ(table.RecNo(), 1);
}

struct Failure {
    // One failing-load case: a test name, the file bytes and the exact expected message.
    const char* name;
    std::string bytes;
    std::string message;
};

void PrintTo(const Failure& row, std::ostream* out) {
    *out << row.name;
}

class CsvStreamFormatFailure : public ::testing::TestWithParam<Failure> {};

TEST_P(CsvStreamFormatFailure, ReportsTheMessage) {
    // The drill table is defined but never opened. The data_into_closed_table case relies on this.
    TMemTable table("Tbl");
    DefineDrillFields(table);
    EXPECT_EQ(failure([&] { load(table, GetParam().bytes); }), GetParam().message);
    // The controls must be enabled again even when Load throws.
    EXPECT_FALSE(table.ControlsDisabled());
}

std::string withField(std::string item) {
    // A file holding one field definition item and nothing after it.
    return AskText().definitions({item}).bytes();
}

std::vector<Failure> failures() {
    // Messages must match exactly. Type names are case-sensitive, and Float is refused like an
    // unknown name. A size or width that is not a whole int32 is reported with its text. Fewer
    // than five definition parts, an unquoted definition line or an index item with no fields
    // report a list index with the count found.
    std::vector<Failure> cases = {
        {"unknown_type", withField(R"(x=Bogus,1,"x","",1,Data,"")"),
         R"(Unknown field type (Bogus) in CSV file. (x=Bogus,1,"x","",1,Data,""))"},
        {"type_name_case_matters", withField(R"(x=string,1,"x","",1)"),
         R"(Unknown field type (string) in CSV file. (x=string,1,"x","",1))"},
        {"type_the_table_cannot_hold", withField(R"(x=Float,0,"x","",10)"),
         R"(Unknown field type (Float) in CSV file. (x=Float,0,"x","",10))"},
        {"size_not_a_number", withField(R"(x=String,2O,"x","",1)"),
         "'2O' is not a valid integer value"},
        {"size_with_two_signs", withField(R"(x=String,+-2,"x","",1)"),
         "'+-2' is not a valid integer value"},
        {"size_too_large", withField(R"(x=String,99999999999,"x","",1)"),
         "'99999999999' is not a valid integer value"},
        {"width_not_a_number", withField(R"(x=String,2,"x","",)"),
         "'' is not a valid integer value"},
        {"four_parts", withField(R"(x=String,2,"x","")"), "List index out of bounds (4)"},
        {"one_part", withField("x=String"), "List index out of bounds (1)"},
        {"no_equals_sign", withField("x"), "List index out of bounds (0)"},
        {"line_not_quoted",
         AskText().version().item("@@TABLEDEF START@@").line("x=String,1,x,x,1").bytes(),
         "List index out of bounds (0)"},
        {"index_without_fields",
         AskText().item("@@TABLEDEF START@@").item("@@INDEXDEF START@@").item("ix=").bytes(),
         "List index out of bounds (0)"},
        {"no_field", AskText().definitions({}).bytes(), "There must be at least one field"},
        {"no_columns", AskText().version().item("@@TABLEDEF START@@").bytes(),
         "Couldnt determine field count for load."},
        {"text_in_integer_field",
         AskText()
             .drillDefinitions()
             .line(R"("sorszam","nyelv1","nyelv2",)")
             .line(R"("1","a","b",)")
             .line(R"("x1","a","b",)")
             .bytes(),
         "'x1' is not a valid integer value for field 'sorszam'"},
        {"data_into_closed_table", "\"sorszam\",\r\n\"1\",\r\n",
         "Tbl: Cannot perform this operation on a closed dataset"},
    };
    // Each of these type names is refused with the same message pattern, which repeats the whole
    // item.
    for (const char* unusable :
         {"Unknown", "Cursor", "Reference", "DataSet", "Variant", "Interface", "Dispatch"}) {
        const std::string item = std::string("x=") + unusable + R"(,0,"x","",10,Data,"")";
        cases.push_back(
            {unusable, withField(item),
             "Unknown field type (" + std::string(unusable) + ") in CSV file. (" + item + ")"});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, CsvStreamFormatFailure, ::testing::ValuesIn(failures()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CsvStreamFormatLoad, FailureKeepsWhatWasReadAndFinishes) {
    TMemTable table("Tbl");
    DefineEditorFields(table);
    table.Open();
    // The header order puts nyelv1 before sorszam, so "kept" is already stored when "bad" fails.
    // "lost" and the line after it are never read.
    const std::string bytes = AskText()
                                  .drillDefinitions()
                                  .line(R"("nyelv1","sorszam","nyelv2",)")
                                  .line(R"("a","1","b",)")
                                  .line(R"("c","2","d",)")
                                  .line(R"("kept","bad","lost",)")
                                  .line(R"("e","3","f",)")
                                  .bytes();

    EXPECT_EQ(failure([&] { load(table, bytes); }),
              "'bad' is not a valid integer value for field 'sorszam'");
    EXPECT_EQ(fieldNames(table), (std::vector<std::string>{"sorszam", "nyelv1", "nyelv2"}));
    // The two complete records stay, and so does the partial third with the values set before the
    // failure. The table ends in Browse state on the first record.
    EXPECT_EQ(rows(table), (std::vector<Row>{{1, "a", "b"}, {2, "c", "d"}, {{}, "kept", {}}}));
    EXPECT_EQ(table.State(), TDataSetState::Browse);
    EXPECT_EQ(table.RecNo(), 1);
    EXPECT_FALSE(table.ControlsDisabled());
}

TEST(CsvStreamFormatLoad, FailureOnTheFirstValueDropsTheRecord) {
    TMemTable table("Tbl");
    // The header has two columns, so nyelv2 stays null in the record that is read.
    const std::string bytes = AskText()
                                  .drillDefinitions()
                                  .line(R"("sorszam","nyelv1",)")
                                  .line(R"("1","a",)")
                                  .line(R"("bad","x",)")
                                  .bytes();

    // The failing value is the record's first, so nothing is kept from that line.
    EXPECT_NE(failure([&] { load(table, bytes); }), "");
    EXPECT_EQ(rows(table), (std::vector<Row>{{1, "a", {}}}));
}

TEST(CsvStreamFormatLoad, FailureInsideTheDefinitionsKeepsTheFieldsAlreadyDefined) {
    TMemTable table("Tbl");
    DefineEditorFields(table);
    table.Open();
    addRecord(table, {1, "a", "b", 2, 3});
    // The second definition has an unknown type, so reading stops inside the block.
    const std::string bytes = AskText()
                                  .version()
                                  .item("@@TABLEDEF START@@")
                                  .item(R"(a=String,10,"a","",10,Data,"")")
                                  .item(R"(b=Bogus,10,"b","",10,Data,"")")
                                  .bytes();

    EXPECT_NE(failure([&] { load(table, bytes); }), "");
    // The old fields and record are gone and the table is left closed, holding only the field
    // defined before the failure.
    EXPECT_FALSE(table.Active());
    EXPECT_EQ(fieldNames(table), std::vector<std::string>{"a"});
    EXPECT_FALSE(table.ControlsDisabled());
}

// ---------------------------------------------------------------------------------------
// Round trip of generated tables

class TableGenerator {
public:
    // Even seeds make tables whose every text has a code page form.
    explicit TableGenerator(unsigned seed)
        : random_(seed)
        , codePageOnly_(seed % 2 == 0) {}

    // Decided from the seed in the constructor: even seeds draw only characters that have a code
    // page form.
    bool codePageOnly() const { return codePageOnly_; }

    // Draws 1 to 6 fields named f0 upwards, each with a display name different from all before it.
    // Then 0 to 2 indexes over f0 and f1 or f2, each with four random flags.
    void define(TMemTable& table) {
        std::vector<std::string> displayNames;
        const int count = pick(1, 6);
        for (int i = 0; i < count; ++i)
            defineField(table, i, displayNames);
        for (int i = pick(0, 2); i > 0; --i)
            table.IndexDefs().push_back({"ix" + std::to_string(i), "f0;f" + std::to_string(i),
                                         coin(), coin(), coin(), coin()});
    }

    // Appends 0 to 40 records, giving every field a random value, null included.
    void fill(TMemTable& table) {
        for (int record = pick(0, 40); record > 0; --record) {
            table.Append();
            for (int i = 0; i < table.FieldCount(); ++i)
                table.Fields(i).SetValue(value(table.Fields(i)));
            table.Post();
        }
    }

    bool coin() { return pick(0, 1) == 1; }
    // The range is inclusive. A fresh distribution draws from the one engine on each call, so a
    // seed fixes the whole sequence, and the order of calls decides every table.
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

private:
    // Text fields get a size of 1 to 255, integers 0. About a quarter of fields get no label, and
    // then the field name is the display name checked for clashes. Masks and defaults never hold
    // line breaks.
    void defineField(TMemTable& table, int index, std::vector<std::string>& displayNames) {
        const bool text = coin();
        const std::string name = "f" + std::to_string(index);
        std::string label;
        // Labels are drawn again until one passes usableLabel.
        do
            label = pick(0, 3) == 0 ? "" : someText(pick(1, 12), false);
        while (!usableLabel(label.empty() ? name : label, displayNames));
        TField& field = table.AddField(name, text ? TFieldType::String : TFieldType::Integer,
                                       text ? pick(1, 255) : 0, label);
        field.SetDisplayWidth(pick(0, 3) == 0 ? 0 : pick(1, 300));
        field.SetRequired(coin());
        field.SetReadOnly(coin());
        field.SetVisible(coin());
        field.SetEditMask(coin() ? "" : someText(pick(1, 5), false));
        field.SetDefaultExpression(coin() ? "" : someText(pick(1, 5), false));
    }

    // Labels come from the program itself and never hold line breaks, flag texts or
    // definition markers; two fields must not share a display name.
    static bool usableLabel(const std::string& displayName, std::vector<std::string>& taken) {
        // Folds only ASCII a to z, as header matching does, so two labels that differ only in case
        // count as one display name.
        std::string upper = displayName;
        for (char& c : upper)
            if (c >= 'a' && c <= 'z')
                c = char(c - 'a' + 'A');
        // The reader finds flags anywhere in a definition item and takes "@@" lines as markers, so
        // labels holding these texts are refused.
        for (const char* flag : {",REQ", ",RO", ",INV", "@@"})
            if (upper.find(flag) != std::string::npos)
                return false;
        // A header column takes the first field whose display name matches, so a repeated name
        // would send two columns to one field.
        if (std::find(taken.begin(), taken.end(), upper) != taken.end())
            return false;
        // The name is kept only when it passes, so refused draws do not block later ones.
        taken.push_back(upper);
        return true;
    }

    TValue value(const TField& field) {
        // One value in five is null. Integers are small or spread over the whole int32 range. One
        // text in seven is the empty string, which must stay distinct from null.
        if (pick(0, 4) == 0)
            return {};
        if (field.DataType() == TFieldType::Integer)
            return coin() ? std::int32_t(pick(-1000, 1000))
                          : std::int32_t(std::uniform_int_distribution<std::int32_t>()(random_));
        return pick(0, 6) == 0 ? std::string() : someText(pick(1, 300), true);
    }

    // Characters of every kind the format meets: its own special ones, the code page's
    // letters and signs (the five unassigned bytes' control characters included) and, when
    // the table may need UTF-8, letters of other scripts and a character beyond 16 bits.
    static const std::vector<std::string>& characters(bool codePageOnly) {
        static const auto make = [](bool onlyCodePage) {
            std::vector<std::string> all;
            // Characters that take part in quoting, escaping, separating and definition parts,
            // plus the letters of the %c and %n escapes and the digit of %0.
            for (char c : std::string("%\",; \t'=cn0"))
                all.emplace_back(1, c);
            // Each byte 0x80 to 0xFF is turned into UTF-8 through fromCp1250, so every upper byte
            // of the code page is covered.
            for (int b = 0x80; b <= 0xFF; ++b) {
                const char c = char(b);
                all.push_back(fromCp1250(std::string_view(&c, 1)).toStdString());
            }
            if (!onlyCodePage)
                for (const char* other : {"ж", "Я", "λ", "Ω", "ñ", "ç", "中", "😀", "e\u0301"})
                    all.emplace_back(other);
            return all;
        };
        // The static lambda builds both lists once, and later calls return references to them.
        static const std::vector<std::string> codePage = make(true), any = make(false);
        return codePageOnly ? codePage : any;
    }

    // Half the characters are ASCII letters. When line breaks are allowed, about three in ten are
    // CR or LF and some are NUL. The rest come from characters().
    std::string someText(int length, bool lineBreaks) {
        const auto& chars = characters(codePageOnly_);
        std::string text;
        for (int i = 0; i < length; ++i) {
            const int kind = pick(0, 9);
            if (kind < 5)
                text += char(pick('a', 'z'));
            else if (kind < 8 && lineBreaks)
                text += "\r\n"[pick(0, 1)];
            else if (kind < 9 && lineBreaks && pick(0, 5) == 0)
                text += '\0';
            else
                text += chars[std::size_t(pick(0, int(chars.size()) - 1))];
        }
        return text;
    }

    std::mt19937 random_;
    bool codePageOnly_;
};

void expectSameFields(const TMemTable& loaded, const TMemTable& saved) {
    // Fields are compared by position. FieldKind is not compared, because generated fields all
    // keep the default kind.
    ASSERT_EQ(loaded.FieldCount(), saved.FieldCount());
    for (int i = 0; i < saved.FieldCount(); ++i) {
        const TField& a = loaded.Fields(i);
        const TField& b = saved.Fields(i);
        EXPECT_EQ(a.FieldName(), b.FieldName());
        EXPECT_EQ(a.DataType(), b.DataType());
        EXPECT_EQ(a.Size(), b.Size());
        EXPECT_EQ(a.DisplayLabel(), b.DisplayLabel());
        EXPECT_EQ(a.DisplayWidth(), b.DisplayWidth());
        EXPECT_EQ(a.Required(), b.Required());
        EXPECT_EQ(a.ReadOnly(), b.ReadOnly());
        EXPECT_EQ(a.Visible(), b.Visible());
        EXPECT_EQ(a.EditMask(), b.EditMask());
        EXPECT_EQ(a.DefaultExpression(), b.DefaultExpression());
    }
}

void expectSameIndexes(const TMemTable& loaded, const TMemTable& saved) {
    // Compared in order, so Load must keep the index definitions in the order Save wrote them.
    ASSERT_EQ(loaded.IndexDefs().size(), saved.IndexDefs().size());
    for (std::size_t i = 0; i < saved.IndexDefs().size(); ++i) {
        const TIndexDef& a = loaded.IndexDefs()[i];
        const TIndexDef& b = saved.IndexDefs()[i];
        EXPECT_EQ(a.Name, b.Name);
        EXPECT_EQ(a.Fields, b.Fields);
        EXPECT_EQ(a.Descending, b.Descending);
        EXPECT_EQ(a.CaseInsensitive, b.CaseInsensitive);
        EXPECT_EQ(a.NonMaintained, b.NonMaintained);
        EXPECT_EQ(a.Unique, b.Unique);
    }
}

TEST(CsvStreamFormatRoundTrip, GeneratedTablesComeBackUnchanged) {
    // ASSERT_EQ returns from the test function, so the first mismatching seed ends the loop and
    // the trace names it.
    for (unsigned seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        TableGenerator generate(seed);
        TMemTable saved("Tbl");
        generate.define(saved);
        saved.Open();
        generate.fill(saved);
        // Some tables are sorted on f0 before saving, sometimes case-insensitively. The loaded
        // table keeps no sort, so its rows must come back in the saved order.
        if (generate.coin())
            saved.SortOn("f0", generate.coin() ? TOptions(TOption::CaseInsensitive) : TOptions());
        const std::string bytes = save(saved);
        if (generate.codePageOnly()) {
            // rfind with position 0 checks only whether the bytes begin with the mark.
            EXPECT_NE(bytes.rfind("\xEF\xBB\xBF", 0), 0u) << "a code page table has no mark";
        }

        TMemTable loaded("Tbl");
        // Loading into a drill table shows that the file's definitions replace whatever fields
        // were there.
        DefineDrillFields(loaded);
        load(loaded, bytes);

        expectSameFields(loaded, saved);
        expectSameIndexes(loaded, saved);
        ASSERT_EQ(rows(loaded), rows(saved));
        // Saving the loaded table must give the same bytes, so nothing is lost or changed on the
        // way through.
        ASSERT_EQ(save(loaded), bytes);
    }
}

TEST(CsvStreamFormatRoundTrip, EveryRecordStaysOnOneLine) {
    TMemTable table("Tbl");
    DefineDrillFields(table);
    table.Open();
    addRecord(table, {1, "a\"b,c%d\re\nf\r\n", "%n%c%0%%"});
    const std::string lines = dataLines(table);

    // Quote doubled, comma kept, % doubled, CR as %c and LF as %n. The escape-like text "%n%c%0%%"
    // has each % doubled, so it cannot be undone into breaks.
    EXPECT_EQ(lines, "\"1\",\"a\"\"b,c%%d%ce%nf%c%n\",\"%%n%%c%%0%%%%\",\r\n");
}

// ---------------------------------------------------------------------------------------
// Files

class CsvStreamFormatFile : public ::testing::Test {
protected:
    // Names a file inside the temporary directory, which is removed when the fixture ends.
    QString path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
    // Error messages report paths with native separators, so expected messages are built the same
    // way.
    static std::string full(const QString& path) {
        return QDir::toNativeSeparators(path).toStdString();
    }

    QTemporaryDir dir_;
};

TEST_F(CsvStreamFormatFile, SaveAndLoadThroughFiles) {
    TMemTable table("Tbl");
    DefineDrillFields(table);
    table.Open();
    addRecord(table, {97, "alma", "apple"});
    addRecord(table, {812, "körte", "pear"});
    // The old file is longer than the new content, so the exact comparison shows that the file is
    // truncated, not just overwritten.
    writeAll(path("teszt.ask"),
             "old content that is longer than the new file ....................");
    table.SaveToFile(path("teszt.ask"));
    EXPECT_EQ(readAll(path("teszt.ask")).toStdString(), fixture("drill.ask"));

    TMemTable loaded("Tbl");
    loaded.LoadFromFile(path("teszt.ask"));
    EXPECT_EQ(rows(loaded), rows(table));
}

TEST_F(CsvStreamFormatFile, FailedSaveLeavesTheOldFileUntouched) {
    writeAll(path("teszt.ask"), "old");
    TMemTable closed("Tbl");
    DefineDrillFields(closed);

    // A closed table cannot be saved. The check after it shows that the old file is untouched and
    // no other file is left in the folder.
    EXPECT_EQ(failure([&] { closed.SaveToFile(path("teszt.ask")); }),
              "Tbl: Cannot perform this operation on a closed dataset");
    EXPECT_EQ(readAll(path("teszt.ask")).toStdString(), "old");
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{QStringLiteral("teszt.ask")});
}

TEST_F(CsvStreamFormatFile, SaveIntoAFolderThatCannotExistReportsTheFullPath) {
    writeAll(path("plain"), "a file, not a folder");
    TMemTable table("Tbl");
    DefineDrillFields(table);
    table.Open();
    // "plain" is a regular file, so no path below it can be created.
    const QString target = path("plain") + QStringLiteral("/teszt.ask");

    const std::string message = failure([&] { table.SaveToFile(target); });
    const std::string start = "Cannot create file \"" + full(target) + "\". ";
    // The message starts with the full native path, and some reason must follow it.
    EXPECT_EQ(message.substr(0, start.size()), start);
    EXPECT_GT(message.size(), start.size());
    EXPECT_EQ(readAll(path("plain")).toStdString(), "a file, not a folder");
}

TEST_F(CsvStreamFormatFile, AFullDiskIsReportedWithTheSystemsReasonAndKeepsTheOldFile) {
    TMemTable table("Tbl");
    DefineDrillFields(table);
    table.Open();
    for (int i = 0; i < 2000; ++i)
        addRecord(table, {i, "alma", "apple"});
    writeAll(path("teszt.ask"), "old");

    std::string message;
    {
        // The limit object lives only inside this block, so it is gone before the file is read
        // back. The 2000 records are meant to write more than 4096 bytes.
        FileSizeLimit full(4096);
        message = failure([&] { table.SaveToFile(path("teszt.ask")); });
    }
    // The message ends with the reason FileSizeLimit reports. The old file must stay and no other
    // file may be left.
    EXPECT_EQ(message, "Cannot create file \"" + full(path("teszt.ask")) + "\". " +
                           FileSizeLimit::reason().toStdString());
    EXPECT_EQ(readAll(path("teszt.ask")).toStdString(), "old");
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{QStringLiteral("teszt.ask")});
}

TEST_F(CsvStreamFormatFile, AWritableFileInAReadOnlyFolderIsSaved) {
    TMemTable table("Tbl");
    DefineDrillFields(table);
    table.Open();
    addRecord(table, {97, "alma", "apple"});
    addRecord(table, {812, "körte", "pear"});
    writeAll(path("teszt.ask"),
             "old content that is longer than the new file ....................");
    // If the folder cannot be made read-only the test is skipped, since it would then prove
    // nothing. In a read-only folder, saving can only succeed by writing into the existing file.
    ReadOnlyFolder readOnly(dir_.path());
    if (!readOnly.failure().empty())
        GTEST_SKIP() << readOnly.failure();

    table.SaveToFile(path("teszt.ask"));
    EXPECT_EQ(readAll(path("teszt.ask")).toStdString(), fixture("drill.ask"));
}

TEST_F(CsvStreamFormatFile, LoadOfAMissingFileOrAFolderReportsTheFullPath) {
    TMemTable table("Tbl");
    DefineDrillFields(table);
    // The message starts with the full native path of the missing file, and a reason must follow
    // it.
    const std::string missing = failure([&] { table.LoadFromFile(path("nincs.ask")); });
    const std::string start = "Cannot open file \"" + full(path("nincs.ask")) + "\". ";
    EXPECT_EQ(missing.substr(0, start.size()), start);
    EXPECT_GT(missing.size(), start.size());
    // Anything but a regular file is refused before it is opened.
    EXPECT_EQ(failure([&] { table.LoadFromFile(dir_.path()); }),
              "Nem szabályos fájl: " + full(dir_.path()));
    // Neither failed load changed the table's fields.
    EXPECT_EQ(table.FieldCount(), 3);
}

// A device that takes nothing: a failing write must not pass for a saved table.
class RefusingDevice : public QIODevice {
protected:
    // Reads fail too, so the device cannot serve as a source either.
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64) override {
        // Save must report the device's own error text.
        setErrorString(QStringLiteral("Disk full"));
        return -1;
    }
};

TEST(CsvStreamFormatSave, DeviceRefusingWritesFails) {
    TMemTable table("Tbl");
    DefineDrillFields(table);
    table.Open();
    RefusingDevice device;
    device.open(QIODevice::WriteOnly);

    // The message is exactly the device's error string, and the controls are enabled again
    // afterwards.
    EXPECT_EQ(failure([&] { TCSVStreamFormat::Save(table, device); }), "Disk full");
    EXPECT_FALSE(table.ControlsDisabled());
}

} // namespace

// ---- encodings: code page files stay code page, anything else is UTF-8 with its mark ------

struct TextRoundTrip {
    // One encoding case: the file as read, the UTF-8 text nyelv1 must hold, and the bytes expected
    // when saving again.
    const char* name;
    std::string file;    // as read
    std::string nyelv1;  // the value the table holds (UTF-8)
    std::string written; // as written again
};

void PrintTo(const TextRoundTrip& c, std::ostream* os) {
    *os << c.name;
}

class CsvStreamFormatEncoding : public ::testing::TestWithParam<TextRoundTrip> {};

// Header line of a file without definitions: both columns name the fields directly.
const std::string Head = "\"nyelv1\",\"nyelv2\",\r\n";
const std::string Mark = "\xEF\xBB\xBF";

// The table is created with no name and given two fields.
TEST_P(CsvStreamFormatEncoding, ReadsAndWritesByTheMarkAndTheTableText) {
    TMemTable table;
    table.AddField("nyelv1", TFieldType::String, 255);
    table.AddField("nyelv2", TFieldType::String, 255);
    table.Open();
    load(table, GetParam().file);
    ASSERT_EQ(table.RecordCount(), 1);
    EXPECT_EQ(table.FieldByName("nyelv1").AsString(), GetParam().nyelv1);
    const std::string again = save(table);
    // Only the part from the header on is compared, because Save also writes a definition block
    // before it. Whether the output starts with the mark is checked on its own.
    EXPECT_EQ(again.substr(again.find(Head)),
              GetParam().written.substr(GetParam().written.find(Head)));
    EXPECT_EQ(again.starts_with(Mark), GetParam().written.starts_with(Mark));
}

// A file without the mark is read as code page and written back the same way. A file with the mark
// is read as UTF-8 and written with it, unless every character has a code page form, as "tűz"
// does. Invalid UTF-8 bytes become U+FFFD, and escapes work inside UTF-8 text.
INSTANTIATE_TEST_SUITE_P(
    Files, CsvStreamFormatEncoding,
    ::testing::Values(TextRoundTrip{"CodePageByteForByte", Head + "\"\xF5r\xFClt\",\"mad\",\r\n",
                                    "őrült", Head + "\"\xF5r\xFClt\",\"mad\",\r\n"},
                      // The five bytes the code page leaves unassigned come back as they were.
                      TextRoundTrip{"UnassignedCodePageBytesKept",
                                    Head + "\"a\x81\x98\",\"b\",\r\n", "a\xC2\x81\xC2\x98",
                                    Head + "\"a\x81\x98\",\"b\",\r\n"},
                      TextRoundTrip{"Utf8ByteForByte", Mark + Head + "\"привет\",\"szia\",\r\n",
                                    "привет", Mark + Head + "\"привет\",\"szia\",\r\n"},
                      TextRoundTrip{"HungarianOnlyUtf8WrittenAsCodePage",
                                    Mark + Head + "\"tűz\",\"fire\",\r\n", "tűz",
                                    Head + "\"t\xFBz\",\"fire\",\r\n"},
                      TextRoundTrip{"InvalidUtf8BecomesReplacementCharacter",
                                    Mark + Head + "\"a\xFF\xC3\",\"λόγος\",\r\n", "a\uFFFD\uFFFD",
                                    Mark + Head + "\"a\uFFFD\uFFFD\",\"λόγος\",\r\n"},
                      TextRoundTrip{"EscapesWorkOnUtf8", Mark + Head + "\"я%%%cж\",\"x\",\r\n",
                                    "я%\rж", Mark + Head + "\"я%%%cж\",\"x\",\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The size limit counts characters, not bytes: 255 two-byte "ж" fit exactly. 300 are cut to the
// same 255 whole characters, never splitting a two-byte sequence.
TEST(CsvStreamFormatEncoding, SizeCountsCharactersAndNeverCutsInsideOne) {
    TMemTable table;
    table.AddField("nyelv1", TFieldType::String, 255);
    table.AddField("nyelv2", TFieldType::String, 255);
    table.Open();
    std::string exact;
    std::string longer;
    for (int i = 0; i < 255; ++i)
        exact += "ж";
    for (int i = 0; i < 300; ++i)
        longer += "ж";
    load(table, Mark + Head + "\"" + exact + "\",\"" + longer + "\",\r\n");
    EXPECT_EQ(table.FieldByName("nyelv1").AsString(), exact);
    EXPECT_EQ(table.FieldByName("nyelv2").AsString(), exact);
}
