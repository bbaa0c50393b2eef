#include "output/DataToXLSX.h"

#include "data/FieldSets.h"
#include "platform/TableText.h"
#include "support/Faults.h"
#include "support/TestFiles.h"
#include "support/XlsxReader.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// One pair of the drill table; texts are UTF-8 and go into the table as the table's text, so
// rows in any script the table holds can join the cases.
struct Pair {
    std::optional<std::int32_t> sorszam;
    const char* nyelv1; // nullptr: null
    const char* nyelv2;
};

void fill(TMemTable& table, const std::vector<Pair>& pairs) {
    for (const Pair& pair : pairs) {
        table.Append();
        if (pair.sorszam)
            table.SetFieldValue("sorszam", *pair.sorszam);
        if (pair.nyelv1)
            table.SetFieldValue("nyelv1", toTableText(QString::fromUtf8(pair.nyelv1)));
        if (pair.nyelv2)
            table.SetFieldValue("nyelv2", toTableText(QString::fromUtf8(pair.nyelv2)));
        table.Post();
    }
}

std::string tableText(const char* utf8) {
    return toTableText(QString::fromUtf8(utf8));
}

// A drill table, its exporter and a folder for the workbooks.
class XlsxTest : public ::testing::Test {
protected:
    void SetUp() override {
        DefineDrillFields(table);
        table.Open();
        exporter.SetDataSet(&table);
    }

    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

    // Exports to a file and reads it back; a failure of either fails the test.
    XlsxBook exported(const char* name = "szavak.xlsx") {
        exporter.ExportToFile(path(name));
        std::string error;
        std::optional<XlsxBook> book = readXlsx(path(name), &error);
        EXPECT_TRUE(book.has_value()) << error;
        return book.value_or(XlsxBook{});
    }

    QTemporaryDir dir;
    TMemTable table{"Tbl"};
    TDataToXLSX exporter;
};

// The drill's columns as the worksheet has them: bold Arial header of the display names, the
// shuffle key a right-aligned number, the texts left-aligned, every letter kept.
TEST_F(XlsxTest, DrillTableReadBackCellByCell) {
    fill(table, {{70000, "tűz", "fire"},
                 {-1, "Árvíztűrő tükörfúrógép", "flood-proof mirror drill"},
                 {2147483646, "ő", nullptr},
                 {std::nullopt, "say \"hi\"; a|b", "line\tbreak"},
                 {3, "привет", "λόγος 🙂"}});
    const XlsxBook book = exported();
    EXPECT_THAT(book.sheets, ElementsAre(TDataToXLSX::SheetName));
    ASSERT_EQ(book.rows.size(), 6u);
    EXPECT_THAT(shownRow(book, 0), ElementsAre("s:sorszam", "s:nyelv1", "s:nyelv2"));
    EXPECT_THAT(shownRow(book, 1), ElementsAre("n:70000", "s:tűz", "s:fire"));
    EXPECT_THAT(shownRow(book, 2),
                ElementsAre("n:-1", "s:Árvíztűrő tükörfúrógép", "s:flood-proof mirror drill"));
    EXPECT_THAT(shownRow(book, 3), ElementsAre("n:2147483646", "s:ő", "-"));
    EXPECT_THAT(shownRow(book, 4), ElementsAre("-", "s:say \"hi\"; a|b", "s:line\tbreak"));
    EXPECT_THAT(shownRow(book, 5), ElementsAre("n:3", "s:привет", "s:λόγος 🙂"));
    for (const XlsxCell& cell : book.rows[0]) {
        EXPECT_TRUE(cell.bold);
        EXPECT_EQ(cell.font, "Arial");
        EXPECT_EQ(cell.size, 10);
    }
    for (std::size_t row = 1; row < book.rows.size(); ++row) {
        SCOPED_TRACE(row);
        const std::vector<XlsxCell>& cells = book.rows[row];
        EXPECT_EQ(cells[0].align, "right");
        EXPECT_EQ(cells[1].align, "left");
        EXPECT_EQ(cells[2].align, "left") << "a null cell keeps the column's alignment";
        EXPECT_FALSE(cells[1].bold);
        EXPECT_EQ(cells[1].font, "Arial");
    }
    EXPECT_TRUE(book.widths.empty()) << "no column was given a width";
}

// A title row above the header, a note on the first cell, widths in 1/256 of a character,
// columns of the caller's with their titles, and an unsaved column left out.
TEST_F(XlsxTest, TitleCommentWidthsAndTheCallersColumns) {
    fill(table, {{5, "alma", "apple"}, {6, "körte", "pear"}});
    exporter.Title.Text = tableText("Szótár – első lecke");
    exporter.Comment = tableText("Megjegyzés: őrző");
    TxlColumn& hidden = exporter.Columns.Add();
    hidden.DataField = "sorszam";
    hidden.Save = false;
    TxlColumn& second = exporter.Columns.Add();
    second.DataField = "nyelv2";
    second.Title = tableText("Második nyelv");
    second.ColWidth = 20 * 256;
    second.Alignment = TxlAlignment::Center;
    TxlColumn& first = exporter.Columns.Add();
    first.DataField = "nyelv1";
    first.Title = tableText("Első nyelv");
    const XlsxBook book = exported();
    ASSERT_EQ(book.rows.size(), 4u);
    EXPECT_THAT(shownRow(book, 0), ElementsAre("s:Szótár – első lecke", "-"));
    EXPECT_TRUE(book.rows[0][0].bold);
    EXPECT_THAT(shownRow(book, 1), ElementsAre("s:Második nyelv", "s:Első nyelv"));
    EXPECT_THAT(shownRow(book, 2), ElementsAre("s:apple", "s:alma"));
    EXPECT_THAT(shownRow(book, 3), ElementsAre("s:pear", "s:körte"));
    EXPECT_EQ(book.rows[2][0].align, "center");
    EXPECT_EQ(book.comment, "Megjegyzés: őrző");
    ASSERT_EQ(book.widths.size(), 1u);
    ASSERT_TRUE(book.widths.count("A"));
    EXPECT_NEAR(book.widths.at("A"), 20, 1) << "the stored width adds the cell's padding";
    EXPECT_EQ(exporter.Columns.Count(), 3) << "the caller's columns stay";
}

// Each cell type of a column, as the worksheet converts the value, but numbers whole.
struct TypeCase {
    const char* name;
    const char* field;
    TCellType type;
    std::vector<std::string> cells; // the column's cells below its header
};

void PrintTo(const TypeCase& c, std::ostream* os) {
    *os << c.name;
}

class XlsxTypes : public XlsxTest, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(XlsxTypes, WriteTheValue) {
    fill(table, {{0, "42", "true"}, {70000, "-7", "0"}});
    TxlColumn& column = exporter.Columns.Add();
    column.DataField = GetParam().field;
    column.DataType = GetParam().type;
    const XlsxBook book = exported();
    std::vector<std::string> cells;
    for (std::size_t row = 1; row < book.rows.size(); ++row)
        cells.push_back(book.rows[row][0].shown);
    EXPECT_THAT(cells, ElementsAreArray(GetParam().cells));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, XlsxTypes,
    ::testing::Values(
        TypeCase{"IntegerFromANumber", "sorszam", TCellType::ctInteger, {"n:0", "n:70000"}},
        TypeCase{"IntegerFromAText", "nyelv1", TCellType::ctInteger, {"n:42", "n:-7"}},
        TypeCase{"DoubleFromANumber", "sorszam", TCellType::ctDouble, {"n:0", "n:70000"}},
        TypeCase{"LabelOfANumber", "sorszam", TCellType::ctLabel, {"s:0", "s:70000"}},
        TypeCase{"BooleanFromANumber", "sorszam", TCellType::ctBoolean, {"b:false", "b:true"}},
        TypeCase{"BooleanFromAText", "nyelv2", TCellType::ctBoolean, {"b:true", "b:false"}},
        TypeCase{"Blank", "nyelv1", TCellType::ctBlank, {"-", "-"}}));

// Texts the worksheet would cut or a reader would misread come back as they were: a header
// past 255 characters, a text that looks like the format's own character escape, and a
// control character. Only a text past what a cell holds is cut, never inside a character.
TEST_F(XlsxTest, TextsComeBackAsTheyWere) {
    fill(table, {{1, "_x0041_ és _x0041_x0042_", "a\x01z"}});
    const std::string longTitle = tableText("ő") + std::string(299, 't');
    TxlColumn& first = exporter.Columns.Add();
    first.DataField = "nyelv1";
    first.Title = longTitle;
    TxlColumn& second = exporter.Columns.Add();
    second.DataField = "nyelv2";
    second.Title = std::string(TDataToXLSX::MaxText + 100, 'w');
    const XlsxBook book = exported();
    EXPECT_THAT(shownRow(book, 0), ElementsAre("s:ő" + std::string(299, 't'),
                                               "s:" + std::string(TDataToXLSX::MaxText, 'w')));
    EXPECT_THAT(shownRow(book, 1), ElementsAre("s:_x0041_ és _x0041_x0042_", "s:a\x01z"));
}

// With SOURCE_DATE_EPOCH two exports are the same bytes, dated that moment.
TEST_F(XlsxTest, SourceDateEpochMakesTheBytesRepeatable) {
    fill(table, {{1, "kenyér", "bread"}, {2, "tojás", "egg"}});
    const QByteArray old = qgetenv("SOURCE_DATE_EPOCH");
    qputenv("SOURCE_DATE_EPOCH", "1700000000");
    auto bytes = [&] {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        exporter.ExportToStream(buffer);
        return buffer.data();
    };
    const QByteArray first = bytes();
    const XlsxBook book = exported();
    const QByteArray second = bytes();
    if (old.isNull())
        qunsetenv("SOURCE_DATE_EPOCH");
    else
        qputenv("SOURCE_DATE_EPOCH", old);
    EXPECT_TRUE(first.startsWith("PK\x03\x04"));
    EXPECT_EQ(first, second);
    EXPECT_EQ(readAll(path("szavak.xlsx")), first);
    EXPECT_EQ(book.created, "2023-11-14T22:13:20");
}

// ---- failures -----------------------------------------------------------------------------

struct FailureCase {
    const char* name;
    std::function<void(TMemTable&, TDataToXLSX&)> setUp;
    const char* message; // nullptr: the full disk's reason at the end
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class XlsxFailures : public XlsxTest, public ::testing::WithParamInterface<FailureCase> {};

// A refused or failed export leaves the existing workbook byte for byte and nothing else in
// its folder; the exporter is idle again and the table where it was.
TEST_P(XlsxFailures, LeaveTheExistingFileAsItWas) {
    std::vector<Pair> pairs;
    for (int i = 0; i < 2000; ++i)
        pairs.push_back({i, "szőlő", "grape"});
    fill(table, pairs);
    table.First();
    table.Next();
    writeAll(path("szavak.xlsx"), "previous workbook");
    GetParam().setUp(table, exporter);
    try {
        // A disk that fills up fails the library's own files as well as the target's.
        std::optional<FileSizeLimit> full;
        if (std::string(GetParam().name) == "DiskFull")
            full.emplace(4096);
        exporter.ExportToFile(path("szavak.xlsx"));
        ADD_FAILURE() << "no failure";
    } catch (const VembaError& error) {
        if (GetParam().message != nullptr) {
            EXPECT_STREQ(error.what(), GetParam().message);
        } else {
            EXPECT_THAT(error.what(), ::testing::EndsWith(FileSizeLimit::reason().toStdString()));
        }
    }
    EXPECT_EQ(readAll(path("szavak.xlsx")), QByteArray("previous workbook"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("szavak.xlsx")});
    EXPECT_FALSE(exporter.Exporting());
    EXPECT_EQ(exporter.Columns.Count(), GetParam().name == std::string("MissingField") ? 1 : 0);
    if (table.Active() && !table.IsEmpty()) {
        EXPECT_EQ(table.RecNo(), 2);
        EXPECT_FALSE(table.ControlsDisabled());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, XlsxFailures,
    ::testing::Values(
        FailureCase{"NoTable", [](TMemTable&, TDataToXLSX& x) { x.SetDataSet(nullptr); },
                    "Cannot perform this operation without a dataset"},
        FailureCase{"ClosedTable", [](TMemTable& t, TDataToXLSX&) { t.Close(); },
                    "Cannot perform this operation on a closed dataset"},
        FailureCase{"EmptyTable", [](TMemTable& t, TDataToXLSX&) { t.EmptyTable(); },
                    "Cannot perform this operation on an empty dataset"},
        FailureCase{"MissingField",
                    [](TMemTable&, TDataToXLSX& x) { x.Columns.Add().DataField = "nincs"; },
                    "Tbl: Field 'nincs' not found"},
        FailureCase{"ValueThatDoesNotConvert",
                    [](TMemTable&, TDataToXLSX& x) {
                        x.OnBeginExport = [](TDataExport& e) {
                            static_cast<TDataToXLSX&>(e).Columns[1].DataType = TCellType::ctInteger;
                        };
                    },
                    "'szőlő' is not a valid integer value"},
        FailureCase{"DiskFull", [](TMemTable&, TDataToXLSX&) {}, nullptr}));

TEST_F(XlsxTest, MissingFolderNamesThePathAndCreatesNothing) {
    fill(table, {{1, "a", "b"}});
    const QString target = path("nincs/szavak.xlsx");
    try {
        exporter.ExportToFile(target);
        ADD_FAILURE() << "no failure";
    } catch (const VembaError& error) {
        EXPECT_THAT(error.what(),
                    ::testing::StartsWith("Cannot create file \"" + target.toStdString() + "\". "));
    }
    EXPECT_FALSE(QFile::exists(target));
}

// A sheet holds 1,048,576 rows, the header and title included: a table that would not fit is
// refused before anything is written.
TEST_F(XlsxTest, RowLimitCountsTheHeaderAndTheTitle) {
    table.DisableControls();
    for (int i = 0; i < TDataToXLSX::MaxRows - 1; ++i) {
        table.Append();
        table.SetFieldValue("sorszam", i);
        table.Post();
    }
    table.EnableControls();
    auto refused = [&] {
        try {
            exporter.ExportToFile(path("nagy.xlsx"));
        } catch (const VembaError& error) {
            return std::string(error.what()) == TDataToXLSX::TooManyRowsMessage;
        }
        return false;
    };
    exporter.Title.Text = tableText("Cím");
    EXPECT_TRUE(refused()) << "with the title the header is one row too many";
    exporter.Title.Text.clear();
    table.Append();
    table.SetFieldValue("sorszam", 0);
    table.Post();
    EXPECT_TRUE(refused()) << "one record too many";
    EXPECT_FALSE(QFile::exists(path("nagy.xlsx")));
}

// After a failure the next export of the same exporter works.
TEST_F(XlsxTest, ExportsAgainAfterAFailure) {
    fill(table, {{1, "ház", "house"}});
    exporter.OnBeginExport = [](TDataExport& e) {
        static_cast<TDataToXLSX&>(e).Columns[1].DataField = "nincs";
    };
    EXPECT_THROW(exported(), VembaError);
    exporter.OnBeginExport = nullptr;
    EXPECT_THAT(shownRow(exported(), 1), ElementsAre("n:1", "s:ház", "s:house"));
}

struct ExtensionRow {
    const char* path;
    bool xlsx;
};

TEST(XlsxPath, ExtensionFromTheLastDotInAnyCase) {
    const ExtensionRow rows[] = {{"a.xlsx", true},        {"b.XLSX", true}, {"c.xLsX", true},
                                 {"mappa.xlsx/d", false}, {"e.xls", false}, {"f.xlsx.csv", false},
                                 {"g.xlsxx", false},      {"h", false}};
    for (const ExtensionRow& row : rows)
        EXPECT_EQ(isXlsxPath(QString::fromUtf8(row.path)), row.xlsx) << row.path;
}

} // namespace
