/*
 * Exercises the download catalogue: where its address comes from, how the local copy is opened and
 * sorted, how a refresh replaces it only with a real catalogue, and how the download window's
 * logic uses it. catalogueBytes writes UTF-8 triples through the catalogue fields and the CSV
 * stream format. entriesOf reads a table back in its current order so that orders can be compared.
 * The CatalogueTest fixture gives each test a temporary folder, a local HTTP server with one
 * catalogue path, and a table. LogicTest adds a LetoltLogic driven by recorded dialog answers, and
 * the last two tests check the pure helpers for the proposed file name and the grid column widths.
 */
#include "download/Catalogue.h"

#include "data/CsvStreamFormat.h"
#include "data/FieldSets.h"
#include "data/MemTable.h"
#include "download/LetoltLogic.h"
#include "platform/TableText.h"
#include "support/HttpTestServer.h"
#include "support/TestFiles.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <tuple>
#include <vector>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// nyelv, nev, link as UTF-8.
using Entry = std::tuple<std::string, std::string, std::string>;
using Entries = std::vector<Entry>;

// Builds the bytes of a catalogue file, definitions block included, from the entries. Each record
// is appended and posted in the given order, so the file keeps that order.
QByteArray catalogueBytes(const Entries& entries) {
    TMemTable table("Tbl");
    DefineCatalogueFields(table);
    table.Open();
    for (const auto& [nyelv, nev, link] : entries) {
        table.Append();
        table.SetFieldValue("nyelv", std::string(nyelv));
        table.SetFieldValue("nev", std::string(nev));
        table.SetFieldValue("link", std::string(link));
        table.Post();
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TCSVStreamFormat::Save(table, buffer);
    return buffer.data();
}

// The table's records in its current order, back in UTF-8.
Entries entriesOf(const TMemTable& table) {
    Entries entries;
    // Reads one cell by field index. A null cell becomes an empty string, so a missing value still
    // compares.
    auto text = [&](int row, const char* field) {
        const TValue value = table.ValueAt(row, table.FieldByName(field).Index());
        return isNull(value) ? std::string()
                             : fromTableText(std::get<std::string>(value)).toStdString();
    };
    for (int row = 0; row < table.RecordCount(); ++row)
        entries.emplace_back(text(row, "nyelv"), text(row, "nev"), text(row, "link"));
    return entries;
}

// Languages that only case tells apart: the case-insensitive sort orders them by name, the
// case-sensitive one puts the small letters first.
const Entries Mixed = {{"angol", "b", "http://h/b.ask"},
                       {"Angol", "a", "http://h/a.ask"},
                       {"német", "c", "http://h/c.ask"}};
const Entries IgnoringCase = {{"Angol", "a", "http://h/a.ask"},
                              {"angol", "b", "http://h/b.ask"},
                              {"német", "c", "http://h/c.ask"}};
const Entries WithCase = {{"angol", "b", "http://h/b.ask"},
                          {"Angol", "a", "http://h/a.ask"},
                          {"német", "c", "http://h/c.ask"}};
// A one-entry catalogue that must survive every failed refresh unchanged, both on disk and in the
// table.
const Entries Old = {{"olasz", "régi", "http://h/regi.ask"}};

// A catalogue as a school might write it by hand: no definitions, the header names columns.
const QByteArray HeaderOnly = QByteArray("\"nyelv\",\"Teszt neve\",\"Let\xf6lt\xe9si link\"\r\n"
                                         "\"angol\",\"b\",\"http://h/b.ask\"\r\n"
                                         "\"Angol\",\"a\",\"http://h/a.ask\"\r\n"
                                         "\"n\xe9met\",\"c\",\"http://h/c.ask\"\r\n");
// Served with status 200, to show that a good status alone does not make a catalogue.
const QByteArray HtmlPage = "<!DOCTYPE html>\n<html><head><title>Hiba</title></head>\n"
                            "<body>Az oldal nem tal\xe1lhat\xf3</body></html>\n";
// A definition block whose type the table cannot hold.
const QByteArray Damaged = "\"@@TABLEDEF START@@\"\r\n\"nyelv=Blob,25,\"\"\"\",\"\"\"\",10\"\r\n"
                           "\"@@TABLEDEF END@@\"\r\n";

class CatalogueTest : public ::testing::Test {
protected:
    // The local copy's path inside the test folder. The refresh tests expect it to be the folder's
    // only file.
    QString local() const { return localCatalogueFile(dir.path()); }
    // Serves the response at the one catalogue path and returns that path's full address on the
    // test server.
    QString serve(HttpTestServer::Response response) {
        server.serve(QStringLiteral("/data/vemba.csv"), std::move(response));
        return server.url(QStringLiteral("/data/vemba.csv"));
    }

    QTemporaryDir dir;
    HttpTestServer server;
    TMemTable tbl{"Tbl"};
    DownloadSettings quick{300, 500, nullptr};
};

// ---- the settings -----------------------------------------------------------------------

TEST_F(CatalogueTest, UrlComesFromTheSettingsFileWhenSet) {
    // The rows cover an empty file, an empty value, a set value, and a lower-case section and key
    // with spaces around the equals sign and quotes around the value. The first two rows, like a
    // missing file, fall back to the built-in address.
    const QString ini = dir.filePath(QStringLiteral("Vemba.ini"));
    const QString maker = QStringLiteral("http://vemba.hu/data/vemba.csv");
    const struct {
        const char* text;
        QString url;
    } rows[] = {
        {"", maker},
        {"[Download]\r\nCatalogueUrl=\r\n", maker},
        {"[Download]\r\nCatalogueUrl=http://iskola.example/tesztek/vemba.csv\r\n",
         QStringLiteral("http://iskola.example/tesztek/vemba.csv")},
        {"[download]\r\ncatalogueurl = \"https://tanar.example/v.csv\"\r\n",
         QStringLiteral("https://tanar.example/v.csv")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        writeAll(ini, row.text);
        EXPECT_EQ(catalogueUrl(ini), row.url);
    }
    EXPECT_EQ(catalogueUrl(dir.filePath(QStringLiteral("nincs.ini"))), maker);
}

// ---- opening ------------------------------------------------------------------------------

TEST_F(CatalogueTest, OpeningWithoutALocalCopyGivesAnEmptyList) {
    // Without a local file the table still opens with the catalogue fields and their display
    // names, so the window can show an empty list.
    loadLocalCatalogue(tbl, local());
    EXPECT_TRUE(tbl.Active());
    EXPECT_EQ(tbl.RecordCount(), 0);
    EXPECT_EQ(tbl.FieldByName("nev").DisplayName(), "Teszt neve");
    EXPECT_FALSE(QFileInfo::exists(local())) << "opening downloads nothing and writes nothing";
}

// Mixed is written in its own order. Opening must reorder it and leave the cursor on the first
// record, numbered 1.
TEST_F(CatalogueTest, OpeningSortsIgnoringCase) {
    writeAll(local(), catalogueBytes(Mixed));
    loadLocalCatalogue(tbl, local());
    EXPECT_EQ(entriesOf(tbl), IgnoringCase);
    EXPECT_EQ(tbl.RecNo(), 1);
}

// A local copy whose definitions cannot be read raises the reader's error. The table is still left
// open, empty and with the catalogue fields, and the file is kept.
TEST_F(CatalogueTest, DamagedLocalCopyThrowsAndLeavesAnEmptyCatalogue) {
    writeAll(local(), Damaged);
    try {
        loadLocalCatalogue(tbl, local());
        FAIL() << "no error";
    } catch (const VembaError& error) {
        EXPECT_THAT(error.what(), ::testing::HasSubstr("Unknown field type (Blob)"));
    }
    EXPECT_TRUE(tbl.Active());
    EXPECT_EQ(tbl.RecordCount(), 0);
    EXPECT_NE(tbl.FindField("link"), nullptr);
    EXPECT_EQ(readAll(local()), Damaged) << "the local copy is left for a refresh to replace";
}

// ---- the refresh --------------------------------------------------------------------------

struct RefreshCase {
    const char* name;
    // A factory rather than a value, so that each parameterized run builds a fresh Response.
    std::function<HttpTestServer::Response()> response;
    bool catalogue; // the download is one and replaces the local copy
};

void PrintTo(const RefreshCase& c, std::ostream* os) {
    *os << c.name;
}

// Only the two well-formed bodies count. A status other than 200, a cut or missing body, HTML, and
// definitions that fail or lack the catalogue fields must all be refused.
const RefreshCase RefreshCases[] = {
    {"WithDefinitions", [] { return HttpTestServer::ok(catalogueBytes(Mixed)); }, true},
    {"HeaderOnly", [] { return HttpTestServer::ok(HeaderOnly); }, true},
    {"HtmlPageWithStatus200", [] { return HttpTestServer::ok(HtmlPage, "text/html"); }, false},
    {"EmptyBody", [] { return HttpTestServer::ok(""); }, false},
    {"NotFound", [] { return HttpTestServer::status(404, "Not Found", HtmlPage); }, false},
    {"ServerError",
     [] { return HttpTestServer::status(500, "Internal Server Error", catalogueBytes(Mixed)); },
     false},
    {"StopsMidTransfer", [] { return HttpTestServer::truncated(catalogueBytes(Mixed), 100); },
     false},
    {"SendsNothing", [] { return HttpTestServer::silent(); }, false},
    {"DamagedDefinitions", [] { return HttpTestServer::ok(Damaged); }, false},
    {"DefinitionsWithoutTheCatalogueFields",
     [] {
         return HttpTestServer::ok(
             "\"@@TABLEDEF START@@\"\r\n\"x=String,5,\"\"\"\",\"\"\"\",5\"\r\n"
             "\"@@TABLEDEF END@@\"\r\n\"x\"\r\n\"y\"\r\n");
     },
     false},
};

class Refresh : public CatalogueTest, public ::testing::WithParamInterface<RefreshCase> {};

// The local copy starts as Old and is loaded, so a failure can be seen to leave both the file and
// the list as they were. A success shows the downloaded order, which is the case-sensitive one.
TEST_P(Refresh, ReplacesTheLocalCopyAndTheListOnlyWithACatalogue) {
    const QByteArray old = catalogueBytes(Old);
    writeAll(local(), old);
    loadLocalCatalogue(tbl, local());
    const QString url = serve(GetParam().response());

    const DownloadResult result = refreshCatalogue(tbl, url, dir.path(), quick);

    EXPECT_EQ(result.Ok, GetParam().catalogue) << result.Reason.toStdString();
    if (GetParam().catalogue) {
        EXPECT_EQ(entriesOf(tbl), WithCase);
        EXPECT_NE(readAll(local()), old);
    } else {
        EXPECT_FALSE(result.Reason.isEmpty());
        EXPECT_EQ(entriesOf(tbl), Old);
        EXPECT_EQ(readAll(local()), old);
    }
    // Whatever the outcome, the folder ends up holding only the catalogue file, so no temporary or
    // partial download is left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("vemba.csv")});
}

INSTANTIATE_TEST_SUITE_P(Downloads, Refresh, ::testing::ValuesIn(RefreshCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The target folder is two levels that do not exist yet. The refresh must create them and write
// the downloaded bytes unchanged.
TEST_F(CatalogueTest, RefreshCreatesTheDataFolderAndMendsADamagedCopy) {
    const QString folder = dir.filePath(QStringLiteral("uj/Vemba"));
    writeAll(local(), Damaged);
    const QByteArray bytes = catalogueBytes(Mixed);
    const QString url = serve(HttpTestServer::ok(bytes));
    EXPECT_TRUE(refreshCatalogue(tbl, url, folder, quick).Ok);
    EXPECT_EQ(readAll(localCatalogueFile(folder)), bytes);
    EXPECT_EQ(entriesOf(tbl), WithCase);
}

// The table keeps the order the refresh produced, but reading the same file again sorts ignoring
// case. The two tables therefore differ only in their first two rows.
TEST_F(CatalogueTest, ReopeningAfterARefreshIgnoresCaseAgain) {
    EXPECT_TRUE(
        refreshCatalogue(tbl, serve(HttpTestServer::ok(catalogueBytes(Mixed))), dir.path(), quick)
            .Ok);
    EXPECT_EQ(entriesOf(tbl), WithCase);
    TMemTable reopened("Tbl");
    loadLocalCatalogue(reopened, local());
    EXPECT_EQ(entriesOf(reopened), IgnoringCase);
}

// A failed status is reported as HTTP followed by the code and the reason phrase. A page served
// with status 200 gets the not-a-catalogue message instead.
TEST_F(CatalogueTest, FailedReasonsNameTheStatusOrTheError) {
    EXPECT_EQ(refreshCatalogue(tbl, serve(HttpTestServer::status(404, "Not Found", "")), dir.path(),
                               quick)
                  .Reason,
              QStringLiteral("HTTP 404 Not Found"));
    EXPECT_EQ(refreshCatalogue(tbl, serve(HttpTestServer::ok(HtmlPage)), dir.path(), quick).Reason,
              QStringLiteral("A letöltött lista nem Vemba-katalógus."));
}

// ---- the window's logic -------------------------------------------------------------------

class RecordedPrompts : public LetoltPrompts {
public:
    // Records a copy of the dialog as shown, then answers with the next queued name. With no
    // answers left it cancels without touching the dialog; an empty answer is written in and also
    // cancels.
    bool SaveDialog(FileDialogSettings& dialog) override {
        shown.push_back(dialog);
        if (answers.empty())
            return false;
        dialog.fileName = answers.front();
        answers.erase(answers.begin());
        return !dialog.fileName.isEmpty();
    }
    std::vector<FileDialogSettings> shown;
    std::vector<QString> answers; // an empty answer cancels
};

class LogicTest : public CatalogueTest {
protected:
    // The first folder holds the local catalogue and the catalogue address is empty. The third is
    // where the save dialog must open, as the first logic test checks.
    LogicTest()
        : logic(prompts, {dir.path(), QString(), dir.filePath(QStringLiteral("tesztek")), quick}) {}

    // A local catalogue whose one entry links to the server's test.
    void catalogueWith(const QString& link) {
        // Opening afterwards loads the one entry, which becomes the current record whose link a
        // download uses.
        writeAll(local(), catalogueBytes({{"angol", "alap", link.toStdString()}}));
        logic.Megnyitas();
    }

    RecordedPrompts prompts;
    LetoltLogic logic;
};

// The dialog is offered the last path part of the link as the name, plus a filter listing test
// files first. The chosen path receives the body byte for byte and is what ResultPath reports.
TEST_F(LogicTest, DownloadsTheCurrentTestWhereTheUserSaysAndRemembersThePath) {
    server.serve(QStringLiteral("/tesztek/teszt1.ask"), HttpTestServer::ok("\"nyelv1\"\r\n"));
    catalogueWith(server.url(QStringLiteral("/tesztek/teszt1.ask")));
    const QString target = dir.filePath(QStringLiteral("lecke.ask"));
    prompts.answers = {target};
    EXPECT_TRUE(logic.aLetoltExecute());
    EXPECT_EQ(logic.ResultPath(), target);
    EXPECT_EQ(readAll(target), QByteArray("\"nyelv1\"\r\n"));
    ASSERT_EQ(prompts.shown.size(), 1u);
    const FileDialogSettings& dialog = prompts.shown[0];
    EXPECT_EQ(dialog.fileName, QStringLiteral("teszt1.ask"));
    EXPECT_EQ(dialog.initialDir, dir.filePath(QStringLiteral("tesztek")));
    EXPECT_EQ(fromTableText(dialog.filter),
              QStringLiteral("Teszt állományok (*.ask)|*.ask|Minden file (*.*)|*.*"));
    EXPECT_TRUE(dialog.defaultExtension.isEmpty());
    EXPECT_FALSE(dialog.mustExist);
}

// The first answer cancels, so no request is made. The second lets the request reach a 404, which
// writes no file and sets no result path.
TEST_F(LogicTest, CancelledDialogOrFailedDownloadChangesNothing) {
    server.serve(QStringLiteral("/t.ask"), HttpTestServer::status(404, "Not Found", "x"));
    catalogueWith(server.url(QStringLiteral("/t.ask")));
    const QString target = dir.filePath(QStringLiteral("lecke.ask"));
    prompts.answers = {QString(), target};
    EXPECT_FALSE(logic.aLetoltExecute());
    EXPECT_EQ(server.requests(QStringLiteral("/t.ask")), 0);
    EXPECT_FALSE(logic.aLetoltExecute());
    EXPECT_EQ(server.requests(QStringLiteral("/t.ask")), 1);
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_TRUE(logic.ResultPath().isEmpty());
}

// With no records the position reads 0/-1, the count and then the record number. The dialog is
// still shown, with an empty name, but nothing is written.
TEST_F(LogicTest, EmptyListProposesAnEmptyNameAndFailsSilently) {
    logic.Megnyitas();
    EXPECT_EQ(logic.PositionText(), QStringLiteral("0/-1"));
    const QString target = dir.filePath(QStringLiteral("lecke.ask"));
    prompts.answers = {target};
    EXPECT_FALSE(logic.aLetoltExecute());
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_TRUE(prompts.shown[0].fileName.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST_F(LogicTest, RefreshFollowsTheUrlAndKeepsTheSearchField) {
    // The address is set after construction through Settings, and the refresh must use it.
    logic.Settings().CatalogueUrl = serve(HttpTestServer::ok(catalogueBytes(Mixed)));
    logic.Megnyitas();
    // Clicking a column title makes nev the search field, which must survive the refresh reloading
    // the table.
    logic.TitleClick("nev");
    EXPECT_TRUE(logic.aFrissitExecute());
    EXPECT_EQ(entriesOf(logic.Tbl()), WithCase);
    EXPECT_EQ(logic.SearchField(), "nev");
    // 3/1 means three records with the first current. Searching for a capital C finds the entry
    // named c, the third in the downloaded order.
    EXPECT_EQ(logic.PositionText(), QStringLiteral("3/1"));
    logic.Kereses("C");
    EXPECT_EQ(logic.Link(), "http://h/c.ask");
    EXPECT_EQ(logic.PositionText(), QStringLiteral("3/3"));
}

// The rows show that both separators count and that a trailing separator gives an empty name. A
// link without one is used whole, 150 characters are cut to 100, and non-ASCII bytes pass through
// unchanged.
TEST(ProposedFileName, PartAfterTheLastSlashOrBackslashAtMost100Characters) {
    const std::string long150(150, 'x');
    const struct {
        std::string link;
        std::string name;
    } rows[] = {
        {"http://vemba.hu/data/teszt1.ask", "teszt1.ask"},
        {"http://vemba.hu/data/", ""},
        {"http://vemba.hu/data/sub\\angol.ask", "angol.ask"},
        {"http://vemba.hu\\x/y.ask", "y.ask"},
        {"teszt.ask", "teszt.ask"},
        {"", ""},
        {"http://h/" + long150, std::string(100, 'x')},
        {long150, std::string(100, 'x')},
        {"http://h/n\xe9met.ask", "n\xe9met.ask"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.link);
        EXPECT_EQ(LetoltLogic::ProposedFileName(row.link), row.name);
    }
}

// The rows match 15, 30 and 55 percent of the grid width less 40, with halves rounded to the even
// neighbour. For example, 70 leaves 30, so 4.5, 9 and 16.5 become 4, 9 and 16. Likewise 597 leaves
// 557, giving 83.55, 167.1 and 306.35, hence 84, 167 and 306.
TEST(ColumnWidths, FifteenThirtyAndFiftyFivePercentHalvesToEven) {
    const struct {
        int grid;
        std::array<int, 3> widths;
    } rows[] = {
        {140, {15, 30, 55}}, {640, {90, 180, 330}}, {50, {2, 3, 6}},       {70, {4, 9, 16}},
        {43, {0, 1, 2}},     {40, {0, 0, 0}},       {597, {84, 167, 306}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.grid);
        EXPECT_EQ(LetoltLogic::ColumnWidths(row.grid), row.widths);
    }
}

} // namespace
