/*
 * Tests the message box helpers two ways: against real QMessageBox windows and against the
 * scripted service that replaces them. For real windows, a timer finds the active modal box,
 * records what it shows and presses a button. A parameterised suite checks, for each helper, the
 * caption, text, plain format, icon, buttons, default button, parent, window modality and returned
 * value. Further tests cover the button texts with and without Qt's translation loaded, and which
 * window is active after a box closes. The rest cover the error box's full-stop rule, the answers
 * and records of the scripted service, and how it restores the service it replaced.
 */
#include "ui/MessageBoxes.h"

#include "platform/Error.h"
#include "support/TestFiles.h"
#include "ui/ScriptedDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// What a real box showed.
struct SeenBox {
    QString caption;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    // Sorted before storing, so comparisons do not depend on the order in which the box lays out
    // its buttons.
    QStringList buttonTexts;
    QWidget* parent = nullptr;
    Qt::WindowModality modality = Qt::NonModal;
};

// Waits for the next modal message box, notes what it shows and closes it with the button
// given (NoButton: with Esc).
class BoxDriver {
public:
    // Must be constructed before the call that shows the box, because that call blocks in the
    // box's own event loop. The 5 ms timer fires inside that loop and keeps polling until a
    // QMessageBox is the active modal widget, so a box that appears late is still caught.
    explicit BoxDriver(QMessageBox::StandardButton press) {
        QObject::connect(&timer_, &QTimer::timeout, [this, press] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            // Stopped before pressing, so one driver handles only the first box it finds and
            // cannot fire into a later one.
            timer_.stop();
            // Recorded before the box closes, because closing ends the blocked call and the test
            // reads seen right after it returns.
            seen = note(*box);
            // Esc shows what a box returns when dismissed without a button: the yes/no rows expect
            // 0, the three-button rows expect IDCANCEL.
            if (press == QMessageBox::NoButton)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->button(press)->click();
        });
        timer_.start(5);
    }

    SeenBox seen;

private:
    // Copies the visible state in the declaration order of SeenBox. The default button starts as
    // NoButton and is filled in only when the box has one. Button texts are gathered from every
    // button and sorted.
    static SeenBox note(const QMessageBox& box) {
        SeenBox s{box.windowTitle(),
                  box.text(),
                  box.textFormat(),
                  box.icon(),
                  box.standardButtons(),
                  QMessageBox::NoButton,
                  {},
                  box.parentWidget(),
                  box.windowModality()};
        // defaultButton() gives a button object, so it is mapped back to its enum value through
        // standardButton.
        if (box.defaultButton())
            s.defaultButton = box.standardButton(box.defaultButton());
        for (QAbstractButton* button : box.buttons())
            s.buttonTexts << button->text();
        s.buttonTexts.sort();
        return s;
    }

    QTimer timer_;
};

// One row of the parameterised suite: the helper to call with the owner, what its box must show,
// which button the driver presses, and the value the helper must return.
struct RealBoxCase {
    const char* name;
    std::function<int(QWidget*)> show;
    const char* caption; // UTF-8
    const char* text;    // UTF-8
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton press;
    // The yes/no helper gives 1 or 0, the three-button helper the ID constants, and the void
    // helpers are reported as 0 by their adapters.
    int result;
};

// Found by gtest through argument-dependent lookup, so failing cases are printed by name instead
// of as raw bytes.
void PrintTo(const RealBoxCase& c, std::ostream* os) {
    *os << c.name;
}

class RealBox : public ::testing::TestWithParam<RealBoxCase> {};

const QMessageBox::StandardButtons YesNo = QMessageBox::Yes | QMessageBox::No;
const QMessageBox::StandardButtons YesNoCancel = YesNo | QMessageBox::Cancel;

TEST_P(RealBox, ShowsCaptionIconButtonsAndGivesTheResult) {
    const RealBoxCase& c = GetParam();
    // A shown owner, so the test can check that the box is parented to it and is window-modal
    // rather than application-modal.
    QWidget owner;
    owner.show();
    // Created before the blocking call; see BoxDriver.
    BoxDriver driver(c.press);
    int result = c.show(&owner);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(driver.seen.caption, QString::fromUtf8(c.caption));
    EXPECT_EQ(driver.seen.text, QString::fromUtf8(c.text));
    // Every helper sets plain text, so the markup in the first row must appear literally.
    EXPECT_EQ(driver.seen.format, Qt::PlainText);
    EXPECT_EQ(driver.seen.icon, c.icon);
    EXPECT_EQ(driver.seen.buttons, c.buttons);
    EXPECT_EQ(driver.seen.parent, &owner);
    EXPECT_EQ(driver.seen.modality, Qt::WindowModal);
    // In these rows, boxes offering Yes default to Yes and the Ok-only boxes default to Ok.
    EXPECT_EQ(driver.seen.defaultButton,
              c.buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok);
}

// Adapters giving each helper the int(QWidget*) shape of RealBoxCase::show; the helpers that
// return nothing report 0.
int uzenet(QWidget* owner) {
    Uzenet("Kész: <b>12</b> szó", owner);
    return 0;
}

int hibaUzenet(QWidget* owner) {
    HibaUzenet("Hiba: nem írható", owner);
    return 0;
}

int igenNem(QWidget* owner) {
    return IgenNem("Felülírjam?", "Megerősítés", owner);
}

int igenNemMegse(QWidget* owner) {
    return IgenNemMegse("Mentsem?", "Kérdés", owner);
}

int programError(QWidget* owner) {
    ProgramErrorBox(VembaError("Unable to write to /tmp/x/Vemba.ini"), owner);
    return 0;
}

// Rows passing NoButton make the driver send Esc. The last row expects a full stop appended to the
// error text and a caption of its own, different from the plain error box.
INSTANTIATE_TEST_SUITE_P(
    Kinds, RealBox,
    ::testing::Values(
        RealBoxCase{"Uzenet", uzenet, "Üzenet", "Kész: <b>12</b> szó", QMessageBox::Information,
                    QMessageBox::Ok, QMessageBox::Ok, 0},
        RealBoxCase{"HibaUzenet", hibaUzenet, "Hiba", "Hiba: nem írható", QMessageBox::Critical,
                    QMessageBox::Ok, QMessageBox::Ok, 0},
        RealBoxCase{"IgenNemYes", igenNem, "Megerősítés", "Felülírjam?", QMessageBox::Question,
                    YesNo, QMessageBox::Yes, 1},
        RealBoxCase{"IgenNemNo", igenNem, "Megerősítés", "Felülírjam?", QMessageBox::Question,
                    YesNo, QMessageBox::No, 0},
        RealBoxCase{"IgenNemEscapeIsNo", igenNem, "Megerősítés", "Felülírjam?",
                    QMessageBox::Question, YesNo, QMessageBox::NoButton, 0},
        RealBoxCase{"IgenNemMegseYes", igenNemMegse, "Kérdés", "Mentsem?", QMessageBox::Question,
                    YesNoCancel, QMessageBox::Yes, IDYES},
        RealBoxCase{"IgenNemMegseNo", igenNemMegse, "Kérdés", "Mentsem?", QMessageBox::Question,
                    YesNoCancel, QMessageBox::No, IDNO},
        RealBoxCase{"IgenNemMegseCancel", igenNemMegse, "Kérdés", "Mentsem?", QMessageBox::Question,
                    YesNoCancel, QMessageBox::Cancel, IDCANCEL},
        RealBoxCase{"IgenNemMegseEscapeIsCancel", igenNemMegse, "Kérdés", "Mentsem?",
                    QMessageBox::Question, YesNoCancel, QMessageBox::NoButton, IDCANCEL},
        RealBoxCase{"ProgramError", programError, "Vemba", "Unable to write to /tmp/x/Vemba.ini.",
                    QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The expected button texts, sorted the same way BoxDriver sorts what it records, with the
// mnemonic ampersands as QAbstractButton::text returns them.
QStringList hungarianButtons() {
    QStringList texts{QStringLiteral("&Igen"), QStringLiteral("&Nem"), QString::fromUtf8("Mégse")};
    texts.sort();
    return texts;
}

// With a null owner the box has no window to be modal to, so it must be application-modal.
TEST(RealBoxTexts, ButtonsAreHungarianWithoutQtsTranslation) {
    BoxDriver driver(QMessageBox::Cancel);
    IgenNemMegse("?", "?", nullptr);
    EXPECT_EQ(driver.seen.buttonTexts, hungarianButtons());
    EXPECT_EQ(driver.seen.modality, Qt::ApplicationModal);
}

TEST(RealBoxTexts, ButtonsComeFromQtsTranslationWhenLoaded) {
    // Loads Qt's translation and first confirms it is active by looking up a standard button text;
    // the helper's buttons must then read the same as without it.
    ASSERT_TRUE(installQtTranslation(*QCoreApplication::instance()));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Igen"));
    BoxDriver driver(QMessageBox::Cancel);
    IgenNemMegse("?", "?", nullptr);
    EXPECT_EQ(driver.seen.buttonTexts, hungarianButtons());
}

// The questions and the error box give the activation back to the window that had it
// before; the information box leaves it where closing the box put it.
class ActiveWindow : public ::testing::Test {
protected:
    void SetUp() override {
        first.setWindowTitle(QStringLiteral("first"));
        second.setWindowTitle(QStringLiteral("second"));
        first.show();
        second.show();
        // first is made active and the box is later owned by second. Whichever window is active
        // afterwards shows whether the helper restored the earlier one.
        first.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&first));
    }

    // The window active once the box, owned by the second window, has gone.
    QWidget* activeAfter(const std::function<void()>& show) {
        BoxDriver driver(QMessageBox::Ok);
        show();
        // A fixed pause that lets the window system process activation changes after the box
        // closes, before the active window is read.
        QTest::qWait(50);
        return QApplication::activeWindow();
    }

    QWidget first;
    QWidget second;
};

TEST_F(ActiveWindow, ErrorBoxActivatesTheWindowActiveBefore) {
    EXPECT_EQ(activeAfter([this] { HibaUzenet("x", &second); }), &first);
}

TEST_F(ActiveWindow, InformationBoxLeavesItToThePlatform) {
    // Only asserts that first is not active, since where activation lands otherwise is up to the
    // platform.
    EXPECT_NE(activeAfter([this] { Uzenet("x", &second); }), &first);
}

// ---- the full stop of the error box -------------------------------------------------------

TEST(WithFullStop, AddsOneAfterCharactersOrderedAfterTheFullStop) {
    // A full stop is added only when the last character's code is above that of the full stop. For
    // example, ? (0x3F) is above . (0x2E), so "Biztos?" becomes "Biztos?."; ! , space ) and - are
    // below it and left alone. The trailing byte of é is above it too, and empty text stays empty.
    const std::pair<std::string, std::string> cases[] = {
        {"Hiba", "Hiba."},
        {"Kész.", "Kész."},
        {"Vége!", "Vége!"},
        {"(zárójel)", "(zárójel)"},
        {"vessző,", "vessző,"},
        {"szóköz ", "szóköz "},
        {"Biztos?", "Biztos?."},
        {"szám 1", "szám 1."},
        {"kettőspont:", "kettőspont:."},
        {"kötőjel-", "kötőjel-"},
        {"perjel/", "perjel/."},
        {"Szótár", "Szótár."},
        {"ékezet é", "ékezet é."},
        {"", ""},
    };
    for (const auto& [message, expected] : cases)
        EXPECT_EQ(withFullStop(message), expected) << message;
}

// ---- the scripted service -------------------------------------------------------------

TEST(ScriptedBoxes, RecordEveryBoxWithItsCaptionAndOwner) {
    // Constructing the scripted service makes it the current one, so the free helper functions
    // below go to it instead of opening windows.
    ScriptedMessageBoxes boxes;
    QWidget owner;
    // Answers are queued in order and taken only by questions, not by the information and error
    // boxes. So Yes goes to IgenNem, and Cancel then No go to the two IgenNemMegse calls.
    boxes.answerYes();
    boxes.answerCancel();
    boxes.answerNo();
    Uzenet("Készen vagyunk....", &owner);
    HibaUzenet("baj", nullptr);
    EXPECT_TRUE(IgenNem("a", "b", &owner));
    EXPECT_EQ(IgenNemMegse("c", "d", &owner), IDCANCEL);
    EXPECT_EQ(IgenNemMegse("e", "f", &owner), IDNO);
    // A string_view message is accepted too; the record shows the full stop added and the fixed
    // caption.
    ProgramErrorBox(std::string_view("Tbl: Field 'hanyszor' not found"), &owner);

    using K = MessageBoxKind;
    const std::vector<std::tuple<K, std::string, std::string, QWidget*, int>> expected = {
        {K::Information, "Készen vagyunk....", "Üzenet", &owner, IDOK},
        {K::Error, "baj", "Hiba", nullptr, IDOK},
        {K::YesNo, "a", "b", &owner, IDYES},
        {K::YesNoCancel, "c", "d", &owner, IDCANCEL},
        {K::YesNoCancel, "e", "f", &owner, IDNO},
        {K::ProgramError, "Tbl: Field 'hanyszor' not found.", "Vemba", &owner, IDOK},
    };
    // ASSERT rather than EXPECT, so the indexed loop below cannot read past the recorded list.
    ASSERT_EQ(boxes.shown().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& s = boxes.shown()[i];
        EXPECT_EQ(std::tie(s.kind, s.text, s.caption, s.owner, s.result), expected[i]) << i;
    }
    // Every queued answer was consumed by the questions above.
    EXPECT_EQ(boxes.pendingAnswers(), 0u);
}

TEST(ScriptedBoxes, UnansweredQuestionsGetTheHarmlessAnswer) {
    ScriptedMessageBoxes boxes;
    boxes.answerYes(); // not used by an OK box
    Uzenet("x", nullptr);
    EXPECT_EQ(boxes.pendingAnswers(), 1u);
    // Takes the one queued Yes; later questions find the queue empty and fall back to No and to
    // IDCANCEL.
    EXPECT_TRUE(IgenNem("x", "y", nullptr));
    EXPECT_FALSE(IgenNem("x", "y", nullptr));
    EXPECT_EQ(IgenNemMegse("x", "y", nullptr), IDCANCEL);
}

TEST(ScriptedBoxes, PutTheServiceTheyReplacedBack) {
    // Scripted services nest like a stack: each one remembers the service it replaced and puts it
    // back when destroyed.
    MessageBoxService* real = &MessageBoxService::current();
    {
        ScriptedMessageBoxes outer;
        {
            ScriptedMessageBoxes inner;
            EXPECT_EQ(&MessageBoxService::current(), &inner);
        }
        EXPECT_EQ(&MessageBoxService::current(), &outer);
    }
    EXPECT_EQ(&MessageBoxService::current(), real);
}

} // namespace
