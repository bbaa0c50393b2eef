/*
 * Drives the main window through read-aloud scenarios and checks what a recording speaker was
 * asked to say. The fixture writes a settings file into a temporary folder, sets up the
 * configuration, and then builds the window with the recording speaker and an in-memory store of
 * each test file's languages. Subclasses set the settings text in their constructors, which run
 * before SetUp. Each test writes a three-card drill file, opens it, presses keys, and compares the
 * recorded text, language and rate.
 */
#include "app/Config.h"
#include "app/DrillSpeech.h"
#include "app/MainWindow.h"
#include "data/FieldSets.h"
#include "data/MemTable.h"
#include "platform/PrivateProfile.h"
#include "speech/RecordingSpeaker.h"
#include "support/RecordingOpener.h"
#include "support/TestFiles.h"
#include "ui/ScriptedDialogs.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Said = speech::RecordingSpeaker::Said;
using speech::SpeakerState;

// Converts UTF-8 literals that hold accented expected texts into QString.
QString u(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Hungarian first, English second: the guess tells both sides.
const std::vector<std::pair<const char*, const char*>> Pairs = {
    {"kő", "the stone"}, {"tűz", "the fire"}, {"víz", "the water"}};

} // namespace

namespace speech {
// Lets gtest print a recorded utterance as quoted text, language and rate when a comparison of
// recorded lists fails. It lives in the speech namespace so argument-dependent lookup finds it.
void PrintTo(const RecordingSpeaker::Said& said, std::ostream* out) {
    *out << "\"" << said.text.toStdString() << "\" " << said.language.toStdString() << " "
         << said.rate;
}
} // namespace speech

namespace {

// Builds the expected record of a Hungarian utterance. Rate 0 is what runs without a Speed setting
// record, while Speed=-5 records -0.5.
Said hu(const QString& text, double rate = 0) {
    return {text, QStringLiteral("hu"), rate};
}
// English counterpart of hu, for the answer side of the cards.
Said en(const QString& text, double rate = 0) {
    return {text, QStringLiteral("en"), rate};
}

// The main window in a portable installation inside a temporary folder, reading through a
// recording speaker and keeping the languages in memory.
class SpeechTest : public ::testing::Test {
protected:
    // The settings file is written before the configuration is set up and the window is built.
    // That way, whatever iniText a subclass chose is in place when they start; the base fixture's
    // iniText is empty.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        writeAll(iniPath(), iniText);
        initConfig(dir.filePath(QStringLiteral("vemba")), TRect{0, 0, 1920, 1080});
        window = std::make_unique<Tfrm_Main>(std::make_shared<RecordingOpener>(), speaker, store);
        window->setSplash({});
    }

    QString iniPath() const { return dir.filePath(QStringLiteral("Vemba.ini")); }

    // Saves a drill table with one record per entry of Pairs, Hungarian in nyelv1 and English in
    // nyelv2, and returns its path in the temporary folder. Passing another name gives a separate
    // file, as the stored-language test needs.
    QString writeTest(const char* name = "szavak.ask") {
        TMemTable table("Tbl");
        DefineDrillFields(table);
        table.Open();
        for (const auto& [first, second] : Pairs) {
            table.Append();
            table.SetFieldValue("nyelv1", std::string(first));
            table.SetFieldValue("nyelv2", std::string(second));
            table.Post();
        }
        const QString path = dir.filePath(QString::fromLatin1(name));
        table.SaveToFile(path);
        return path;
    }

    // QTest key clicks reach the window only while it is active, so this waits for activation and
    // aborts the calling test if it never comes.
    void showActive() {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // Opens the test as the command line does, the window shown and active for the keys.
    void open(const QString& path) {
        // The window is shown only once; reopening a file later reuses it as it stands.
        if (!window->isVisible())
            showActive();
        window->openTest(path);
        // Processes pending events so that anything posted while opening has run before the test
        // inspects the speaker.
        QCoreApplication::processEvents();
    }

    // Each key is followed by event processing, so the command's effects are in place before the
    // next assertion.
    void key(Qt::Key which) {
        QTest::keyClick(window.get(), which);
        QCoreApplication::processEvents();
    }

    // DBText1 and DBText2 show the card's question and answer; expected utterances are built from
    // their current text.
    QString question() const {
        return window->findChild<QLabel*>(QStringLiteral("DBText1"))->text();
    }
    QString answer() const { return window->findChild<QLabel*>(QStringLiteral("DBText2"))->text(); }
    QAction* felolvas() const { return window->action("aFelolvas"); }

    // Uses EXPECT because ASSERT cannot appear in a function returning a value. A missing widget
    // is reported by name, and nullptr is returned.
    template <typename T>
    T* child(const char* name) const {
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // The learner picks a side's voice on the settings page.
    void chooseVoice(int side, const QString& code) {
        auto* box = child<QComboBox>(side == 1 ? "NyelvHangja1" : "NyelvHangja2");
        const int index = box->findData(code);
        ASSERT_GE(index, 0) << code.toStdString();
        box->setCurrentIndex(index);
        Q_EMIT box->activated(index);
    }

    QTemporaryDir dir;
    QByteArray iniText;
    ScriptedMessageBoxes boxes;
    std::shared_ptr<speech::RecordingSpeaker> speaker =
        std::make_shared<speech::RecordingSpeaker>();
    std::shared_ptr<speech::MemoryTestLanguages> store =
        std::make_shared<speech::MemoryTestLanguages>();
    std::unique_ptr<Tfrm_Main> window;
};

class AutomaticSpeechTest : public SpeechTest {
protected:
    // This constructor runs before SetUp, so the window starts with automatic reading on and speed
    // -5, recorded as rate -0.5.
    AutomaticSpeechTest() { iniText = "[Speech]\r\nAuto=1\r\nSpeed=-5\r\n"; }
};

// The question is read when the card appears and the answer when F3 reveals it. F4 stops the
// speech exactly once and reads only the new question.
TEST_F(AutomaticSpeechTest, QuestionOnAppearAnswerOnRevealAndANewCardStopsTheOld) {
    open(writeTest());
    ASSERT_EQ(speaker->said, QList<Said>{hu(question(), -0.5)});

    key(Qt::Key_F3); // "Megnézem..."
    EXPECT_EQ(speaker->said, (QList<Said>{hu(question(), -0.5), en(answer(), -0.5)}));

    // Stops are counted relative to this snapshot, since opening may already have stopped the
    // speaker.
    const int stops = speaker->stops;
    speaker->said.clear();
    key(Qt::Key_F4); // the next card, its answer hidden again
    EXPECT_EQ(speaker->stops, stops + 1);
    ASSERT_FALSE(window->drill().DBText2Visible());
    EXPECT_EQ(speaker->said, QList<Said>{hu(question(), -0.5)});

    // Redrawing the same card reads nothing again.
    speaker->said.clear();
    // An empty command redraws without changing the card, so no repeat reading is expected.
    window->runCommand([] {});
    EXPECT_TRUE(speaker->said.isEmpty());
}

// Clicking the second button of RadioGroup1 makes the next card ask the English side, which is
// read in English at the configured rate.
TEST_F(AutomaticSpeechTest, TheSecondLanguageAskedIsReadInItsOwnVoice) {
    open(writeTest());
    speaker->said.clear();
    child<QWidget>("RadioGroup1")->findChildren<QAbstractButton*>().at(1)->click();
    key(Qt::Key_F4);
    ASSERT_EQ(speaker->said.size(), 1);
    EXPECT_EQ(speaker->said[0], en(question(), -0.5));
    EXPECT_TRUE(question().startsWith(QStringLiteral("the ")));
}

// Without Auto, nothing is read on open. F12 reads only the shown question; after F3, the card's
// button reads the question and then the answer.
TEST_F(SpeechTest, FelolvasReadsTheSideShowingAndBothOnceTheAnswerShows) {
    open(writeTest());
    EXPECT_TRUE(speaker->said.isEmpty()); // not automatic
    ASSERT_TRUE(felolvas()->isEnabled());
    EXPECT_EQ(felolvas()->shortcut(), QKeySequence(Qt::Key_F12));

    key(Qt::Key_F12);
    EXPECT_EQ(speaker->said, QList<Said>{hu(question())});

    speaker->said.clear();
    key(Qt::Key_F3);
    EXPECT_TRUE(speaker->said.isEmpty());
    child<QToolButton>("FelolvasButton")->click(); // the card's speaker button
    EXPECT_EQ(speaker->said, (QList<Said>{hu(question()), en(answer())}));

    // The hook of a typed answer's check reads the expected answer alone.
    speaker->said.clear();
    window->speakAnswer();
    EXPECT_EQ(speaker->said, QList<Said>{en(answer())});
}

class TypedSpeechTest : public SpeechTest {
protected:
    // Mode=1 makes the card ask for a typed answer in ValaszEdit.
    TypedSpeechTest() { iniText = "[Answer]\r\nMode=1\r\n"; }
};

// Return submits the typed text, and the utterance is compared with the drill's ExpectedAnswer
// rather than with a label.
TEST_F(TypedSpeechTest, TheCheckOfATypedAnswerReadsTheExpectedAnswer) {
    open(writeTest());
    speaker->said.clear();
    auto* box = child<QLineEdit>("ValaszEdit");
    ASSERT_TRUE(box->isVisible());
    QTest::keyClicks(box, QStringLiteral("valami"));
    key(Qt::Key_Return);
    EXPECT_EQ(speaker->said, QList<Said>{en(window->drill().ExpectedAnswer())});
}

// F4 and F2 each load another card, and each adds exactly one stop.
TEST_F(SpeechTest, EveryNewCardStopsTheSpeech) {
    open(writeTest());
    key(Qt::Key_F12);
    const int stops = speaker->stops;
    key(Qt::Key_F4);
    EXPECT_EQ(speaker->stops, stops + 1);
    key(Qt::Key_F2); // "Ezt már tudom": another card
    EXPECT_EQ(speaker->stops, stops + 2);
}

// With "Nincs" on side 2, F12 after F3 reads only the question. The choice is stored under the
// test's absolute path with an empty second language and source "user".
TEST_F(SpeechTest, NincsSilencesASideAndIsKeptBesideTheTest) {
    const QString path = writeTest();
    open(path);
    chooseVoice(2, QString()); // "Nincs"
    key(Qt::Key_F3);
    key(Qt::Key_F12);
    EXPECT_EQ(speaker->said, QList<Said>{hu(question())});

    const std::optional<speech::TestLanguage> stored =
        store->load(QFileInfo(path).absoluteFilePath());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->language1, QStringLiteral("hu"));
    EXPECT_EQ(stored->language2, QStringLiteral(""));
    EXPECT_EQ(stored->source, QStringLiteral("user"));

    // Opened again, the choice stands; "Nincs" on the question's side leaves nothing to read.
    open(path);
    // Silencing side 1 as well disables the command, and none of F12, F3 or the typed-answer hook
    // reads anything.
    chooseVoice(1, QString());
    speaker->said.clear();
    EXPECT_FALSE(felolvas()->isEnabled());
    EXPECT_EQ(felolvas()->toolTip(), u("A kérdés nyelvének hangja: Nincs"));
    key(Qt::Key_F12);
    key(Qt::Key_F3);
    window->speakAnswer();
    EXPECT_TRUE(speaker->said.isEmpty());
}

// The state changes after opening, so the action, the card's button, the settings-page label and
// the voice box must all follow it; F4 still gets enabled.
TEST_F(SpeechTest, WithoutAnEngineTheCommandIsDisabledAndThePageSaysWhy) {
    open(writeTest());
    speaker->setState(SpeakerState::Unavailable, speech::noEngineReason());
    const QString reason =
        u("Nincs felolvasó: telepítse a speech-dispatcher és espeak-ng csomagot");
    EXPECT_FALSE(felolvas()->isEnabled());
    EXPECT_EQ(felolvas()->toolTip(), reason);
    EXPECT_FALSE(child<QToolButton>("FelolvasButton")->isEnabled());
    auto* pageText = child<QLabel>("FelolvasoHiany");
    EXPECT_FALSE(pageText->isHidden());
    EXPECT_EQ(pageText->text(), reason);
    EXPECT_FALSE(child<QComboBox>("NyelvHangja1")->isEnabled());
    key(Qt::Key_F12);
    EXPECT_TRUE(speaker->said.isEmpty());
    // Everything else works.
    key(Qt::Key_F4);
    EXPECT_TRUE(window->action("aJohetaKovetkezo")->isEnabled());
}

// With voices only for de and en, the Hungarian side has none. The command is disabled with a
// tooltip naming the language, only side 1's warning shows, and its box lists "Nincs" plus the two
// voiced languages, 3 items with nothing selected.
TEST_F(SpeechTest, WithoutAVoiceForTheQuestionTheCommandSaysWhichLanguage) {
    speaker->setLanguages({QStringLiteral("de"), QStringLiteral("en")});
    open(writeTest());
    EXPECT_FALSE(felolvas()->isEnabled());
    EXPECT_EQ(felolvas()->toolTip(), u("Nincs hang ehhez a nyelvhez: magyar (hu)"));
    auto* side1 = child<QLabel>("NyelvHangja1Ok");
    EXPECT_FALSE(side1->isHidden());
    EXPECT_EQ(side1->text(), u("Nincs hang ehhez a nyelvhez: magyar (hu)"));
    EXPECT_TRUE(child<QLabel>("NyelvHangja2Ok")->isHidden());
    // The list holds the languages with a voice and "Nincs"; the unvoiced one selects nothing.
    auto* box = child<QComboBox>("NyelvHangja1");
    EXPECT_EQ(box->count(), 3);
    EXPECT_EQ(box->itemText(0), u("Nincs"));
    EXPECT_EQ(box->currentIndex(), -1);

    // The answer has a voice: once it shows, "Felolvas" reads it alone.
    key(Qt::Key_F3);
    EXPECT_TRUE(felolvas()->isEnabled());
    key(Qt::Key_F12);
    EXPECT_EQ(speaker->said, QList<Said>{en(answer())});
}

// Showing the window does not prepare the engine at once; it is prepared later, a single time,
// within five seconds.
TEST_F(SpeechTest, TheEngineStartsOnlyAfterTheWindowIsShown) {
    EXPECT_EQ(speaker->prepares, 0);
    window->show();
    EXPECT_EQ(speaker->prepares, 0);
    QTRY_COMPARE_WITH_TIMEOUT(speaker->prepares, 1, 5000);
}

// The first open stores the guessed pair with source "guess". A second file with a stored user
// choice of de and ru is read with that choice instead of a guess.
TEST_F(SpeechTest, StoredLanguagesWinOverTheGuessAndTheGuessIsStored) {
    const QString path = writeTest();
    const QString absolute = QFileInfo(path).absoluteFilePath();
    open(path);
    EXPECT_EQ(store->load(absolute),
              (speech::TestLanguage{QStringLiteral("hu"), QStringLiteral("en"),
                                    QStringLiteral("guess")}));

    const QString other = writeTest("masik.ask");
    store->save(QFileInfo(other).absoluteFilePath(),
                {QStringLiteral("de"), QStringLiteral("ru"), QStringLiteral("user")});
    open(other);
    EXPECT_EQ(window->speech().language(1), QStringLiteral("de"));
    EXPECT_EQ(window->speech().language(2), QStringLiteral("ru"));
    key(Qt::Key_F12);
    ASSERT_EQ(speaker->said.size(), 1);
    EXPECT_EQ(speaker->said[0].language, QStringLiteral("de"));
}

// Defaults are off and speed 0, and closing writes Auto and Speed to the ini. A value of 99
// written straight into the file comes back as MaxSpeed when the settings are read.
TEST_F(SpeechTest, TheSettingsAreReadAndWrittenWithTheSettingsFile) {
    window->show();
    auto* automatic = child<QAbstractButton>("AutomatikusFelolvasas");
    auto* speed = child<QSlider>("Sebesseg");
    EXPECT_FALSE(automatic->isChecked());
    EXPECT_EQ(speed->value(), 0);
    automatic->click();
    speed->setValue(7);
    window->close();
    EXPECT_EQ(readProfileInteger(iniPath(), "Speech", "Auto", 0), 1);
    EXPECT_EQ(readProfileInteger(iniPath(), "Speech", "Speed", 0), 7);
    writeProfileInteger(iniPath(), "Speech", "Speed", 99);
    EXPECT_EQ(readSpeechSettings(iniPath()).speed, SpeechSettings::MaxSpeed);
}

} // namespace
