/*
 * Tests the test editor window Tfrm_Teszt and its TesztLogic from outside, covering the modified
 * flag and file name, the question before discarding changes, saving, opening, importing, adding,
 * editing and deleting pairs, the incremental search, title-click sorting, column widths, actions
 * and look. The EditorTest fixture writes three files beside the settings file, shows and
 * activates the window, and owns scripted message boxes, file dialogs and pair dialogs. Each test
 * queues its answers before triggering the action that will ask for them. Queued answers are used
 * in queue order, as the two file choices in YesBeforeOpeningSavesFirst show. GridSearchKeys and
 * ColumnWidth call static TesztLogic functions without a window. The last test carries a saved
 * file on into Drill.
 */
#include "editor/Teszt.h"

#include "TesztSupport.h"
#include "app/Config.h"
#include "app/Drill.h"
#include "data/FieldSets.h"
#include "platform/TableText.h"
#include "support/TestFiles.h"
#include "ui/ImageList.h"
#include "ui/Placement.h"
#include "ui/ScriptedDialogs.h"
#include "ui/ThemeDBGrid.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

using Step = PairDialogScript::Step;

// The title panel's text while the test has no file name.
const QString Nevtelen = QStringLiteral("Névtelen teszt");
// Text of the YesNoCancel question that comes before a modified test is discarded or the window is
// closed.
const std::string NincsMentve = "File nincs mentve. Elmentsem?";

// Builds the element type of Pairs from two literals, for ElementsAre and writeTest.
std::pair<std::string, std::string> pair(const char* a, const char* b) {
    return {std::string(a), std::string(b)};
}

// The editor window, shown, with every box and dialog scripted and three test files beside
// the settings file: full.ask (three pairs in file order c, a, b), empty.ask (no pairs) and
// pairs.csv (two pairs after its header line).
class EditorTest : public ::testing::Test {
public:
    // Activation is awaited so that the key presses later sent to the window reach its focused
    // widget.
    EditorTest() {
        writeTest(path("full.ask"), {pair("c", "1"), pair("a", "3"), pair("b", "2")});
        writeTest(path("empty.ask"), {});
        // A header line, then two semicolon-separated pairs with CRLF line ends; the import test
        // expects only the two pairs to be added.
        writeAll(path("pairs.csv"), "nyelv1;nyelv2\r\nkutya;dog\r\nmacska;cat\r\n");
        frm.show();
        frm.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&frm));
    }

    QString path(const char* name) const { return env.path(QString::fromUtf8(name)); }
    TesztLogic& logic() { return frm.logic(); }
    TMemTable& tbl() { return frm.logic().Tbl(); }
    Pairs pairs() { return tablePairs(tbl()); }

    // Only the file choice is queued here. If the test is modified, opening first asks the discard
    // question, so the caller must queue a box answer too.
    void open(const char* name) {
        files.choose(path(name));
        frm.aMegnyit->trigger();
    }
    // aUj with one pair typed and confirmed, then the next dialog cancelled.
    void addPair(const char* nyelv1, const char* nyelv2) {
        script.then(PairDialogScript::typePair(nyelv1, nyelv2));
        script.then(PairDialogScript::escape());
        frm.aUj->trigger();
    }
    // A named test without changes: full.ask opened and saved again.
    void openClean() {
        // Opening full.ask leaves the test modified (see OpenedFileWithPairs); saving a named test
        // writes without a dialog or a question and clears the flag.
        open("full.ask");
        frm.aMentes->trigger();
    }
    void saveAs(const char* name) {
        files.choose(path(name));
        frm.aMentesMaskent->trigger();
    }
    void importCsv() {
        files.choose(path("pairs.csv"));
        frm.aImport->trigger();
    }

    // Texts of every message box shown so far, in the order shown.
    std::vector<std::string> questions() const {
        std::vector<std::string> texts;
        for (const auto& shown : boxes.shown())
            texts.push_back(shown.text);
        return texts;
    }

    // Declaration order means the scripted boxes and dialogs exist before frm is built and are
    // destroyed only after it.
    EditorEnvironment env;
    ScriptedMessageBoxes boxes;
    ScriptedFileDialogs files;
    PairDialogScript script;
    Tfrm_Teszt frm{windowSettings()};
};

// ---- the modified flag and the file name -------------------------------------------------

struct StateCase {
    // The test name suffix and the text PrintTo prints.
    const char* name;
    // The actions run on the fixture; each case queues the answers it needs.
    std::function<void(EditorTest&)> events;
    bool modified;
    const char* file; // nullptr: untitled
};

void PrintTo(const StateCase& c, std::ostream* os) {
    *os << c.name;
}

class StateTable : public EditorTest, public ::testing::WithParamInterface<StateCase> {};

// After the events, checks the modified flag and file name in the logic. StatusPanel1 must show
// the full path and Panel1 only the bare file name, or Nevtelen when untitled. Every queued pair
// step must have been used.
TEST_P(StateTable, FollowsTheEvents) {
    GetParam().events(*this);
    EXPECT_EQ(logic().Modified(), GetParam().modified);
    const QString file = GetParam().file ? path(GetParam().file) : QString();
    EXPECT_EQ(logic().FileName(), file);
    EXPECT_EQ(frm.StatusPanel1->text(), file);
    EXPECT_EQ(frm.Panel1->text(), GetParam().file ? QString::fromUtf8(GetParam().file) : Nevtelen);
    EXPECT_EQ(script.pendingSteps(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Events, StateTable,
    ::testing::Values(StateCase{"WindowOpened", [](EditorTest&) {}, false, nullptr},
                      StateCase{"PairPostedByAUj",
                                [](EditorTest& t) { t.addPair("alma", "apple"); }, true, nullptr},
                      StateCase{"PairPostedByASzerkeszt",
                                [](EditorTest& t) {
                                    // Editing the current pair of a clean named test marks it
                                    // modified and keeps the name.
                                    t.openClean();
                                    t.script.then(PairDialogScript::typePair("x", "y"));
                                    t.frm.aSzerkeszt->trigger();
                                },
                                true, "full.ask"},
                      StateCase{"PairsPostedByTheImport",
                                [](EditorTest& t) {
                                    t.openClean();
                                    t.importCsv();
                                },
                                true, "full.ask"},
                      StateCase{"PairDeletedByATorol",
                                [](EditorTest& t) {
                                    t.openClean();
                                    t.frm.aTorol->trigger();
                                },
                                true, "full.ask"},
                      StateCase{"OpenedFileWithPairs", [](EditorTest& t) { t.open("full.ask"); },
                                true, "full.ask"},
                      StateCase{"OpenedEmptyFileWhileClean",
                                [](EditorTest& t) { t.open("empty.ask"); }, false, "empty.ask"},
                      StateCase{"OpenedEmptyFileWhileModified",
                                [](EditorTest& t) {
                                    t.addPair("alma", "apple");
                                    t.boxes.answerNo();
                                    t.open("empty.ask");
                                },
                                true, "empty.ask"},
                      StateCase{"SaveStepWroteTheFile",
                                [](EditorTest& t) {
                                    // An untitled test has no name, so the save step shows the
                                    // save dialog, which is answered with uj.ask.
                                    t.addPair("alma", "apple");
                                    t.files.choose(t.path("uj.ask"));
                                    t.frm.aMentes->trigger();
                                },
                                false, "uj.ask"},
                      StateCase{"SaveAsWroteTheFile",
                                [](EditorTest& t) {
                                    t.open("full.ask");
                                    t.saveAs("masik.ask");
                                },
                                false, "masik.ask"},
                      StateCase{"UjTesztKeepsBothWhenModified",
                                [](EditorTest& t) {
                                    // aUjTeszt keeps the file name; with No answered to the
                                    // question the flag stays set, while a clean test is cleared
                                    // without a question.
                                    t.open("full.ask");
                                    t.boxes.answerNo();
                                    t.frm.aUjTeszt->trigger();
                                },
                                true, "full.ask"},
                      StateCase{"UjTesztKeepsBothWhenClean",
                                [](EditorTest& t) {
                                    t.openClean();
                                    t.frm.aUjTeszt->trigger();
                                },
                                false, "full.ask"},
                      StateCase{"CancelledSaveDialogChangesNothing",
                                [](EditorTest& t) {
                                    // Cancelling the save dialog leaves the test untitled and
                                    // modified.
                                    t.addPair("alma", "apple");
                                    t.files.cancel();
                                    t.frm.aMentes->trigger();
                                },
                                true, nullptr},
                      StateCase{"OverwriteRefusedChangesNothing",
                                [](EditorTest& t) {
                                    // After a deletion, Save As over the existing empty.ask is
                                    // refused with No, so the old name and the flag remain.
                                    t.openClean();
                                    t.frm.aTorol->trigger();
                                    t.boxes.answerNo();
                                    t.saveAs("empty.ask");
                                },
                                true, "full.ask"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the question before discarding changes, and closing ----------------------------------

TEST_F(EditorTest, ClosingAfterOpeningAsksAndCancelKeepsTheWindow) {
    // Opening leaves the test modified, so closing asks. Cancel makes close() return false and
    // keeps the window. No then closes without writing, and full.ask still has its three pairs.
    open("full.ask");
    boxes.answerCancel();
    EXPECT_FALSE(frm.close());
    EXPECT_TRUE(frm.isVisible());
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, MessageBoxKind::YesNoCancel);
    EXPECT_EQ(boxes.shown()[0].text, NincsMentve);
    EXPECT_EQ(boxes.shown()[0].caption, "Kérdés");
    EXPECT_EQ(boxes.shown()[0].owner, &frm);

    boxes.answerNo();
    EXPECT_TRUE(frm.close());
    EXPECT_FALSE(frm.isVisible());
    EXPECT_EQ(readTest(path("full.ask")).size(), 3u);
}

// Yes starts a save; cancelling its file dialog must keep the window open and the test modified.
TEST_F(EditorTest, YesThenCancelledSaveDialogKeepsTheWindowOpen) {
    addPair("alma", "apple");
    boxes.answerYes();
    files.cancel();
    EXPECT_FALSE(frm.close());
    EXPECT_TRUE(frm.isVisible());
    EXPECT_TRUE(logic().Modified());
}

// Yes, then the existing full.ask is chosen and overwriting it is refused: the window stays open,
// the file is unchanged and the test stays untitled.
TEST_F(EditorTest, YesThenRefusedOverwriteKeepsTheWindowOpenAndTheFile) {
    addPair("alma", "apple");
    boxes.answerYes();
    files.choose(path("full.ask"));
    boxes.answerNo();
    EXPECT_FALSE(frm.close());
    EXPECT_TRUE(frm.isVisible());
    EXPECT_EQ(readTest(path("full.ask")).size(), 3u);
    EXPECT_EQ(logic().FileName(), QString());
}

// Yes followed by a new file name saves the pair and lets the window close.
TEST_F(EditorTest, YesThenSaveWritesTheTestAndCloses) {
    addPair("alma", "apple");
    boxes.answerYes();
    files.choose(path("uj.ask"));
    EXPECT_TRUE(frm.close());
    EXPECT_THAT(readTest(path("uj.ask")), ElementsAre(pair("alma", "apple")));
}

// A clean window closes without any box and stores its position and its 800x600 size in the
// settings file.
TEST_F(EditorTest, CleanWindowClosesWithoutAQuestionAndStoresItsPlacement) {
    frm.move(120, 80);
    frm.resize(800, 600);
    EXPECT_TRUE(frm.close());
    EXPECT_THAT(boxes.shown(), IsEmpty());
    EXPECT_EQ(AblakBetoltes(env.settingsFile(), "frm_Teszt", 1, 1, config().MunkaTerulet),
              (TPlacement{frm.x(), frm.y(), 800, 600}));
}

// Cancel at the discard question stops aMegnyit before its file dialog, and the table keeps the
// added pair.
TEST_F(EditorTest, CancelBeforeOpeningKeepsTheTableAndShowsNoDialog) {
    addPair("alma", "apple");
    boxes.answerCancel();
    frm.aMegnyit->trigger();
    EXPECT_THAT(files.shown(), IsEmpty());
    EXPECT_THAT(pairs(), ElementsAre(pair("alma", "apple")));
}

TEST_F(EditorTest, CancelBeforeANewTestKeepsTheTable) {
    open("full.ask");
    boxes.answerCancel();
    frm.aUjTeszt->trigger();
    EXPECT_EQ(tbl().RecordCount(), 3);
}

// Yes saves first. The first queued file choice (uj.ask) answers the save dialog and the second
// (full.ask) answers the open dialog that follows.
TEST_F(EditorTest, YesBeforeOpeningSavesFirst) {
    addPair("alma", "apple");
    boxes.answerYes();
    files.choose(path("uj.ask"));
    files.choose(path("full.ask"));
    frm.aMegnyit->trigger();
    EXPECT_THAT(readTest(path("uj.ask")), ElementsAre(pair("alma", "apple")));
    EXPECT_EQ(logic().FileName(), path("full.ask"));
    EXPECT_EQ(tbl().RecordCount(), 3);
}

// Runs twice, once with aBezar and once with Esc sent to the grid (Esc is aBezar's shortcut). The
// zero timer fires only once exec's loop is running, and exec must return with the clean editor
// hidden.
TEST_F(EditorTest, BezarAndEscEndTheModalShowing) {
    for (const bool byKey : {false, true}) {
        Tfrm_Teszt editor(windowSettings());
        QTimer::singleShot(0, &editor, [&] {
            if (byKey)
                QTest::keyClick(editor.DBGrid1, Qt::Key_Escape);
            else
                editor.aBezar->trigger();
        });
        editor.exec();
        EXPECT_FALSE(editor.isVisible()) << (byKey ? "Esc" : "aBezar");
    }
}

// ---- the save step -------------------------------------------------------------------------

TEST_F(EditorTest, SavingAnUntitledTestOverAnExistingFileAsks) {
    // An untitled save onto an existing file asks a YesNo question whose text shows the file as
    // ...\lecke.ask. No leaves the old pair in the file.
    writeTest(path("lecke.ask"), {pair("régi", "old")});
    addPair("alma", "apple");
    files.choose(path("lecke.ask"));
    boxes.answerNo();
    frm.aMentes->trigger();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, MessageBoxKind::YesNo);
    EXPECT_EQ(boxes.shown()[0].text, "A ...\\lecke.ask már létezik. Felülírjam?");
    EXPECT_EQ(boxes.shown()[0].caption, "Megerősítés");
    EXPECT_THAT(readTest(path("lecke.ask")), ElementsAre(pair("régi", "old")));

    // The name is chosen without an extension; the save dialog's default extension ask makes it
    // lecke.ask, so the same question comes again, and Yes overwrites the file.
    files.choose(path("lecke"));
    boxes.answerYes();
    frm.aMentes->trigger();
    EXPECT_THAT(readTest(path("lecke.ask")), ElementsAre(pair("alma", "apple")));
    EXPECT_EQ(frm.Panel1->text(), QStringLiteral("lecke.ask"));
}

// After opening, the current record is the first in file order (c, see 3/1 below), so aTorol
// deletes it. Saving a named test shows no box and no save dialog.
TEST_F(EditorTest, SavingANamedTestNeverAsks) {
    open("full.ask");
    frm.aTorol->trigger();
    frm.aMentes->trigger();
    EXPECT_THAT(boxes.shown(), IsEmpty());
    EXPECT_EQ(files.shown().size(), 1u); // only the open dialog
    EXPECT_THAT(readTest(path("full.ask")), ElementsAre(pair("a", "3"), pair("b", "2")));
}

// Save As to the file already open still asks about overwriting, and the dialog proposes the
// current file. No keeps the test modified.
TEST_F(EditorTest, SaveAsOfTheCurrentFileAsksAndProposesIt) {
    open("full.ask");
    files.choose(path("full.ask"));
    boxes.answerNo();
    frm.aMentesMaskent->trigger();
    EXPECT_THAT(questions(), ElementsAre("A ...\\full.ask már létezik. Felülírjam?"));
    EXPECT_EQ(files.shown().back().settings.fileName, path("full.ask"));
    EXPECT_TRUE(logic().Modified());
}

// Three pairs are typed in one aUj run. The grid sorts them on nyelv1 with ágy before Alma before
// körte, and the file receives that order, not the typing order.
TEST_F(EditorTest, SaveWritesThePairsInTheOrderTheGridShows) {
    script.then(PairDialogScript::typePair("körte", "pear"));
    script.then(PairDialogScript::typePair("Alma", "apple"));
    script.then(PairDialogScript::typePair("ágy", "bed"));
    script.then(PairDialogScript::escape());
    frm.aUj->trigger();
    saveAs("rendezett.ask");
    EXPECT_THAT(readTest(path("rendezett.ask")),
                ElementsAre(pair("ágy", "bed"), pair("Alma", "apple"), pair("körte", "pear")));
}

TEST_F(EditorTest, UjTesztKeepsTheNameAndSaveReplacesThatFileUnasked) {
    open("full.ask");
    boxes.answerNo();
    frm.aUjTeszt->trigger();
    EXPECT_EQ(tbl().RecordCount(), 0);
    EXPECT_EQ(frm.Panel1->text(), QStringLiteral("full.ask"));
    EXPECT_EQ(frm.StatusPanel0->text(), QStringLiteral("0/-1"));
    // Forgets the discard question so that only boxes shown by the save count.
    boxes.clear();
    frm.aMentes->trigger();
    EXPECT_THAT(boxes.shown(), IsEmpty());
    EXPECT_THAT(readTest(path("full.ask")), IsEmpty());
}

TEST_F(EditorTest, FileDialogsOfTheWindow) {
    open("full.ask");
    saveAs("masik.ask");
    importCsv();
    ASSERT_EQ(files.shown().size(), 3u);
    // The filter alternates description and pattern, separated by bars.
    const std::string ask = "Teszt állományok (*.ask)|*.ask|Minden file (*.*)|*.*";
    EXPECT_EQ(files.shown()[0].kind, ScriptedFileDialogs::Kind::Open);
    EXPECT_EQ(files.shown()[0].settings.filter, ask);
    EXPECT_EQ(files.shown()[1].kind, ScriptedFileDialogs::Kind::Save);
    EXPECT_EQ(files.shown()[1].settings.filter, ask);
    EXPECT_EQ(bareExtension(files.shown()[1].settings.defaultExtension), QStringLiteral("ask"));
    EXPECT_EQ(files.shown()[2].kind, ScriptedFileDialogs::Kind::Open);
    EXPECT_EQ(files.shown()[2].settings.filter, "CSV file-ok (*.csv)|*.csv|Minden file (*.*)|*.*");
    EXPECT_EQ(bareExtension(files.shown()[2].settings.defaultExtension), QStringLiteral("csv"));
    // Every file dialog must be owned by the editor window.
    for (const auto& shown : files.shown())
        EXPECT_EQ(shown.owner, &frm);
}

// ---- opening --------------------------------------------------------------------------------

TEST_F(EditorTest, OpenedPairsShowInFileOrderAtTheFirstRecord) {
    // Opening keeps file order (c, a, b), puts the first record current (3 records, record 1) and
    // searches on nyelv1.
    open("full.ask");
    EXPECT_THAT(pairs(), ElementsAre(pair("c", "1"), pair("a", "3"), pair("b", "2")));
    EXPECT_EQ(frm.StatusPanel0->text(), QStringLiteral("3/1"));
    EXPECT_EQ(logic().SearchField(), "nyelv1");
}

// A failed open reports a ProgramError and leaves the test untitled, so the next save shows the
// save dialog. That dialog is cancelled here, and the broken file stays byte for byte as it was.
TEST_F(EditorTest, FailedOpenLeavesTheTestUntitledSoSavingAsksForAName) {
    // Three good pairs, then a sorszam that is no number.
    const QByteArray broken = readAll(path("full.ask")) + "\"x\",\"rossz\",\"bad\",\r\n";
    writeAll(path("hibas.ask"), broken);
    open("hibas.ask");
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, MessageBoxKind::ProgramError);
    EXPECT_EQ(logic().FileName(), QString());
    EXPECT_EQ(frm.Panel1->text(), Nevtelen);
    EXPECT_EQ(frm.StatusPanel1->text(), QString());

    files.cancel();
    frm.aMentes->trigger();
    ASSERT_EQ(files.shown().size(), 2u);
    EXPECT_EQ(files.shown()[1].kind, ScriptedFileDialogs::Kind::Save);
    EXPECT_EQ(readAll(path("hibas.ask")), broken);
}

// A file that is no test, or breaks off in its definitions, leaves the open test as it was.
TEST_F(EditorTest, OpeningAFileThatIsNoTestKeepsTheTest) {
    openClean();
    const Pairs before = pairs();
    writeAll(path("lap.ask"), "<html><body>Karbantart\xe1s</body></html>\r\n");
    // Only the first 60 bytes are kept, so the file breaks off inside its definitions.
    writeAll(path("csonka.ask"), readAll(path("full.ask")).left(60));
    const struct {
        const char* name;
        std::string message;
    } cases[] = {
        {"lap.ask", "A fájl nem Vemba-teszt: " + toTableText(path("lap.ask")) + "."},
        {"csonka.ask", "A fájl sérült: " + toTableText(path("csonka.ask")) + "."},
    };
    for (const auto& c : cases) {
        // Cleared each round so that only this file's box is counted.
        boxes.clear();
        open(c.name);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, c.message);
        EXPECT_EQ(pairs(), before);
        EXPECT_EQ(logic().FileName(), path("full.ask"));
        EXPECT_EQ(frm.Panel1->text(), QStringLiteral("full.ask"));
    }
}

// Import adds the two CSV pairs to the three opened ones (3 + 2 = 5) and keeps the file name; the
// current record's hanyszor is 1.
TEST_F(EditorTest, ImportKeepsTheNameAndAddsPairsSorted) {
    open("full.ask");
    importCsv();
    EXPECT_EQ(frm.Panel1->text(), QStringLiteral("full.ask"));
    EXPECT_EQ(tbl().RecordCount(), 5);
    EXPECT_EQ(tbl().FieldValue("hanyszor"), TValue(std::int32_t(1)));
}

// ---- new and changed pairs -----------------------------------------------------------------

TEST_F(EditorTest, AUjFollowedByCancelChangesNothing) {
    // The Insert row is cancelled with the dialog, so the pairs, the clean flag and the Browse
    // state all come back unchanged.
    openClean();
    const Pairs before = pairs();
    script.then(PairDialogScript::escape());
    frm.aUj->trigger();
    EXPECT_EQ(pairs(), before);
    EXPECT_FALSE(logic().Modified());
    EXPECT_EQ(tbl().State(), TDataSetState::Browse);
}

// Two confirmed dialogs and a cancelled third one give two pairs, shown sorted (alma before
// zebra). Each new pair gets hanyszor 1, and sorszam and hanyszorvolt stay null.
TEST_F(EditorTest, AUjAsksForPairAfterPairUntilCancelled) {
    script.then(PairDialogScript::typePair("zebra", "zebra"));
    script.then(PairDialogScript::typePair("alma", "apple"));
    script.then(PairDialogScript::escape());
    frm.aUj->trigger();
    EXPECT_EQ(script.dialogsSeen(), 3);
    EXPECT_THAT(pairs(), ElementsAre(pair("alma", "apple"), pair("zebra", "zebra")));
    for (int row = 0; row < 2; ++row) {
        EXPECT_EQ(tbl().ValueAt(row, tbl().FieldByName("hanyszor").Index()),
                  TValue(std::int32_t(1)));
        EXPECT_TRUE(isNull(tbl().ValueAt(row, tbl().FieldByName("sorszam").Index())));
        EXPECT_TRUE(isNull(tbl().ValueAt(row, tbl().FieldByName("hanyszorvolt").Index())));
    }
}

// While the new row is in the dialog it has no record number, so the panel shows 3/-1; after the
// cancel it returns to 3/1.
TEST_F(EditorTest, PositionShowsMinusOneWhileANewPairIsInTheDialog) {
    open("full.ask");
    EXPECT_EQ(frm.StatusPanel0->text(), QStringLiteral("3/1"));
    script.then([this](Tfrm_Teszt_Szerkeszt& dialog) {
        EXPECT_EQ(frm.StatusPanel0->text(), QStringLiteral("3/-1"));
        pressKey(dialog, Qt::Key_Escape);
    });
    frm.aUj->trigger();
    EXPECT_EQ(frm.StatusPanel0->text(), QStringLiteral("3/1"));
}

// Focusing the grid while the dialog is open must not post the pending Insert row, so the table
// still has 3 records in Insert state, and the cancel drops the row.
TEST_F(EditorTest, TheGridGainingTheFocusDoesNotPostTheNewPairUnderTheDialog) {
    open("full.ask");
    script.then([this](Tfrm_Teszt_Szerkeszt& dialog) {
        frm.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&frm));
        frm.DBGrid1->setFocus();
        EXPECT_EQ(tbl().State(), TDataSetState::Insert);
        EXPECT_EQ(tbl().RecordCount(), 3);
        dialog.Button4->click();
    });
    frm.aUj->trigger();
    EXPECT_EQ(tbl().RecordCount(), 3);
}

// F2 is aSzerkeszt's shortcut. On an empty table it creates the pair, but unlike aUj it leaves
// hanyszor null.
TEST_F(EditorTest, F2OnAnEmptyTableCreatesAPairWithoutHanyszor) {
    script.then(PairDialogScript::typePair("első", "first"));
    QTest::keyClick(frm.DBGrid1, Qt::Key_F2);
    EXPECT_THAT(pairs(), ElementsAre(pair("első", "first")));
    EXPECT_TRUE(isNull(tbl().FieldValue("hanyszor")));
    EXPECT_TRUE(logic().Modified());
    EXPECT_EQ(frm.StatusPanel0->text(), QStringLiteral("1/1"));
}

// The dialog edits the current pair c / 1. The empty first text leaves nyelv1 alone, and typing 0
// into the second edit after its shown 1 gives 10.
TEST_F(EditorTest, DoubleClickEditsTheCurrentPair) {
    open("full.ask");
    script.then(PairDialogScript::typePair("", "0"));
    Q_EMIT frm.DBGrid1->dblClick();
    EXPECT_EQ(tbl().FieldValue("nyelv2"), TValue(std::string("10")));
}

// Ctrl+Del deletes at once with no box (3 → 2). The table is then emptied by aUjTeszt, with No to
// the discard question. aTorol on an empty table shows a ProgramError prefixed with the table's
// name.
TEST_F(EditorTest, TorolDeletesAtOnceAndOnAnEmptyTableReportsTheTable) {
    open("full.ask");
    QTest::keyClick(frm.DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(tbl().RecordCount(), 2);
    EXPECT_THAT(boxes.shown(), IsEmpty());

    boxes.answerNo();
    frm.aUjTeszt->trigger();
    boxes.clear();
    frm.aTorol->trigger();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, MessageBoxKind::ProgramError);
    EXPECT_EQ(boxes.shown()[0].text, "Tbl: Cannot perform this operation on an empty dataset.");
}

// A table built by DefineDrillFields has no hanyszor field, so aUj fails with that error before
// any pair dialog opens.
TEST_F(EditorTest, NewPairInAFileWithoutHanyszorStopsBeforeTheDialog) {
    TMemTable drill("Tbl");
    DefineDrillFields(drill);
    drill.Open();
    drill.SaveToFile(path("drill.ask"));
    open("drill.ask");
    frm.aUj->trigger();
    EXPECT_EQ(script.dialogsSeen(), 0);
    EXPECT_THAT(questions(), ElementsAre("Tbl: Field 'hanyszor' not found."));
}

// ---- the incremental search ----------------------------------------------------------------

struct KeyCase {
    const char* name;
    // The typed text passed to GridSearchKey.
    QString typed;
    // The expected search key, or nullopt when the text starts no search.
    std::optional<std::string> search; // table text
};

void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name;
}

class GridSearchKeys : public ::testing::TestWithParam<KeyCase> {};

// A single digit, ASCII letter or Hungarian accented letter gives its lower-case form. Any other
// character, an empty text or two characters give nullopt.
TEST_P(GridSearchKeys, LowerCaseDigitsLettersAndHungarianLettersOnly) {
    EXPECT_EQ(TesztLogic::GridSearchKey(GetParam().typed), GetParam().search);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, GridSearchKeys,
    ::testing::Values(KeyCase{"CapitalA", QStringLiteral("A"), "a"},
                      KeyCase{"SmallZ", QStringLiteral("z"), "z"},
                      KeyCase{"Digit5", QStringLiteral("5"), "5"},
                      KeyCase{"Digit0", QStringLiteral("0"), "0"},
                      KeyCase{"CapitalAAcute", QStringLiteral("Á"), "á"},
                      KeyCase{"CapitalODoubleAcute", QStringLiteral("Ő"), "ő"},
                      KeyCase{"SmallUDoubleAcute", QStringLiteral("ű"), "ű"},
                      KeyCase{"CapitalUDiaeresis", QStringLiteral("Ü"), "ü"},
                      KeyCase{"SmallIAcute", QStringLiteral("í"), "í"},
                      KeyCase{"Hyphen", QStringLiteral("-"), std::nullopt},
                      KeyCase{"Blank", QStringLiteral(" "), std::nullopt},
                      KeyCase{"ADiaeresisIsNotHungarian", QStringLiteral("ä"), std::nullopt},
                      KeyCase{"SmallSCaron", QStringLiteral("š"), std::nullopt},
                      KeyCase{"ControlCharacter", QStringLiteral("\x01"), std::nullopt},
                      KeyCase{"NoText", QString(), std::nullopt},
                      KeyCase{"TwoCharacters", QStringLiteral("ab"), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Seven pairs in the grid, sorted on nyelv1; Hungarian puts Ágnes between ablak and alma.
class SearchTest : public EditorTest {
protected:
    // The pairs are appended unsorted; the grid sorts them on nyelv1, placing Ágnes between ablak
    // and alma. The grid is given the focus so typed characters reach it.
    SearchTest() {
        for (const char* word : {"alma", "ablak", "ász", "Ágnes", "5 perc", "-os", "zebra"}) {
            tbl().Append();
            tbl().SetFieldValue("nyelv1", std::string(word));
            tbl().SetFieldValue("nyelv2", std::string(word) + "2");
            tbl().Post();
        }
        tbl().First();
        frm.DBGrid1->setFocus();
    }
    std::string current() { return tbl().FieldByName("nyelv1").AsString(); }
};

struct TypedCase {
    const char* name;
    QChar key;
    QString searchText; // the search box afterwards
    const char* current;
};

void PrintTo(const TypedCase& c, std::ostream* os) {
    *os << c.name;
}

class TypingInTheGrid : public SearchTest, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(TypingInTheGrid, StartsASearchWithTheSmallLetter) {
    // Starts from zebra so that a found match shows as a move away from it.
    tbl().Locate("nyelv1", std::string("zebra"));
    // When a key is accepted, the search box receives its small letter, the focus moves there with
    // the cursor after that letter, and the first match becomes current. A rejected key leaves the
    // focus and the record in the grid.
    typeChar(*frm.DBGrid1, GetParam().key);
    EXPECT_EQ(frm.Edit1->text(), GetParam().searchText);
    EXPECT_EQ(current(), std::string(GetParam().current));
    const bool searched = !GetParam().searchText.isEmpty();
    EXPECT_EQ(frm.focusWidget(), searched ? static_cast<QWidget*>(frm.Edit1) : frm.DBGrid1);
    if (searched) {
        EXPECT_EQ(frm.Edit1->cursorPosition(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, TypingInTheGrid,
    ::testing::Values(TypedCase{"CapitalAAcute", QChar(u'Á'), QStringLiteral("á"), "Ágnes"},
                      TypedCase{"CapitalA", QChar(u'A'), QStringLiteral("a"), "ablak"},
                      TypedCase{"Digit5", QChar(u'5'), QStringLiteral("5"), "5 perc"},
                      TypedCase{"HyphenIsLeftToTheGrid", QChar(u'-'), QString(), "zebra"},
                      TypedCase{"NothingMatches", QChar(u'q'), QStringLiteral("q"), "zebra"}),
    [](const auto& info) { return std::string(info.param.name); });

// a first finds ablak; typing lm in the search box narrows the search to alm, which finds alma.
// Down hands the focus back to the grid.
TEST_F(SearchTest, TypingOnInTheSearchBoxNarrowsTheSearch) {
    typeChar(*frm.DBGrid1, QChar(u'a'));
    EXPECT_EQ(current(), "ablak");
    typeInto(frm, "lm");
    EXPECT_EQ(frm.Edit1->text(), QStringLiteral("alm"));
    EXPECT_EQ(current(), "alma");
    pressKey(frm, Qt::Key_Down);
    EXPECT_EQ(frm.focusWidget(), frm.DBGrid1);
}

// After z found zebra, typing Z again from the grid replaces the box text with z rather than
// adding to it, and zebra is found again.
TEST_F(SearchTest, TheSameLetterTypedAgainSearchesAgain) {
    typeChar(*frm.DBGrid1, QChar(u'z'));
    EXPECT_EQ(current(), "zebra");
    tbl().First();
    frm.DBGrid1->setFocus();
    typeChar(*frm.DBGrid1, QChar(u'Z'));
    EXPECT_EQ(frm.Edit1->text(), QStringLiteral("z"));
    EXPECT_EQ(current(), "zebra");
}

// A row with null nyelv1 sorts first. Emptying the search box skips it and makes the second row,
// the first with a text, current.
TEST_F(SearchTest, EmptyingTheSearchBoxFindsTheFirstPairWithAText) {
    tbl().Insert();
    tbl().SetFieldValue("nyelv2", std::string("null"));
    tbl().Post(); // a null nyelv1 sorts first
    frm.Edit1->setText(QStringLiteral("z"));
    EXPECT_EQ(current(), "zebra");
    frm.Edit1->clear();
    const Pairs shown = pairs();
    ASSERT_EQ(shown[0].first, "");
    EXPECT_TRUE(isNull(tbl().ValueAt(0, tbl().FieldByName("nyelv1").Index())));
    EXPECT_EQ(current(), shown[1].first);
}

// Opening the drill file asks first, since the added pairs left the test modified; the answer is
// No. The table is then closed, so the search typed next fails, and the only box shown must still
// be that one question.
TEST_F(SearchTest, SearchErrorsAreIgnored) {
    TMemTable drill("Tbl");
    DefineDrillFields(drill);
    drill.Open();
    drill.SaveToFile(path("drill.ask"));
    boxes.answerNo();
    open("drill.ask");
    tbl().Close();
    frm.Edit1->setText(QStringLiteral("a"));
    EXPECT_THAT(boxes.shown(), ElementsAre(::testing::Field(&ScriptedMessageBoxes::Shown::kind,
                                                            MessageBoxKind::YesNoCancel)));
}

// ---- sorting by a title click --------------------------------------------------------------

void clickTitle(TThemeDBGrid& grid, int column) {
    // The click point is the middle of the column's header section, from its viewport position
    // plus half its width.
    QHeaderView* header = grid.horizontalHeader();
    const QPoint centre(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
    QTest::mouseMove(header->viewport(), centre);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
}

// Column 0 starts highlighted. Clicking title 1 sorts on nyelv2 (1, 2, 3), moves the highlight and
// the search to that column, and puts the focus in the search box. Typing 3 then finds a / 3 as
// record 3.
TEST_F(EditorTest, TitleClickSortsHighlightsAndSearchesThatColumn) {
    open("full.ask");
    const QColor window = frm.DBGrid1->ColumnColor(1);
    EXPECT_EQ(frm.DBGrid1->ColumnColor(0), colorFromBgr(config().KiemelesSzin));
    EXPECT_EQ(frm.DBGrid1->ColumnTitle(1), QStringLiteral("Második nyelv"));

    clickTitle(*frm.DBGrid1, 1);
    EXPECT_EQ(logic().SearchField(), "nyelv2");
    EXPECT_THAT(pairs(), ElementsAre(pair("c", "1"), pair("b", "2"), pair("a", "3")));
    EXPECT_EQ(frm.DBGrid1->ColumnColor(1), colorFromBgr(config().KiemelesSzin));
    EXPECT_EQ(frm.DBGrid1->ColumnColor(0), window);
    EXPECT_EQ(frm.focusWidget(), frm.Edit1);

    typeInto(frm, "3");
    EXPECT_EQ(tbl().FieldValue("nyelv1"), TValue(std::string("a")));
    EXPECT_EQ(frm.StatusPanel0->text(), QStringLiteral("3/3"));

    // Clicking title 0 sorts back on nyelv1; a / 3 is still current and is now record 1.
    clickTitle(*frm.DBGrid1, 0);
    EXPECT_EQ(logic().SearchField(), "nyelv1");
    EXPECT_THAT(pairs(), ElementsAre(pair("a", "3"), pair("b", "2"), pair("c", "1")));
    EXPECT_EQ(frm.StatusPanel0->text(), QStringLiteral("3/1"));
}

// ---- look -----------------------------------------------------------------------------------

struct ColumnWidthCase {
    int grid;
    int column;
};

// The cases fit half of grid width minus 40, with .5 rounded to the even integer. For example 737
// gives 697/2 = 348.5 → 348, 739 gives 349.5 → 350, 741 gives 350.5 → 350, 41 gives 0.5 → 0 and 43
// gives 1.5 → 2.
TEST(ColumnWidth, HalvesRoundToTheEvenNeighbour) {
    for (const ColumnWidthCase c : {ColumnWidthCase{737, 348},
                                    {739, 350},
                                    {740, 350},
                                    {741, 350},
                                    {744, 352},
                                    {40, 0},
                                    {41, 0},
                                    {43, 2}}) {
        EXPECT_EQ(TesztLogic::ColumnWidth(c.grid), c.column) << c.grid;
    }
}

TEST_F(EditorTest, ResizingSharesTheGridWidthBetweenTheColumns) {
    for (const int width : {737, 739}) {
        frm.resize(width, 500);
        // Lets the resize reach the grid before its width and column widths are read.
        QCoreApplication::processEvents();
        ASSERT_EQ(frm.DBGrid1->width(), width);
        EXPECT_EQ(frm.DBGrid1->columnWidth(0), TesztLogic::ColumnWidth(width));
        EXPECT_EQ(frm.DBGrid1->columnWidth(1), TesztLogic::ColumnWidth(width));
    }
    // Opening a file shows the grid anew; the columns keep their share.
    open("full.ask");
    QCoreApplication::processEvents();
    EXPECT_EQ(frm.DBGrid1->columnWidth(0), TesztLogic::ColumnWidth(739));
    EXPECT_EQ(frm.DBGrid1->columnWidth(1), TesztLogic::ColumnWidth(739));
}

TEST_F(EditorTest, WindowTextsAndTitlePanel) {
    EXPECT_EQ(frm.objectName(), QStringLiteral("frm_Teszt"));
    EXPECT_EQ(frm.windowTitle(), QStringLiteral("Teszt szerkesztése"));
    EXPECT_EQ(frm.Panel1->text(), Nevtelen);
    EXPECT_EQ(frm.Panel1->height(), 35);
    EXPECT_EQ(frm.Panel1->font().family(), QStringLiteral("Arial"));
    EXPECT_TRUE(frm.Panel1->font().bold());
    EXPECT_EQ(frm.Edit1->geometry().topLeft(), QPoint(12, 4));
    EXPECT_EQ(frm.Edit1->width(), 121);
    EXPECT_FALSE(frm.Edit1->font().bold()) << "the search box has the window's font";
    EXPECT_EQ(frm.StatusPanel0->width(), 100);
    EXPECT_EQ(frm.DBGrid1->ColumnFieldName(0), "nyelv1");
    EXPECT_EQ(frm.DBGrid1->ColumnFieldName(1), "nyelv2");
    EXPECT_EQ(frm.DBGrid1->ColumnTitle(0), QStringLiteral("Első nyelv"));
}

TEST_F(EditorTest, PlacementAndFontComeFromTheSettings) {
    // The stored placement and font size 12 are in place before the editor is built, and the size
    // is set back to 9 only after the editor has read it.
    AblakMentes(env.settingsFile(), "frm_Teszt", {30, 40, 900, 700});
    Beall().BetuMeret = 12;
    Tfrm_Teszt editor(windowSettings());
    editor.show();
    Beall().BetuMeret = 9;
    EXPECT_EQ(editor.pos(), QPoint(30, 40));
    EXPECT_EQ(editor.size(), QSize(900, 700));
    EXPECT_EQ(editor.font().pointSize(), 12);
    EXPECT_EQ(editor.Edit1->font().pointSize(), 12);
}

struct ActionCase {
    // Pointer to the Tfrm_Teszt member that holds the action, read as frm.*action.
    QAction* Tfrm_Teszt::*action;
    const char* name;
    const char* caption;
    const char* hint;
    // Index into ImageList whose picture must equal the action's icon.
    int image;
    QKeySequence shortcut;
};

// Renders a 16x16 picture in one format so that icons can be compared pixel for pixel.
QImage pictureOf(const QIcon& icon) {
    return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST_F(EditorTest, ActionsToolBarAndContextMenu) {
    const ActionCase actions[] = {
        {&Tfrm_Teszt::aUj, "aUj", "Új sor", "Új sor", 3, QKeySequence(Qt::Key_Insert)},
        {&Tfrm_Teszt::aSzerkeszt, "aSzerkeszt", "Szerkeszt", "Szerkeszt", 4,
         QKeySequence(Qt::Key_F2)},
        {&Tfrm_Teszt::aTorol, "aTorol", "Töröl", "Töröl", 5,
         QKeySequence(QStringLiteral("Ctrl+Del"))},
        {&Tfrm_Teszt::aUjTeszt, "aUjTeszt", "Új teszt", "Új teszt", 0,
         QKeySequence(QStringLiteral("Ctrl+N"))},
        {&Tfrm_Teszt::aMegnyit, "aMegnyit", "Megnyit", "Megnyit", 1,
         QKeySequence(QStringLiteral("Ctrl+O"))},
        {&Tfrm_Teszt::aMentes, "aMentes", "Mentés", "Mentés", 6,
         QKeySequence(QStringLiteral("Ctrl+S"))},
        {&Tfrm_Teszt::aMentesMaskent, "aMentesMaskent", "Másként", "Mentés másként", 7,
         QKeySequence(QStringLiteral("Shift+Ctrl+S"))},
        {&Tfrm_Teszt::aImport, "aImport", "Import", "Import", 24, QKeySequence(Qt::Key_F3)},
        {&Tfrm_Teszt::aBezar, "aBezar", "Bezár", "Bezár", 2, QKeySequence(Qt::Key_Escape)},
    };
    for (const ActionCase& a : actions) {
        const QAction* action = frm.*a.action;
        EXPECT_EQ(action->objectName(), QString::fromUtf8(a.name));
        EXPECT_EQ(action->text(), QString::fromUtf8(a.caption)) << a.name;
        EXPECT_EQ(action->toolTip(), QString::fromUtf8(a.hint)) << a.name;
        EXPECT_EQ(action->shortcut(), a.shortcut) << a.name;
        ASSERT_FALSE(action->icon().isNull()) << a.name;
        EXPECT_EQ(pictureOf(action->icon()),
                  ImageList::image(a.image).toImage().convertToFormat(QImage::Format_ARGB32))
            << a.name;
    }

    // Joins the object names in order, with - for each separator, so a whole tool bar or menu
    // compares as one string.
    auto names = [](const QList<QAction*>& list) {
        QStringList out;
        for (const QAction* action : list)
            out << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
        return out.join(QLatin1Char(' '));
    };
    EXPECT_EQ(names(frm.ToolBar1->actions()),
              QStringLiteral(
                  "aUj aSzerkeszt aTorol - aUjTeszt aMegnyit aMentes aMentesMaskent - aImport - "
                  "aBezar"));
    // The popup menu has the tool bar's actions without aImport, and with a separator between
    // aMegnyit and aMentes.
    EXPECT_EQ(names(frm.PopupMenu1->actions()),
              QStringLiteral("aUj aSzerkeszt aTorol - aUjTeszt aMegnyit - aMentes "
                             "aMentesMaskent - aBezar"));
}

// The buttons are 53 x 36 pixels at the least, all of one size, and wide enough for every
// caption in the window's font, also a larger one; the window is wide enough for all of them,
// so none ("Bezár" last) hides behind the tool bar's extension arrow.
TEST_F(EditorTest, ToolButtonsShowWholeCaptions) {
    // Each font size gets a new editor built while Beall holds that size; the size is reset to 9
    // once the editor is built.
    for (const int points : {9, 12, 14, 16}) {
        SCOPED_TRACE(points);
        Beall().BetuMeret = points;
        Tfrm_Teszt editor(windowSettings());
        editor.show();
        Beall().BetuMeret = 9;
        // The aUj button is the reference size that every other button must match.
        const auto* first =
            qobject_cast<QToolButton*>(editor.ToolBar1->widgetForAction(editor.aUj));
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        EXPECT_GE(first->width(), 53);
        EXPECT_GE(first->height(), 36);
        for (QAction* action : editor.ToolBar1->actions()) {
            const auto* button =
                qobject_cast<QToolButton*>(editor.ToolBar1->widgetForAction(action));
            // Separators have no QToolButton and are skipped.
            if (!button)
                continue;
            EXPECT_EQ(button->size(), first->size()) << action->objectName().toStdString();
            EXPECT_GE(button->width(), button->sizeHint().width())
                << action->objectName().toStdString();
            EXPECT_TRUE(button->isVisible()) << action->objectName().toStdString();
            EXPECT_LE(button->geometry().right(), editor.ToolBar1->contentsRect().right())
                << action->objectName().toStdString();
        }
        // qt_toolbar_ext_button is the object name of Qt's tool bar extension button; it stays
        // hidden only when every button fits.
        for (const QToolButton* extension :
             editor.ToolBar1->findChildren<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
            EXPECT_FALSE(extension->isVisible());
    }
}

// Typing b finds b / 2. Ctrl+Del in the search box then deletes that pair instead of editing the
// box's text.
TEST_F(EditorTest, CtrlDelInTheSearchBoxDeletesThePair) {
    open("full.ask");
    frm.Edit1->setFocus();
    typeInto(frm, "b");
    QTest::keyClick(frm.Edit1, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_THAT(pairs(), ElementsAre(pair("c", "1"), pair("a", "3")));
}

// ---- the keyboard alone ---------------------------------------------------------------------

TEST_F(EditorTest, ATestCanBeMadeFromNothingWithTheKeyboard) {
    script.then(PairDialogScript::typePair("kutya", "dog"));
    script.then(PairDialogScript::typePair("ló", "horse"));
    script.then(PairDialogScript::typePair("cica", "kitten"));
    script.then(PairDialogScript::escape());
    // Insert is aUj's shortcut; three typed pairs and the final escape make four dialogs.
    pressKey(frm, Qt::Key_Insert);
    EXPECT_EQ(script.dialogsSeen(), 4);
    // The editor is active again before the user's next key.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frm));
    // Ctrl+S on the untitled test shows the save dialog; allatok becomes allatok.ask through the
    // default extension.
    files.choose(path("allatok"));
    pressKey(frm, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(files.shown().size(), 1u);

    EXPECT_EQ(script.pendingSteps(), 0u);
    // The file holds the pairs sorted on nyelv1, not in the typing order. The save clears the
    // flag, so closing asks nothing.
    EXPECT_THAT(readTest(path("allatok.ask")),
                ElementsAre(pair("cica", "kitten"), pair("kutya", "dog"), pair("ló", "horse")));
    EXPECT_FALSE(logic().Modified());
    EXPECT_EQ(frm.Panel1->text(), QStringLiteral("allatok.ask"));
    EXPECT_TRUE(frm.close());
}

// A learner of Russian and Greek types the pairs, saves, opens the test again and drills it:
// every letter is kept on the way, in the file (UTF-8 after its mark), the grid and the card.
TEST_F(EditorTest, CyrillicAndGreekWordsTypedSavedReopenedAndDrilled) {
    script.then(PairDialogScript::typePair("привет", "szia"));
    script.then(PairDialogScript::typePair("λόγος", "szó"));
    script.then(PairDialogScript::escape());
    pressKey(frm, Qt::Key_Insert);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frm));
    files.choose(path("orosz"));
    pressKey(frm, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(script.pendingSteps(), 0u);

    const QByteArray bytes = readAll(path("orosz.ask"));
    // A test with letters the code page cannot hold is written as UTF-8 beginning with its mark,
    // and the pairs appear quoted and unchanged.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << "a test the code page cannot hold is UTF-8";
    EXPECT_TRUE(bytes.contains("\"привет\",\"szia\""));
    EXPECT_TRUE(bytes.contains("\"λόγος\",\"szó\""));

    // Opening empty.ask first, which is allowed without a question because the save left the test
    // clean, empties the table, so the pairs seen next come from orosz.ask.
    open("empty.ask");
    open("orosz.ask");
    // Sorted on nyelv1, the Greek word comes before the Cyrillic one.
    EXPECT_THAT(pairs(), ElementsAre(pair("λόγος", "szó"), pair("привет", "szia")));
    // Collects every cell text shown by the grid's model, to check that both words are displayed
    // intact.
    const QAbstractItemModel& grid = *frm.DBGrid1->model();
    QStringList shown;
    for (int row = 0; row < grid.rowCount(); ++row)
        for (int column = 0; column < grid.columnCount(); ++column)
            shown << grid.index(row, column).data().toString();
    EXPECT_TRUE(shown.contains(QStringLiteral(u"привет")));
    EXPECT_TRUE(shown.contains(QStringLiteral(u"λόγος")));

    TBeall beall;
    // A fresh TBeall and Drill open the saved file. For each of the two cards, the question must
    // be one of the typed words and the answer shown for it must be its pair.
    Drill drill(beall);
    drill.TesztMegnyitas(path("orosz.ask"), false);
    std::map<std::string, std::string> answers{{"привет", "szia"}, {"λόγος", "szó"}};
    for (int card = 0; card < 2; ++card) {
        const std::string question = drill.DBText1Text();
        ASSERT_EQ(answers.count(question), 1u) << question;
        drill.aMegnezemExecute();
        EXPECT_EQ(drill.DBText2Text(), answers[question]);
        // Erased so that the same card cannot be counted twice; at the end no word may be left and
        // Tudom must count both.
        answers.erase(question);
        drill.aEztMarTudomExecute();
    }
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(drill.Tudom(), 2);
}

} // namespace
