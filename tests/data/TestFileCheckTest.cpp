/*
 * Checks how the program sorts a byte stream into a test, a damaged test or some other file, and
 * how the path-based readers turn that verdict into errors. The Kind suite feeds each case's bytes
 * through a read-only QBuffer to testFileKind, against a table given the drill fields. A second
 * test does the same against the editor fields to show that header names are decoded in the file's
 * own encoding. requireTestFile is checked for its exact messages. The SpecialFiles fixture makes
 * a FIFO, which is used with /dev/zero and a directory to show that every reader, and the
 * settings-file functions, refuse or ignore them.
 */
#include "data/TestFileCheck.h"

#include "data/FieldSets.h"
#include "data/MemTable.h"
#include "editor/CsvImport.h"
#include "editor/TesztLogic.h"
#include "platform/Error.h"
#include "platform/PrivateProfile.h"
#include "support/TestFiles.h"

#include <QBuffer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// One input and its expected verdict; name supplies the test-name suffix and the printed
// parameter.
struct KindCase {
    const char* name;
    QByteArray bytes;
    TestFileKind kind;
};

// Lets GoogleTest print a failing case by its name instead of dumping the raw bytes.
void PrintTo(const KindCase& c, std::ostream* os) {
    *os << c.name;
}

const QByteArray Definitions =
    "\"@@FILE VERSION@@\",\"251\"\r\n"
    "\"@@TABLEDEF START@@\"\r\n"
    "\"nyelv1=String,255,\"\"Els\xf5 nyelv\"\",\"\"\"\",255,Data,\"\"\"\"\"\r\n"
    "\"@@INDEXDEF START@@\"\r\n"
    "\"@@INDEXDEF END@@\"\r\n"
    "\"@@TABLEDEF END@@\"\r\n";

// A header row counts when any column names a drill field, quoted or bare and in any case. A
// definitions block counts even without records. A block that stops early or declares no fields is
// Damaged, and other formats are NotATest.
const KindCase KindCases[] = {
    {"Empty", "", TestFileKind::NotATest},
    {"OnlyLineEnds", "\r\n\r\n", TestFileKind::NotATest},
    {"Picture", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), TestFileKind::NotATest},
    {"WebPage", "<!DOCTYPE html>\n<html><body>404</body></html>\n", TestFileKind::NotATest},
    {"Workbook", QByteArray("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1\0\0", 10), TestFileKind::NotATest},
    {"SemicolonList", "alma;apple\r\nk\xf6rte;pear\r\n", TestFileKind::NotATest},
    {"HeaderNamingADrillField", "\"nyelv2\",\r\n\"apple\",\r\n", TestFileKind::Test},
    {"HeaderInOtherCaseAndBare", "x,NYELV1\r\n1,alma\r\n", TestFileKind::Test},
    {"HeaderOnly", "\"sorszam\",\"nyelv1\",\"nyelv2\",", TestFileKind::Test},
    {"Definitions", Definitions + "\"Els\xf5 nyelv\",\r\n\"alma\",\r\n", TestFileKind::Test},
    {"DefinitionsWithoutRecords", Definitions, TestFileKind::Test},
    {"CutInsideTheFields", Definitions.left(70), TestFileKind::Damaged},
    {"CutInsideTheIndexes", Definitions.left(Definitions.indexOf("\"@@INDEXDEF END")),
     TestFileKind::Damaged},
    {"CutAfterTheVersionLine", Definitions.left(40), TestFileKind::Damaged},
    {"BlockWithoutFields", "\"@@TABLEDEF START@@\"\r\n\"@@TABLEDEF END@@\"\r\n\"x\",\r\n",
     TestFileKind::Damaged},
    // A UTF-8 test starts with the byte-order mark.
    {"MarkedBareHeader", "\xef\xbb\xbfnyelv2,x\r\nλόγος,1\r\n", TestFileKind::Test},
    {"MarkedDefinitions", "\xef\xbb\xbf" + Definitions, TestFileKind::Test},
    {"MarkedCutAfterTheVersionLine", "\xef\xbb\xbf" + Definitions.left(40), TestFileKind::Damaged},
};

class Kind : public ::testing::TestWithParam<KindCase> {};

TEST_P(Kind, TellsATestFromOtherFiles) {
    TMemTable drill("Tbl");
    DefineDrillFields(drill);
    QByteArray bytes = GetParam().bytes;
    // QBuffer needs a non-const array and reads it in place, so each case copies the const
    // parameter into a local that outlives the buffer.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    EXPECT_EQ(testFileKind(buffer, drill), GetParam().kind);
}

INSTANTIATE_TEST_SUITE_P(Files, Kind, ::testing::ValuesIn(KindCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The header's names are read in the file's encoding before they meet the table's UTF-8
// display names: code page 1250 without a mark, UTF-8 after it.
TEST(TestFileCheck, HeaderNamesAreReadInTheFilesEncoding) {
    TMemTable editor("Tbl");
    DefineEditorFields(editor);
    // The bare UTF-8 header names no editor field and is not a test, while the capitals row is
    // still recognised.
    const struct {
        const char* name;
        QByteArray bytes;
        TestFileKind kind;
    } cases[] = {
        {"code page", "\"Els\xf5 nyelv\",\r\n\"alma\",\r\n", TestFileKind::Test},
        {"UTF-8", "\xef\xbb\xbf\"Első nyelv\",\r\n\"дом\",\r\n", TestFileKind::Test},
        {"UTF-8 bare", "\xef\xbb\xbfx,HÁNYSZOR?\r\n1,2\r\n", TestFileKind::NotATest},
        {"UTF-8 capitals", "\xef\xbb\xbfx,MáSODIK NYELV\r\n1,λόγος\r\n", TestFileKind::Test},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = c.bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        EXPECT_EQ(testFileKind(buffer, editor), c.kind);
    }
}

// Writes an HTML page, a definitions block cut after 40 bytes and a two-column drill file. Each
// bad path must give its exact message, which ends with the path; the directory gets the
// regular-file message.
TEST(TestFileCheck, MessagesNameThePath) {
    QTemporaryDir dir;
    TMemTable drill("Tbl");
    DefineDrillFields(drill);
    const QString page = dir.filePath(QStringLiteral("lap.ask"));
    writeAll(page, "<html></html>");
    const QString cut = dir.filePath(QStringLiteral("csonka.ask"));
    writeAll(cut, Definitions.left(40));
    const QString good = dir.filePath(QStringLiteral("jo.ask"));
    writeAll(good, "\"nyelv1\",\"nyelv2\",\r\n\"a\",\"b\",\r\n");
    const struct {
        QString path;
        std::string message;
    } cases[] = {
        {page, "A fájl nem Vemba-teszt: " + page.toStdString()},
        {cut, "A fájl sérült: " + cut.toStdString()},
        {dir.path(), "Nem szabályos fájl: " + dir.path().toStdString()},
    };
    for (const auto& c : cases) {
        try {
            requireTestFile(c.path, drill);
            ADD_FAILURE() << "accepted " << c.path.toStdString();
        } catch (const VembaError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
    EXPECT_NO_THROW(requireTestFile(good, drill));
    // A missing file passes: the load that follows names the system's reason.
    EXPECT_NO_THROW(requireTestFile(dir.filePath(QStringLiteral("nincs.ask")), drill));
}

// ---- special files --------------------------------------------------------------------------

struct Reader {
    const char* name;
    std::function<void(const QString& path)> read;
};

// Three ways the program opens a file by path. Each builds its own table, so the cases share no
// state.
const Reader Readers[] = {
    {"LoadFromFile",
     [](const QString& path) {
         TMemTable table("Tbl");
         DefineDrillFields(table);
         table.Open();
         table.LoadFromFile(path);
     }},
    {"Import",
     [](const QString& path) {
         TMemTable table("Tbl");
         openEditorTable(table);
         importCsvFile(table, path);
     }},
    {"TestCheck",
     [](const QString& path) {
         TMemTable table("Tbl");
         DefineDrillFields(table);
         requireTestFile(path, table);
     }},
};

class SpecialFiles : public ::testing::TestWithParam<Reader> {
protected:
    // Each test gets a fresh FIFO in its own temporary directory. The ASSERT ends the test here if
    // the system cannot make one.
    void SetUp() override {
        fifo = dir.filePath(QStringLiteral("cso.ask"));
        ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    }
    QTemporaryDir dir;
    QString fifo;
};

// A FIFO would block and /dev/zero never ends: both are refused before they are opened.
TEST_P(SpecialFiles, AreRefusedAtOnce) {
    // Each path must give the same regular-file message from every reader.
    for (const QString& path : {fifo, QStringLiteral("/dev/zero"), dir.path()}) {
        SCOPED_TRACE(path.toStdString());
        try {
            GetParam().read(path);
            ADD_FAILURE() << "read";
        } catch (const VembaError& error) {
            EXPECT_EQ(std::string(error.what()), "Nem szabályos fájl: " + path.toStdString());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Readers, SpecialFiles, ::testing::ValuesIn(Readers),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SpecialFiles, ASettingsFileThatIsNoRegularFileIsIgnored) {
    // /dev/null joins the list here. The settings functions answer as if the file were missing, so
    // the default 9 comes back, and writing neither throws nor replaces the FIFO.
    for (const QString& path : {fifo, QStringLiteral("/dev/zero"), QStringLiteral("/dev/null")}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(readProfileValue(path, "Font", "Size"), std::nullopt);
        EXPECT_EQ(readProfileInteger(path, "Font", "Size", 9), 9);
        EXPECT_NO_THROW(writeProfileString(path, "Font", "Size", "12"));
    }
    EXPECT_FALSE(QFileInfo(fifo).isFile()) << "never replaced by a regular file";
}

} // namespace
