/*
 * Google Test suite that drives the main window the way a user would: by keys, menu clicks, tool
 * buttons and action triggers, and checks what appears on screen, on the clipboard, in files and
 * in the settings file. MainWindowTest builds each window inside a temporary portable installation
 * and hands it a recording URL opener and a recording speaker. Scripted message boxes and file
 * dialogs answer from a queue the test fills beforehand and record everything they were asked to
 * show. Modal dialogs are handled by timers that fire inside the dialog's own modal loop, while
 * the triggering key press is still blocked. Further suites cover the wheel-to-arrows converter,
 * command-line parsing, sample installation and the image list.
 */
#include "app/MainWindow.h"

#include "app/Config.h"
#include "app/DrillButton.h"
#include "app/SqlExport.h"
#include "app/Startup.h"
#include "app/WheelToArrows.h"
#include "data/FieldSets.h"
#include "data/MemTable.h"
#include "editor/Teszt.h"
#include "editor/Teszt_Szerkeszt.h"
#include "output/Hatarolt.h"
#include "output/Rezi2Ruva.h"
#include "platform/Cp1250.h"
#include "platform/PrivateProfile.h"
#include "platform/SaveBackup.h"
#include "platform/TableText.h"
#include "speech/RecordingSpeaker.h"
#include "support/Faults.h"
#include "support/PdfText.h"
#include "support/RecordingOpener.h"
#include "support/TestFiles.h"
#include "support/TestPrinters.h"
#include "ui/ImageList.h"
#include "ui/Logo.h"
#include "ui/MenuRajzol.h"
#include "ui/Nevjegy.h"
#include "ui/ScriptedDialogs.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// One row of a drill test: the first-language word and its second-language counterpart.
struct Pair {
    std::string nyelv1; // UTF-8
    std::string nyelv2;
};

// Writes a drill test file named name into dir with one record per pair, in the given order, and
// returns its full path. The fields are defined before Open, and each row is posted before the
// next Append. An empty pairs list gives a file with no records.
QString writeTest(const QTemporaryDir& dir, const QString& name, const std::vector<Pair>& pairs) {
    TMemTable table("Tbl");
    DefineDrillFields(table);
    table.Open();
    for (const Pair& pair : pairs) {
        table.Append();
        table.SetFieldValue("nyelv1", pair.nyelv1);
        table.SetFieldValue("nyelv2", pair.nyelv2);
        table.Post();
    }
    const QString path = dir.filePath(name);
    table.SaveToFile(path);
    return path;
}

// Source literals here carry accented letters as UTF-8, so every such literal goes through this
// before it meets a QString.
QString u(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// A window in a portable installation inside a temporary folder: its settings file is that
// folder's Vemba.ini, which the test may fill before the window is made.
class MainWindowTest : public ::testing::Test {
protected:
    // The order matters: the settings file is written first, then the configuration is
    // initialised, then the window is built. A derived fixture therefore has to fill iniText
    // before it calls this SetUp. With iniText left empty, the window starts from an empty
    // settings file.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        writeAll(iniPath(), iniText);
        // The rectangle passed here is the one the placement test measures against: a stored Top
        // of 5000 lies below its bottom edge of 1080.
        initConfig(dir.filePath(QStringLiteral("vemba")), TRect{0, 0, 1920, 1080});
        // The opener is kept in a member, so tests can inspect the URLs the window hands to it;
        // the speaker only records.
        window = std::make_unique<Tfrm_Main>(opener, std::make_shared<speech::RecordingSpeaker>());
        // The splash stays away unless a test asks for it: it is a window of its own.
        window->setSplash({});
    }

    QString iniPath() const { return dir.filePath(QStringLiteral("Vemba.ini")); }

    // Shows the window and waits until it is really the active window, so that key clicks reach
    // its focus chain. A failed ASSERT here returns only from this helper; the calling test
    // carries on.
    void showActive() {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // Keys go to whatever widget has the focus, so they travel up through the parents as real
    // input does. When nothing has the focus, they go straight to the window.
    QWidget* keyTarget() const {
        QWidget* focus = QApplication::focusWidget();
        return focus != nullptr ? focus : window.get();
    }
    void key(Qt::Key which, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(keyTarget(), which, modifiers);
    }

    // Finds a descendant of the window by object name, QLabel unless a type is given. A missing
    // name is recorded as a failure that mentions the name, and nullptr is returned.
    template <typename T = QLabel>
    T* child(const char* name) const {
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QString text(const char* label) const { return child(label)->text(); }

    // Queues path as the next answer of the file dialog, then presses Ctrl+O. Returning the path
    // lets a call wrap writeTest directly.
    QString openWithKeys(const QString& path) {
        dialogs.choose(path);
        key(Qt::Key_O, Qt::ControlModifier);
        return path;
    }

    // Removed with its contents when the fixture ends, together with the settings file and the
    // data folder set up inside it.
    QTemporaryDir dir;
    QByteArray iniText;
    ScriptedMessageBoxes boxes;
    ScriptedFileDialogs dialogs;
    std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
    // Declared last, so it is destroyed first, while the scripted dialogs, the opener and the
    // temporary folder still exist.
    std::unique_ptr<Tfrm_Main> window;
};

// Layout.

TEST_F(MainWindowTest, WindowIsFixedWithoutMaximizeBox) {
    // The window can be minimised but not maximised or resized: its minimum and maximum sizes are
    // equal.
    showActive();
    EXPECT_EQ(window->objectName(), QStringLiteral("frm_Main"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vemba"));
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_EQ(window->width(), Tfrm_Main::ClientWidth);
    // The client area is the design's, but for a status bar taller than 19 for its font.
    EXPECT_EQ(window->height() - window->menuBar()->height() - window->statusBar()->height() + 19,
              Tfrm_Main::ClientHeight);
}

// Each rectangle is taken relative to the central widget: mapTo yields the widget's origin in
// client coordinates, and the size is unchanged.
TEST_F(MainWindowTest, ElementsSitWhereDesigned) {
    showActive();
    const QWidget* client = window->centralWidget();
    struct Row {
        const char* name;
        QRect rect; // client coordinates
    };
    const Row rows[] = {
        {"ToolBar1", {0, 0, 730, 24}},         {"Shape1", {28, 40, 677, 93}},
        {"SpeedButton1", {32, 120, 121, 49}},  {"SpeedButton2", {396, 120, 121, 49}},
        {"SpeedButton3", {524, 120, 177, 49}}, {"Image1", {304, 132, 401, 257}},
        {"PageControl1", {28, 180, 261, 209}}, {"Panel1", {0, 396, 730, 20}},
    };
    for (const Row& row : rows) {
        const auto* widget = child<QWidget>(row.name);
        ASSERT_NE(widget, nullptr);
        const QRect inClient(widget->mapTo(client, QPoint(0, 0)), widget->size());
        EXPECT_EQ(inClient, row.rect) << row.name;
    }
    EXPECT_EQ(child("DBText1")->pos(), QPoint(40, 52));
    EXPECT_EQ(child("DBText2")->pos(), QPoint(40, 84));
    const QLabel* notice = child("Label7");
    // Right-aligned in the 730-wide top row: 730 - 234 = 496 is its left edge.
    EXPECT_EQ(notice->geometry(), QRect(730 - 234, 0, 234, 20));
    EXPECT_FALSE(notice->isEnabled());
    // 19 high, or as high as its font needs (MainWindowReadableTest).
    EXPECT_GE(window->statusBar()->height(), 19);
    EXPECT_EQ(child("StatusPanel0")->width(), 150);
    EXPECT_FALSE(child("Image1")->pixmap().isNull());
}

// The card texts use point sizes and the counters use pixel sizes. The font test further down
// checks that both stay as set here when the stored font size changes.
TEST_F(MainWindowTest, CardAndCounterFonts) {
    showActive();
    for (const char* name : {"DBText1", "DBText2"}) {
        const QFont font = child(name)->font();
        EXPECT_TRUE(font.bold()) << name;
        EXPECT_EQ(font.pointSize(), 18) << name;
        EXPECT_EQ(font.families().value(0), QStringLiteral("Arial")) << name;
    }
    for (const char* name : {"Label4", "Label5", "Label6"}) {
        const QLabel* counter = child(name);
        EXPECT_TRUE(counter->font().bold()) << name;
        EXPECT_EQ(counter->font().pixelSize(), 27) << name;
        EXPECT_EQ(counter->width(), 153) << name;
        EXPECT_TRUE(counter->alignment().testFlag(Qt::AlignRight)) << name;
        EXPECT_EQ(counter->text(), QStringLiteral("0")) << name;
    }
    // The three captions are shown greyed out: each label is disabled.
    const std::map<std::string, QString> captions = {
        {"Label1", u("Összes szó")},
        {"Label2", u("Ennyit tudok már")},
        {"Label3", u("Ennyit nem tudok még")},
    };
    for (const auto& [name, caption] : captions) {
        EXPECT_EQ(text(name.c_str()), caption);
        EXPECT_FALSE(child(name.c_str())->isEnabled()) << "greyed " << name;
    }
    const auto* pages = child<QTabWidget>("PageControl1");
    EXPECT_EQ(pages->tabText(0), QStringLiteral("Teszt"));
    EXPECT_EQ(pages->tabText(1), u("Teszt beállítás"));
}

// Commands, menu and tool bar.

TEST_F(MainWindowTest, EveryCommandAsDescribed) {
    // One row per command. A null hint means the tool tip equals the caption, and an empty
    // shortcut compares equal to an empty QKeySequence. Only the three drill commands start
    // disabled.
    struct Row {
        const char* name;
        const char* category;
        const char* caption;
        const char* hint; // nullptr: the caption
        const char* shortcut;
        int image;
        bool enabled;
    };
    const Row rows[] = {
        {"aMegnyit", "File", "Megnyit", nullptr, "Ctrl+O", ImageList::Megnyit, true},
        {"aMegnyit2", "File", "Hozzányit...",
         "Jelenlegi megmaradt szavakhoz hozzákapcsolja a tesztet", "F7", ImageList::Hozzanyit,
         true},
        {"aMent", "File", "Pillanatnyi állapot mentése", nullptr, "Ctrl+S", ImageList::Mentes,
         true},
        {"aLetolt", "File", "Letölt", nullptr, "F9", ImageList::Letolt, true},
        {"aTesztSzerkeszto", "File", "Teszt szerkesztő", nullptr, "F8", ImageList::TesztSzerkeszto,
         true},
        {"aBezar", "File", "Bezár", nullptr, "", ImageList::Bezar, true},
        {"aEztMarTudom", "Teszt", "Ezt már tudom", nullptr, "F2", ImageList::EztMarTudom, false},
        {"aMegnezem", "Teszt", "Megnézem...", nullptr, "F3", ImageList::Megnezem, false},
        {"aJohetaKovetkezo", "Teszt", "OK, jöhet a következő", nullptr, "F4",
         ImageList::JohetaKovetkezo, false},
        {"aHonlap", "Súgó", "Kelvarom honlapja", nullptr, "", ImageList::Honlap, true},
        {"aUjdonsag", "Súgó", "Újdonságok, verziókövetés", nullptr, "", ImageList::Ujdonsag, true},
        {"aLevel", "Súgó", "Levélküldés Kelvaromnak", nullptr, "", ImageList::Level, true},
        {"aNevjegy", "Súgó", "Névjegy", nullptr, "", ImageList::Nevjegy, true},
        {"aNyomtat", "File", "Nyomtat", nullptr, "Ctrl+P", ImageList::Nyomtat, true},
        {"aNyomtatKep", "File", "Nyomtatási kép", nullptr, "Ctrl+K", ImageList::NyomtatasiKep,
         true},
        {"aExcelbe", "File", "Excelbe...", nullptr, "Ctrl+E", ImageList::Excelbe, true},
        {"aHtml", "File", "Html export", nullptr, "Ctrl+H", ImageList::Html, true},
        {"aSQLExp", "File", "SQL export", nullptr, "F6", ImageList::SQLExport, true},
        {"aMaiIsmetles", "Teszt", "Mai ismétlés", "A ma esedékes szavak kikérdezése", "Ctrl+M",
         ImageList::Frissit, true},
        {"aHaladas", "Teszt", "Haladás",
         "Előrejelzés, megtartás, tesztek és nehéz szavak az ismétlési naplóból", "Ctrl+G",
         ImageList::Haladas, true},
        {"aFeladatlap", "File", "Feladatlap nyomtatása...",
         "A teszt szavai kérdésként, üres sorral a válasznak", "", ImageList::Nyomtat, true},
    };
    // Besides the visible texts, each command carries category and imageIndex properties, and it
    // must have an icon.
    for (const Row& row : rows) {
        const QAction* command = window->action(row.name);
        ASSERT_NE(command, nullptr) << row.name;
        EXPECT_EQ(command->text(), u(row.caption)) << row.name;
        EXPECT_EQ(command->toolTip(), u(row.hint ? row.hint : row.caption)) << row.name;
        EXPECT_EQ(command->shortcut(), QKeySequence(u(row.shortcut))) << row.name;
        EXPECT_EQ(command->property("category").toString(), u(row.category)) << row.name;
        EXPECT_EQ(command->property("imageIndex").toInt(), row.image) << row.name;
        EXPECT_EQ(command->isEnabled(), row.enabled) << row.name;
        EXPECT_FALSE(command->icon().isNull()) << row.name;
    }
}

// An item list as "Caption" entries and "-" for a separator.
QStringList itemsOf(const QList<QAction*>& actions) {
    QStringList items;
    for (const QAction* item : actions)
        items << (item->isSeparator() ? QStringLiteral("-") : item->text());
    return items;
}

// Each top-level text is compared after menuCaptionText. The Teszt menu holds a "Felolvas" item
// that has no row in the command table above. The tool bar takes its own order: it adds "Mai
// ismétlés" and "Haladás" after "Letölt" and leaves out the drill commands.
TEST_F(MainWindowTest, MenuAndToolBarHoldTheCommandsInOrder) {
    QStringList titles;
    std::vector<QStringList> menus;
    for (const QAction* top : window->menuBar()->actions()) {
        titles << menuCaptionText(top->text());
        menus.push_back(itemsOf(top->menu()->actions()));
    }
    EXPECT_EQ(titles, QStringList({QStringLiteral("File"), QStringLiteral("Teszt"), u("Súgó")}));
    ASSERT_EQ(menus.size(), 3u);
    EXPECT_EQ(menus[0].join(QLatin1Char('|')),
              u("Megnyit|Hozzányit...|Pillanatnyi állapot mentése|-|Letölt|-|Nyomtat|"
                "Nyomtatási kép|Feladatlap nyomtatása...|-|Excelbe...|Html export|-|"
                "Teszt szerkesztő|-|Bezár"));
    EXPECT_EQ(menus[1].join(QLatin1Char('|')),
              u("Ezt már tudom|Megnézem...|OK, jöhet a következő|-|Felolvas|-|Mai ismétlés|"
                "Haladás"));
    EXPECT_EQ(menus[2].join(QLatin1Char('|')),
              u("Kelvarom honlapja|Újdonságok, verziókövetés|-|Levélküldés Kelvaromnak|-|"
                "Névjegy"));
    EXPECT_EQ(
        itemsOf(child<QToolBar>("ToolBar1")->actions()).join(QLatin1Char('|')),
        u("Megnyit|Hozzányit...|Pillanatnyi állapot mentése|-|Letölt|-|Mai ismétlés|Haladás|-|"
          "Teszt szerkesztő|"
          "-|Nyomtat|Nyomtatási kép|-|Excelbe...|Html export|-|Kelvarom honlapja|"
          "Újdonságok, verziókövetés|-|Névjegy|-|Bezár"));
    const auto* toolBar = child<QToolBar>("ToolBar1");
    EXPECT_EQ(toolBar->iconSize(), QSize(16, 16));
    // widgetForAction returns the tool button that shows the command, so its auto-raise and tool
    // tip can be checked.
    const auto* button =
        qobject_cast<QToolButton*>(toolBar->widgetForAction(window->action("aMent")));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->autoRaise());
    EXPECT_EQ(button->toolTip(), u("Pillanatnyi állapot mentése"));
}

// Returns the first top-level menu that lists the command directly; submenus are not searched, and
// nullptr means none holds it.
QMenu* menuHolding(QMenuBar* bar, QAction* command) {
    for (const QAction* top : bar->actions()) {
        if (top->menu() != nullptr && top->menu()->actions().contains(command))
            return top->menu();
    }
    return nullptr;
}

// Counts the visible top-level widgets. Comparing counts before and after shows whether any extra
// window appeared.
int visibleWindows() {
    int count = 0;
    for (const QWidget* widget : QApplication::topLevelWidgets())
        count += widget->isVisible() ? 1 : 0;
    return count;
}

// Before any test the drill commands are disabled: neither their shortcut, their menu item,
// their drill button nor a direct trigger does anything.
TEST_F(MainWindowTest, DisabledCommandDoesNothingFromMenuButtonOrShortcut) {
    // Records the window count up front, so a stray dialog or window opened by any route would
    // show up at the end.
    showActive();
    const int windows = visibleWindows();
    const std::pair<const char*, const char*> commands[] = {
        {"aEztMarTudom", "SpeedButton1"},
        {"aMegnezem", "SpeedButton2"},
        {"aJohetaKovetkezo", "SpeedButton3"},
    };
    for (const auto& [name, buttonName] : commands) {
        QAction* command = window->action(name);
        ASSERT_NE(command, nullptr) << name;
        // A single spy per command counts triggers across all four routes: shortcut, menu item,
        // drill button and a direct trigger.
        QSignalSpy triggered(command, &QAction::triggered);

        // A command without a shortcut skips this route, because an empty key sequence would send
        // nothing.
        if (!command->shortcut().isEmpty())
            QTest::keySequence(keyTarget(), command->shortcut());

        QMenu* menu = menuHolding(window->menuBar(), command);
        ASSERT_NE(menu, nullptr) << name;
        // The menu is popped up at the window's top-left corner, then clicked at the centre of the
        // item's own rectangle, as a mouse user would click it.
        menu->popup(window->mapToGlobal(QPoint(0, 0)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(command).center());
        menu->hide();

        auto* button = child<QToolButton>(buttonName);
        EXPECT_FALSE(button->isEnabled()) << name;
        QTest::mouseClick(button, Qt::LeftButton);
        command->trigger();

        EXPECT_EQ(triggered.count(), 0) << name;
    }
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_EQ(visibleWindows(), windows);
    EXPECT_TRUE(window->isVisible());
}

// The drill through the window.

TEST_F(MainWindowTest, DrillRunWithKeysOnly) {
    // The map from question to answer lets the test check any card without assuming which pair the
    // drill shows first.
    const std::vector<Pair> pairs = {{"alma", "apple"}, {"körte", "pear"}, {"szilva", "plum"}};
    std::map<QString, QString> answerOf;
    for (const Pair& pair : pairs)
        answerOf[u(pair.nyelv1.c_str())] = u(pair.nyelv2.c_str());
    showActive();
    const QString path = openWithKeys(writeTest(dir, QStringLiteral("gyumolcs.ask"), pairs));

    // After opening, Label4 holds the total, Label5 the known count and Label6 the remaining
    // count. The bold SpeedButton2 marks that Enter will reveal the answer next.
    EXPECT_EQ(text("StatusPanel0"), QStringLiteral("gyumolcs.ask"));
    EXPECT_EQ(text("StatusPanel1"), u("Enter a következő szóért"));
    EXPECT_EQ(text("Label4"), QStringLiteral("3"));
    EXPECT_EQ(text("Label5"), QStringLiteral("0"));
    EXPECT_EQ(text("Label6"), QStringLiteral("3"));
    EXPECT_EQ(Beall().UtolsoFile, path);
    EXPECT_TRUE(child<QToolButton>("SpeedButton2")->font().bold());
    EXPECT_FALSE(child<QToolButton>("SpeedButton3")->font().bold());

    // Enter reveals the answer once, however many widgets the press passes on its way up.
    const QString first = text("DBText1");
    ASSERT_EQ(answerOf.count(first), 1u) << first.toStdString();
    EXPECT_FALSE(child("DBText2")->isVisible());
    // The focus is put on the tab bar so that the Enter press passes through several widgets on
    // its way to the window.
    child<QTabWidget>("PageControl1")->tabBar()->setFocus();
    key(Qt::Key_Return);
    EXPECT_TRUE(child("DBText2")->isVisible());
    EXPECT_EQ(text("DBText2"), answerOf[first]);
    EXPECT_EQ(text("DBText1"), first);
    // Once the answer is shown, the emphasis moves to SpeedButton3: the next Enter will move on.
    EXPECT_TRUE(child<QToolButton>("SpeedButton3")->font().bold());
    EXPECT_FALSE(child<QToolButton>("SpeedButton2")->font().bold());

    // Enter again moves on; F4 moves on without touching the emphasis.
    key(Qt::Key_Enter);
    EXPECT_FALSE(child("DBText2")->isVisible());
    EXPECT_NE(text("DBText1"), first);
    EXPECT_TRUE(child<QToolButton>("SpeedButton2")->font().bold());
    // After F4 moves on, F3 reveals the answer, but unlike Enter it leaves the emphasis on
    // SpeedButton2.
    key(Qt::Key_F4);
    key(Qt::Key_F3);
    EXPECT_TRUE(child("DBText2")->isVisible());
    EXPECT_EQ(text("DBText2"), answerOf[text("DBText1")]);
    EXPECT_TRUE(child<QToolButton>("SpeedButton2")->font().bold());

    // Each F2 marks the shown pair as known. With 3 pairs, after the first press the counters read
    // 3, 1 and 2, and after the third press 3, 3 and 0, with the card empty.
    for (int known = 1; known <= 3; ++known) {
        const QString shown = text("DBText1");
        key(Qt::Key_F2);
        EXPECT_EQ(text("Label4"), QStringLiteral("3"));
        EXPECT_EQ(text("Label5"), QString::number(known));
        EXPECT_EQ(text("Label6"), QString::number(3 - known));
        EXPECT_FALSE(child("DBText2")->isVisible());
        if (known < 3) {
            EXPECT_NE(text("DBText1"), shown);
        }
    }
    EXPECT_EQ(text("DBText1"), QString());
    // Finishing the drill shows exactly one information box, owned by the window. It also disables
    // the three drill commands, so a further F2 shows nothing more.
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, MessageBoxKind::Information);
    EXPECT_EQ(boxes.shown()[0].text, "Készen vagyunk....");
    EXPECT_EQ(boxes.shown()[0].owner, window.get());
    for (const char* name : {"aEztMarTudom", "aMegnezem", "aJohetaKovetkezo"})
        EXPECT_FALSE(window->action(name)->isEnabled()) << name;
    key(Qt::Key_F2);
    EXPECT_EQ(boxes.shown().size(), 1u);
}

TEST_F(MainWindowTest, DirectionPageDrivesTheDrill) {
    showActive();
    openWithKeys(
        writeTest(dir, QStringLiteral("a.ask"), {{"alma", "apple"}, {"eper", "strawberry"}}));
    // The direction group has three items. Index 0 is checked at start, and index 1 is "Második
    // nyelv".
    const QList<QRadioButton*> items =
        child<QGroupBox>("RadioGroup1")->findChildren<QRadioButton*>();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[1]->text(), u("Második nyelv"));
    EXPECT_TRUE(items[0]->isChecked());
    items[1]->click();
    // Clicking the radio button alone switches the drill's asking direction; no other step is
    // needed.
    EXPECT_EQ(window->drill().KikerdezesIndex(), Drill::MasodikNyelv);
    key(Qt::Key_F4);
    // With the direction switched, the next card asks from the second column, and it may be either
    // pair.
    const QString question = text("DBText1");
    EXPECT_TRUE(question == QStringLiteral("apple") || question == QStringLiteral("strawberry"))
        << question.toStdString();
}

// Opening, appending and saving.

TEST_F(MainWindowTest, OpenAndAppendShareOneDialog) {
    // The dialog answers are queued in call order: a for Ctrl+O, b for F7, then a cancel for the
    // second Ctrl+O.
    showActive();
    const QString a = writeTest(dir, QStringLiteral("a.ask"), {{"alma", "apple"}});
    const QString b = writeTest(dir, QStringLiteral("b.ask"), {{"eper", "strawberry"}});
    dialogs.choose(a);
    key(Qt::Key_O, Qt::ControlModifier);
    dialogs.choose(b);
    key(Qt::Key_F7);
    dialogs.cancel();
    key(Qt::Key_O, Qt::ControlModifier);

    ASSERT_EQ(dialogs.shown().size(), 3u);
    const FileDialogSettings& firstShown = dialogs.shown()[0].settings;
    EXPECT_EQ(dialogs.shown()[0].kind, ScriptedFileDialogs::Kind::Open);
    // The first proposal is elso.ask in the Ask folder under the data folder, which here is the
    // temporary folder. Every later proposal is the last file chosen, whether it was opened or
    // appended.
    EXPECT_EQ(firstShown.fileName, dir.filePath(QStringLiteral("Ask/elso.ask")));
    // The filter is stored in "description|pattern" pairs separated by "|".
    EXPECT_EQ(firstShown.filter, "Teszt állományok (*.ask)|*.ask|Minden file (*.*)|*.*");
    EXPECT_EQ(bareExtension(firstShown.defaultExtension), QStringLiteral("ask"));
    EXPECT_TRUE(firstShown.mustExist);
    EXPECT_EQ(dialogs.shown()[1].settings.fileName, a);
    EXPECT_EQ(dialogs.shown()[2].settings.fileName, b);

    // Cancelling changed nothing: the drill holds both tests.
    EXPECT_EQ(text("Label4"), QStringLiteral("2"));
    EXPECT_EQ(text("StatusPanel0"), QStringLiteral("b.ask"));
    EXPECT_EQ(Beall().UtolsoFile, b);
}

// openTest is called before the window is shown, and it takes the same path as Megnyit: the
// counters, the card, the enabled commands and the remembered last file all follow.
TEST_F(MainWindowTest, TestFromTheCommandLineOpensLikeMegnyit) {
    const QString path = writeTest(dir, QStringLiteral("parancs.ask"), {{"alma", "apple"}});
    window->openTest(path);
    showActive();
    EXPECT_EQ(text("Label4"), QStringLiteral("1"));
    EXPECT_EQ(text("DBText1"), QStringLiteral("alma"));
    EXPECT_EQ(text("StatusPanel0"), QStringLiteral("parancs.ask"));
    EXPECT_TRUE(window->action("aEztMarTudom")->isEnabled());
    EXPECT_EQ(Beall().UtolsoFile, path);

    // The next Ctrl+O proposes the file opened from the command line, and opening it showed no
    // message box.
    dialogs.cancel();
    key(Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].settings.fileName, path);
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(MainWindowTest, SaveAsksBeforeReplacingAndWritesTheRemainingPairs) {
    showActive();
    openWithKeys(
        writeTest(dir, QStringLiteral("a.ask"), {{"alma", "apple"}, {"eper", "strawberry"}}));
    // F2 marks one of the two pairs as known, which leaves one pair to save.
    key(Qt::Key_F2);
    const QString out = dir.filePath(QStringLiteral("maradek.ask"));
    writeAll(out, "old content");
    // No shows the dialog again; Yes replaces the file.
    dialogs.choose(dir.filePath(QStringLiteral("maradek")));
    boxes.answerNo();
    dialogs.choose(dir.filePath(QStringLiteral("maradek")));
    boxes.answerYes();
    key(Qt::Key_S, Qt::ControlModifier);

    // Three dialogs in all: the one that opened the test and two save dialogs, the second shown
    // after the No answer.
    ASSERT_EQ(dialogs.shown().size(), 3u);
    EXPECT_EQ(dialogs.shown()[1].kind, ScriptedFileDialogs::Kind::Save);
    ASSERT_EQ(boxes.shown().size(), 2u);
    for (const ScriptedMessageBoxes::Shown& shown : boxes.shown()) {
        EXPECT_EQ(shown.kind, MessageBoxKind::YesNo);
        EXPECT_EQ(shown.text, overwriteConfirmation(out));
    }
    TMemTable saved("Tbl");
    saved.LoadFromFile(out);
    // The saved file holds only the pair still left to learn.
    EXPECT_EQ(saved.RecordCount(), 1);
}

// SQL export.

TEST_F(MainWindowTest, SqlExportPutsTheTemplateOnTheClipboard) {
    showActive();
    // The clipboard is filled first, so a stale value cannot pass for the export.
    QGuiApplication::clipboard()->setText(QStringLiteral("previous"));
    openWithKeys(writeTest(dir, QStringLiteral("sql.ask"), {{"a", "b"}, {"it's", "x"}}));
    // Sorting on nyelv1 fixes the row order of the export: "a" comes before "it's".
    window->drill().Tbl().SortOn("nyelv1");
    const QString card = text("DBText1");
    key(Qt::Key_F6);
    // Each row ends with a comma and CRLF, XXX is left in place of the test id, and the single
    // quote in it's is doubled.
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("INSERT INTO teszt_sor (nyelv1str,nyelv2str,teszt) VALUES\r\n"
                             "('a','b',XXX),\r\n"
                             "('it''s','x',XXX),\r\n"));
    EXPECT_TRUE(boxes.shown().empty());
    // The export reads the table, but the drill's card is unchanged afterwards.
    EXPECT_EQ(text("DBText1"), card);
}

// "Excelbe..." opens the export dialog on the drill table with an empty file name; the export
// follows the drill's order, and the launcher opens the file.
TEST_F(MainWindowTest, ExcelbeExportsTheDrillInItsOrder) {
    showActive();
    openWithKeys(writeTest(dir, QStringLiteral("szavak.ask"), {{"tűz", "fire"}, {"ő", "he"}}));
    TMemTable& table = window->drill().Tbl();
    table.SortOn("nyelv1");
    const QString out = dir.filePath(QStringLiteral("szavak.csv"));
    QStringList fields;
    QString proposed;
    // A zero-delay single shot runs once the dialog's modal loop has started, because the key
    // press below blocks inside that loop. If the active modal widget is not the dialog, it does
    // nothing, and the expectations below then fail.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<Tfrm_Hatarolt*>(QApplication::activeModalWidget());
        if (d == nullptr)
            return;
        for (int i = 0; i < d->CheckListBox1->count(); ++i)
            fields << d->CheckListBox1->item(i)->text();
        proposed = d->Edit1->text();
        d->Edit1->setText(out);
        // The test also ticks CheckBox4 before clicking Button1 to start the export.
        d->CheckBox4->setChecked(true);
        d->Button1->click();
    });
    key(Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(fields, QStringList({u("sorszam"), u("nyelv1"), u("nyelv2")}));
    EXPECT_TRUE(proposed.endsWith(QStringLiteral("/File001.csv"))) << proposed.toStdString();
    // The sorszam values come from the table itself (column 0 of rows 0 and 1), so the test
    // assumes no numbering. Fields are separated and ended by ";", and each line ends with CRLF.
    const QByteArray expected =
        "sorszam;nyelv1;nyelv2;\r\n" +
        QByteArray::number(std::get<std::int32_t>(table.ValueAt(0, 0))) + ";\xf5;he;\r\n" +
        QByteArray::number(std::get<std::int32_t>(table.ValueAt(1, 0))) + ";t\xfbz;fire;\r\n";
    EXPECT_EQ(readAll(out), expected);
    // After writing, the file is handed to the launcher exactly once, as a local-file URL.
    ASSERT_EQ(opener->urls.size(), 1u);
    EXPECT_EQ(opener->urls[0], QUrl::fromLocalFile(out));
    EXPECT_EQ(boxes.shown().size(), 1u); // " file kész."
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Every single quote is doubled and the result is wrapped in quotes. "a''b" becomes 'a''''b', and
// the empty string becomes two quotes.
TEST(SqlExport, QuotesAndEmptyFields) {
    struct Row {
        const char* name;
        std::string text;
        std::string quoted;
    };
    const Row rows[] = {
        {"plain", "alma", "'alma'"},      {"empty", "", "''"},
        {"only_quote", "'", "''''"},      {"two_quotes", "a''b", "'a''''b'"},
        {"accented", "körte", "'körte'"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(SQLQuoted(row.text), row.quoted) << row.name;
}

// HTML export.

// Runs a step inside the next HTML export dialog, from its own modal loop.
void inHtmlDialog(std::function<void(Tfrm_Rezi2Ruva&)> step) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, step] {
        auto* dialog = dynamic_cast<Tfrm_Rezi2Ruva*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        step(*dialog);
    });
    timer->start(10);
}

// Ctrl+H writes the drill in its current order, the question side's language first when the
// direction is "Második nyelv", titled with the test's file name.
TEST_F(MainWindowTest, HtmlExportWritesTheDrillInItsDirection) {
    showActive();
    // The name has a space and accented letters, and the pairs hold characters that must be
    // escaped in HTML.
    openWithKeys(writeTest(dir, u("Német ábc.ask"), {{"alma", "apple"}, {"<b>", "körte & co"}}));
    window->drill().Tbl().SortOn("nyelv1");
    const QList<QRadioButton*> items =
        child<QGroupBox>("RadioGroup1")->findChildren<QRadioButton*>();
    ASSERT_EQ(items.size(), 3);
    // After sorting, "<b>" comes before "alma", so it is the first data row. "Második nyelv" swaps
    // the two cells, and "Vegyesen" keeps the first language's order.
    const struct {
        int direction;
        const char* firstRow[2]; // the two cells of the first data row
    } cases[] = {
        {Drill::ElsoNyelv, {"&lt;b&gt;", "körte &amp; co"}},
        {Drill::MasodikNyelv, {"körte &amp; co", "&lt;b&gt;"}},
        {Drill::Vegyesen, {"&lt;b&gt;", "körte &amp; co"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.direction);
        // The previous round's dialog took the activation, so the window is activated again before
        // its keys are sent.
        showActive(); // again after the last dialog
        items[c.direction]->click();
        // The launcher's list is emptied each round, so the check below sees only this round's
        // page.
        opener->urls.clear();
        const QString page = dir.filePath(QStringLiteral("lap%1.htm").arg(c.direction));
        QString proposed;
        inHtmlDialog([&](Tfrm_Rezi2Ruva& d) {
            proposed = d.Edit1->text();
            d.Edit1->setText(page);
            d.Button1->click();
        });
        key(Qt::Key_H, Qt::ControlModifier);
        // Here the proposed name is lower case, with "_" for each accented letter and "-" for the
        // space, followed by ".htm".
        EXPECT_EQ(QFileInfo(proposed).fileName(), u("n_met-_bc.ask.htm"));
        const QByteArray written = readAll(page);
        const QByteArray cell = "%\"><font face=\"Verdana\" size=\"1\">";
        // Each cell is matched as whole CRLF-separated markup, with the text escaped and converted
        // by cp to the bytes expected in the file.
        EXPECT_TRUE(written.contains(QByteArray::fromStdString(
            "<tr>\r\n    <td width=\"50" + cell.toStdString() + cp(c.firstRow[0]) +
            "</font></td>\r\n    <td width=\"50" + cell.toStdString() + cp(c.firstRow[1]) +
            "</font></td>\r\n  </tr>")))
            << written.toStdString();
        EXPECT_TRUE(written.contains(
            QByteArray::fromStdString("<title>" + cp("Német ábc.ask") + "</title>\r\n")));
        EXPECT_TRUE(written.contains("size=\"1\"></font></strong></p>\r\n")) << "no subtitle";
        EXPECT_EQ(opener->urls, std::vector<QUrl>{QUrl::fromLocalFile(page)});
    }
    EXPECT_TRUE(boxes.shown().empty());
}

// The printed word list.

// "Nyomtat" prints the drill titled with the status bar's file name, its columns in the order
// of the direction: "Vegyesen" counts as the first language.
TEST_F(MainWindowTest, NyomtatPassesTheTitleAndTheDirectionsFields) {
    showActive();
    openWithKeys(writeTest(dir, QStringLiteral("gyumolcs.ask"), {{"alma", "apple"}}));
    struct Case {
        int direction;
        const char* atLeft;
        const char* atRight;
    };
    // Each case picks the direction by radio index and gives the word expected in the left column
    // and the one in the right.
    for (const Case& c :
         {Case{Drill::ElsoNyelv, "alma", "apple"}, Case{Drill::MasodikNyelv, "apple", "alma"},
          Case{Drill::Vegyesen, "alma", "apple"}}) {
        SCOPED_TRACE(c.direction);
        child<QGroupBox>("RadioGroup1")->findChildren<QRadioButton*>().at(c.direction)->click();
        const QString pdf = dir.filePath(QStringLiteral("lista%1.pdf").arg(c.direction));
        // TestPrinters is given the PDF path, and the printed word list lands in that file.
        TestPrinters printers(pdf);
        key(Qt::Key_P, Qt::ControlModifier);
        // Words are keyed by text; a word that appears twice keeps the position of its last
        // occurrence.
        std::map<QString, QPointF> at; // each word's top-left corner, mm
        for (const PdfWord& word : pdfWords(pdf))
            at[word.text] = word.box.topLeft();
        ASSERT_TRUE(at.count(QStringLiteral("gyumolcs.ask")));
        // The title sits about 11.3 mm from the top. The columns start at 10 mm and 57.6 mm from
        // the left, within 0.1 mm.
        EXPECT_NEAR(at[QStringLiteral("gyumolcs.ask")].y(), 11.3, 0.1);
        EXPECT_NEAR(at[u(c.atLeft)].x(), 10, 0.1);
        EXPECT_NEAR(at[u(c.atRight)].x(), 57.6, 0.1);
    }
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(MainWindowTest, NyomtatWithoutAPrinterSaysSo) {
    showActive();
    openWithKeys(writeTest(dir, QStringLiteral("a.ask"), {{"alma", "apple"}}));
    // With no path given, TestPrinters offers no printer. asked counts how often the window asked
    // for one.
    TestPrinters none;
    key(Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(none.asked, 1);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, MessageBoxKind::Error);
    EXPECT_EQ(boxes.shown()[0].owner, window.get());
    // The error box is owned by the window, and its text, converted back by fromTableText, starts
    // with the no-printer message.
    EXPECT_TRUE(fromTableText(boxes.shown()[0].text).startsWith(u("Nincs beállított nyomtató.")));
}

// "Nyomtatási kép" shows the preview over the window; the drill stays on its pair.
TEST_F(MainWindowTest, NyomtatasiKepShowsThePreviewAndKeepsTheDrillsPair) {
    showActive();
    openWithKeys(writeTest(dir, QStringLiteral("harom.ask"),
                           {{"alma", "apple"}, {"eper", "strawberry"}, {"szilva", "plum"}}));
    QString caption;
    QWidget* owner = nullptr;
    // Polls for the preview dialog, records its caption and parent, then closes it so the key
    // press returns.
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget())) {
            caption = dialog->windowTitle();
            owner = dialog->parentWidget();
            dialog->close();
        }
    });
    closer.start();
    key(Qt::Key_K, Qt::ControlModifier);
    closer.stop();
    EXPECT_EQ(caption, u("Árlista nyomtatás"));
    EXPECT_EQ(owner, window.get());
    TMemTable& table = window->drill().Tbl();
    // The drill was on the first pair after opening and is still there once the preview has read
    // the whole table.
    EXPECT_EQ(table.RecNo(), 1);
    EXPECT_EQ(text("DBText1"), fromTableText(table.FieldByName("nyelv1").AsString()));
    EXPECT_TRUE(boxes.shown().empty());
}

// What the window shows of the drill's place: the pair, its shown side, the direction of the
// card and the Enter target.
std::string drillPlace(Tfrm_Main& window) {
    // Reads the card texts, the answer's visibility, the asked field, the record number and which
    // drill button is bold, and joins them into one string, so a single comparison covers all of
    // them.
    auto* question = window.findChild<QLabel*>(QStringLiteral("DBText1"));
    auto* answer = window.findChild<QLabel*>(QStringLiteral("DBText2"));
    auto* megnezem = window.findChild<QToolButton*>(QStringLiteral("SpeedButton2"));
    auto* johet = window.findChild<QToolButton*>(QStringLiteral("SpeedButton3"));
    Drill& drill = window.drill();
    return QStringLiteral("%1/%2 shown:%3 asks:%4 recno:%5 enter:%6%7")
        .arg(question->text(), answer->text())
        .arg(answer->isVisible())
        .arg(QString::fromStdString(drill.DBText1Field()))
        .arg(drill.Tbl().RecNo())
        .arg(megnezem->font().bold() ? QStringLiteral("megnezem") : QString())
        .arg(johet->font().bold() ? QStringLiteral("johet") : QString())
        .toStdString();
}

// Every output reads the drill table from its start; afterwards the drill is exactly where it
// was, also when the output fails.
TEST_F(MainWindowTest, OutputsLeaveTheDrillWhereItWas) {
    showActive();
    openWithKeys(writeTest(dir, QStringLiteral("harom.ask"),
                           {{"alma", "apple"}, {"eper", "strawberry"}, {"szilva", "plum"}}));
    // The direction is set to the second language, then one move and one Enter put the drill on
    // record 2 with its answer shown.
    child<QGroupBox>("RadioGroup1")->findChildren<QRadioButton*>().at(Drill::MasodikNyelv)->click();
    window->runCommand([this] {
        window->drill().aJohetaKovetkezoExecute();
        window->drill().FormKeyPress('\r'); // the answer shown, Enter moves on next
    });
    const std::string before = drillPlace(*window);
    ASSERT_NE(before.find("shown:1 asks:nyelv2 recno:2 enter:johet"), std::string::npos) << before;

    // Each row's preparation may replace the printers; they are reset after the row, so every row
    // starts without a printer override.
    std::unique_ptr<TestPrinters> printers;
    QTimer closer; // closes the preview
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget()))
            preview->close();
    });
    struct Row {
        const char* command;
        std::function<void()> prepare;
        std::size_t boxes; // message boxes the output shows
    };
    // Six outputs: printing to a file, printing with no printer, the preview, the CSV export, the
    // HTML export and the SQL export. Each row gives the number of message boxes it must show.
    const Row rows[] = {
        {"aNyomtat",
         [&] { printers = std::make_unique<TestPrinters>(dir.filePath(QStringLiteral("l.pdf"))); },
         0},
        {"aNyomtat", [&] { printers = std::make_unique<TestPrinters>(); }, 1}, // no printer
        {"aNyomtatKep", [&] { closer.start(); }, 0},
        {"aExcelbe",
         [&] {
             auto* timer = new QTimer;
             QObject::connect(timer, &QTimer::timeout, [&, timer] {
                 auto* d = qobject_cast<Tfrm_Hatarolt*>(QApplication::activeModalWidget());
                 if (d == nullptr || !d->isVisible())
                     return;
                 timer->stop();
                 timer->deleteLater();
                 d->Edit1->setText(dir.filePath(QStringLiteral("szavak.csv")));
                 d->Button1->click();
                 // After the export, Button2 closes the dialog so the command returns.
                 d->Button2->click(); // "Bezár"
             });
             timer->start(10);
         },
         1}, // " file kész."
        {"aHtml",
         [&] {
             inHtmlDialog([&](Tfrm_Rezi2Ruva& d) {
                 d.Edit1->setText(dir.filePath(QStringLiteral("lap.htm")));
                 // The test clears CheckBox1 in the HTML dialog before starting the export.
                 d.CheckBox1->setChecked(false);
                 d.Button1->click();
             });
         },
         0},
        {"aSQLExp", [] {}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.command);
        // The window is made active again and the recorded boxes are cleared, so each row counts
        // only its own boxes.
        showActive();
        boxes.clear();
        row.prepare();
        window->action(row.command)->trigger();
        // The preview closer is stopped after each row, so it cannot close anything opened later.
        closer.stop();
        printers.reset();
        EXPECT_EQ(boxes.shown().size(), row.boxes);
        EXPECT_EQ(drillPlace(*window), before);
    }
    // Enter goes on from the pair the drill was on.
    window->runCommand([this] { window->drill().FormKeyPress('\r'); });
    const TMemTable& table = window->drill().Tbl();
    EXPECT_EQ(text("DBText1"), fromTableText(std::get<std::string>(
                                   table.ValueAt(2, table.FieldByName("nyelv2").Index()))));
}

// Before any test the drill's table is closed: every command on its pairs says so plainly in
// the program-wide error box and writes nothing.
TEST_F(MainWindowTest, CommandsOnThePairsBeforeAnyTestSayThereIsNone) {
    showActive();
    // A printer to a PDF file is offered; the file's absence at the end shows that nothing was
    // printed.
    TestPrinters printers(dir.filePath(QStringLiteral("ures.pdf")));
    for (const char* command : {"aNyomtat", "aNyomtatKep", "aExcelbe", "aHtml", "aMent", "aSQLExp"})
        window->action(command)->trigger();
    EXPECT_TRUE(dialogs.shown().empty()) << "no save dialog before a test";
    // Exactly one program-wide error box per command, six in all, each with the same text.
    ASSERT_EQ(boxes.shown().size(), 6u);
    for (const ScriptedMessageBoxes::Shown& shown : boxes.shown()) {
        EXPECT_EQ(shown.kind, MessageBoxKind::ProgramError);
        EXPECT_EQ(shown.text, "Nincs megnyitott teszt.");
    }
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("ures.pdf"))));
}

// Errors reach the program-wide error box.

TEST_F(MainWindowTest, UnhandledErrorsReachTheErrorBoxWithFullStop) {
    showActive();
    // The first of three errors: a command on the still-closed table.
    key(Qt::Key_F6); // the drill table is still closed
    const QString broken = dir.filePath(QStringLiteral("broken.ask"));
    // The file's only field is declared Integer, but its data row holds text. This gives the
    // second error, whose text ends with the field's quoted name.
    writeAll(broken, "\"@@FILE VERSION@@\",\"251\"\r\n"
                     "\"@@TABLEDEF START@@\"\r\n"
                     "\"sorszam=Integer,0,\"\"sorszam\"\",\"\"\"\",10,Data,\"\"\"\"\"\r\n"
                     "\"@@INDEXDEF START@@\"\r\n"
                     "\"@@INDEXDEF END@@\"\r\n"
                     "\"@@TABLEDEF END@@\"\r\n"
                     "\"sorszam\",\r\n"
                     "\"two\",\r\n");
    window->openTest(broken);
    // The third error: a file that does not exist, with a message ending in "directory.".
    window->openTest(dir.filePath(QStringLiteral("missing.ask")));

    // A full stop is added after a letter, not after the closing quote (which sorts before
    // the full stop).
    const std::string endings[] = {"Nincs megnyitott teszt.", "'sorszam'", "directory."};
    ASSERT_EQ(boxes.shown().size(), std::size(endings));
    for (std::size_t i = 0; i < std::size(endings); ++i) {
        const ScriptedMessageBoxes::Shown& shown = boxes.shown()[i];
        EXPECT_EQ(shown.kind, MessageBoxKind::ProgramError);
        EXPECT_EQ(shown.caption, "Vemba");
        EXPECT_EQ(shown.owner, window.get());
        EXPECT_TRUE(shown.text.ends_with(endings[i])) << shown.text;
    }
    EXPECT_TRUE(window->isVisible());
    // After all three failures, no test is open: the file name panel is empty and the drill
    // commands stay disabled.
    EXPECT_EQ(text("StatusPanel0"), QString());
    EXPECT_FALSE(window->action("aEztMarTudom")->isEnabled());
}

// Links.

TEST_F(MainWindowTest, LinksGoToTheLauncher) {
    // The links work without the window being shown. The first two commands open the same page,
    // and the third builds a mailto URL with a subject in its query.
    window->action("aHonlap")->trigger();
    window->action("aUjdonsag")->trigger();
    window->action("aLevel")->trigger();
    ASSERT_EQ(opener->urls.size(), 3u);
    EXPECT_EQ(opener->urls[0], QUrl(QStringLiteral("https://vemba.hu")));
    EXPECT_EQ(opener->urls[1], opener->urls[0]);
    EXPECT_EQ(opener->urls[2].scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(opener->urls[2].path(), QStringLiteral("vemba@vemba.hu"));
    EXPECT_EQ(opener->urls[2].query(QUrl::FullyDecoded), QStringLiteral("subject=Vemba program"));
    EXPECT_TRUE(boxes.shown().empty());
}

// The splash and the About box.

TEST_F(MainWindowTest, SplashOnlyWhenFirstShown) {
    int splashes = 0;
    // The callback runs once, on the first show. By then the stored font size, here the default 9,
    // has already been applied.
    window->setSplash([&] {
        // After the placement: the splash shows over the window where it will be.
        EXPECT_EQ(window->font().pointSize(), 9);
        ++splashes;
    });
    showActive();
    // Hiding and showing again does not bring the splash back.
    window->hide();
    showActive();
    EXPECT_EQ(splashes, 1);
}

// Returns the first visible splash among the top-level widgets, or nullptr when none is visible.
Tfrm_Logo* shownSplash() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* logo = dynamic_cast<Tfrm_Logo*>(widget); logo != nullptr && logo->isVisible())
            return logo;
    }
    return nullptr;
}

TEST_F(MainWindowTest, InputReachesTheWindowWhileTheSplashIsShown) {
    // The real splash routine replaces the empty one the fixture installed.
    window->setSplash(LogoMegjelenites);
    const QString path = writeTest(dir, QStringLiteral("a.ask"), {{"alma", "apple"}});
    showActive();
    QPointer<Tfrm_Logo> splash = shownSplash();
    ASSERT_NE(splash, nullptr);
    // The splash's fade timer is running, yet the window remains the active window.
    EXPECT_TRUE(splash->fade().Timer1().isActive());
    EXPECT_EQ(QApplication::activeWindow(), window.get());

    // Dialogs, keys and mouse clicks all reach the window while the splash is still up and still
    // alive.
    openWithKeys(path);
    key(Qt::Key_F3);
    EXPECT_EQ(text("StatusPanel0"), QStringLiteral("a.ask"));
    EXPECT_TRUE(child("DBText2")->isVisible());
    QTest::mouseClick(child<QToolButton>("SpeedButton1"), Qt::LeftButton);
    EXPECT_EQ(text("Label5"), QStringLiteral("1"));
    EXPECT_FALSE(splash.isNull());
    EXPECT_EQ(QApplication::activeWindow(), window.get());

    // Closing the splash deletes it once deferred deletes are processed, which the QPointer shows
    // by turning null.
    splash->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(splash.isNull());
}

TEST_F(MainWindowTest, NevjegyShowsAFreshModalBoxEachTime) {
    showActive();
    std::vector<QWidget*> shown;
    for (int round = 0; round < 2; ++round) {
        // The single shot is queued before the trigger, so it runs inside the About box's modal
        // loop. A failed ASSERT inside it returns only from the lambda.
        QTimer::singleShot(0, [&] {
            auto* box = dynamic_cast<Tfrm_Nevjegy*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            shown.push_back(box);
            box->Button1->click();
        });
        window->action("aNevjegy")->trigger();
    }
    EXPECT_EQ(shown.size(), 2u);
    // After deferred deletes have run, no About box is left, so each one shown was deleted after
    // it closed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget* widget : QApplication::topLevelWidgets())
        EXPECT_EQ(dynamic_cast<Tfrm_Nevjegy*>(widget), nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(boxes.shown().empty());
}

// Settings.

TEST_F(MainWindowTest, SettingsAreWrittenOnClose) {
    showActive();
    // The file name holds an accented letter, which is why the stored value is compared as Cp1250
    // bytes.
    const QString path = openWithKeys(writeTest(dir, QStringLiteral("zöld.ask"), {{"a", "b"}}));
    key(Qt::Key_F2);
    window->action("aBezar")->trigger();
    EXPECT_FALSE(window->isVisible());
    // Closing writes the last file and the font size. Left is not written, so the window's
    // position is not among the stored settings.
    EXPECT_EQ(readProfileValue(iniPath(), "File", "LastFile"), toCp1250(path));
    EXPECT_EQ(readProfileValue(iniPath(), "Font", "Size"), std::string("9"));
    EXPECT_EQ(readProfileValue(iniPath(), "frm_Main", "Left"), std::nullopt);
}

TEST_F(MainWindowTest, FailedSettingsWriteIsShownAndTheWindowStillCloses) {
    showActive();
    const QByteArray before = readAll(iniPath());
    {
        // The limit lasts only for this scope, and only the close runs inside it.
        FileSizeLimit full(0);
        window->close();
    }
    EXPECT_FALSE(window->isVisible());
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, MessageBoxKind::ProgramError);
    EXPECT_EQ(boxes.shown()[0].text.back(), '.');
    // The failed write is reported in one program-wide error box ending with a full stop, the
    // settings file keeps its old content and the window still closes.
    EXPECT_EQ(readAll(iniPath()), before);
}

// A settings path that is not a regular file is neither read nor written through: the window
// starts with the defaults and closes without a word.
TEST_F(MainWindowTest, SettingsThatAreNoRegularFileAreIgnored) {
    // The fixture's window is destroyed first, so its own close cannot touch the FIFO made next.
    window.reset();
    QFile::remove(iniPath());
    ASSERT_EQ(mkfifo(QFile::encodeName(iniPath()).constData(), 0600), 0);
    // This window is built with the opener only, without a speaker.
    window = std::make_unique<Tfrm_Main>(opener);
    window->setSplash({});
    showActive();
    // Nothing is read from the FIFO, so the default font size of 9 applies.
    EXPECT_EQ(Beall().BetuMeret, 9);
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_FALSE(QFileInfo(iniPath()).isFile()) << "still the FIFO";
}

TEST_F(MainWindowTest, FilesThatAreNoTestLeaveTheDrillAsItWas) {
    showActive();
    const QString good = writeTest(dir, QStringLiteral("jo.ask"), {{"alma", "apple"}});
    // A valid test is opened first, so each failed open below can be checked against its pair
    // count and file name.
    window->openTest(good);
    const int pairs = window->drill().Tbl().RecordCount();
    const QString picture = dir.filePath(QStringLiteral("kep.ask"));
    writeAll(picture, QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    const QString cut = dir.filePath(QStringLiteral("csonka.ask"));
    writeAll(cut, "\"@@FILE VERSION@@\",\"251\"\r\n\"@@TABLEDEF START@@\"\r\n\"nyelv1=Str");
    const QString empty = dir.filePath(QStringLiteral("ures.ask"));
    writeAll(empty, "");
    // The four cases cover a binary file, an empty file, a truncated table header and a path that
    // is not a regular file. Each has its own message, with a full stop added by withFullStop.
    const struct {
        QString path;
        std::string message;
    } cases[] = {
        {picture, "A fájl nem Vemba-teszt: " + toTableText(picture)},
        {empty, "A fájl nem Vemba-teszt: " + toTableText(empty)},
        {cut, "A fájl sérült: " + toTableText(cut)},
        {QStringLiteral("/dev/zero"), "Nem szabályos fájl: /dev/zero"},
    };
    for (const auto& c : cases) {
        boxes.clear();
        window->openTest(c.path);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, withFullStop(c.message));
        EXPECT_EQ(window->drill().Tbl().RecordCount(), pairs);
        EXPECT_EQ(text("StatusPanel0"), QStringLiteral("jo.ask"));
    }
}

TEST_F(MainWindowTest, AnInterruptedSaveIsReportedOnceAtTheNextStart) {
    const QString target = dir.filePath(QStringLiteral("lecke.ask"));
    writeAll(target, "old");
    QString error;
    // make copies the target before a save and reports its error through the QString. The copy
    // goes to the Mentes folder under the data folder.
    std::optional<SaveBackup> backup = SaveBackup::make(target, &error);
    ASSERT_TRUE(backup) << error.toStdString();
    EXPECT_TRUE(backup->copy().startsWith(config().AdatMappa + QStringLiteral("/Mentes/")));

    // While that backup still exists, the report names the copy and the target on two lines in one
    // error box, and the copy keeps the old content.
    window->reportInterruptedSaves();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, MessageBoxKind::Error);
    EXPECT_EQ(boxes.shown()[0].text, "Egy mentés megszakadt; az előző változat: " +
                                         toTableText(backup->copy()) + "\n" + toTableText(target));
    EXPECT_EQ(readAll(backup->copy()), "old") << "the copy stays for the user";

    boxes.clear();
    // A second report shows nothing: each interrupted save is reported only once.
    window->reportInterruptedSaves();
    EXPECT_TRUE(boxes.shown().empty());
}

// One font-size case: its name for the test output, the Size text written to the settings file and
// the point size it should give.
struct FontRow {
    const char* name;
    QByteArray stored;
    int pointSize;
};

// Prints the case's name, so Google Test output names the case instead of dumping its bytes.
void PrintTo(const FontRow& row, std::ostream* out) {
    *out << row.name;
}

class MainWindowFontTest : public MainWindowTest, public ::testing::WithParamInterface<FontRow> {
protected:
    void SetUp() override {
        // The settings file is written before the base SetUp, so the window reads it when it is
        // built. Top=5000 lies below the 1080-high area given in SetUp.
        iniText =
            "[Font]\r\nSize=" + GetParam().stored + "\r\n[frm_Main]\r\nLeft=30\r\nTop=5000\r\n";
        MainWindowTest::SetUp();
    }
};

TEST_P(MainWindowFontTest, FontSizeAndPlacementApplyWhenFirstShown) {
    // Before the first show the window still has point size 8; the stored size is applied only on
    // first show.
    EXPECT_EQ(window->font().pointSize(), 8);
    showActive();
    // "0x0C" is read as 12 like "12". Text that is not a number, zero and negative values all fall
    // back to 9.
    EXPECT_EQ(window->font().pointSize(), GetParam().pointSize);
    EXPECT_EQ(child<QToolButton>("SpeedButton1")->font().pointSize(), GetParam().pointSize);
    // The card and counter fonts stay at 18 points and 27 pixels whatever the window font is.
    EXPECT_EQ(child("DBText1")->font().pointSize(), 18);
    EXPECT_EQ(child("Label4")->font().pixelSize(), 27);
    // Left as stored, Top beyond the work area's bottom edge: 0.
    EXPECT_EQ(window->pos(), QPoint(30, 0));
    // The client area keeps its design height; only the status bar may grow with the font.
    EXPECT_EQ(window->height() - window->menuBar()->height() - window->statusBar()->height(),
              Tfrm_Main::ClientHeight - 19);
}

// The generator names each instance after its row, for example
// Sizes/MainWindowFontTest.FontSizeAndPlacementApplyWhenFirstShown/hexadecimal.
INSTANTIATE_TEST_SUITE_P(Sizes, MainWindowFontTest,
                         ::testing::Values(FontRow{"decimal", "12", 12},
                                           FontRow{"hexadecimal", "0x0C", 12},
                                           FontRow{"not_a_number", "abc", 9},
                                           FontRow{"zero", "0", 9}, FontRow{"negative", "-3", 9}),
                         [](const auto& info) { return std::string(info.param.name); });

// Larger fonts: every drill caption whole (on two lines where one is too narrow), the status
// texts and the direction items not cut.
class MainWindowReadableTest : public MainWindowTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        iniText = "[Font]\r\nSize=" + QByteArray::number(GetParam()) + "\r\n";
        MainWindowTest::SetUp();
    }
};

TEST_P(MainWindowReadableTest, CaptionsAndStatusTextsAreWhole) {
    // The sample test opened here comes from the source tree's resources, and it is opened before
    // the window is shown.
    openWithKeys(QString::fromUtf8(VEMBA_SOURCE_DIR "/resources/Ask/elso.ask"));
    showActive();
    // Each drill button is checked in normal and in bold type, because the emphasis makes a
    // caption bold and wider.
    for (const char* name : {"SpeedButton1", "SpeedButton2", "SpeedButton3"}) {
        auto* button = child<DrillButton>(name);
        for (const bool bold : {false, true}) {
            SCOPED_TRACE(std::string(name) + (bold ? " bold" : ""));
            QFont font = button->font();
            font.setBold(bold);
            button->setFont(font);
            const QStringList lines = button->captionLines();
            const QFontMetrics metrics(button->font());
            // Joined with the spaces removed, the lines must equal the caption with its spaces
            // removed: no text is lost when the caption is split.
            EXPECT_EQ(lines.join(QString()).remove(QLatin1Char(' ')),
                      button->text().remove(QLatin1Char(' ')))
                << lines.join(QLatin1Char('|')).toStdString();
            // Up to Size 12 a smaller picture keeps every word on one line ("Megnézem...").
            if (GetParam() <= 12) {
                // Joined with single spaces, the lines must equal the simplified caption, so it is
                // broken only where it has spaces.
                EXPECT_EQ(lines.join(QLatin1Char(' ')), button->text().simplified())
                    << lines.join(QLatin1Char('|')).toStdString();
            }
            EXPECT_LE(lines.size(), 2);
            for (const QString& line : lines)
                EXPECT_LE(metrics.horizontalAdvance(line), button->captionRect().width())
                    << line.toStdString();
            // The lines have to fit the caption rectangle's height: with two lines, one line
            // spacing plus one font height.
            EXPECT_LE((lines.size() - 1) * metrics.lineSpacing() + metrics.height(),
                      button->captionRect().height());
        }
    }
    // The test's file name is whole, also a long one.
    window->runCommand([this] {
        window->drill().TesztMegnyitas(
            writeTest(dir, u("Angol középhaladó szókincs 3.ask"), {{"a", "b"}}), false);
    });
    QLabel* fileName = child("StatusPanel0");
    EXPECT_EQ(fileName->text(), u("Angol középhaladó szókincs 3.ask"));
    EXPECT_GE(fileName->contentsRect().width(),
              fileName->fontMetrics().horizontalAdvance(fileName->text()));
    for (const char* name : {"StatusPanel0", "StatusPanel1"}) {
        QLabel* panel = child(name);
        EXPECT_GE(panel->contentsRect().height(), panel->fontMetrics().height()) << name;
        EXPECT_TRUE(
            window->rect().contains(panel->mapTo(window.get(), panel->rect().bottomRight())))
            << name;
    }
    auto* group = child<QGroupBox>("RadioGroup1");
    // The direction group is at least as tall as its size hint, so none of its items are cut off.
    EXPECT_GE(group->height(), group->sizeHint().height());
}

INSTANTIATE_TEST_SUITE_P(Sizes, MainWindowReadableTest, ::testing::Values(9, 10, 12, 14));

// The mouse wheel.

QWheelEvent wheel(QWidget* at, int angle) {
    const QPointF inside(4, 4);
    return QWheelEvent(inside, at->mapToGlobal(inside), QPoint(), QPoint(0, angle), Qt::NoButton,
                       Qt::NoModifier, Qt::NoScrollPhase, false);
}

// Records the key presses a widget receives.
class KeySpy : public QObject {
public:
    // The filter returns false, so the watched widget still receives every key; the spy only
    // records the key codes.
    explicit KeySpy(QWidget* widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress)
            keys.push_back(static_cast<QKeyEvent*>(event)->key());
        return false;
    }
    std::vector<int> keys;
};

// A shown, active window whose focused list has ten rows, the sixth current, with the
// wheel converter installed.
class WheelTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 10; ++i)
            list->addItem(QString::number(i));
        list->setCurrentRow(5);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        list->setFocus();
    }

    WheelToArrows converter;
    QWidget window;
    // The list is a child of window and is destroyed with it.
    QListWidget* list = new QListWidget(&window);
};

TEST_F(WheelTest, OneWheelEventMovesOneRow) {
    ASSERT_EQ(QApplication::focusWidget(), list);

    const struct {
        int angle;
        int row;
        bool consumed;
    } steps[] = {{120, 4, true}, {-120, 5, true}, {480, 4, true}, {-15, 5, true}, {0, 5, false}};
    for (const auto& step : steps) {
        QWheelEvent event = wheel(list->viewport(), step.angle);
        const bool consumed = QApplication::sendEvent(list->viewport(), &event);
        EXPECT_EQ(list->currentRow(), step.row) << step.angle;
        if (step.consumed) {
            EXPECT_TRUE(consumed) << step.angle;
        }
    }
}

// While a menu is open it has the keyboard: the wheel moves its highlight, not the focused
// widget behind it.
TEST_F(WheelTest, OpenMenuTakesTheArrow) {

    QMenu menu(&window);
    QAction* first = menu.addAction(QStringLiteral("Első"));
    QAction* second = menu.addAction(QStringLiteral("Második"));
    menu.popup(window.mapToGlobal(QPoint(0, 0)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    // The first item is highlighted, so a downward wheel step must move the highlight to the
    // second item.
    menu.setActiveAction(first);

    QWheelEvent event = wheel(&menu, -120);
    QApplication::sendEvent(&menu, &event);
    EXPECT_EQ(menu.activeAction(), second);
    // The list behind the menu keeps its current row of 5.
    EXPECT_EQ(list->currentRow(), 5);
    menu.hide();
}

// Neither the message box's button nor the file dialog's view receives key presses from a wheel
// event.
TEST(WheelToArrows, QtDialogsKeepTheirWheel) {
    WheelToArrows converter;
    QMessageBox box(QMessageBox::Information, QStringLiteral("Vemba"), QStringLiteral("text"),
                    QMessageBox::Ok);
    box.show();
    QAbstractButton* ok = box.button(QMessageBox::Ok);
    KeySpy boxKeys(ok);
    QWheelEvent onBox = wheel(ok, 120);
    QApplication::sendEvent(ok, &onBox);
    EXPECT_TRUE(boxKeys.keys.empty());

    QFileDialog files;
    // The Qt-drawn dialog is requested so that its item view exists as a child widget the test can
    // find.
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.show();
    auto* view = files.findChild<QAbstractItemView*>();
    ASSERT_NE(view, nullptr);
    KeySpy viewKeys(view);
    QWheelEvent onView = wheel(view->viewport(), -120);
    QApplication::sendEvent(view->viewport(), &onView);
    EXPECT_TRUE(viewKeys.keys.empty());
}

TEST_F(MainWindowTest, WindowConvertsTheWheel) {
    showActive();
    QRadioButton* first = child<QGroupBox>("RadioGroup1")->findChildren<QRadioButton*>().value(0);
    ASSERT_NE(first, nullptr);
    child<QTabWidget>("PageControl1")->setCurrentIndex(1);
    first->setFocus();
    KeySpy keys(first);
    // The wheel is turned over the picture, but the arrow key goes to the focused radio button:
    // -120 gives one Key_Down.
    QWheelEvent event = wheel(child("Image1"), -120);
    QApplication::sendEvent(child("Image1"), &event);
    EXPECT_EQ(keys.keys, std::vector<int>{Qt::Key_Down});
}

TEST_F(MainWindowTest, EnterBeforeAnyTestOnlyMovesTheEmphasisAndStillReachesTheControl) {
    showActive();
    child<QTabWidget>("PageControl1")->setCurrentIndex(1);
    QRadioButton* first = child<QGroupBox>("RadioGroup1")->findChildren<QRadioButton*>().value(0);
    ASSERT_NE(first, nullptr);
    first->setFocus();
    KeySpy keys(first);
    const auto bold = [this](const char* button) {
        return child<QToolButton>(button)->font().bold();
    };
    EXPECT_FALSE(bold("SpeedButton2"));
    EXPECT_FALSE(bold("SpeedButton3"));

    // Before any test, the first Enter moves the emphasis to SpeedButton2 and the second moves it
    // to SpeedButton3.
    key(Qt::Key_Return);
    EXPECT_TRUE(bold("SpeedButton2"));
    key(Qt::Key_Return);
    EXPECT_TRUE(bold("SpeedButton3"));
    EXPECT_FALSE(bold("SpeedButton2"));

    // The focused radio button still receives both Return presses, and no card, pair or message
    // box appears.
    EXPECT_EQ(keys.keys, (std::vector<int>{Qt::Key_Return, Qt::Key_Return}));
    EXPECT_EQ(text("DBText1"), QString());
    EXPECT_EQ(text("Label4"), QStringLiteral("0"));
    EXPECT_TRUE(boxes.shown().empty());
}

// Start-up.

TEST(CommandLine, TestFileIsTakenAsAnAbsolutePath) {
    const QString relative = QStringLiteral("tesztek/angol.ask");
    // A relative test file is resolved against the current directory; with no argument after the
    // program name, the test file is empty.
    EXPECT_EQ(parseCommandLine({QStringLiteral("vemba"), relative}).testFile,
              QDir::current().absoluteFilePath(relative));
    EXPECT_EQ(parseCommandLine({QStringLiteral("vemba")}).testFile, QString());
}

// Help and version are printed without a window, so the program can give them without a display.
TEST(CommandLine, OnlyHelpAndVersionPrintText) {
    // The first argument is always the program's own name, so "--version" on its own prints
    // nothing. "-h" counts even after a file name, and an empty list prints nothing.
    const struct {
        QStringList arguments;
        bool printsOnly;
    } cases[] = {
        {{QStringLiteral("vemba"), QStringLiteral("--version")}, true},
        {{QStringLiteral("vemba"), QStringLiteral("-v")}, true},
        {{QStringLiteral("vemba"), QStringLiteral("--help")}, true},
        {{QStringLiteral("vemba"), QStringLiteral("teszt.ask"), QStringLiteral("-h")}, true},
        {{QStringLiteral("vemba")}, false},
        {{QStringLiteral("vemba"), QStringLiteral("teszt.ask")}, false},
        {{QStringLiteral("--version")}, false}, // the program's own name
        {{}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(onlyPrintsText(c.arguments), c.printsOnly);
    }
}

TEST(SampleTests, CopiedOnlyWhereMissing) {
    QTemporaryDir from;
    QTemporaryDir data;
    writeAll(from.filePath(QStringLiteral("elso.ask")), "sample one");
    writeAll(from.filePath(QStringLiteral("masodik.ask")), "sample two");
    writeAll(from.filePath(QStringLiteral("readme.txt")), "not a test");
    QDir(data.path()).mkpath(QStringLiteral("Ask"));
    writeAll(data.filePath(QStringLiteral("Ask/elso.ask")), "the user's own");

    // One file is copied: the existing elso.ask keeps the user's content and the .txt file is not
    // copied. A second run copies nothing, and a missing source folder gives 0.
    EXPECT_EQ(installSampleTests(from.path(), data.path()), 1);
    EXPECT_EQ(readAll(data.filePath(QStringLiteral("Ask/elso.ask"))), "the user's own");
    EXPECT_EQ(readAll(data.filePath(QStringLiteral("Ask/masodik.ask"))), "sample two");
    EXPECT_FALSE(QFileInfo::exists(data.filePath(QStringLiteral("Ask/readme.txt"))));
    EXPECT_EQ(installSampleTests(from.path(), data.path()), 0);
    EXPECT_EQ(installSampleTests(from.filePath(QStringLiteral("none")), data.path()), 0);
}

TEST(SampleTests, BundledSamplesAreFoundBesideTheBuildTree) {
    // Given the build tree's app folder, the sample folder found must contain elso.ask.
    const QString folder = sampleTestsFolder(QStringLiteral(VEMBA_BINARY_DIR "/app"));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/elso.ask"))) << folder.toStdString();
}

TEST(ImageListTest, EveryNumberHasBothSizes) {
    // Every index from 0 to Count - 1 has a 16×16 image and a 32×32 large image.
    for (int index = 0; index < ImageList::Count; ++index) {
        EXPECT_EQ(ImageList::image(index).size(), QSize(16, 16)) << index;
        EXPECT_EQ(ImageList::largeImage(index).size(), QSize(32, 32)) << index;
    }
    EXPECT_EQ(ImageList::themeName(ImageList::Megnyit), QStringLiteral("actions/document-open"));
    EXPECT_EQ(ImageList::themeName(ImageList::Bezar), QStringLiteral("actions/system-log-out"));
    // Count itself and -1 lie outside the range and give null images.
    EXPECT_TRUE(ImageList::image(ImageList::Count).isNull());
    EXPECT_TRUE(ImageList::image(-1).isNull());
}

} // namespace

// The review log: answers are logged, and the next day "Mai ismétlés" drills what is due.

TEST_F(MainWindowTest, AnswersAreLoggedAndTheDueCardsDrilledLater) {
    showActive();
    // The clock is injected as a lambda that reads this local variable, so advancing the variable
    // moves the window's time.
    qint64 clock = QDateTime(QDate(2026, 3, 2), QTime(12, 0)).toMSecsSinceEpoch();
    window->setClock([&] { return clock; });
    EXPECT_EQ(text("LabelEsedekes"), u("Esedékes ma: 0"));
    openWithKeys(writeTest(dir, QStringLiteral("t.ask"), {{"alma", "apple"}, {"körte", "pear"}}));
    // F3 reveals the first card and F4 moves on from it. The two F2 presses then mark both cards
    // as known, which ends the drill with its box.
    key(Qt::Key_F3);
    key(Qt::Key_F4);                     // Again
    key(Qt::Key_F2);                     // Good
    key(Qt::Key_F2);                     // Good
    ASSERT_EQ(boxes.shown().size(), 1u); // "Készen vagyunk...."
    ASSERT_NE(window->reviewLog().database(), nullptr);
    std::size_t reviews = 0;
    window->reviewLog().database()->forEachReview([&](const review::Review&) { ++reviews; });
    // Three answers are logged: one for the card that was moved past, then one for each card
    // marked as known.
    EXPECT_EQ(reviews, 3u);
    EXPECT_EQ(text("LabelEsedekes"), u("Esedékes ma: 0"));
    // A year on every card is due, each asked as it was.
    clock += 365LL * 24 * 60 * 60 * 1000;
    window->refreshDue();
    EXPECT_EQ(text("LabelEsedekes"), u("Esedékes ma: 2"));
    // Ctrl+M drills the two due cards and names the run in the file name panel.
    key(Qt::Key_M, Qt::ControlModifier);
    EXPECT_EQ(text("Label4"), QStringLiteral("2"));
    EXPECT_EQ(text("StatusPanel0"), u("Mai ismétlés"));
    key(Qt::Key_F2);
    key(Qt::Key_F2);
    EXPECT_EQ(text("LabelEsedekes"), u("Esedékes ma: 0"));
    // Once both due cards are answered, Ctrl+M shows a message instead of starting a drill.
    key(Qt::Key_M, Qt::ControlModifier);
    EXPECT_EQ(fromTableText(boxes.shown().back().text), u("Ma nincs több esedékes szó."));
}

// The editor opened from the main window saves into the drilled test: the changed pair's card
// keeps what was learnt.
TEST_F(MainWindowTest, ThePairEditedInTheEditorKeepsItsCard) {
    showActive();
    // A fixed clock keeps the logged answer's time steady.
    window->setClock([] { return QDateTime(QDate(2026, 3, 2), QTime(12, 0)).toMSecsSinceEpoch(); });
    const QString test = writeTest(dir, QStringLiteral("t.ask"), {{"alma", "aple"}});
    openWithKeys(test);
    // Marking the only pair as known logs a card for the pair as it is before the edit.
    key(Qt::Key_F2); // Good
    bool edited = false;
    // The outer single shot runs inside the editor's modal loop. There it queues the file answer,
    // opens the test, queues the inner single shot, then edits, saves and closes. The inner one
    // runs inside the pair dialog's modal loop, which aSzerkeszt opens and which blocks until
    // Button3 is clicked.
    QTimer::singleShot(0, [&] {
        auto* editor = dynamic_cast<Tfrm_Teszt*>(QApplication::activeModalWidget());
        if (editor == nullptr)
            return;
        dialogs.choose(test);
        editor->aMegnyit->trigger();
        QTimer::singleShot(0, [&] {
            auto* pair = dynamic_cast<Tfrm_Teszt_Szerkeszt*>(QApplication::activeModalWidget());
            if (pair == nullptr)
                return;
            pair->DBEdit2->selectAll();
            QTest::keyClicks(pair->DBEdit2, QStringLiteral("apple"));
            pair->Button3->click();
            edited = true;
        });
        editor->aSzerkeszt->trigger();
        editor->aMentes->trigger();
        editor->close();
    });
    key(Qt::Key_F8);
    ASSERT_TRUE(edited);
    review::ReviewDb& db = *window->reviewLog().database();
    // The card now belongs to the edited pair and keeps its single repetition, while the old pair
    // has no card.
    const auto card = db.findCard(u("alma"), u("apple"), review::Direction::AskFirst);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->state.reps, 1);
    EXPECT_FALSE(db.findCard(u("alma"), u("aple"), review::Direction::AskFirst));
}

TEST_F(MainWindowTest, ADamagedLogIsPutAsideAndSaidOnce) {
    // The fixture's window is destroyed before the log file is damaged, and a new window is built
    // over it.
    window.reset();
    writeAll(dir.filePath(QStringLiteral("Vemba.db")), QByteArray("not a database").repeated(100));
    window = std::make_unique<Tfrm_Main>(opener, std::make_shared<speech::RecordingSpeaker>());
    window->setSplash({});
    // Building the window shows nothing; the single report comes with the first show. It names a
    // file starting with "Vemba.db.hibas-", and a working database is open after it.
    EXPECT_TRUE(boxes.shown().empty());
    showActive();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(fromTableText(boxes.shown()[0].text).contains(QStringLiteral("Vemba.db.hibas-")));
    EXPECT_NE(window->reviewLog().database(), nullptr);
}

TEST_F(MainWindowTest, ReviewSettingsAreReadAndWritten) {
    window.reset();
    QFile::remove(dir.filePath(QStringLiteral("Vemba.db")));
    // The log is switched off and the retention is stored as a fraction: 0.85 appears in the spin
    // box as 85.
    writeAll(iniPath(), "[Ismetles]\r\nRetention=0.85\r\nMaximumInterval=365\r\nNaplo=0\r\n");
    window = std::make_unique<Tfrm_Main>(opener, std::make_shared<speech::RecordingSpeaker>());
    window->setSplash({});
    EXPECT_FALSE(child<QCheckBox>("NaploCheck")->isChecked());
    EXPECT_EQ(child<QSpinBox>("RetentionSpin")->value(), 85);
    EXPECT_EQ(child<QSpinBox>("IntervalSpin")->value(), 365);
    // With the log off, no database is opened and no log file is created.
    EXPECT_EQ(window->reviewLog().database(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("Vemba.db"))));
    // Switching the log on opens the database and writes "1" at once. Setting the spin box to 92
    // writes "0.92" and sets the database's retention to 0.92.
    child<QCheckBox>("NaploCheck")->setChecked(true);
    child<QSpinBox>("RetentionSpin")->setValue(92);
    EXPECT_NE(window->reviewLog().database(), nullptr);
    EXPECT_EQ(readProfileString(iniPath(), "Ismetles", "Naplo", ""), "1");
    EXPECT_EQ(readProfileString(iniPath(), "Ismetles", "Retention", ""), "0.92");
    EXPECT_DOUBLE_EQ(window->reviewLog().database()->parameters().requestRetention, 0.92);
}
