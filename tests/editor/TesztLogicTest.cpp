/*
 * Tests that saving a test in the editor reports every pair whose texts changed since the last
 * save, so that review cards can follow those pairs. CarryOverTest writes szavak.ask and opens it
 * through TesztLogic with prompts answered from queues; each save sends its changes to a sink that
 * records them. The parameterised cases run some edits and then one save, and compare the reported
 * list. Other tests cover repeated saves, Save As, a failed write and opening another file. They
 * also cover a real ReviewLog whose card database moves cards to new texts, stays untouched when
 * recording is off, and reports a failed carry-over once.
 */
#include "editor/TesztLogic.h"

#include "data/FieldSets.h"
#include "review/ReviewLog.h"
#include "review/Sqlite.h"
#include "support/TestFiles.h"
#include "ui/MessageBoxes.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace review {

// Defined in namespace review so that gmock matchers find it through argument-dependent lookup;
// all four texts must match.
bool operator==(const PairChange& a, const PairChange& b) {
    return std::tie(a.oldFirst, a.oldSecond, a.newFirst, a.newSecond) ==
           std::tie(b.oldFirst, b.oldSecond, b.newFirst, b.newSecond);
}

// Makes gmock failure messages show a change as old pair -> new pair instead of raw bytes.
void PrintTo(const PairChange& change, std::ostream* out) {
    *out << '(' << change.oldFirst.toStdString() << ", " << change.oldSecond.toStdString()
         << ") -> (" << change.newFirst.toStdString() << ", " << change.newSecond.toStdString()
         << ')';
}

} // namespace review

namespace {

using review::PairChange;

PairChange change(const char* oldFirst, const char* oldSecond, const char* newFirst,
                  const char* newSecond) {
    // The literals are UTF-8 source text, so fromUtf8 keeps accented words such as körte intact.
    return {QString::fromUtf8(oldFirst), QString::fromUtf8(oldSecond), QString::fromUtf8(newFirst),
            QString::fromUtf8(newSecond)};
}

// The editor's questions answered from lists: the file dialogs take the next path, the pair
// dialog types the next texts; nothing left cancels. Every question is answered Yes.
class ListedPrompts final : public TesztPrompts {
public:
    // A Yes to every three-way question means that any "save first?" is answered by saving, as the
    // test at the end relies on.
    int IgenNemMegse(std::string_view, std::string_view) override { return IDYES; }
    bool IgenNem(std::string_view, std::string_view) override { return true; }
    bool OpenDialog(FileDialogSettings& dialog) override { return choose(dialog); }
    bool SaveDialog(FileDialogSettings& dialog) override { return choose(dialog); }
    // With no queued pair this acts as a cancelled dialog. Otherwise it writes the next texts into
    // the current record and confirms.
    bool ParSzerkesztes(TMemTable& table) override {
        if (pairs.empty())
            return false;
        table.SetFieldValue("nyelv1", std::string(pairs.front().first));
        table.SetFieldValue("nyelv2", std::string(pairs.front().second));
        pairs.pop_front();
        return true;
    }

    std::deque<QString> paths;
    std::deque<std::pair<std::string, std::string>> pairs; // UTF-8

private:
    // Hands the next queued path to the dialog; an empty queue means the dialog was cancelled.
    bool choose(FileDialogSettings& dialog) {
        if (paths.empty())
            return false;
        dialog.fileName = paths.front();
        paths.pop_front();
        return true;
    }
};

class RecordingSink final : public review::PairChangeSink {
public:
    // Each call becomes one entry, so the cases can tell no call at all from a call with an empty
    // list.
    void pairsChanged(const std::vector<PairChange>& changes) override { saves.push_back(changes); }
    std::vector<std::vector<PairChange>> saves;
};

// szavak.ask with three pairs, opened in the editor (sorted: alma, körte, szilva), whose saves
// report to a recording sink.
class CarryOverTest : public ::testing::Test {
public:
    CarryOverTest() {
        // The file is written before open(), which takes its path from the prompts queue.
        writePairs(path("szavak.ask"), {{"alma", "apple"}, {"körte", "pear"}, {"szilva", "plum"}});
        logic.setPairChangeSink(&sink);
        open("szavak.ask");
    }

    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

    static void writePairs(const QString& file,
                           const std::vector<std::pair<std::string, std::string>>& pairs) {
        TMemTable table;
        DefineEditorFields(table);
        table.Open();
        for (const auto& [first, second] : pairs) {
            table.Append();
            table.SetFieldValue("nyelv1", std::string(first));
            table.SetFieldValue("nyelv2", std::string(second));
            table.SetFieldValue("hanyszor", std::int32_t(1));
            table.Post();
        }
        table.SaveToFile(file);
    }

    void open(const char* name) {
        prompts.paths.push_back(path(name));
        logic.aMegnyitExecute();
    }
    void select(const char* first) {
        // A failed ASSERT here returns only from this helper, and the calling test goes on.
        ASSERT_TRUE(logic.Tbl().Locate("nyelv1", std::string(first))) << first;
    }
    // The pair dialog on the pair whose first text is given, confirmed with the new texts.
    void edit(const char* first, const char* newFirst, const char* newSecond) {
        select(first);
        prompts.pairs.emplace_back(newFirst, newSecond);
        // The pair dialog's new texts come from the prompts' pair queue.
        logic.aSzerkesztExecute();
    }
    void add(const char* first, const char* second) {
        prompts.pairs.emplace_back(first, second);
        // Queues the texts first, because aUjExecute takes them from the dialog.
        logic.aUjExecute();
    }
    void remove(const char* first) {
        select(first);
        // Any question the delete asks is answered Yes by the prompts.
        logic.aTorolExecute();
    }
    void saveAs(const char* name) {
        prompts.paths.push_back(path(name));
        logic.aMentesMaskentExecute();
    }

    // Members are built in declaration order: dir comes first and is destroyed last, and prompts
    // and sink exist before logic, which holds prompts by reference.
    QTemporaryDir dir;
    ListedPrompts prompts;
    RecordingSink sink;
    TesztLogic logic{prompts};
};

struct EditCase {
    const char* name;
    std::function<void(CarryOverTest&)> edits;
    std::vector<PairChange> expected;
};

class CarryOverCases : public CarryOverTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(CarryOverCases, ASaveReportsThePairsItChanged) {
    GetParam().edits(*this);
    logic.aMentesExecute();
    // After a successful save, the editor holds no unsaved changes.
    EXPECT_FALSE(logic.Modified());
    // When nothing changed, the sink must not be called at all, not even with an empty list.
    if (GetParam().expected.empty())
        EXPECT_THAT(sink.saves, IsEmpty());
    else
        EXPECT_THAT(sink.saves, ElementsAre(ElementsAreArray(GetParam().expected)));
}

const EditCase EditCases[] = {
    {"SecondText",
     [](CarryOverTest& t) { t.edit("alma", "alma", "apfel"); },
     {change("alma", "apple", "alma", "apfel")}},
    {"FirstTextMovesThePairInTheSortedTable",
     [](CarryOverTest& t) { t.edit("alma", "zöld alma", "apple"); },
     {change("alma", "apple", "zöld alma", "apple")}},
    {"EditedTwiceFromTheTextsOfTheFile",
     [](CarryOverTest& t) {
         t.edit("körte", "körte", "pearr");
         // The report runs from the file's texts to the latest ones; the intermediate pearr is
         // never reported.
         t.edit("körte", "körtefa", "pear tree");
     },
     {change("körte", "pear", "körtefa", "pear tree")}},
    {"ThroughASortOnTheOtherColumnAndANewPair",
     [](CarryOverTest& t) {
         t.edit("szilva", "szilva", "prune");
         t.add("barack", "apricot");
         // The new pair and the sort on nyelv2 add nothing to the report beyond szilva's own
         // change.
         t.logic.TitleClick("nyelv2");
     },
     {change("szilva", "plum", "szilva", "prune")}},
    {"SeveralPairsInTheirOrder",
     [](CarryOverTest& t) {
         t.edit("szilva", "szilva", "prune");
         // alma is reported first, although it was edited second.
         t.edit("alma", "alma", "apfel");
     },
     {change("alma", "apple", "alma", "apfel"), change("szilva", "plum", "szilva", "prune")}},
    {"EditedBack",
     [](CarryOverTest& t) {
         t.edit("alma", "alma", "apfel");
         // Returning to the file's texts cancels the change.
         t.edit("alma", "alma", "apple");
     },
     {}},
    {"OnlySurroundingSpaces", [](CarryOverTest& t) { t.edit("alma", " alma", "apple  "); }, {}},
    {"CancelledDialog",
     [](CarryOverTest& t) {
         t.select("alma");
         // No pair is queued, so the dialog is cancelled.
         t.logic.aSzerkesztExecute();
     },
     {}},
    {"NewAndDeletedPairs",
     [](CarryOverTest& t) {
         t.add("dió", "nut");
         // A pair that was not in the saved file, or a deleted one, gives no change.
         t.remove("körte");
     },
     {}},
    {"EditedThenDeleted",
     [](CarryOverTest& t) {
         t.edit("alma", "alma", "apfel");
         // A pair that is deleted after its edit reports nothing.
         t.remove("alma");
     },
     {}},
    {"EditedImportedPair",
     [](CarryOverTest& t) {
         writeAll(t.path("uj.csv"), "nyelv1;nyelv2\r\nbarack;apricott\r\n");
         t.prompts.paths.push_back(t.path("uj.csv"));
         t.logic.aImportExecute();
         // The imported pair was never in the saved file, so its edit is not a change.
         t.edit("barack", "barack", "apricot");
     },
     {}},
    {"EditedNewPair",
     [](CarryOverTest& t) {
         t.add("dió", "nutt");
         // The edited pair was new since the last save, so it reports nothing.
         t.edit("dió", "dió", "nut");
     },
     {}},
    // körte's old texts are still in the test (szilva took them): its cards stay with them.
    {"OldTextsStillInTheTest",
     [](CarryOverTest& t) {
         // körte becomes körte/pears, and szilva then takes körte/pear, so the file's körte/pear
         // texts remain in the test and only szilva's change is reported.
         t.edit("körte", "körte", "pears");
         t.edit("szilva", "körte", "pear");
     },
     {change("szilva", "plum", "körte", "pear")}},
};

INSTANTIATE_TEST_SUITE_P(Editor, CarryOverCases, ::testing::ValuesIn(EditCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CarryOverTest, EachSaveReportsTheChangesSinceTheLastOne) {
    edit("alma", "alma", "apfel");
    logic.aMentesExecute();
    // The second save finds nothing new, so three saves give only two reports.
    logic.aMentesExecute();
    edit("alma", "alma", "Apfel");
    logic.aMentesExecute();
    // The second report starts from apfel, the texts of the previous save.
    EXPECT_THAT(sink.saves, ElementsAre(ElementsAre(change("alma", "apple", "alma", "apfel")),
                                        ElementsAre(change("alma", "apfel", "alma", "Apfel"))));
}

// The old file keeps its texts, and their cards stay with them; the new file is the one the
// next save changes.
TEST_F(CarryOverTest, SavingIntoAnotherFileLeavesTheCardsToTheOldOne) {
    edit("alma", "alma", "apfel");
    // Save As reports nothing, not even the alma edit made before it.
    saveAs("masik.ask");
    EXPECT_THAT(sink.saves, IsEmpty());
    edit("körte", "körte", "Birne");
    logic.aMentesExecute();
    // The next save into masik.ask reports only the change made after the Save As.
    EXPECT_THAT(sink.saves, ElementsAre(ElementsAre(change("körte", "pear", "körte", "Birne"))));
}

TEST_F(CarryOverTest, AFailedSaveReportsNothingAndTheNextOneDoes) {
    edit("alma", "alma", "apfel");
    // The file's place is taken by a folder: the test cannot be written there.
    ASSERT_TRUE(QFile::remove(path("szavak.ask")));
    // A folder in place of the file makes the write fail.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("szavak.ask")));
    EXPECT_ANY_THROW(logic.aMentesExecute());
    // The failed save leaves the edits unsaved and reports nothing.
    EXPECT_TRUE(logic.Modified());
    EXPECT_THAT(sink.saves, IsEmpty());
    ASSERT_TRUE(QDir(dir.path()).rmdir(QStringLiteral("szavak.ask")));
    logic.aMentesExecute();
    // Once the folder is gone, the next save reports the edit that the failed save kept.
    EXPECT_THAT(sink.saves, ElementsAre(ElementsAre(change("alma", "apple", "alma", "apfel"))));
}

TEST_F(CarryOverTest, OpeningAnotherTestForgetsTheEdits) {
    writePairs(path("masik.ask"), {{"alma", "apple"}});
    edit("alma", "alma", "apfel");
    prompts.paths.push_back(path("masik.ask"));
    // The save first prompt is answered Yes, so szavak.ask is saved and its change reported before
    // masik.ask opens.
    logic.aMegnyitExecute(); // saves szavak.ask first (Yes): reported
    edit("alma", "alma", "Apfel");
    logic.aMentesExecute();
    // The second report starts from masik.ask's apple, not from the apfel of the other file.
    EXPECT_THAT(sink.saves, ElementsAre(ElementsAre(change("alma", "apple", "alma", "apfel")),
                                        ElementsAre(change("alma", "apple", "alma", "Apfel"))));
}

// ---- with the review log -----------------------------------------------------------------

constexpr qint64 Noon = 1772449200000; // 2026-03-02 11:00 UTC

review::Answer answer(const QString& question, const QString& expected,
                      review::Direction direction) {
    // A Good answer shown two seconds before Noon in card mode, filed under one fixed test path.
    review::Answer a;
    a.question = question;
    a.answer = expected;
    a.direction = direction;
    a.testFile = QStringLiteral("/tests/szavak.ask");
    a.rating = review::Rating::Good;
    a.shownAtMs = Noon - 2000;
    a.answeredAtMs = Noon;
    a.mode = QStringLiteral("card");
    return a;
}

class CarryOverLogTest : public CarryOverTest {
protected:
    QString database() const { return path("Vemba.db"); }
    // One answer in each direction gives the database one card for each direction.
    void answerBothWays(review::ReviewLog& log) {
        log.record(
            answer(QStringLiteral("alma"), QStringLiteral("apple"), review::Direction::AskFirst));
        log.record(
            answer(QStringLiteral("apple"), QStringLiteral("alma"), review::Direction::AskSecond));
    }
    QStringList told;
    // Collects every notice that the log passes to the user.
    review::ReviewLog::Notice notice = [this](const QString& message) { told << message; };
};

TEST_F(CarryOverLogTest, TheCardsFollowTheEditedPairBothWays) {
    review::ReviewLog log(database(), review::ReviewSettings{}, notice);
    answerBothWays(log);
    logic.setPairChangeSink(&log);
    edit("alma", "alma", "apfel");
    logic.aMentesExecute();
    review::ReviewDb& db = *log.database();
    const auto first =
        db.findCard(QStringLiteral("alma"), QStringLiteral("apfel"), review::Direction::AskFirst);
    const auto second =
        db.findCard(QStringLiteral("apfel"), QStringLiteral("alma"), review::Direction::AskSecond);
    // Both cards now carry the new texts and keep their single repetition.
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->state.reps, 1);
    EXPECT_EQ(second->state.reps, 1);
    EXPECT_FALSE(
        db.findCard(QStringLiteral("alma"), QStringLiteral("apple"), review::Direction::AskFirst));
    // The cards were moved rather than copied, since the old card is gone and only two remain.
    EXPECT_EQ(db.cards().size(), 2u);
    EXPECT_THAT(told, IsEmpty());
}

TEST_F(CarryOverLogTest, RecordingOffTouchesNoDatabase) {
    review::ReviewSettings off;
    off.recording = false;
    review::ReviewLog log(database(), off, notice);
    logic.setPairChangeSink(&log);
    edit("alma", "alma", "apfel");
    logic.aMentesExecute();
    EXPECT_FALSE(logic.Modified());
    // With recording off, not even the database file is created.
    EXPECT_FALSE(QFileInfo::exists(database()));
    EXPECT_THAT(told, IsEmpty());
}

// The test is saved all the same; the failure is told once however many saves meet it.
TEST_F(CarryOverLogTest, AFailedCarryOverIsToldOnceAndTheSaveStands) {
    review::ReviewLog log(database(), review::ReviewSettings{}, notice);
    answerBothWays(log);
    logic.setPairChangeSink(&log);
    {
        // The scope closes this second connection before the edits. Renaming the cards table makes
        // every later carry-over fail.
        sqlite::Database other(database(), false);
        other.exec("ALTER TABLE cards RENAME TO cards_elsewhere");
    }
    edit("alma", "alma", "apfel");
    logic.aMentesExecute();
    edit("körte", "körte", "Birne");
    logic.aMentesExecute();
    EXPECT_FALSE(logic.Modified());
    TMemTable saved;
    DefineEditorFields(saved);
    saved.Open();
    // The reloaded file shows that the second save was written despite the failure.
    saved.LoadFromFile(path("szavak.ask"));
    ASSERT_TRUE(saved.Locate("nyelv1", "körte"));
    EXPECT_EQ(saved.FieldValue("nyelv2"), TValue("Birne"));
    // Two failing saves give one notice.
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(QStringLiteral("nem tudtam átvinni"))) << told[0].toStdString();
}

} // namespace
