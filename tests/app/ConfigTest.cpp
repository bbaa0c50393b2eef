/*
 * Checks how the configuration finds its folders and how the settings file is read and written.
 * makeConfigValues takes the executable's path, the work area and the shared data folder. It makes
 * the program folder the data folder when a regular file named like the ini sits beside the
 * program, and otherwise uses a subfolder of the shared folder. prepareDataFolder takes that
 * decision again and creates the folder. BeallitasBetoltes and BeallitasMentes keep the font size
 * and the last opened file in the ini. The last file is stored in code page 1250 when the path
 * fits, and as UTF-8 otherwise.
 */
#include "app/Config.h"

#include "platform/Error.h"
#include "platform/PrivateProfile.h"
#include "support/TestFiles.h"
#include "ui/ShellFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The work area is passed in, and the tests expect it back unchanged in MunkaTerulet.
const TRect WorkArea{0, 0, 1920, 1040};

// A program folder with a capital letter and a blank, as installations have them.
class ProgramFolder : public ::testing::Test {
protected:
    // The program folder has a capital letter and a blank, so the tests also show that paths are
    // not lower-cased or split at spaces.
    void SetUp() override {
        ASSERT_TRUE(QDir(temp.path()).mkpath(QStringLiteral("Vemba Program/bin")));
    }
    QString programDir() const { return temp.filePath(QStringLiteral("Vemba Program/bin")); }
    QString executable() const { return programDir() + QStringLiteral("/vemba"); }
    QString shared() const { return temp.filePath(QStringLiteral("share")); }
    // An empty ini beside the program is enough to make the program folder the data folder.
    void makePortable() const { writeAll(programDir() + QStringLiteral("/Vemba.ini"), ""); }

    QTemporaryDir temp;
};

TEST_F(ProgramFolder, WithoutIniBesideTheProgramDataLiveInTheSharedFolder) {
    // The shared folder is given with a trailing slash, yet AdatMappa comes out with a single
    // separator before the subfolder.
    ConfigValues values = makeConfigValues(executable(), WorkArea, shared() + QStringLiteral("/"));
    EXPECT_EQ(values.ProgramMappa, programDir());
    EXPECT_EQ(values.AdatMappa, shared() + QStringLiteral("/Vemba"));
    EXPECT_EQ(values.BeallitasFile, shared() + QStringLiteral("/Vemba/Vemba.ini"));
    EXPECT_EQ(defaultLastFile(values), shared() + QStringLiteral("/Vemba/Ask/elso.ask"));
    EXPECT_EQ(values.KiemelesSzin, 0xB9FFFFu);
    EXPECT_EQ(values.MunkaTerulet, WorkArea);
}

TEST_F(ProgramFolder, IniBesideTheProgramMakesItTheDataFolderKeepingItsCase) {
    makePortable();
    ConfigValues values = makeConfigValues(executable(), WorkArea, shared());
    EXPECT_EQ(values.AdatMappa, programDir());
    EXPECT_EQ(values.BeallitasFile, programDir() + QStringLiteral("/Vemba.ini"));
    EXPECT_EQ(defaultLastFile(values), programDir() + QStringLiteral("/Ask/elso.ask"));
}

TEST_F(ProgramFolder, FolderNamedLikeTheIniDoesNotMakeItPortable) {
    // A folder carrying the ini's name does not count: only a file beside the program makes the
    // program folder the data folder.
    QDir(programDir()).mkdir(QStringLiteral("Vemba.ini"));
    EXPECT_EQ(makeConfigValues(executable(), WorkArea, shared()).AdatMappa,
              shared() + QStringLiteral("/Vemba"));
}

TEST_F(ProgramFolder, UnknownSharedFolderFallsBackToTheProgramFolder) {
    // With an empty shared folder there is nowhere else to go, so the data folder becomes the
    // program folder.
    EXPECT_EQ(makeConfigValues(executable(), WorkArea, QString()).AdatMappa, programDir());
}

TEST_F(ProgramFolder, CreatingTheMainWindowTakesThePortableDecisionAgain) {
    // The values are computed before the ini exists; prepareDataFolder notices the ini added
    // afterwards and moves both the data folder and the settings file to the program folder.
    ConfigValues values = makeConfigValues(executable(), WorkArea, shared());
    makePortable();
    prepareDataFolder(values);
    EXPECT_EQ(values.AdatMappa, programDir());
    EXPECT_EQ(values.BeallitasFile, programDir() + QStringLiteral("/Vemba.ini"));
}

TEST_F(ProgramFolder, DataFolderIsCreatedWithItsParents) {
    ConfigValues values =
        makeConfigValues(executable(), WorkArea, shared() + QStringLiteral("/a/b"));
    prepareDataFolder(values);
    EXPECT_TRUE(QFileInfo(shared() + QStringLiteral("/a/b/Vemba")).isDir());
}

TEST_F(ProgramFolder, DataFolderThatCannotBeCreatedIsNotReported) {
    // A file stands where the shared folder would be, so the data folder cannot be created.
    // prepareDataFolder is expected to leave it at that without throwing.
    writeAll(shared(), "a file where the folder should be");
    ConfigValues values = makeConfigValues(executable(), WorkArea, shared());
    EXPECT_NO_THROW(prepareDataFolder(values));
    EXPECT_FALSE(QFileInfo(values.AdatMappa).isDir());
}

TEST_F(ProgramFolder, ProgramConfigurationUsesTheUsersDataFolder) {
    // Uses the global configuration and the user's real generic data location, so this test
    // creates the data folder there.
    initConfig(executable(), WorkArea);
    prepareDataFolder();
    QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    ASSERT_FALSE(data.isEmpty());
    EXPECT_EQ(KozosAdatMappa(), data);
    EXPECT_EQ(config().AdatMappa, data + QStringLiteral("/Vemba"));
    EXPECT_EQ(config().BeallitasFile, data + QStringLiteral("/Vemba/Vemba.ini"));
    EXPECT_TRUE(QFileInfo(config().AdatMappa).isDir());
    EXPECT_EQ(config().MunkaTerulet, WorkArea);
}

// ---- the two settings -------------------------------------------------------------------

class Settings : public ::testing::Test {
protected:
    // The settings point at an ini inside the temporary folder, and that folder also serves as the
    // data folder for the default last file.
    Settings() {
        values.AdatMappa = temp.path();
        values.BeallitasFile = temp.filePath(QStringLiteral("Vemba.ini"));
    }
    void write(const std::string& text) {
        writeAll(values.BeallitasFile, QByteArray::fromStdString(text));
    }
    TBeall loaded() const {
        // Font size is preset to -1, so a 9 after loading must come from the loader rather than
        // from TBeall's own start value.
        TBeall beall;
        beall.BetuMeret = -1;
        BeallitasBetoltes(beall, values);
        return beall;
    }

    QTemporaryDir temp;
    ConfigValues values;
};

TEST_F(Settings, MissingFileGivesTheDefaults) {
    TBeall beall = loaded();
    EXPECT_EQ(beall.BetuMeret, 9);
    // With no file, the last file defaults to Ask/elso.ask under the data folder.
    EXPECT_EQ(beall.UtolsoFile, temp.path() + QStringLiteral("/Ask/elso.ask"));
}

struct FontSizeCase {
    const char* name;
    const char* value;
    int expected;
};

// Prints only the case's name, so a failure names the case rather than dumping its fields.
void PrintTo(const FontSizeCase& c, std::ostream* os) {
    *os << c.name;
}

class FontSize : public Settings, public ::testing::WithParamInterface<FontSizeCase> {};

TEST_P(FontSize, IsReadFromFontSize) {
    write(std::string("[Font]\r\nSize=") + GetParam().value + "\r\n");
    // The size is read as a number in decimal or 0x hexadecimal, so "0x0C" gives 12; text that is
    // not a number gives the default 9.
    EXPECT_EQ(loaded().BetuMeret, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Values, FontSize,
                         ::testing::Values(FontSizeCase{"Decimal", "12", 12},
                                           FontSizeCase{"Hexadecimal", "0x0C", 12},
                                           FontSizeCase{"NotANumber", "nagy", 9}),
                         [](const auto& info) { return std::string(info.param.name); });

// Older settings files hold the path in code page 1250; a path the code page cannot hold is
// kept as UTF-8. Either is read back by its bytes.
TEST_F(Settings, LastFileIsReadAsUtf8WhenValidElseAsCodePage1250) {
    const struct {
        const char* name;
        std::string bytes;
        QString path;
    } cases[] = {
        {"code page", cp("[File]\r\nLastFile=/home/anna/Szótár/ő.ask\r\n"),
         QStringLiteral(u"/home/anna/Szótár/ő.ask")},
        {"UTF-8", "[File]\r\nLastFile=/home/анна/λόγος/Szótár.ask\r\n",
         QStringLiteral(u"/home/анна/λόγος/Szótár.ask")},
        {"ASCII", "[File]\r\nLastFile=/tmp/a.ask\r\n", QStringLiteral("/tmp/a.ask")},
    };
    // The same file is rewritten for each case, so each load sees only that case's bytes.
    for (const auto& c : cases) {
        write(c.bytes);
        EXPECT_EQ(loaded().UtolsoFile, c.path) << c.name;
    }
}

// A path that fits code page 1250 is written through cp. If any character does not fit, such as ж,
// the whole line is written as UTF-8, even when the other accented letters would fit.
TEST_F(Settings, LastFileIsWrittenInTheCodePageWhenItFitsElseAsUtf8) {
    const struct {
        QString path;
        std::string line;
    } cases[] = {
        {QStringLiteral(u"/home/anna/Szótár/ő.ask"), cp("LastFile=/home/anna/Szótár/ő.ask")},
        {QStringLiteral(u"/home/\u65e5/привет 😀.ask"), "LastFile=/home/日/привет 😀.ask"},
        {QStringLiteral(u"/home/Szótár/ж.ask"), "LastFile=/home/Szótár/ж.ask"},
    };
    for (const auto& c : cases) {
        // The file is emptied first, so the whole expected content is exactly the two sections
        // that saving appends, with the default size 9.
        write("");
        TBeall beall;
        beall.UtolsoFile = c.path;
        BeallitasMentes(beall, values.BeallitasFile);
        EXPECT_EQ(readAll(values.BeallitasFile).toStdString(),
                  "[Font]\r\nSize=9\r\n[File]\r\n" + c.line + "\r\n");
        EXPECT_EQ(loaded().UtolsoFile, c.path) << "survives a restart";
    }
}

TEST_F(Settings, SavingWritesSizeAndLastFileButNotTheCounters) {
    // Sections and comment lines already in the file are kept ahead of the appended sections.
    // Tudom and NemTudom are set but not written.
    write("; mine\r\n[frm_Teszt]\r\nLeft=5\r\n");
    TBeall beall;
    beall.BetuMeret = 11;
    beall.Tudom = 3;
    beall.NemTudom = 4;
    beall.UtolsoFile = QStringLiteral(u"/home/anna/Szótár/lecke.ask");
    BeallitasMentes(beall, values.BeallitasFile);
    EXPECT_EQ(readAll(values.BeallitasFile).toStdString(),
              cp("; mine\r\n[frm_Teszt]\r\nLeft=5\r\n[Font]\r\nSize=11\r\n"
                 "[File]\r\nLastFile=/home/anna/Szótár/lecke.ask\r\n"));
    TBeall back = loaded();
    EXPECT_EQ(back.BetuMeret, 11);
    EXPECT_EQ(back.UtolsoFile, beall.UtolsoFile);
}

TEST_F(Settings, SavingIntoAMissingFolderRaisesTheWriteError) {
    // A file named blocker stands where the folder would be, so the ini cannot be written and
    // saving throws VembaError.
    writeAll(temp.filePath(QStringLiteral("blocker")), "x");
    QString file = temp.filePath(QStringLiteral("blocker/Vemba.ini"));
    EXPECT_THROW(BeallitasMentes(TBeall{}, file), VembaError);
}

} // namespace
