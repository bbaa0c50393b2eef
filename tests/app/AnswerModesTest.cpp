/*
 * Drives the main window by keyboard in the answer mode that the ini's Answer/Mode value selects.
 * Going by what the tests check, "1" is typed answers, "2" is numbered choices and "0" is the card
 * mode with no answer panel. Each test calls start first: it writes the ini, sets up the
 * configuration in a temporary folder, and builds a window whose drill hands answers to a
 * RecordingSink. start then saves the pairs as a test file and opens it through the scripted file
 * dialog and Ctrl+O. Tests then read widgets by object name and compare the sink's answers with
 * what they expect.
 */
#include "app/Config.h"
#include "app/MainWindow.h"
#include "data/FieldSets.h"
#include "data/MemTable.h"
#include "review/Answer.h"
#include "support/TestFiles.h"
#include "ui/ScriptedDialogs.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace {

// Test literals hold accented, Cyrillic and Greek text, so they are turned into QString the same
// way before being compared with label texts.
QString u(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Types the text as a keyboard would; a key beyond ASCII is named by its capital letter.
void typeText(QWidget* widget, const QString& text) {
    // ASCII characters go through keyClick. Any other character is sent with the key code of its
    // upper-case form and carries the character itself as the event text, so 'ö' arrives as the
    // key for 'Ö' with the text "ö".
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(widget, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key(c.toUpper().unicode()), QString(c),
                                Qt::NoModifier);
    }
}

// Keeps every answer in arrival order, so a test can check that one Enter added exactly one entry
// and then read it from the back.
class RecordingSink : public review::AnswerSink {
public:
    void record(const review::Answer& answer) override { answers.push_back(answer); }
    std::vector<review::Answer> answers;
};

// Each pair asks nyelv1; the plan says what the learner types for it.
struct Plan {
    const char* question;
    const char* answer;
    const char* typed;
    const char* verdict; // the words the card shows
    // Pressed only when the verdict allows it; the recorded answer then carries override set and
    // is rated by the plan's rating instead of the verdict's.
    bool accept;         // Ctrl+Enter after the verdict
    review::Rating rating;
    // Whether the final Enter takes the pair out of the drill, which raises Label5 by one and
    // lowers Label6 by one.
    bool leaves;
};

class AnswerModesTest : public ::testing::Test {
protected:
    // The ini is written before initConfig so the configuration reads this mode; its lines end in
    // CRLF. Every test must call this first, because the window, the sink hookup and the open test
    // all come from here.
    void start(const char* mode, const std::vector<std::pair<const char*, const char*>>& pairs) {
        ASSERT_TRUE(dir.isValid());
        writeAll(dir.filePath(QStringLiteral("Vemba.ini")),
                 QByteArray("[Answer]\r\nMode=") + mode + "\r\n");
        initConfig(dir.filePath(QStringLiteral("vemba")), TRect{0, 0, 1920, 1080});
        window = std::make_unique<Tfrm_Main>();
        window->setSplash({});
        // The sink is a member declared before window, so the window and its drill are destroyed
        // before the sink they point to.
        window->drill().setAnswerSink(&sink);
        window->show();
        window->activateWindow();
        // Later key events go to the focus widget, or to the window if none has focus, so the
        // window has to be active before any key is sent.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

        // The pairs get no sorszam value, so the order the drill shows comes only from its own
        // shuffle.
        TMemTable table("Tbl");
        DefineDrillFields(table);
        table.Open();
        for (const auto& [nyelv1, nyelv2] : pairs) {
            table.Append();
            table.SetFieldValue("nyelv1", std::string(nyelv1));
            table.SetFieldValue("nyelv2", std::string(nyelv2));
            table.Post();
        }
        const QString path = dir.filePath(QStringLiteral("t.ask"));
        table.SaveToFile(path);
        // Queues the path that the file dialog opened by Ctrl+O will return; it has to be queued
        // before the key is sent.
        dialogs.choose(path);
        key(Qt::Key_O, Qt::ControlModifier);
    }

    // Falls back to the window when nothing has focus, so shortcuts such as F2 and F4 still reach
    // the main window.
    QWidget* keyTarget() const {
        QWidget* focus = QApplication::focusWidget();
        return focus != nullptr ? focus : window.get();
    }
    void key(Qt::Key which, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(keyTarget(), which, modifiers);
    }
    // An object that is missing records a test failure that names it; the null result is still
    // returned to the caller.
    template <typename T = QLabel>
    T* child(const char* name) const {
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QString text(const char* label) const { return child(label)->text(); }

    // Members are destroyed in reverse order: window goes first, then the sink, the scripted
    // dialogs and message boxes it used, and finally the temporary folder holding the ini and the
    // test file.
    QTemporaryDir dir;
    ScriptedMessageBoxes boxes;
    ScriptedFileDialogs dialogs;
    RecordingSink sink;
    std::unique_ptr<Tfrm_Main> window;
};

// The plans cover an exact match that differs only in letter case, including Cyrillic case, a
// missing accent in Latin and Greek, one dropped letter, a wrong word that stays, and a wrong
// answer accepted by Ctrl+Enter, which is then rated Good.
TEST_F(AnswerModesTest, TypedAnswersByKeyboard) {
    const Plan plans[] = {
        {"alma", "apple", "Apple", "Pontos", false, review::Rating::Good, true},
        {"körte", "körte fa", "korte fa", "Ékezethiba", false, review::Rating::Hard, true},
        {"eper", "strawberry", "strawbery", "Elírás", false, review::Rating::Hard, true},
        {"szilva", "plum", "pear", "Hibás", false, review::Rating::Again, false},
        {"dió", "walnut", "wlanut x", "Hibás", true, review::Rating::Good, true},
        {"kutya", "собака", "Собака", "Pontos", false, review::Rating::Good, true},
        {"szó", "λόγος", "λογος", "Ékezethiba", false, review::Rating::Hard, true},
    };
    // pairs is the input for the test file; planOf finds each plan again by the question the card
    // shows.
    std::vector<std::pair<const char*, const char*>> pairs;
    std::map<QString, const Plan*> planOf;
    for (const Plan& plan : plans) {
        pairs.emplace_back(plan.question, plan.answer);
        planOf[u(plan.question)] = &plan;
    }
    start("1", pairs);
    auto* box = child<QLineEdit>("ValaszEdit");
    ASSERT_TRUE(box->isVisible());
    EXPECT_FALSE(child("Image1")->isVisible());

    int known = 0;
    std::set<QString> asked;
    // A wrong pair stays in the drill and can come back before every question has been seen, so
    // the loop counts distinct questions rather than cards.
    while (asked.size() < std::size(plans)) {
        const QString question = text("DBText1");
        ASSERT_EQ(planOf.count(question), 1u) << question.toStdString();
        const Plan& plan = *planOf[question];
        SCOPED_TRACE(plan.question);
        if (!asked.insert(question).second) {
            key(Qt::Key_F4); // the wrong pair came again; it was tested already
            continue;
        }
        // Each new card puts the focus in an empty answer box, which is why typeText can go
        // straight to the box.
        ASSERT_EQ(QApplication::focusWidget(), box);
        EXPECT_TRUE(box->text().isEmpty());
        typeText(box, u(plan.typed));
        key(Qt::Key_Return);
        EXPECT_TRUE(text("VerdictLabel").contains(u(plan.verdict)))
            << text("VerdictLabel").toStdString();
        EXPECT_TRUE(text("ExpectedLabel").contains(u(plan.answer)));
        // Only verdicts other than Pontos show the comparison and let the learner accept the
        // answer anyway.
        EXPECT_EQ(child("ComparisonLabel")->isVisible(), std::string(plan.verdict) != "Pontos");
        EXPECT_EQ(window->action("aElfogadom")->isEnabled(), std::string(plan.verdict) != "Pontos");
        EXPECT_TRUE(box->isReadOnly());
        EXPECT_EQ(text("Label5"), QString::number(known)) << "nothing leaves before Enter";
        if (plan.accept) {
            key(Qt::Key_Return, Qt::ControlModifier);
            EXPECT_TRUE(text("VerdictLabel").contains(u("elfogadva")));
            EXPECT_FALSE(window->action("aElfogadom")->isEnabled());
        }
        // The count is taken after any Ctrl+Enter, so the check below shows that only the plain
        // Enter hands the answer over, exactly once.
        const std::size_t recorded = sink.answers.size();
        key(Qt::Key_Return);
        known += plan.leaves ? 1 : 0;
        EXPECT_EQ(text("Label5"), QString::number(known));
        // Label6 is the number of pairs still to learn: after three pairs have left, it reads 7 −
        // 3 = 4.
        EXPECT_EQ(text("Label6"), QString::number(int(std::size(plans)) - known));
        ASSERT_EQ(sink.answers.size(), recorded + 1);
        const review::Answer& answer = sink.answers.back();
        EXPECT_EQ(answer.question, u(plan.question));
        EXPECT_EQ(answer.answer, u(plan.answer));
        EXPECT_EQ(answer.direction, review::Direction::AskFirst);
        EXPECT_EQ(answer.rating, plan.rating);
        EXPECT_EQ(answer.mode, QStringLiteral("typed"));
        EXPECT_EQ(answer.override, plan.accept);
        EXPECT_LE(answer.shownAtMs, answer.answeredAtMs);
    }
    // Only the wrong pair is left, and the card commands still work on it: F2 takes it.
    EXPECT_EQ(text("DBText1"), u("szilva"));
    key(Qt::Key_F2);
    EXPECT_EQ(text("Label6"), QStringLiteral("0"));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "Készen vagyunk....");
}

// "pear" and "Pear!" become equal once lower-cased and stripped of '!', so at most one of them may
// be among the options at a time.
TEST_F(AnswerModesTest, ChoiceByNumberKeys) {
    start("2", {{"alma", "apple"},
                {"körte", "pear"},
                {"szilva", "plum"},
                {"eper", "Pear!"},
                {"dió", "walnut"}});
    const Drill& drill = window->drill();
    const std::set<QString> answers = {u("apple"), u("pear"), u("plum"), u("Pear!"), u("walnut")};
    const std::map<QString, QString> answerOf = {{u("alma"), u("apple")},
                                                 {u("körte"), u("pear")},
                                                 {u("szilva"), u("plum")},
                                                 {u("eper"), u("Pear!")},
                                                 {u("dió"), u("walnut")}};
    EXPECT_FALSE(child<QLineEdit>("ValaszEdit")->isVisible());

    // Options: the right answer and others of the answer side, distinct after normalisation.
    const std::vector<QString> options = drill.Options();
    ASSERT_GE(options.size(), 2u);
    ASSERT_LE(options.size(), 4u);
    const QString right = answerOf.at(text("DBText1"));
    EXPECT_EQ(options[static_cast<std::size_t>(drill.RightOption())], right);
    std::set<QString> normal;
    for (const QString& option : options) {
        EXPECT_EQ(answers.count(option), 1u) << option.toStdString();
        // insert returns false for a duplicate, so this fails when two options differ only in case
        // or in a '!'.
        EXPECT_TRUE(normal.insert(option.toLower().remove(QLatin1Char('!'))).second);
    }
    // Buttons are named OptionButton1 upwards, and each caption starts with the number whose key
    // chooses it.
    for (std::size_t i = 0; i < options.size(); ++i) {
        auto* button = window->findChild<QPushButton*>(QStringLiteral("OptionButton%1").arg(i + 1));
        EXPECT_TRUE(button->isVisible());
        EXPECT_TRUE(button->text().startsWith(QString::number(i + 1)))
            << button->text().toStdString();
    }

    // A wrong choice by its number key: marked, the pair stays, Enter moves on.
    const int wrong = drill.RightOption() == 0 ? 1 : 0;
    // Qt's digit key codes follow one another, so Key_1 + i is the key for option i + 1.
    key(static_cast<Qt::Key>(Qt::Key_1 + wrong));
    EXPECT_EQ(drill.ChosenOption(), wrong);
    EXPECT_TRUE(window->findChild<QPushButton*>(QStringLiteral("OptionButton%1").arg(wrong + 1))
                    ->text()
                    .contains(u("✗")));
    EXPECT_TRUE(
        window
            ->findChild<QPushButton*>(QStringLiteral("OptionButton%1").arg(drill.RightOption() + 1))
            ->text()
            .contains(u("✓")));
    EXPECT_TRUE(text("VerdictLabel").contains(u("Hibás")));
    // A wrong choice records its answer at once, rated Again, and the pair stays, so all five are
    // still left. Enter then moves to another card and resets the choice to -1.
    EXPECT_EQ(text("Label6"), QStringLiteral("5"));
    ASSERT_EQ(sink.answers.size(), 1u);
    EXPECT_EQ(sink.answers[0].rating, review::Rating::Again);
    EXPECT_EQ(sink.answers[0].mode, QStringLiteral("choice"));
    EXPECT_EQ(sink.answers[0].answer, right);
    const QString first = text("DBText1");
    key(Qt::Key_Return);
    EXPECT_NE(text("DBText1"), first);
    EXPECT_EQ(drill.ChosenOption(), -1);

    // The right choice leaves the drill at once.
    key(static_cast<Qt::Key>(Qt::Key_1 + drill.RightOption()));
    EXPECT_EQ(text("Label5"), QStringLiteral("1"));
    EXPECT_EQ(text("Label6"), QStringLiteral("4"));
    ASSERT_EQ(sink.answers.size(), 2u);
    EXPECT_EQ(sink.answers[1].rating, review::Rating::Good);
    EXPECT_EQ(sink.answers[1].override, false);

    // To the last pair, options still come from the pairs that left.
    while (drill.Tudom() < 4)
        key(static_cast<Qt::Key>(Qt::Key_1 + drill.RightOption()));
    EXPECT_GE(drill.Options().size(), 2u);
    key(static_cast<Qt::Key>(Qt::Key_1 + drill.RightOption()));
    EXPECT_EQ(text("Label6"), QStringLiteral("0"));
    EXPECT_EQ(boxes.shown().size(), 1u);
}

// The mode applies from the next card; the mode and the switches are stored on closing.
TEST_F(AnswerModesTest, SettingsApplyFromTheNextCardAndAreStored) {
    start("0", {{"alma", "apple"}, {"eper", "strawberry"}});
    EXPECT_FALSE(child<QWidget>("ValaszPanel")->isVisible());
    child<QRadioButton>("Valaszadas1")->click();
    child<QCheckBox>("EkezetNelkul")->click();
    EXPECT_EQ(window->drill().CardMode(), Drill::Kartya);
    EXPECT_FALSE(child<QLineEdit>("ValaszEdit")->isVisible());
    key(Qt::Key_F4);
    EXPECT_EQ(window->drill().CardMode(), Drill::Begepeles);
    EXPECT_TRUE(child<QLineEdit>("ValaszEdit")->isVisible());
    EXPECT_TRUE(window->drill().CheckOptions().ignoreAccents);
    // Closing the window writes the chosen mode and both switches back to the ini that start
    // created.
    window->close();
    const QByteArray ini = readAll(dir.filePath(QStringLiteral("Vemba.ini")));
    EXPECT_TRUE(ini.contains("Mode=1")) << ini.toStdString();
    EXPECT_TRUE(ini.contains("IgnoreAccents=1"));
    EXPECT_TRUE(ini.contains("CaseSensitive=0"));
}

} // namespace
