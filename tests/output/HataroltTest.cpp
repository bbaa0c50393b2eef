/*
 * Drives the Tfrm_Hatarolt export dialog in a shown window. The fixture sets up a temporary
 * settings folder, fills an editor table with three records and scripts message boxes, file
 * dialogs and the file opener. Each test clicks controls, then reads the written file, the shown
 * messages and the opened URLs. The tests check the look, tab order, focus colour and stored
 * position, then the delimited text export, then the .xls and .xlsx exports picked by the file
 * name's extension. Runs are interrupted through whileRunning, which queues a click once the
 * progress bar moves, so it is handled by the event processing the export keeps doing.
 */
#include "output/Hatarolt.h"

#include "BiffReader.h"
#include "app/Config.h"
#include "data/FieldSets.h"
#include "output/TextEncoding.h"
#include "platform/Cp1250.h"
#include "platform/TableText.h"
#include "support/RecordingOpener.h"
#include "support/TestFiles.h"
#include "support/XlsxReader.h"
#include "ui/FocusColour.h"
#include "ui/Placement.h"
#include "ui/ScriptedDialogs.h"
#include "ui/ShellFolders.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;

namespace {

// Turns UTF-8 literals into QString, since the captions and paths compared hold Hungarian and
// other non-ASCII letters.
QString u(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The dialog on an editor table of three pairs (labels "Első nyelv", "Második nyelv",
// "Hányszor?"), in a portable installation inside a temporary folder, with every box and file
// dialog scripted. The file name box holds out.csv of that folder.
class HataroltTest : public ::testing::Test {
protected:
    // An empty Vemba.ini is written before initConfig, so the dialog finds no stored position and
    // opens at 10,10 unless a test stores one first. 70000 needs more than 16 bits. The second
    // record holds a quotation mark and ';', and the third has no nyelv2. First leaves the cursor
    // on record 1.
    HataroltTest() {
        writeAll(settingsFile(), QByteArray());
        initConfig(path("vemba"), TRect{0, 0, 1920, 1040});
        DefineEditorFields(table);
        table.Open();
        add(70000, "tűz", "fire");
        add(2, "say \"hi\"", "a;b");
        add(3, "ő", "");
        table.First();
    }
    // Puts the shared font size back to 9, since one test raises it to 12 before building the
    // dialog.
    ~HataroltTest() override { Beall().BetuMeret = 9; }

    QString path(const char* name) const { return dir.filePath(u(name)); }
    QString settingsFile() const { return path("Vemba.ini"); }

    void add(std::int32_t sorszam, const char* nyelv1, const char* nyelv2) {
        table.Append();
        table.SetFieldValue("sorszam", sorszam);
        table.SetFieldValue("nyelv1", std::string(nyelv1));
        // An empty nyelv2 is left unset instead of being written as an empty string; it still
        // exports as an empty column.
        if (*nyelv2 != 0)
            table.SetFieldValue("nyelv2", std::string(nyelv2));
        table.Post();
    }

    Tfrm_Hatarolt& dialog() {
        // Built on first use, so a test can empty the table, store a position or change the font
        // size before the constructor reads them. It is shown so that focus, visibility and result
        // behave as in a real window.
        if (!dialog_) {
            dialog_ = std::make_unique<Tfrm_Hatarolt>(table, path("out.csv"), windowSettings(),
                                                      nullptr, opener);
            dialog_->show();
        }
        return *dialog_;
    }

    // "Export indítás" to the file name.
    void exportTo(const char* name) {
        // Every export starts through Edit1 and Button1, the way a user starts one.
        dialog().Edit1->setText(path(name));
        dialog().Button1->click();
    }

    // The file as UTF-8 with "¶" for CR LF.
    std::string text(const char* name) const {
        // Decodes the Cp1250 file before marking each CR LF with "¶".
        return fromCp1250(readAll(path(name)).toStdString())
            .replace(QStringLiteral("\r\n"), u("¶"))
            .toStdString();
    }

    std::vector<std::string> shownTexts() const {
        std::vector<std::string> texts;
        for (const auto& shown : boxes.shown())
            texts.push_back(fromTableText(shown.text).toStdString());
        return texts;
    }

    // Runs the step as a user's click while an export runs: once the progress bar has moved,
    // from the window messages the export lets through.
    void whileRunning(std::function<void()> step) {
        // Shared so that the copy of the lambda held by the connection sees the flag. The step
        // then runs only once while the bar keeps moving.
        auto done = std::make_shared<bool>(false);
        QObject::connect(dialog().ProgressBar1, &QProgressBar::valueChanged, dialog().ProgressBar1,
                         [step, done](int value) {
                             if (value > 0 && !*done) {
                                 *done = true;
                                 // Queued rather than run inside valueChanged, so the step runs
                                 // from the event processing the export does between records, like
                                 // a real click.
                                 QTimer::singleShot(0, step);
                             }
                         });
    }

    // Items follow the table's order: 0 sorszam, 1 nyelv1, 2 nyelv2, 3 hanyszor, 4 hanyszorvolt.
    void untick(int item) { dialog().CheckListBox1->item(item)->setCheckState(Qt::Unchecked); }

    QTemporaryDir dir;
    TMemTable table{"Tbl"};
    ScriptedMessageBoxes boxes;
    ScriptedFileDialogs files;
    std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
    // The last member, so the dialog is destroyed first, before the table, the scripted services
    // and the opener it was given.
    std::unique_ptr<Tfrm_Hatarolt> dialog_;
};

// ---- look ---------------------------------------------------------------------------------

TEST_F(HataroltTest, ControlsCaptionsAndStartValues) {
    // Geometry is in pixels at the fixture's font size. Every check box listed starts unticked.
    Tfrm_Hatarolt& d = dialog();
    EXPECT_EQ(d.windowTitle(), u("Határolt szöveg export"));
    EXPECT_EQ(d.size(), QSize(635, 387));
    struct Row {
        QWidget* widget;
        QRect rect;
        const char* caption;
    };
    const Row rows[] = {
        {d.CheckListBox1, {0, 0, 121, 370}, nullptr},
        {d.Button4, {132, 12, 89, 25}, "összes"},
        {d.Button5, {132, 44, 89, 25}, "Egyik sem"},
        {d.Image3, {140, 80, 72, 72}, nullptr},
        {d.RadioGroup2, {228, 8, 209, 153}, "Határoló karakter"},
        {d.RadioGroup1, {444, 8, 177, 153}, "Szövegjelölő"},
        {d.CheckBox1,
         {136, 172, 409, 17},
         "Többsoros mezőket is kiírja (egy sorba cső karakter választással)"},
        {d.CheckBox2,
         {136, 192, 409, 17},
         "Eredeti mezőneveket használja (nem a megjelenített neveket)"},
        {d.CheckBox3, {136, 212, 409, 17}, "Fejléc nem kell (az első sorban)"},
        {d.CheckBox4, {136, 232, 409, 17}, "Export után megnyitás"},
        {d.Edit1, {136, 276, 445, 21}, nullptr},
        {d.SpeedButton1, {584, 272, 33, 33}, nullptr},
        {d.Button3, {140, 312, 89, 25}, "Megállít"},
        {d.Button1, {412, 312, 97, 25}, "Export indítás"},
        {d.Button2, {520, 312, 97, 25}, "Bezár"},
        {d.Bevel1, {132, 348, 345, 10}, nullptr},
        {d.ProgressBar1, {0, 370, 635, 17}, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.widget->objectName().toStdString());
        EXPECT_EQ(row.widget->geometry(), row.rect);
        if (row.caption == nullptr)
            continue;
        QString caption;
        if (auto* button = qobject_cast<QAbstractButton*>(row.widget))
            caption = button->text();
        else if (auto* group = qobject_cast<QGroupBox*>(row.widget))
            caption = group->title();
        EXPECT_EQ(caption, u(row.caption));
        if (auto* box = qobject_cast<QCheckBox*>(row.widget)) {
            EXPECT_FALSE(box->isChecked());
        }
    }
    EXPECT_EQ(d.Label1->text(), u("Filenév"));
    EXPECT_EQ(d.Label1->pos(), QPoint(136, 260));
    EXPECT_FALSE(d.Image3->pixmap().isNull());
    EXPECT_FALSE(d.SpeedButton1->icon().isNull());
    EXPECT_TRUE(d.SpeedButton1->text().isEmpty());

    QStringList delimiters, qualifiers;
    for (QAbstractButton* b : d.RadioGroup2Items->buttons())
        delimiters << b->text();
    for (QAbstractButton* b : d.RadioGroup1Items->buttons())
        qualifiers << b->text();
    EXPECT_EQ(delimiters,
              QStringList({u("Pontosvessző (;)"), u("Tabulátor"), u("Vessző (,)"), u("Cső (|)")}));
    EXPECT_EQ(qualifiers, QStringList({u("Idézőjel (\")"), u("Aposztróf (')"), u("Semmi")}));
    // The delimiter group starts on its first item, ';', and the qualifier group on its third,
    // "Semmi".
    EXPECT_EQ(d.RadioGroup2Items->checkedId(), 0);
    EXPECT_EQ(d.RadioGroup1Items->checkedId(), 2);

    // The list shows field names, not display labels, and all of them start ticked.
    QStringList fields;
    for (int i = 0; i < d.CheckListBox1->count(); ++i) {
        fields << d.CheckListBox1->item(i)->text();
        EXPECT_EQ(d.CheckListBox1->item(i)->checkState(), Qt::Checked);
    }
    EXPECT_EQ(fields, QStringList({u("sorszam"), u("nyelv1"), u("nyelv2"), u("hanyszor"),
                                   u("hanyszorvolt")}));

    // Button3, "Megállít", is disabled while no export runs.
    EXPECT_FALSE(d.Button3->isEnabled());
    EXPECT_TRUE(d.Button1->isDefault());
    EXPECT_EQ(d.Edit1->text(), path("out.csv"));
    EXPECT_EQ(d.SaveDialog1.fileName, path("out.csv"));
    EXPECT_EQ(d.SaveDialog1.defaultExtension, u("csv"));
    // Label and pattern pairs separated by '|'. The fourth pair, *.xlsx, is the one files.choose
    // with index 4 selects in the workbook test.
    EXPECT_EQ(fromTableText(d.SaveDialog1.filter),
              u("CSV állományok (*.csv)|*.csv|Text állományok (*.txt)|*.txt|Excel munkalap "
                "(*.xls)|*.xls|Excel munkafüzet (*.xlsx)|*.xlsx|Minden állomány (*.*)|*.*"));
}

// The documents folder, or the home folder while there is none, so that "Export indítás"
// can write the proposal as it stands.
TEST_F(HataroltTest, EmptyFileNameProposesFile001InTheDocumentsFolderOrAtHome) {
    // HOME points to a new folder without Documents, so the first dialog proposes File001.csv
    // there. Once Documents is made, a second dialog proposes it inside. HOME is restored before
    // the checks run.
    const QByteArray oldHome = qgetenv("HOME");
    const QString home = path("haz");
    ASSERT_TRUE(QDir().mkpath(home));
    qputenv("HOME", QFile::encodeName(home));
    QString atHome;
    {
        Tfrm_Hatarolt d(table, QString(), windowSettings(), nullptr, opener);
        atHome = d.Edit1->text();
        EXPECT_EQ(d.SaveDialog1.fileName, d.Edit1->text());
    }
    ASSERT_TRUE(QDir(home).mkdir(u("Documents")));
    const QString inDocuments =
        Tfrm_Hatarolt(table, QString(), windowSettings(), nullptr, opener).Edit1->text();
    qputenv("HOME", oldHome);
    EXPECT_EQ(atHome, home + u("/File001.csv"));
    EXPECT_EQ(inDocuments, home + u("/Documents/File001.csv"));
}

TEST_F(HataroltTest, TabOrderFollowsTheControlList) {
    Tfrm_Hatarolt& d = dialog();
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    d.CheckListBox1->setFocus();
    std::vector<QWidget*> order;
    // Thirteen presses visit each focusable control once, with ComboBox1 between Edit1 and
    // Button1. After the thirteenth press the focus is back at the start.
    for (int i = 0; i < 13; ++i) {
        order.push_back(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    // The radio groups take the focus on their chosen item; "Megállít" is disabled.
    EXPECT_THAT(order, ElementsAre(d.CheckListBox1, d.Button4, d.Button5,
                                   d.RadioGroup2Items->button(0), d.RadioGroup1Items->button(2),
                                   d.CheckBox1, d.CheckBox2, d.CheckBox3, d.CheckBox4, d.Edit1,
                                   static_cast<QWidget*>(d.ComboBox1), d.Button1, d.Button2));
    EXPECT_EQ(QApplication::focusWidget(), d.CheckListBox1) << "round again";
    d.CheckBox1->setFocus();
    // Backtab from CheckBox1 lands on the checked radio button of RadioGroup1, not on its first
    // button.
    QTest::keyClick(d.CheckBox1, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), d.RadioGroup1Items->button(2));
}

TEST_F(HataroltTest, FileNameBoxHasTheFocusColourWhileFocused) {
    Tfrm_Hatarolt& d = dialog();
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    // Taken before focusing, so the colour after focus leaves is compared with the palette's own
    // base colour.
    const QColor window = QApplication::palette(d.Edit1).color(QPalette::Base);
    EXPECT_EQ(FocusColour, QColor(166, 202, 240));
    d.Edit1->setFocus();
    EXPECT_EQ(d.Edit1->palette().color(QPalette::Base), FocusColour);
    d.Button4->setFocus();
    EXPECT_EQ(d.Edit1->palette().color(QPalette::Base), window);
}

TEST_F(HataroltTest, PositionFromTheSettingsFontFromBetuMeretAndPositionStoredOnClose) {
    // A stored position partly off the screen, with y at -20, is used as it stands.
    PozicioMentes(settingsFile(), Tfrm_Hatarolt::FormName, {300, -20});
    Beall().BetuMeret = 12;
    Tfrm_Hatarolt& d = dialog();
    EXPECT_EQ(d.pos(), QPoint(300, -20));
    EXPECT_EQ(d.font().pointSize(), 12);
    // A larger font grows the dialog so that every caption is shown whole.
    for (QCheckBox* box : {d.CheckBox1, d.CheckBox2, d.CheckBox3, d.CheckBox4})
        EXPECT_GE(box->width(), box->sizeHint().width()) << box->objectName().toStdString();
    EXPECT_GE(d.Button1->width(), d.Button1->sizeHint().width());
    EXPECT_GE(d.Edit1->y(), d.Label1->geometry().bottom());
    d.move(40, 60);
    // Button2 rejects the dialog and stores the position it was moved to.
    d.Button2->click();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_EQ(PozicioBetoltes(settingsFile(), Tfrm_Hatarolt::FormName), (TPosition{40, 60}));
}

TEST_F(HataroltTest, MissingPositionIsTenTen) {
    EXPECT_EQ(dialog().pos(), QPoint(10, 10));
}

TEST_F(HataroltTest, AllAndNoneTickAndUntickEveryField) {
    Tfrm_Hatarolt& d = dialog();
    auto states = [&] {
        std::vector<Qt::CheckState> s;
        for (int i = 0; i < d.CheckListBox1->count(); ++i)
            s.push_back(d.CheckListBox1->item(i)->checkState());
        return s;
    };
    // One field is unticked first, so Button4 has a mixed state to tick again.
    untick(1);
    d.Button5->click();
    EXPECT_EQ(states(), std::vector<Qt::CheckState>(5, Qt::Unchecked));
    d.Button4->click();
    EXPECT_EQ(states(), std::vector<Qt::CheckState>(5, Qt::Checked));
}

TEST_F(HataroltTest, FolderButtonChoosesTheFileName) {
    Tfrm_Hatarolt& d = dialog();
    d.Edit1->setText(path("elozo.csv"));
    // The save dialog opens on Edit1's current name, and its choice replaces it. A cancelled
    // dialog changes nothing, shows no box and creates no file.
    files.choose(path("uj.txt"));
    d.SpeedButton1->click();
    ASSERT_EQ(files.shown().size(), 1u);
    EXPECT_EQ(files.shown()[0].kind, ScriptedFileDialogs::Kind::Save);
    EXPECT_EQ(files.shown()[0].settings.fileName, path("elozo.csv"));
    EXPECT_EQ(d.Edit1->text(), path("uj.txt"));

    files.cancel();
    d.SpeedButton1->click();
    EXPECT_EQ(d.Edit1->text(), path("uj.txt"));
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_FALSE(QFile::exists(path("uj.txt")));
}

// ---- the text export ----------------------------------------------------------------------

struct TextCase {
    const char* name;
    // Sets the dialog's controls before the export starts.
    std::function<void(Tfrm_Hatarolt&)> choose;
    const char* text;
};

void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.name;
}

class HataroltTextCases : public HataroltTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(HataroltTextCases, WriteTheFileAndSayItIsDone) {
    Tfrm_Hatarolt& d = dialog();
    // Fields 3 and 4 are unticked for every case, leaving at most sorszam, nyelv1 and nyelv2.
    untick(3);
    untick(4);
    GetParam().choose(d);
    exportTo("out.csv");
    EXPECT_EQ(text("out.csv"), GetParam().text);
    EXPECT_THAT(shownTexts(), ElementsAre(path("out.csv").toStdString() + " file kész."));
    EXPECT_EQ(boxes.shown().at(0).kind, MessageBoxKind::Information);
    EXPECT_EQ(d.ProgressBar1->value(), 0);
    EXPECT_FALSE(d.Button3->isEnabled());
    EXPECT_TRUE(d.isVisible()) << "the dialog stays open";
    EXPECT_TRUE(opener->urls.empty());
    // The walk ends on the last of the three records.
    EXPECT_EQ(table.RecNo(), 3) << "the cursor stays on the last record";
}

// With the quotation-mark qualifier every value is enclosed, the number and the empty nyelv2 too,
// and only marks inside are doubled. With the apostrophe the quotation marks stay single. Button5
// unticks all fields, so the header and three records give four empty lines.
INSTANTIATE_TEST_SUITE_P(
    Cases, HataroltTextCases,
    ::testing::Values(
        TextCase{"Defaults", [](Tfrm_Hatarolt&) {},
                 "sorszam;Első nyelv;Második nyelv;¶70000;tűz;fire;¶2;say \"hi\";\"a;b\";¶3;ő;;¶"},
        TextCase{"NamesInTheHeaderTabAndDoubleQuotes",
                 [](Tfrm_Hatarolt& d) {
                     d.CheckBox2->setChecked(true);
                     d.RadioGroup2Items->button(1)->setChecked(true);
                     d.RadioGroup1Items->button(0)->setChecked(true);
                 },
                 "\"sorszam\"\t\"nyelv1\"\t\"nyelv2\"\t¶\"70000\"\t\"tűz\"\t\"fire\"\t¶"
                 "\"2\"\t\"say \"\"hi\"\"\"\t\"a;b\"\t¶\"3\"\t\"ő\"\t\"\"\t¶"},
        TextCase{"NoHeaderCommaAndApostrophes",
                 [](Tfrm_Hatarolt& d) {
                     d.CheckBox3->setChecked(true);
                     d.RadioGroup2Items->button(2)->setChecked(true);
                     d.RadioGroup1Items->button(1)->setChecked(true);
                 },
                 "¶'70000','tűz','fire',¶'2','say \"hi\"','a;b',¶'3','ő','',¶"},
        TextCase{"DelimiterInsideAValueIsQuoted",
                 [](Tfrm_Hatarolt& d) {
                     d.CheckListBox1->item(0)->setCheckState(Qt::Unchecked);
                     d.CheckListBox1->item(1)->setCheckState(Qt::Unchecked);
                 },
                 "Második nyelv;¶fire;¶\"a;b\";¶;¶"},
        TextCase{"PipeAfterEveryField",
                 [](Tfrm_Hatarolt& d) {
                     d.RadioGroup2Items->button(3)->setChecked(true);
                     d.CheckListBox1->item(1)->setCheckState(Qt::Unchecked);
                 },
                 "sorszam|Második nyelv|¶70000|fire|¶2|a;b|¶3||¶"},
        TextCase{"NoFieldTicked", [](Tfrm_Hatarolt& d) { d.Button5->click(); }, "¶¶¶¶"}));

TEST_F(HataroltTest, EmptyTableGivesTheHeaderLineAndTheMessage) {
    // Even with no records, the header line is written and the completion message shown.
    table.EmptyTable();
    untick(3);
    untick(4);
    exportTo("out.csv");
    EXPECT_EQ(text("out.csv"), "sorszam;Első nyelv;Második nyelv;¶");
    EXPECT_THAT(shownTexts(), ElementsAre(path("out.csv").toStdString() + " file kész."));
}

TEST_F(HataroltTest, EmptyFileNameAsksForOneAndCancellingWritesNothing) {
    // With Edit1 empty, Button1 opens the save dialog first. Cancelling ends there, leaving only
    // Vemba.ini in the folder. A chosen name goes into Edit1 and is written.
    Tfrm_Hatarolt& d = dialog();
    d.Edit1->clear();
    files.cancel();
    d.Button1->click();
    EXPECT_EQ(files.shown().size(), 1u);
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_TRUE(d.Edit1->text().isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{u("Vemba.ini")});

    files.choose(path("valasztott.txt"));
    d.Button1->click();
    EXPECT_EQ(d.Edit1->text(), path("valasztott.txt"));
    EXPECT_TRUE(QFile::exists(path("valasztott.txt")));
}

TEST_F(HataroltTest, FailedTextExportSaysSoKeepsTheFileAndOpensNothing) {
    // A closed table makes the export fail. The error box puts "Hiba: " before the table's
    // message, the old file keeps its bytes and CheckBox4 opens nothing.
    writeAll(path("out.csv"), "previous");
    table.Close();
    dialog().CheckBox4->setChecked(true);
    exportTo("out.csv");
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, MessageBoxKind::Error);
    EXPECT_EQ(shownTexts()[0], "Hiba: Tbl: Cannot perform this operation on a closed dataset");
    EXPECT_EQ(readAll(path("out.csv")), QByteArray("previous"));
    EXPECT_TRUE(opener->urls.empty());
    EXPECT_TRUE(dialog().isVisible());
    EXPECT_FALSE(dialog().Button3->isEnabled());
}

// Notes whether "Megállít" is enabled when a box shows.
class StopButtonAtBox final : public MessageBoxService {
public:
    // Installs itself as the message box service and keeps the one it replaced, which the
    // destructor puts back.
    explicit StopButtonAtBox(QPushButton* stop)
        : stop_(stop)
        , previous_(MessageBoxService::install(this)) {}
    ~StopButtonAtBox() override { MessageBoxService::install(previous_); }
    // Answers every box with IDOK at once, recording Button3's state at that moment.
    int show(const MessageBoxRequest&) override {
        enabled.push_back(stop_->isEnabled());
        return IDOK;
    }
    std::vector<bool> enabled;

private:
    QPushButton* stop_;
    MessageBoxService* previous_;
};

TEST_F(HataroltTest, StopIsOffWhileTheBoxShows) {
    // Both the completion box and the later error box for the closed table see Button3 disabled,
    // so the running state has ended before any message.
    StopButtonAtBox seen(dialog().Button3);
    exportTo("out.csv");
    table.Close();
    exportTo("out.csv");
    EXPECT_EQ(seen.enabled, std::vector<bool>({false, false}));
}

// "Megállít" is seen before the next record: the file holds the header line and the records
// finished until then, and the export ends as usual.
TEST_F(HataroltTest, StopWritesWhatWasGathered) {
    // Emptied so that sorszam i is written on line i+1 of the file.
    table.EmptyTable();
    for (int i = 0; i < 300; ++i)
        add(i, "x", "y");
    // One millisecond per move makes the walk long enough for the stop to land in the middle.
    table.AfterScroll = [](TMemTable&) { QThread::msleep(1); };
    bool stopEnabled = false;
    whileRunning([&] {
        stopEnabled = dialog().Button3->isEnabled();
        dialog().Button3->click();
    });
    // Only sorszam stays ticked, giving one short column per line.
    dialog().Button5->click();
    dialog().CheckListBox1->item(0)->setCheckState(Qt::Checked);
    exportTo("out.csv");
    table.AfterScroll = nullptr;
    EXPECT_TRUE(stopEnabled);
    // Split on LF, the file gives the header, the record lines and an empty piece after the final
    // CR LF.
    const QList<QByteArray> lines = readAll(path("out.csv")).split('\n');
    ASSERT_GT(lines.size(), 2) << "some records were written";
    ASSERT_LT(lines.size(), 302) << "not all of them";
    EXPECT_EQ(lines.front(), "sorszam;\r");
    EXPECT_EQ(lines.back(), "") << "the last line is whole";
    for (int i = 1; i < lines.size() - 1; ++i)
        EXPECT_EQ(lines[i], QByteArray::number(i - 1) + ";\r");
    // With 41 pieces (the header, 39 records and the empty tail), the cursor is on record 40, the
    // first one not written.
    EXPECT_EQ(table.RecNo(), lines.size() - 1) << "the cursor on the record it stopped at";
    EXPECT_THAT(shownTexts(), ElementsAre(path("out.csv").toStdString() + " file kész."));
    EXPECT_FALSE(dialog().Button3->isEnabled());
}

// While an export runs, a second "Export indítás" does nothing and "Bezár" waits for its end.
TEST_F(HataroltTest, SecondStartIsIgnoredAndCloseWaitsForTheEnd) {
    // Button1 and Button2 are clicked mid-run. The first click is ignored, and the second closes
    // the dialog only after the export ends, storing the position moved to during the run. The 100
    // added records plus the fixture's three give 103 record lines after the header, all written.
    for (int i = 0; i < 100; ++i)
        add(i, "x", "y");
    table.AfterScroll = [](TMemTable&) { QThread::msleep(1); };
    bool stillOpen = false;
    whileRunning([&] {
        dialog().move(50, 70);
        dialog().Button1->click();
        dialog().Button2->click();
        stillOpen = dialog().isVisible();
    });
    exportTo("out.csv");
    table.AfterScroll = nullptr;
    EXPECT_TRUE(stillOpen);
    EXPECT_FALSE(dialog().isVisible());
    EXPECT_EQ(dialog().result(), QDialog::Rejected);
    EXPECT_EQ(readAll(path("out.csv")).count('\n'), 1 + 103);
    EXPECT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(PozicioBetoltes(settingsFile(), Tfrm_Hatarolt::FormName), (TPosition{50, 70}));
}

TEST_F(HataroltTest, OpenAfterExportLaunchesTheFileAndClosesTheDialog) {
    // After a successful export with CheckBox4 ticked, the file goes to the opener as a local file
    // URL and the dialog closes accepted.
    dialog().CheckBox4->setChecked(true);
    exportTo("szavak.csv");
    ASSERT_EQ(opener->urls.size(), 1u);
    EXPECT_EQ(opener->urls[0], QUrl::fromLocalFile(path("szavak.csv")));
    EXPECT_FALSE(dialog().isVisible());
    EXPECT_EQ(dialog().result(), QDialog::Accepted);
}

// A name outside the code page reaches the desktop as its file address; a desktop that cannot
// open it is reported, and the export stays done.
TEST_F(HataroltTest, OpenAfterExportTakesAnyNameAndReportsAFailure) {
    dialog().CheckBox4->setChecked(true);
    // The name holds letters outside Cp1250, yet it still reaches the opener as a local file URL.
    exportTo("日本語 szavak.csv");
    ASSERT_EQ(opener->urls.size(), 1u);
    EXPECT_EQ(opener->urls[0].toLocalFile(), path("日本語 szavak.csv"));
    EXPECT_EQ(boxes.shown().size(), 1u) << "only the export's own message";

    // Refuses every open and program start, so the dialog has a failure to report.
    class RefusingOpener : public TStarterOpener {
    public:
        bool OpenUrl(const QUrl&) override { return false; }
        bool StartProgram(const QString&, const QStringList&, const QString&) override {
            return false;
        }
    };
    boxes.clear();
    Tfrm_Hatarolt refused(table, path("out.csv"), windowSettings(), nullptr,
                          std::make_shared<RefusingOpener>());
    refused.show();
    refused.CheckBox4->setChecked(true);
    refused.Edit1->setText(path("másik ✓.csv"));
    refused.Button1->click();
    EXPECT_TRUE(QFileInfo::exists(path("másik ✓.csv")));
    ASSERT_FALSE(boxes.shown().empty());
    EXPECT_EQ(boxes.shown().back().kind, MessageBoxKind::Error);
    // The file is still written, and the last box is the error text from
    // TStarter::OpenFailureMessage.
    EXPECT_EQ(boxes.shown().back().text, TStarter::OpenFailureMessage(path("másik ✓.csv")));
}

// ---- the workbook export ------------------------------------------------------------------

enum class Written { Text, Worksheet, Workbook };

// Pairs a file name with the writer the dialog is expected to pick for it.
struct ExtensionRow {
    const char* name;
    Written written;
};

TEST_F(HataroltTest, ExtensionChoosesTheWorkbook) {
    // Case does not matter for .xls or .xlsx. Both .xlsm and a name without extension are written
    // as text.
    const ExtensionRow rows[] = {{"a.xls", Written::Worksheet}, {"b.Xls", Written::Worksheet},
                                 {"c.XLS", Written::Worksheet}, {"d.xlsx", Written::Workbook},
                                 {"D.XlsX", Written::Workbook}, {"e", Written::Text},
                                 {"f.csv", Written::Text},      {"g.xlsm", Written::Text}};
    for (const ExtensionRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Cleared each round so the box count belongs to this export alone.
        boxes.clear();
        exportTo(row.name);
        const QByteArray bytes = readAll(path(row.name));
        // Each writer is recognised by the bytes it puts at the start of its file.
        EXPECT_EQ(bytes.startsWith(QByteArray::fromHex("0900")), row.written == Written::Worksheet);
        EXPECT_EQ(bytes.startsWith("PK\x03\x04"), row.written == Written::Workbook);
        // The workbook exports say nothing when done.
        EXPECT_EQ(boxes.shown().size(), row.written == Written::Text ? 1u : 0u);
    }
}

// The .xlsx workbook has the worksheet's columns and header row, every letter and the whole
// number; the save dialog's "Excel munkafüzet" choice gives a name that writes it.
TEST_F(HataroltTest, XlsxWorkbookFromTheSaveDialogsChoice) {
    // The cursor is moved to record 2 so the final check shows it put back.
    table.First();
    table.Next();
    untick(2);
    untick(4);
    dialog().RadioGroup2Items->button(1)->click(); // no effect on a workbook
    dialog().Edit1->clear();
    // Index 4 picks the fourth filter pair, *.xlsx, and the name without an extension gets .xlsx
    // added, as Edit1 then shows.
    files.choose(path("szavak"), 4);
    dialog().Button1->click();
    ASSERT_EQ(files.shown().size(), 1u);
    EXPECT_EQ(dialog().Edit1->text(), path("szavak.xlsx"));
    std::string error;
    const std::optional<XlsxBook> book = readXlsx(path("szavak.xlsx"), &error);
    ASSERT_TRUE(book.has_value()) << error;
    std::vector<std::vector<std::string>> rows;
    for (std::size_t row = 0; row < book->rows.size(); ++row)
        rows.push_back(shownRow(*book, row));
    // Unticking 2 and 4 leaves sorszam, nyelv1 and hanyszor. The "n:" and "s:" prefixes tell the
    // cell kinds apart, and hanyszor, never set, shows "-".
    EXPECT_THAT(rows, ElementsAre(ElementsAre("s:sorszam", "s:Első nyelv", "s:Hányszor?"),
                                  ElementsAre("n:70000", "s:tűz", "-"),
                                  ElementsAre("n:2", "s:say \"hi\"", "-"),
                                  ElementsAre("n:3", "s:ő", "-")));
    EXPECT_TRUE(book->rows[0][1].bold);
    EXPECT_EQ(table.RecNo(), 2) << "the cursor back where it was";
    EXPECT_EQ(dialog().ProgressBar1->value(), 0);
    EXPECT_TRUE(boxes.shown().empty());
}

// The worksheet says how many characters its code page lacked; the .xlsx workbook written
// after it keeps them all and says nothing.
TEST_F(HataroltTest, OnlyTheWorksheetReportsReplacedCharacters) {
    // дом and λόγος have 3 and 5 letters outside the worksheet's code page, 8 in all, which the
    // message counts.
    add(4, "дом", "λόγος");
    exportTo("szavak.xls");
    EXPECT_EQ(shownTexts(), std::vector<std::string>{replacedCharactersMessage(8)});
    exportTo("szavak.xlsx");
    // Still one box, since the .xlsx export adds none.
    EXPECT_EQ(boxes.shown().size(), 1u);
    const std::optional<XlsxBook> book = readXlsx(path("szavak.xlsx"));
    ASSERT_TRUE(book.has_value());
    EXPECT_THAT(shownRow(*book, 4), ::testing::IsSupersetOf({"n:4", "s:дом", "s:λόγος"}));
}

// The workbook of a large table lets window messages through: the progress shows, a second
// start is ignored, and a close waits for the complete file.
TEST_F(HataroltTest, XlsxWorkbookLetsMessagesThroughAndCloseWaitsForTheEnd) {
    // As with the text export, the 100 added records plus the fixture's three give a header row
    // and 103 rows, and the close waits for all of them.
    for (int i = 0; i < 100; ++i)
        add(i, "x", "y");
    table.AfterScroll = [](TMemTable&) { QThread::msleep(1); };
    bool stillOpen = false;
    whileRunning([&] {
        dialog().Button1->click();
        dialog().Button2->click();
        stillOpen = dialog().isVisible();
    });
    exportTo("szavak.xlsx");
    table.AfterScroll = nullptr;
    EXPECT_TRUE(stillOpen);
    EXPECT_FALSE(dialog().isVisible());
    EXPECT_EQ(dialog().result(), QDialog::Rejected);
    const std::optional<XlsxBook> book = readXlsx(path("szavak.xlsx"));
    ASSERT_TRUE(book.has_value());
    EXPECT_EQ(book->rows.size(), 1u + 103u);
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(HataroltTest, FailedXlsxWorkbookReachesTheProgramErrorBoxAndKeepsTheFile) {
    // An empty table makes the workbook writer fail. Its message goes to the ProgramError box with
    // no "Hiba: " prefix, the earlier file keeps its bytes and nothing is opened.
    writeAll(path("szavak.xlsx"), "previous");
    table.EmptyTable();
    dialog().CheckBox4->setChecked(true);
    exportTo("szavak.xlsx");
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, MessageBoxKind::ProgramError);
    EXPECT_EQ(shownTexts()[0], "Cannot perform this operation on an empty dataset.");
    EXPECT_EQ(readAll(path("szavak.xlsx")), QByteArray("previous"));
    EXPECT_TRUE(opener->urls.empty());
    EXPECT_TRUE(dialog().isVisible());
}

TEST_F(HataroltTest, WorkbookHasNoColumnForAnUntickedField) {
    // The cursor is on record 2 before the export and back there after it.
    table.First();
    table.Next();
    untick(0);
    untick(3);
    untick(4);
    dialog().CheckBox3->setChecked(true); // no effect on a workbook
    exportTo("szavak.xls");
    const auto records = biffRecords(readAll(path("szavak.xls")));
    ASSERT_TRUE(records.has_value());
    std::vector<std::string> cells;
    // Cells are listed as row,column from 0,0, with the header labels in row 0. Unticked fields
    // leave no column, and the missing nyelv2 of record 3 becomes a BLANK cell.
    for (const BiffCell& cell : biffCells(*records))
        cells.push_back(describe(cell));
    EXPECT_THAT(cells,
                ElementsAre("0,0 LABEL Első nyelv 00 80 00", "0,1 LABEL Második nyelv 00 80 00",
                            "1,0 LABEL tűz 00 00 01", "1,1 LABEL fire 00 00 01",
                            "2,0 LABEL say \"hi\" 00 00 01", "2,1 LABEL a;b 00 00 01",
                            "3,0 LABEL ő 00 00 01", "3,1 BLANK 00 00 01"));
    EXPECT_EQ(table.RecNo(), 2) << "the cursor back where it was";
    EXPECT_EQ(dialog().ProgressBar1->value(), 0);
    EXPECT_FALSE(dialog().Button3->isEnabled());
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(HataroltTest, WorkbookProgressAdvancesPerRecord) {
    // Records every value the bar takes: one step per record up to the maximum of three, then back
    // to 0 at the end.
    std::vector<int> values;
    QObject::connect(dialog().ProgressBar1, &QProgressBar::valueChanged,
                     [&](int value) { values.push_back(value); });
    exportTo("szavak.xls");
    EXPECT_THAT(values, ElementsAre(1, 2, 3, 0));
    EXPECT_EQ(dialog().ProgressBar1->maximum(), 3);
}

TEST_F(HataroltTest, FailedWorkbookReachesTheProgramErrorBoxAndKeepsTheFile) {
    // The same failure path as the .xlsx case, through the .xls writer.
    writeAll(path("szavak.xls"), "previous");
    table.EmptyTable();
    dialog().CheckBox4->setChecked(true);
    exportTo("szavak.xls");
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, MessageBoxKind::ProgramError);
    EXPECT_EQ(shownTexts()[0], "Cannot perform this operation on an empty dataset.");
    EXPECT_EQ(readAll(path("szavak.xls")), QByteArray("previous"));
    EXPECT_TRUE(opener->urls.empty());
    EXPECT_TRUE(dialog().isVisible());
}

TEST_F(HataroltTest, WorkbookOpenedAfterExport) {
    // The .xls file is opened too, and the dialog closes accepted.
    dialog().CheckBox4->setChecked(true);
    exportTo("szavak.xls");
    ASSERT_EQ(opener->urls.size(), 1u);
    EXPECT_EQ(opener->urls[0], QUrl::fromLocalFile(path("szavak.xls")));
    EXPECT_EQ(dialog().result(), QDialog::Accepted);
}

TEST_F(HataroltTest, HataroltExportShowsTheDialogModally) {
    // HataroltExport blocks in the dialog's modal loop, so the check is queued to run inside it.
    // Clicking Button2 ends the loop and lets the call return.
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<Tfrm_Hatarolt*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        seen = true;
        EXPECT_EQ(d->Edit1->text(), path("kezdo.csv"));
        d->Button2->click();
    });
    HataroltExport(table, path("kezdo.csv"), windowSettings(), nullptr, opener);
    EXPECT_TRUE(seen);
}

} // namespace
