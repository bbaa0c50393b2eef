/*
 * Drives the download and catalogue commands through run() against a local HttpTestServer, inside
 * a temporary folder that the fixture turns into the settings and data location. download either
 * writes the fetched test to OUT or exits 1 with a message and leaves OUT as it was. That covers
 * an HTTP error status, a non-HTTP scheme, a body that is no test, an empty body and a cut-off
 * transfer. catalogue prints the local copy, and with --refresh it first downloads and stores a
 * new copy. The last test starts the built program to see where that copy lands.
 */
#include "CliRun.h"
#include "app/Config.h"
#include "cli/Cli.h"
#include "data/CsvStreamFormat.h"
#include "data/FieldSets.h"
#include "data/MemTable.h"
#include "platform/TableText.h"
#include "support/HttpTestServer.h"
#include "support/TestFiles.h"

#include <QBuffer>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// nyelv, nev, link (UTF-8), in file order: only case tells the first two languages apart.
QByteArray catalogue() {
    // Built through the same table and CSV stream format the program saves with, so
    // readAll(local()) can be compared byte for byte with what a refresh stores.
    TMemTable table("Tbl");
    DefineCatalogueFields(table);
    table.Open();
    const char* entries[][3] = {{"angol", "b", "http://h/b.ask"},
                                {"Angol", "a", "http://h/a.ask"},
                                {"német", "", "http://h/c.ask"}};
    for (const auto& entry : entries) {
        table.Append();
        table.SetFieldValue("nyelv", std::string(entry[0]));
        // The third entry leaves nev unset rather than storing an empty string; the listings show
        // it as nothing between two tabs.
        if (*entry[1] != '\0')
            table.SetFieldValue("nev", std::string(entry[1]));
        table.SetFieldValue("link", std::string(entry[2]));
        table.Post();
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TCSVStreamFormat::Save(table, buffer);
    return buffer.data();
}

// Expected plain listing. Ignoring case, Angol and angol tie on nyelv, and here the row with nev a
// comes before the one with b, which is the reverse of file order.
const QString IgnoringCase = QStringLiteral("Angol\ta\thttp://h/a.ask\n"
                                            "angol\tb\thttp://h/b.ask\n"
                                            "német\t\thttp://h/c.ask\n");
// Expected listing straight after a refresh: the rows as catalogue() stores them, angol before
// Angol.
const QString WithCase = QStringLiteral("angol\tb\thttp://h/b.ask\n"
                                        "Angol\ta\thttp://h/a.ask\n"
                                        "német\t\thttp://h/c.ask\n");
// A body that is neither a test nor a catalogue, used both as wrong content and as the body of the
// error statuses.
const QByteArray HtmlPage = "<html><body>Karbantart\xe1s</body></html>\n";

// A portable installation in a temporary folder: the settings file and the data folder are
// that folder, as the program would find them.
class CliDownloadTest : public ::testing::Test {
protected:
    // The body runs after all members are built, so dir already exists. iniText is still
    // default-constructed here, so the settings file starts out empty. initConfig is given a
    // program path inside dir and an empty TRect.
    CliDownloadTest() {
        writeAll(ini(), iniText);
        initConfig(dir.filePath(QStringLiteral("vemba-cli")), TRect{});
    }
    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    QString ini() const { return path("Vemba.ini"); }
    QString local() const { return path("vemba.csv"); }
    // Registers the response at that path and returns the server's full URL for it, so a case can
    // name its URL in one expression.
    QString serve(const char* where, HttpTestServer::Response response) {
        server.serve(QString::fromLatin1(where), std::move(response));
        return server.url(QString::fromLatin1(where));
    }

    // Declared first, so it exists before the constructor writes into it and is destroyed after
    // the server.
    QTemporaryDir dir;
    QByteArray iniText;
    HttpTestServer server;
};

TEST_F(CliDownloadTest, DownloadWritesOutOrLeavesItWithTheReason) {
    // A minimal test: a header line and one pair, CRLF ended. OUT must hold exactly these bytes
    // after the success and after every later failure.
    const QByteArray test = "\"nyelv1\",\"nyelv2\"\r\n\"k\xf6rte\",\"pear\"\r\n";
    const QString out = path("teszt.ask");
    const CliRun ok =
        run({QStringLiteral("download"), serve("/t.ask", HttpTestServer::ok(test)), out});
    // A successful download prints nothing on stdout; any stderr text is shown if the status is
    // not 0.
    EXPECT_EQ(ok.status, 0) << ok.err.toStdString();
    EXPECT_TRUE(ok.out.isEmpty());
    EXPECT_EQ(readAll(out), test);

    // Every failure reuses the same OUT, so readAll(out) == test shows that nothing overwrote or
    // removed the earlier download.
    const struct {
        QString url;
        QString err;
    } failures[] = {
        {serve("/nincs.ask", HttpTestServer::status(404, "Not Found", HtmlPage)),
         QStringLiteral("vemba-cli: HTTP 404 Not Found\n")},
        {serve("/hiba.ask", HttpTestServer::status(503, "Service Unavailable", HtmlPage)),
         QStringLiteral("vemba-cli: HTTP 503 Service Unavailable\n")},
        {QStringLiteral("file:///etc/passwd"),
         QStringLiteral("vemba-cli: not an http or https address: file:///etc/passwd\n")},
        {serve("/lap.ask", HttpTestServer::ok(HtmlPage, "text/html")),
         QStringLiteral("vemba-cli: A letöltött fájl nem Vemba-teszt.\n") +
             server.url(QStringLiteral("/lap.ask")) + QLatin1Char('\n')},
        {serve("/ures.ask", HttpTestServer::ok("")),
         QStringLiteral("vemba-cli: A letöltött fájl nem Vemba-teszt.\n") +
             server.url(QStringLiteral("/ures.ask")) + QLatin1Char('\n')},
    };
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.url.toStdString());
        const CliRun r = run({QStringLiteral("download"), failure.url, out});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, failure.err);
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_EQ(readAll(out), test);
    }
    // The server cuts this response short. Only the "vemba-cli: " prefix of the error is checked,
    // because the wording depends on how the transfer broke.
    const CliRun cut = run(
        {QStringLiteral("download"), serve("/fel.ask", HttpTestServer::truncated(test, 5)), out});
    EXPECT_EQ(cut.status, 1);
    EXPECT_TRUE(cut.err.startsWith(QStringLiteral("vemba-cli: "))) << cut.err.toStdString();
    EXPECT_EQ(readAll(out), test);
}

TEST_F(CliDownloadTest, CataloguePrintsTheLocalCopyIgnoringCase) {
    // With no local copy, catalogue prints nothing, exits 0 and must not create the file.
    const CliRun none = run({QStringLiteral("catalogue")});
    EXPECT_EQ(none.status, 0) << none.err.toStdString();
    EXPECT_TRUE(none.out.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(local()));

    writeAll(local(), catalogue());
    const CliRun listed = run({QStringLiteral("catalogue")});
    EXPECT_EQ(listed.status, 0) << listed.err.toStdString();
    EXPECT_EQ(listed.out, IgnoringCase);

    // A definition with a field type the reader rejects. The command exits 1 with the reader's own
    // message and prints no partial listing.
    writeAll(local(), "\"@@TABLEDEF START@@\"\r\n\"nyelv=Blob,25,\"\"\"\",\"\"\"\",10\"\r\n");
    const CliRun damaged = run({QStringLiteral("catalogue")});
    EXPECT_EQ(damaged.status, 1);
    EXPECT_TRUE(damaged.out.isEmpty());
    EXPECT_TRUE(damaged.err.startsWith(QStringLiteral("vemba-cli: Unknown field type (Blob)")))
        << damaged.err.toStdString();
}

TEST_F(CliDownloadTest, RefreshPrintsWithCaseAndTheNextListingIgnoresItAgain) {
    const CliRun refreshed =
        run({QStringLiteral("catalogue"), QStringLiteral("--refresh"), QStringLiteral("--url"),
             serve("/data/vemba.csv", HttpTestServer::ok(catalogue()))});
    EXPECT_EQ(refreshed.status, 0) << refreshed.err.toStdString();
    EXPECT_EQ(refreshed.out, WithCase);
    // The stored copy is the downloaded bytes, unchanged.
    EXPECT_EQ(readAll(local()), catalogue());
    // A later plain listing reads that stored copy and prints it in the IgnoringCase order again.
    EXPECT_EQ(run({QStringLiteral("catalogue")}).out, IgnoringCase);
}

TEST_F(CliDownloadTest, RefreshTakesTheUrlFromTheSettingsFile) {
    const QString url = serve("/iskola/vemba.csv", HttpTestServer::ok(catalogue()));
    // Overwrites the settings file the fixture wrote. With no --url, the refresh takes
    // CatalogueUrl from the [Download] section, so the settings are read at run time, not at
    // construction.
    writeAll(ini(), "[Download]\r\nCatalogueUrl=" + url.toLatin1() + "\r\n");
    const CliRun refreshed = run({QStringLiteral("catalogue"), QStringLiteral("--refresh")});
    EXPECT_EQ(refreshed.status, 0) << refreshed.err.toStdString();
    EXPECT_EQ(refreshed.out, WithCase);
    // Exactly one request shows that the URL came from the settings and was fetched only once.
    EXPECT_EQ(server.requests(QStringLiteral("/iskola/vemba.csv")), 1);
}

TEST_F(CliDownloadTest, FailedRefreshPrintsNothingAndKeepsTheLocalCopy) {
    // The local copy is written first, so each failure can be shown to leave it byte for byte.
    writeAll(local(), catalogue());
    // Unlike download's rejection, the catalogue's message for a body that is no catalogue has no
    // URL line after it.
    const struct {
        QString url;
        QString err;
    } failures[] = {
        {serve("/lap", HttpTestServer::ok(HtmlPage, "text/html")),
         QStringLiteral("vemba-cli: A letöltött lista nem Vemba-katalógus.\n")},
        {serve("/nincs", HttpTestServer::status(404, "Not Found", HtmlPage)),
         QStringLiteral("vemba-cli: HTTP 404 Not Found\n")},
        {QStringLiteral("ftp://127.0.0.1/vemba.csv"),
         QStringLiteral("vemba-cli: not an http or https address: ftp://127.0.0.1/vemba.csv\n")},
    };
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.url.toStdString());
        const CliRun r = run({QStringLiteral("catalogue"), QStringLiteral("--refresh"),
                              QStringLiteral("--url"), failure.url});
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_EQ(r.err, failure.err);
        EXPECT_EQ(readAll(local()), catalogue());
    }
}

TEST_F(CliDownloadTest, UsageErrors) {
    // Each shape exits 2 with the catalogue synopsis in the message. This includes a download that
    // lacks OUT, so one usage text covers both commands.
    for (const QStringList& arguments :
         {QStringList{QStringLiteral("download"), QStringLiteral("http://127.0.0.1/x")},
          QStringList{QStringLiteral("catalogue"), QStringLiteral("--url"), QStringLiteral("x")},
          QStringList{QStringLiteral("catalogue"), QStringLiteral("extra")}}) {
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        const CliRun r = run(arguments);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.err.contains(QStringLiteral("vemba-cli catalogue [--refresh] [--url URL]")));
    }
}

// The program itself finds the data folder as the windows do: in the user's shared data
// folder. The event loop runs meanwhile, so the test's server can answer it.
TEST(CliProgram, RefreshWritesTheCatalogueIntoTheUsersDataFolder) {
    // HOME points at a fresh folder and XDG_DATA_HOME is dropped, so the user's data folder falls
    // under HOME/.local/share, as the last check expects.
    QTemporaryDir home;
    HttpTestServer server;
    server.serve(QStringLiteral("/data/vemba.csv"), HttpTestServer::ok(catalogue()));
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.remove(QStringLiteral("XDG_DATA_HOME"));
    // With LC_ALL=C, the accented catalogue row must still come out as UTF-8 for the WithCase
    // comparison.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    process.setProcessEnvironment(environment);
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    // Ends the loop after 20 s if the child never finishes; the ASSERT below then fails instead of
    // the test hanging.
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    process.start(QStringLiteral(VEMBA_CLI),
                  {QStringLiteral("catalogue"), QStringLiteral("--refresh"),
                   QStringLiteral("--url"), server.url(QStringLiteral("/data/vemba.csv"))});
    loop.exec();
    // Checked before reading the exit code, which is meaningless while the process still runs.
    ASSERT_EQ(process.state(), QProcess::NotRunning);
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardOutput()), WithCase);
    EXPECT_EQ(readAll(home.filePath(QStringLiteral(".local/share/Vemba/vemba.csv"))), catalogue());
}

} // namespace
