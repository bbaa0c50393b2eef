/*
 * Tests the pair dialog Tfrm_Teszt_Szerkeszt, which ParSzerkesztes shows for a table row that is
 * already in Insert or Edit state. Each test starts from a fixture table holding one posted pair,
 * puts it into Insert or Edit, and queues steps in a PairDialogScript. It then calls
 * ParSzerkesztes, which blocks while the queued steps run inside the dialog's modal loop.
 * Afterwards it checks the returned bool, the table's state and the field texts. The steps must be
 * queued before ParSzerkesztes is called, because nothing can be added while it blocks. One
 * parameterised suite covers every key or mouse path that ends the dialog; the other tests cover
 * focus order, length limits, colours, layout and the position stored in the EditorEnvironment
 * settings file.
 */
#include "TesztSupport.h"
#include "app/Config.h"
#include "data/FieldSets.h"
#include "editor/Teszt_Szerkeszt.h"
#include "support/TestFiles.h"
#include "ui/Placement.h"
#include "ui/ScriptedDialogs.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStyleOption>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The editor's table on the pair alma / apple, as the editor hands it to the dialog.
class PairDialogTest : public ::testing::Test {
protected:
    // The constructor leaves the table open in Browse state with exactly one record, alma / apple;
    // each test then calls Insert or Edit itself before showing the dialog.
    PairDialogTest() {
        DefineEditorFields(table);
        table.Open();
        table.Append();
        table.SetFieldValue("nyelv1", std::string("alma"));
        table.SetFieldValue("nyelv2", std::string("apple"));
        table.Post();
    }

    // Reads the current record, so during Insert or Edit it returns the working copy that the
    // dialog filled, not a posted value.
    std::string text(const char* field) const { return table.FieldByName(field).AsString(); }

    // Members are built in declaration order, so the temporary settings folder exists before the
    // boxes, the table and the script, and it is removed after them.
    EditorEnvironment env;
    ScriptedMessageBoxes boxes;
    TMemTable table{"Tbl"};
    PairDialogScript script;
};

// ---- keys --------------------------------------------------------------------------------

struct KeyPath {
    // Used as the test name suffix by the name generator and by PrintTo.
    const char* name;
    // Runs inside the dialog's modal loop as the script's only step.
    std::function<void(Tfrm_Teszt_Szerkeszt&)> keys;
    // The value ParSzerkesztes must return; when true, the fields must also hold eper and
    // strawberry.
    bool confirmed;
};

// Prints only the name, because the std::function member has no readable form in a failure
// message.
void PrintTo(const KeyPath& path, std::ostream* os) {
    *os << path.name;
}

class PairDialogKeys : public PairDialogTest, public ::testing::WithParamInterface<KeyPath> {};

// Each path starts on a fresh Insert row and queues exactly one step, so pendingSteps of 0 proves
// that exactly one dialog opened and consumed it.
TEST_P(PairDialogKeys, EndTheDialogAsTheUserMeant) {
    table.Insert();
    script.then(GetParam().keys);
    EXPECT_EQ(ParSzerkesztes(table, windowSettings()), GetParam().confirmed);
    EXPECT_EQ(script.pendingSteps(), 0u);
    // The dialog only fills the working copy; the caller posts or cancels.
    EXPECT_EQ(table.State(), TDataSetState::Insert);
    if (GetParam().confirmed) {
        EXPECT_EQ(text("nyelv1"), "eper");
        EXPECT_EQ(text("nyelv2"), "strawberry");
    }
}

// Leaves the focus in the second edit without confirming: the first edit has the focus when the
// dialog opens, and Return moves on to the second edit.
void typeBoth(Tfrm_Teszt_Szerkeszt& dialog) {
    typeInto(dialog, "eper");
    pressKey(dialog, Qt::Key_Return);
    typeInto(dialog, "strawberry");
}

INSTANTIATE_TEST_SUITE_P(Paths, PairDialogKeys,
                         ::testing::Values(KeyPath{"EnterEnterEnterConfirms",
                                                   [](Tfrm_Teszt_Szerkeszt& d) {
                                                       typeBoth(d);
                                                       // The first Return in the second edit only moves the
                                                       // focus to OK (Button3) and keeps the dialog open;
                                                       // the second Return presses OK. This makes three
                                                       // Returns in all.
                                                       pressKey(d, Qt::Key_Return);
                                                       EXPECT_EQ(d.focusWidget(), d.Button3);
                                                       EXPECT_TRUE(d.isVisible());
                                                       pressKey(d, Qt::Key_Return);
                                                   },
                                                   true},
                                           KeyPath{"KeypadEnterWorksLikeReturn",
                                                   [](Tfrm_Teszt_Szerkeszt& d) {
                                                       typeInto(d, "eper");
                                                       // The keypad Enter follows the same three-press path
                                                       // as Return.
                                                       pressKey(d, Qt::Key_Enter);
                                                       typeInto(d, "strawberry");
                                                       pressKey(d, Qt::Key_Enter);
                                                       pressKey(d, Qt::Key_Enter);
                                                   },
                                                   true},
                                           KeyPath{"EscInTheFirstEditCancels",
                                                   [](Tfrm_Teszt_Szerkeszt& d) {
                                                       typeInto(d, "eper");
                                                       pressKey(d, Qt::Key_Escape);
                                                   },
                                                   false},
                                           KeyPath{"EscInTheSecondEditCancels",
                                                   [](Tfrm_Teszt_Szerkeszt& d) {
                                                       typeBoth(d);
                                                       pressKey(d, Qt::Key_Escape);
                                                   },
                                                   false},
                                           KeyPath{"EscOnTheOkButtonCancels",
                                                   [](Tfrm_Teszt_Szerkeszt& d) {
                                                       typeBoth(d);
                                                       pressKey(d, Qt::Key_Return);
                                                       // Esc also cancels after Return has moved the focus
                                                       // onto OK.
                                                       pressKey(d, Qt::Key_Escape);
                                                   },
                                                   false},
                                           KeyPath{"EnterOnTheFocusedCancelButtonCancels",
                                                   [](Tfrm_Teszt_Szerkeszt& d) {
                                                       typeBoth(d);
                                                       // From the second edit, the first Tab reaches OK and
                                                       // the second reaches Button4, so the Return that
                                                       // follows presses Button4 and not OK.
                                                       pressKey(d, Qt::Key_Tab);
                                                       pressKey(d, Qt::Key_Tab);
                                                       EXPECT_EQ(d.focusWidget(), d.Button4);
                                                       pressKey(d, Qt::Key_Return);
                                                   },
                                                   false},
                                           KeyPath{"OkClickedWhileTheSecondEditHasTheFocus",
                                                   [](Tfrm_Teszt_Szerkeszt& d) {
                                                       typeBoth(d);
                                                       // Clicking OK while the second edit still has the
                                                       // focus must still carry the edit's text into the
                                                       // table.
                                                       d.Button3->click();
                                                   },
                                                   true},
                                           KeyPath{"CloseBoxCancels",
                                                   [](Tfrm_Teszt_Szerkeszt& d) {
                                                       typeBoth(d);
                                                       // Closing through the window's close box counts as
                                                       // cancelling.
                                                       d.close();
                                                   },
                                                   false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Traces the focus cycle DBEdit1 → DBEdit2 (by Return) → Button3 → Button4 → DBEdit1. Three Tabs
// from DBEdit2 wrap back to the first edit.
TEST_F(PairDialogTest, TabOrderRunsThroughEditsAndButtonsAndWraps) {
    table.Insert();
    script.then([](Tfrm_Teszt_Szerkeszt& d) {
        EXPECT_EQ(d.focusWidget(), d.DBEdit1);
        pressKey(d, Qt::Key_Return);
        EXPECT_EQ(d.focusWidget(), d.DBEdit2);
        pressKey(d, Qt::Key_Tab);
        pressKey(d, Qt::Key_Tab);
        pressKey(d, Qt::Key_Tab);
        EXPECT_EQ(d.focusWidget(), d.DBEdit1);
        d.Button4->click();
    });
    EXPECT_FALSE(ParSzerkesztes(table, windowSettings()));
}

// Both edits are limited to 255 characters. Typing 256 x's leaves 255, and typing 300 y's into the
// second edit also leaves 255.
TEST_F(PairDialogTest, EditsTakeAtMostTheFieldSize) {
    table.Insert();
    script.then([](Tfrm_Teszt_Szerkeszt& d) {
        EXPECT_EQ(d.DBEdit1->maxLength(), 255);
        EXPECT_EQ(d.DBEdit2->maxLength(), 255);
        // typeInto sends one key at a time, so maxLength drops each character after the 255th
        // instead of cutting a pasted text.
        typeInto(d, std::string(256, 'x'));
        EXPECT_EQ(d.DBEdit1->text().size(), 255);
        pressKey(d, Qt::Key_Return);
        typeInto(d, std::string(300, 'y'));
        EXPECT_EQ(d.DBEdit2->text().size(), 255);
        d.Button3->click();
    });
    ASSERT_TRUE(ParSzerkesztes(table, windowSettings()));
    EXPECT_EQ(text("nyelv1"), std::string(255, 'x'));
    EXPECT_EQ(text("nyelv2"), std::string(255, 'y'));
}

// ---- what the edits show and write ---------------------------------------------------------

TEST_F(PairDialogTest, EditingShowsTheCurrentPairAndWritesOnlyWhatChanged) {
    // Edit rather than Insert, so the edits open showing the posted alma / apple.
    table.Edit();
    script.then([](Tfrm_Teszt_Szerkeszt& d) {
        EXPECT_EQ(d.DBEdit1->text(), QStringLiteral("alma"));
        EXPECT_EQ(d.DBEdit2->text(), QStringLiteral("apple"));
        pressKey(d, Qt::Key_Return);
        // Selecting everything first makes the typed körte replace apple; nyelv1 is never typed
        // into and keeps alma.
        d.DBEdit2->selectAll();
        typeInto(d, "körte");
        pressKey(d, Qt::Key_Return);
        pressKey(d, Qt::Key_Return);
    });
    ASSERT_TRUE(ParSzerkesztes(table, windowSettings()));
    EXPECT_EQ(text("nyelv1"), "alma");
    EXPECT_EQ(text("nyelv2"), "körte");
}

// After two Returns the OK button must report State_KeyboardFocusChange, so the style draws its
// focus frame as it does after a Tab.
TEST_F(PairDialogTest, EnterShowsTheFocusAsTabWould) {
    table.Insert();
    script.then([](Tfrm_Teszt_Szerkeszt& d) {
        pressKey(d, Qt::Key_Return);
        pressKey(d, Qt::Key_Return);
        QPushButton* ok = d.Button3;
        EXPECT_EQ(d.focusWidget(), ok);
        // What the style reads to draw the focus frame of the focused button.
        QStyleOption option;
        option.initFrom(ok);
        EXPECT_TRUE(option.state.testFlag(QStyle::State_KeyboardFocusChange));
        pressKey(d, Qt::Key_Escape);
    });
    EXPECT_FALSE(ParSzerkesztes(table, windowSettings()));
}

// Three Returns confirm with both edits empty. The test posts the row itself, which gives two
// records, and both fields read back as empty strings.
TEST_F(PairDialogTest, NewPairStartsEmptyAndMayStayEmpty) {
    table.Insert();
    script.then([](Tfrm_Teszt_Szerkeszt& d) {
        EXPECT_TRUE(d.DBEdit1->text().isEmpty());
        EXPECT_TRUE(d.DBEdit2->text().isEmpty());
        pressKey(d, Qt::Key_Return);
        pressKey(d, Qt::Key_Return);
        pressKey(d, Qt::Key_Return);
    });
    ASSERT_TRUE(ParSzerkesztes(table, windowSettings()));
    // ParSzerkesztes leaves the row in Insert, so the caller's Post is what adds the record.
    table.Post();
    EXPECT_EQ(table.RecordCount(), 2);
    EXPECT_EQ(text("nyelv1"), "");
    EXPECT_EQ(text("nyelv2"), "");
}

// No script is used: the dialog is built directly and shown without a modal loop. Posting the
// table while DBEdit1 still has the focus must write the text typed into it.
TEST_F(PairDialogTest, PostWritesTheTextOfTheEditThatStillHasTheFocus) {
    table.Insert();
    Tfrm_Teszt_Szerkeszt dialog(table, windowSettings());
    dialog.show();
    typeInto(dialog, "szilva");
    table.Post();
    EXPECT_EQ(text("nyelv1"), "szilva");
}

// The window is activated and awaited first, so focus changes arrive and the focus colour follows
// the real focus. The comparison uses the application palette's Base colour for the edit.
TEST_F(PairDialogTest, OnlyTheFocusedEditHasTheFocusColour) {
    table.Insert();
    script.then([](Tfrm_Teszt_Szerkeszt& d) {
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        const QColor window = QApplication::palette(d.DBEdit1).color(QPalette::Base);
        EXPECT_EQ(Tfrm_Teszt_Szerkeszt::FocusColor, QColor(166, 202, 240));
        EXPECT_EQ(d.DBEdit1->palette().color(QPalette::Base), Tfrm_Teszt_Szerkeszt::FocusColor);
        EXPECT_EQ(d.DBEdit2->palette().color(QPalette::Base), window);
        pressKey(d, Qt::Key_Return);
        EXPECT_EQ(d.DBEdit1->palette().color(QPalette::Base), window);
        EXPECT_EQ(d.DBEdit2->palette().color(QPalette::Base), Tfrm_Teszt_Szerkeszt::FocusColor);
        d.Button4->click();
    });
    EXPECT_FALSE(ParSzerkesztes(table, windowSettings()));
}

// ---- look and place ------------------------------------------------------------------------

TEST_F(PairDialogTest, LayoutAndTexts) {
    // The dialog is built but never shown, so these are the sizes set at construction. Neither
    // button is default or autoDefault, so Return in an edit is never taken by a button; this is
    // what lets Return move between fields.
    Tfrm_Teszt_Szerkeszt dialog(table, windowSettings());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Szerkeszt"));
    EXPECT_EQ(dialog.size(), QSize(459, 178));
    EXPECT_EQ(dialog.Label1->text(), QStringLiteral("Első nyelv (több szó vesszővel elválasztva)"));
    EXPECT_EQ(dialog.Label2->text(),
              QStringLiteral("Második nyelv (több szó vesszővel elválasztva)"));
    EXPECT_EQ(dialog.DBEdit1->geometry(), QRect(12, 36, 433, 21));
    EXPECT_EQ(dialog.DBEdit2->geometry(), QRect(12, 84, 433, 21));
    EXPECT_EQ(dialog.Button3->geometry(), QRect(284, 136, 75, 25));
    EXPECT_EQ(dialog.Button4->geometry(), QRect(364, 136, 75, 25));
    EXPECT_EQ(dialog.Button4->text(), QStringLiteral("Mégsem"));
    EXPECT_FALSE(dialog.Button3->isDefault() || dialog.Button3->autoDefault());
    EXPECT_FALSE(dialog.Button4->isDefault() || dialog.Button4->autoDefault());
}

TEST_F(PairDialogTest, StoredPositionIsUsedUnclampedAndTheNewOneSaved) {
    // A stored position far off screen (5000, -300) must be used unchanged. Font size 12 must
    // reach the dialog and its labels must still fit their text.
    PozicioMentes(env.settingsFile(), "frm_Teszt_Szerkeszt", {5000, -300});
    Beall().BetuMeret = 12;
    script.then([](Tfrm_Teszt_Szerkeszt& d) {
        EXPECT_EQ(d.pos(), QPoint(5000, -300));
        EXPECT_EQ(d.font().pointSize(), 12);
        for (const QLabel* label : {d.Label1, d.Label2})
            EXPECT_GE(label->width(), label->sizeHint().width()) << "the label shows its text";
        // The dialog is moved and then cancelled; the new position must be saved anyway.
        d.move(40, 60);
        d.Button4->click();
    });
    table.Edit();
    EXPECT_FALSE(ParSzerkesztes(table, windowSettings()));
    // Set back to 9 only after the dialog has closed, since the dialog read the size when it was
    // built.
    Beall().BetuMeret = 9;
    EXPECT_EQ(PozicioBetoltes(env.settingsFile(), "frm_Teszt_Szerkeszt"), (TPosition{40, 60}));
}

// With nothing stored for frm_Teszt_Szerkeszt, the dialog opens at (10, 10).
TEST_F(PairDialogTest, MissingPositionDefaultsToTenTen) {
    script.then([](Tfrm_Teszt_Szerkeszt& d) {
        EXPECT_EQ(d.pos(), QPoint(10, 10));
        d.Button4->click();
    });
    table.Edit();
    EXPECT_FALSE(ParSzerkesztes(table, windowSettings()));
}

} // namespace
