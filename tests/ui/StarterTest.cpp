/*
 * Tests TStarter, which turns a command text, a default folder and parameters into either an
 * address handed to the desktop or a program start, through an opener it shares. RecordingOpener
 * stands in for that opener: it logs each address and program and returns a settable success flag,
 * so no window or process appears. The fixture makes a temporary folder with two script files and
 * a subfolder, and collects the codes passed to OnError. Parameterised rows check the exact
 * address for files, folders, file addresses, web and mail links; further tests cover failure
 * codes, parameters and OpenDocument.
 */
#include "ui/Starter.h"

#include "platform/TableText.h"
#include "support/TestFiles.h"
#include "ui/Links.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Notes what would have been opened; starts nothing.
class RecordingOpener : public TStarterOpener {
public:
    // One recorded program start, with its arguments already split apart.
    struct Program {
        QString program;
        QStringList arguments;
        QString workingDir;
    };

    bool OpenUrl(const QUrl& url) override {
        opened.push_back(url);
        return succeed;
    }
    bool StartProgram(const QString& program, const QStringList& arguments,
                      const QString& workingDir) override {
        started.push_back({program, arguments, workingDir});
        return succeed;
    }

    // Set to false to act as though the desktop could not handle the request; the call is still
    // recorded.
    bool succeed = true;
    std::vector<QUrl> opened;
    std::vector<Program> started;
};

// A file name of other scripts with characters that mean something in an address.
const QString OtherScripts = QStringLiteral(u"привет λόγος #1 %41 ?.ask");

class StarterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // The files must really exist, because a missing file is reported as not found before the
        // opener is called.
        writeAll(path(QStringLiteral("szótár.ask")), "1\r\n");
        writeAll(path(OtherScripts), "1\r\n");
        ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("tesztek")));
        // Codes are collected so each test can check both the handler calls and LastError.
        starter_.OnError = [this](int error) { errors_.push_back(error); };
    }

    QString path(const QString& name) const { return dir_.filePath(name); }
    // The temporary folder as the program holds it: UTF-8 text.
    std::string dir() const { return toTableText(dir_.path()); }

    QTemporaryDir dir_;
    // Shared with the starter so the test can read what was handed over. It is declared before
    // starter_, so it is initialised first and can be passed in.
    std::shared_ptr<RecordingOpener> opener_ = std::make_shared<RecordingOpener>();
    TStarter starter_{opener_};
    std::vector<int> errors_;
};

// One way of naming a target: how the command and default folder are built from the temporary
// folder, and the exact address the opener must receive.
struct OpenRow {
    const char* name;
    // Command and DefaultDir, given the temporary folder (UTF-8).
    std::function<std::string(const std::string& dir)> command;
    std::function<std::string(const std::string& dir)> defaultDir;
    // The address the desktop receives, given the temporary folder.
    std::function<QUrl(const QString& dir)> expected;
    friend void PrintTo(const OpenRow& row, std::ostream* out) { *out << row.name; }
};

class StarterOpenTest : public StarterTest, public ::testing::WithParamInterface<OpenRow> {};

TEST_P(StarterOpenTest, HandsTheDesktopTheRightAddress) {
    // Commands are UTF-8 std::string while paths are QString, so each row builds both from the
    // same folder.
    starter_.SetCommand(GetParam().command(dir()));
    starter_.SetDefaultDir(GetParam().defaultDir(dir()));
    starter_.Inditas();
    ASSERT_EQ(opener_->opened.size(), 1u);
    EXPECT_EQ(opener_->opened[0], GetParam().expected(dir_.path()));
    EXPECT_TRUE(opener_->started.empty());
    EXPECT_TRUE(errors_.empty());
    // A success leaves the last error at 0.
    EXPECT_EQ(starter_.LastError(), 0);
}

// Default-folder builders: none leaves it empty, so the command must stand on its own; same sets
// it to the temporary folder.
std::string none(const std::string&) {
    return {};
}
std::string same(const std::string& dir) {
    return dir;
}
// Relative and absolute commands for the dictionary file must both end up as this file address.
QUrl dictionary(const QString& dir) {
    return QUrl::fromLocalFile(dir + QStringLiteral("/szótár.ask"));
}

// The rows require the following. Relative names are joined to the default folder, while an
// absolute path ignores a default folder that does not exist. Names holding #, % and ? become a
// file address instead of being read as address parts. File, web and mail addresses pass through,
// and an existing percent escape is not encoded again.
INSTANTIATE_TEST_SUITE_P(
    Commands, StarterOpenTest,
    ::testing::Values(
        OpenRow{"absolute_file", [](const std::string& d) { return d + "/szótár.ask"; }, none,
                dictionary},
        OpenRow{"file_relative_to_default_dir", [](const std::string&) { return "szótár.ask"; },
                same, dictionary},
        OpenRow{"absolute_file_ignores_default_dir",
                [](const std::string& d) { return d + "/szótár.ask"; },
                [](const std::string&) { return std::string("/nincs/ilyen"); }, dictionary},
        OpenRow{"any_characters_through_a_file_address",
                [](const std::string& d) { return d + "/" + OtherScripts.toStdString(); }, none,
                [](const QString& d) {
                    // fromLocalFile encodes the name, so #, ? and %41 stay part of the file name
                    // instead of being read as address syntax.
                    return QUrl::fromLocalFile(d + QLatin1Char('/') + OtherScripts);
                }},
        OpenRow{
            "folder", [](const std::string&) { return std::string("tesztek"); }, same,
            [](const QString& d) { return QUrl::fromLocalFile(d + QStringLiteral("/tesztek")); }},
        OpenRow{"file_address", [](const std::string& d) { return "file://" + d + "/szótár.ask"; },
                none, dictionary},
        OpenRow{"homepage", [](const std::string&) { return std::string(Links::Honlap); }, same,
                [](const QString&) { return QUrl(QStringLiteral("https://vemba.hu")); }},
        OpenRow{"mail_with_subject", [](const std::string&) { return Links::LevelCim(); }, same,
                [](const QString&) {
                    return QUrl::fromEncoded("mailto:vemba@vemba.hu?subject=Vemba%20program");
                }},
        OpenRow{"escape_kept_as_it_is",
                [](const std::string&) { return std::string("https://vemba.hu/a%20b?x=1"); }, none,
                [](const QString&) { return QUrl::fromEncoded("https://vemba.hu/a%20b?x=1"); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Checked part by part as well: the subject is decoded from the query, and the whole address text
// must equal the link constant unchanged.
TEST_F(StarterTest, MailLinkReachesTheMailProgramWithItsSubject) {
    starter_.SetCommand(Links::LevelCim());
    starter_.Inditas();
    ASSERT_EQ(opener_->opened.size(), 1u);
    const QUrl& mail = opener_->opened[0];
    EXPECT_EQ(mail.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(mail.path(), QStringLiteral("vemba@vemba.hu"));
    EXPECT_EQ(mail.query(QUrl::FullyDecoded), QStringLiteral("subject=Vemba program"));
    EXPECT_EQ(mail.toString(), QString::fromStdString(Links::LevelCim())) << "passed on unchanged";
}

TEST_F(StarterTest, HomepageIsASecureAddressWithoutAPath) {
    // Built from data() and size(), so the constant needs no terminating zero.
    const QUrl homepage(QString::fromLatin1(Links::Honlap.data(), Links::Honlap.size()));
    EXPECT_EQ(homepage.scheme(), QStringLiteral("https"));
    EXPECT_FALSE(homepage.host().isEmpty());
    EXPECT_TRUE(homepage.path().isEmpty());
}

TEST_F(StarterTest, FailuresAreSilentAndKept) {
    struct Row {
        const char* name;
        std::string command;
        bool opens;
        int error;
    };
    // A missing file, a missing file address and an empty command fail before the opener is
    // called. An existing file or a web address reaches the opener, and its refusal becomes the
    // no-association code.
    const Row rows[] = {
        {"missing_file", "nincs-ilyen.ask", false, TStarter::ErrorFileNotFound},
        {"missing_file_address", "file:///nincs/ilyen.ask", false, TStarter::ErrorFileNotFound},
        {"empty_command", "", false, TStarter::ErrorFileNotFound},
        {"no_program_for_it", "szótár.ask", true, TStarter::ErrorNoAssociation},
        {"no_program_for_address", std::string(Links::Honlap), true, TStarter::ErrorNoAssociation},
    };
    opener_->succeed = false;
    starter_.SetDefaultDir(dir());
    for (const Row& row : rows) {
        opener_->opened.clear();
        errors_.clear();
        starter_.SetCommand(row.command);
        // Failures are reported by code and through the handler, not thrown.
        EXPECT_NO_THROW(starter_.Inditas()) << row.name;
        EXPECT_EQ(opener_->opened.size(), row.opens ? 1u : 0u) << row.name;
        EXPECT_EQ(errors_, std::vector<int>{row.error}) << row.name;
        EXPECT_EQ(starter_.LastError(), row.error) << row.name;
    }
}

TEST_F(StarterTest, WithoutAnErrorHandlerAFailureOnlyLeavesItsCode) {
    // A separate starter with no OnError set, to show that a failure without a handler still
    // records its code.
    TStarter starter(opener_);
    starter.SetCommand("nincs-ilyen.ask");
    EXPECT_NO_THROW(starter.Inditas());
    EXPECT_EQ(starter.LastError(), TStarter::ErrorFileNotFound);
    EXPECT_TRUE(opener_->opened.empty());
}

// Each Inditas resolves the command set at that moment, so the second start must not reuse the
// first target.
TEST_F(StarterTest, EachStartOpensItsOwnDocument) {
    starter_.SetDefaultDir(dir());
    starter_.SetCommand("szótár.ask");
    starter_.Inditas();
    starter_.SetCommand(std::string(Links::Honlap));
    starter_.Inditas();
    ASSERT_EQ(opener_->opened.size(), 2u);
    EXPECT_EQ(opener_->opened[0], dictionary(dir_.path()));
    EXPECT_EQ(opener_->opened[1], QUrl(QStringLiteral("https://vemba.hu")));
}

// An executable file is started as a program rather than opened. The parameter string is split at
// spaces, a quoted part is kept as one argument without its quotes, and the default folder becomes
// the working folder.
TEST_F(StarterTest, ParametersGoOnlyToPrograms) {
    const QString program = path(QStringLiteral("indit.sh"));
    writeAll(program, "#!/bin/sh\n");
    // Made executable so the starter treats the file as a program rather than a document.
    ASSERT_TRUE(
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    starter_.SetDefaultDir(dir());
    starter_.SetParameters("-x \"két szó\"");

    starter_.SetCommand("indit.sh");
    starter_.Inditas();
    ASSERT_EQ(opener_->started.size(), 1u);
    EXPECT_EQ(opener_->started[0].program, program);
    EXPECT_EQ(opener_->started[0].arguments,
              QStringList({QStringLiteral("-x"), QStringLiteral("két szó")}));
    EXPECT_EQ(opener_->started[0].workingDir, dir_.path());
    EXPECT_TRUE(opener_->opened.empty());

    starter_.SetCommand("szótár.ask");
    starter_.Inditas();
    EXPECT_EQ(opener_->started.size(), 1u) << "a document is opened, not run";
    ASSERT_EQ(opener_->opened.size(), 1u);
    EXPECT_EQ(opener_->opened[0], dictionary(dir_.path()));
}

} // namespace

namespace {

// A document opens through its file address whatever its name holds, also letters outside
// the code page; a failure comes back as its code and through OnError.
TEST_F(StarterTest, OpenDocumentTakesAnyPathAndReportsFailures) {
    const QString outside = path(QStringLiteral("日本語 szótár ✓.csv"));
    writeAll(outside, "x");
    // 0 means the document was handed over successfully.
    EXPECT_EQ(starter_.OpenDocument(outside), 0);
    ASSERT_EQ(opener_->opened.size(), 1u);
    EXPECT_EQ(opener_->opened[0], QUrl::fromLocalFile(outside));
    EXPECT_EQ(opener_->opened[0].toLocalFile(), outside);
    EXPECT_TRUE(errors_.empty());

    EXPECT_EQ(starter_.OpenDocument(path(QStringLiteral("nincs ✓.csv"))),
              TStarter::ErrorFileNotFound);
    opener_->succeed = false;
    // The same existing file now fails at the opener, which gives the no-association code instead
    // of not-found.
    EXPECT_EQ(starter_.OpenDocument(outside), TStarter::ErrorNoAssociation);
    // Both failures reached OnError, in the order they happened.
    EXPECT_EQ(errors_,
              (std::vector<int>{TStarter::ErrorFileNotFound, TStarter::ErrorNoAssociation}));
    // A static helper that puts the path after a fixed prefix.
    EXPECT_EQ(TStarter::OpenFailureMessage(QStringLiteral("/a/b.csv")),
              "Nem sikerült megnyitni: /a/b.csv");
}

} // namespace
