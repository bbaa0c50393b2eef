/*
 * Checks that downloads never overwrite good data with bad: a test download must look like a test,
 * a catalogue refresh must look like a catalogue, and a full disk keeps the old file. It also
 * checks that the download window turns each failure into a message. The DownloadGuardTest fixture
 * serves one answer at /t from a local HTTP server inside a temporary folder. raw builds answers
 * with headers the server's helpers do not write, and refusedUrl gives an address nothing listens
 * on. NoPrompts answers every save dialog with a fixed path, so LetoltLogic runs without a user.
 */
#include "data/CsvStreamFormat.h"
#include "data/FieldSets.h"
#include "data/MemTable.h"
#include "download/Catalogue.h"
#include "download/LetoltLogic.h"
#include "download/TestDownload.h"
#include "support/Faults.h"
#include "support/HttpTestServer.h"
#include "support/TestFiles.h"

#include <QBuffer>
#include <QDir>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTemporaryDir>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Two small drill tests with the same header and different records, so the file's contents tell
// which one survived.
const QByteArray OldTest = "\"nyelv1\",\"nyelv2\",\r\n\"alma\",\"apple\",\r\n";
const QByteArray NewTest = "\"nyelv1\",\"nyelv2\",\r\n\"k\xf6rte\",\"pear\",\r\n";
const QByteArray HtmlPage = "<!DOCTYPE html>\n<html><body>Hiba</body></html>\n";

// Seeded with a fixed value, so every run serves the same bytes and any failure can be repeated.
QByteArray randomBytes(int size) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(16);
    for (char& c : bytes)
        c = char(generator.bounded(256));
    return bytes;
}

// A one-entry catalogue whose link is the given address, which lets the window tests point a
// download at a failing server.
QByteArray catalogueBytes(const QString& link = QStringLiteral("http://h/a.ask")) {
    TMemTable table("Tbl");
    DefineCatalogueFields(table);
    table.Open();
    table.Append();
    table.SetFieldValue("nyelv", "angol");
    table.SetFieldValue("nev", "gyümölcs");
    table.SetFieldValue("link", link.toStdString());
    table.Post();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TCSVStreamFormat::Save(table, buffer);
    return buffer.data();
}

// A raw answer, for headers the server's helpers do not write.
HttpTestServer::Response raw(const QByteArray& head, const QByteArray& body) {
    // Content-Length is taken from the body and Connection: close ends the answer. The head must
    // therefore already hold the status line and any extra header lines, each ending in CRLF.
    return {{head + "Content-Length: " + QByteArray::number(body.size()) +
             "\r\nConnection: close\r\n\r\n" + body}};
}

// An address where nothing listens.
QString refusedUrl() {
    // Listening without a port picks a free one. Closing again leaves that port with nothing
    // listening, so a connection to it is refused.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1/t.ask").arg(port);
}

class DownloadGuardTest : public ::testing::Test {
protected:
    QString serve(HttpTestServer::Response response) {
        server.serve(QStringLiteral("/t"), std::move(response));
        return server.url(QStringLiteral("/t"));
    }
    QString path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    HttpTestServer server;
    DownloadSettings quick{2000, 60000, nullptr};
};

// ---- a download must be a test ----------------------------------------------------------------

struct BodyCase {
    const char* name;
    std::function<HttpTestServer::Response()> response;
    bool test;
};

void PrintTo(const BodyCase& c, std::ostream* os) {
    *os << c.name;
}

// Every body but the last must be refused: random bytes, HTML, a 204 with no body, an empty 200,
// semicolon-separated text, and definitions cut mid-field.
const BodyCase BodyCases[] = {
    {"RandomBytes",
     [] { return HttpTestServer::ok(randomBytes(4000), "application/octet-stream"); }, false},
    {"HtmlPage", [] { return HttpTestServer::ok(HtmlPage, "text/html"); }, false},
    {"NoContent", [] { return raw("HTTP/1.1 204 No Content\r\n", ""); }, false},
    {"EmptyBody", [] { return HttpTestServer::ok(""); }, false},
    {"SemicolonText", [] { return HttpTestServer::ok("alma;apple\r\nk\xf6rte;pear\r\n"); }, false},
    {"CutInsideDefinitions",
     [] { return HttpTestServer::ok("\"@@TABLEDEF START@@\"\r\n\"nyelv1=String,255,"); }, false},
    {"HeaderNamingTheDrillFields", [] { return HttpTestServer::ok(NewTest); }, true},
};

class DownloadBody : public DownloadGuardTest, public ::testing::WithParamInterface<BodyCase> {};

// The target already holds OldTest. A refused body must leave it untouched and be flagged
// Rejected, with a reason that ends in the address.
TEST_P(DownloadBody, OnlyATestReplacesTheOldFile) {
    const QString out = path(QStringLiteral("lecke.ask"));
    writeAll(out, OldTest);
    const QString url = serve(GetParam().response());

    const DownloadResult result = downloadTest(url, out, quick);

    EXPECT_EQ(result.Ok, GetParam().test) << result.Reason.toStdString();
    if (GetParam().test) {
        EXPECT_EQ(readAll(out), NewTest);
    } else {
        EXPECT_TRUE(result.Rejected);
        EXPECT_EQ(result.Reason, QStringLiteral("A letöltött fájl nem Vemba-teszt.\n") + url);
        EXPECT_EQ(readAll(out), OldTest);
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("lecke.ask")})
        << "no temporary file is left beside the test";
}

INSTANTIATE_TEST_SUITE_P(Bodies, DownloadBody, ::testing::ValuesIn(BodyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A UTF-8 test with a byte-order mark is stored exactly as received, mark included.
TEST_F(DownloadGuardTest, AUtf8TestReplacesTheOldFileByteForByte) {
    const QByteArray utf8Test = "\xef\xbb\xbf\"nyelv1\",\"nyelv2\",\r\n\"дом\",\"house\",\r\n";
    const QString out = path(QStringLiteral("lecke.ask"));
    writeAll(out, OldTest);

    const DownloadResult result = downloadTest(serve(HttpTestServer::ok(utf8Test)), out, quick);

    EXPECT_TRUE(result.Ok) << result.Reason.toStdString();
    EXPECT_EQ(readAll(out), utf8Test);
}

TEST_F(DownloadGuardTest, CatalogueRefreshRejectsWhatIsNotACatalogue) {
    // An HTML page, random bytes, an empty body and a definitions block without the catalogue
    // fields each get the not-a-catalogue reason. No local copy existed beforehand, and none may
    // be left behind.
    for (const QByteArray& body :
         {HtmlPage, randomBytes(2000), QByteArray(),
          QByteArray("\"@@TABLEDEF START@@\"\r\n\"x=String,5,\"\"\"\","
                     "\"\"\"\",5\"\r\n\"@@TABLEDEF END@@\"\r\n\"x\"\r\n")}) {
        TMemTable table("Tbl");
        openEmptyCatalogue(table);
        const DownloadResult result =
            refreshCatalogue(table, serve(HttpTestServer::ok(body)), dir.path(), quick);
        EXPECT_FALSE(result.Ok);
        EXPECT_TRUE(result.Rejected);
        EXPECT_EQ(result.Reason, QStringLiteral("A letöltött lista nem Vemba-katalógus."));
        EXPECT_FALSE(QFileInfo::exists(localCatalogueFile(dir.path())));
    }
}

// A body claiming gzip encoding that cannot be decoded must fail with a reason that mentions gzip
// and does not end on a bare colon, so the underlying error text is present.
TEST_F(DownloadGuardTest, ABrokenCompressedBodySaysWhy) {
    TMemTable table("Tbl");
    openEmptyCatalogue(table);
    const QString url =
        serve(raw("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n", "not gzip at all"));

    const DownloadResult result = refreshCatalogue(table, url, dir.path(), quick);

    EXPECT_FALSE(result.Ok);
    EXPECT_FALSE(result.Reason.trimmed().endsWith(QLatin1Char(':'))) << result.Reason.toStdString();
    EXPECT_TRUE(result.Reason.contains(QStringLiteral("gzip"))) << result.Reason.toStdString();
}

// ---- a full disk ----------------------------------------------------------------------------

class FullDisk : public DownloadGuardTest {
protected:
    // Makes a small disk in a subfolder of the temporary folder. When SmallDisk reports that it
    // could not, the test is skipped rather than failed.
    void SetUp() override {
        folder = path(QStringLiteral("disk"));
        QDir().mkpath(folder);
        disk = std::make_unique<SmallDisk>(folder, 256 * 1024);
        if (!disk->failure().empty())
            GTEST_SKIP() << disk->failure();
    }

    QString folder;
    std::unique_ptr<SmallDisk> disk;
};

TEST_F(FullDisk, ADownloadKeepsTheOldTestAndGivesTheSystemsReason) {
    const QString out = folder + QStringLiteral("/lecke.ask");
    writeAll(out, OldTest);
    // The disk is filled after the old test is written, so the download has no room. The reason
    // must contain the system's own text for ENOSPC.
    disk->fill();

    const DownloadResult result = downloadTest(serve(HttpTestServer::ok(NewTest)), out, quick);

    EXPECT_FALSE(result.Ok);
    EXPECT_TRUE(result.Reason.contains(qt_error_string(ENOSPC))) << result.Reason.toStdString();
    EXPECT_EQ(readAll(out), OldTest);
}

TEST_F(FullDisk, ACatalogueRefreshKeepsTheOldCopy) {
    const QByteArray old = catalogueBytes();
    writeAll(localCatalogueFile(folder), old);
    disk->fill();
    TMemTable table("Tbl");
    openEmptyCatalogue(table);

    const DownloadResult result =
        refreshCatalogue(table, serve(HttpTestServer::ok(old + old.right(40))), folder, quick);

    EXPECT_FALSE(result.Ok);
    EXPECT_TRUE(result.Reason.contains(qt_error_string(ENOSPC))) << result.Reason.toStdString();
    EXPECT_EQ(readAll(localCatalogueFile(folder)), old);
}

// ---- what the window says -------------------------------------------------------------------

class NoPrompts : public LetoltPrompts {
public:
    explicit NoPrompts(QString path)
        : path_(std::move(path)) {}
    // Always accepts with the fixed path, so the window logic goes straight on to the download.
    bool SaveDialog(FileDialogSettings& dialog) override {
        dialog.fileName = path_;
        return true;
    }

private:
    QString path_;
};

struct FailureCase {
    const char* name;
    std::function<QString(DownloadGuardTest&)> url;
    const char* reason; // after the window's prefix
};

class WindowFailure : public DownloadGuardTest, public ::testing::WithParamInterface<FailureCase> {
public:
    // Makes the protected serve reachable from the case lambdas, which receive the fixture as a
    // DownloadGuardTest&.
    QString serveFor(HttpTestServer::Response response) { return serve(std::move(response)); }
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

const FailureCase FailureCases[] = {
    {"NotFound",
     [](DownloadGuardTest& t) {
         // The cast holds because the lambda is only called with *this from a WindowFailure test.
         return static_cast<WindowFailure&>(t).serveFor(
             HttpTestServer::status(404, "Not Found", HtmlPage));
     },
     "HTTP 404 Not Found"},
    {"ServerError",
     [](DownloadGuardTest& t) {
         return static_cast<WindowFailure&>(t).serveFor(
             HttpTestServer::status(500, "Internal Server Error", HtmlPage));
     },
     "HTTP 500 Internal Server Error"},
    {"Refused", [](DownloadGuardTest&) { return refusedUrl(); }, "Connection refused"},
};

// The failing address is used first as the catalogue URL and then, after the local catalogue is
// rewritten, as the one entry's link. Refresh and download must give the same reason after their
// own prefixes, and no file may be created.
TEST_P(WindowFailure, DownloadAndRefreshSayWhatFailed) {
    const QString url = GetParam().url(*this);
    NoPrompts prompts(path(QStringLiteral("lecke.ask")));
    LetoltLogic logic(prompts, {dir.path(), url, dir.path(), quick});
    logic.Megnyitas();

    EXPECT_FALSE(logic.aFrissitExecute());
    EXPECT_EQ(logic.FailureMessage(), QStringLiteral("A lista frissítése nem sikerült: ") +
                                          QString::fromUtf8(GetParam().reason));

    // The link of the only entry is the failing address.
    writeAll(localCatalogueFile(dir.path()), catalogueBytes(url));
    logic.Megnyitas();
    EXPECT_FALSE(logic.aLetoltExecute());
    EXPECT_EQ(logic.FailureMessage(),
              QStringLiteral("A letöltés nem sikerült: ") + QString::fromUtf8(GetParam().reason));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("lecke.ask"))));
}

INSTANTIATE_TEST_SUITE_P(Failures, WindowFailure, ::testing::ValuesIn(FailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The window repeats the download's not-a-test reason with the address and leaves ResultPath
// empty. Refreshing from the same HTML page then gives the not-a-catalogue reason.
TEST_F(DownloadGuardTest, TheWindowNamesADownloadThatIsNotATest) {
    const QString url = serve(HttpTestServer::ok(HtmlPage, "text/html"));
    NoPrompts prompts(path(QStringLiteral("lecke.ask")));
    LetoltLogic logic(prompts, {dir.path(), url, dir.path(), quick});
    writeAll(localCatalogueFile(dir.path()), catalogueBytes(url));
    logic.Megnyitas();

    EXPECT_FALSE(logic.aLetoltExecute());
    EXPECT_EQ(logic.FailureMessage(), QStringLiteral("A letöltött fájl nem Vemba-teszt.\n") + url);
    EXPECT_TRUE(logic.ResultPath().isEmpty());

    EXPECT_FALSE(logic.aFrissitExecute());
    EXPECT_EQ(logic.FailureMessage(), QStringLiteral("A letöltött lista nem Vemba-katalógus."));
}

} // namespace
