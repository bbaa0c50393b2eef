/*
 * Drives the main window through key presses and scripted dialogs to check HaladasWindow. The
 * tests cover its empty-log message, the charts and tables built from the review log, drilling the
 * hard cards, exam sheets printed through a recording FeladatlapService, and the placement kept in
 * the ini file. Each test gets a fresh temporary folder holding Vemba.ini with a font size, a
 * configuration rooted there, and a main window whose clock is fixed, so bars and due dates fall
 * on known days. Widgets are found by object name, so renaming one breaks these lookups.
 */
#include "app/Config.h"
#include "app/MainWindow.h"
#include "data/FieldSets.h"
#include "data/MemTable.h"
#include "output/FeladatlapNyomtatas.h"
#include "platform/PrivateProfile.h"
#include "platform/TableText.h"
#include "progress/HaladasWindow.h"
#include "support/PdfText.h"
#include "support/RecordingOpener.h"
#include "support/TestFiles.h"
#include "ui/ScriptedDialogs.h"

#include <QAction>
#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QStackedBarSeries>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Turns UTF-8 source literals into QString, so accented text can be compared.
QString u(const char* text) {
    return QString::fromUtf8(text);
}

// Records what the exam sheet's service was asked, and writes the sheet to a PDF file.
class RecordingSheets final : public FeladatlapService {
public:
    // Installs itself as the current service and puts back the one it replaced on destruction, so
    // it must outlive every sheet request in the test.
    explicit RecordingSheets(QString pdf)
        : pdf_(std::move(pdf))
        , previous_(install(this)) {}
    ~RecordingSheets() override { install(previous_); }

    // Records whether a direction choice was offered and the starting direction, applies the
    // test's key setting, and returns true as if the user accepted.
    bool choose(FeladatlapValasztas& choice, bool offerDirection, QWidget*) override {
        offered.push_back(offerDirection);
        startedSecond = choice.askSecond;
        choice.key = key;
        return true;
    }
    // Instead of showing a preview, writes the sheet to the PDF path, replacing the previous
    // sheet, and counts the call.
    void preview(TrptFeladatlap& sheet, QWidget*) override {
        QFile file(pdf_);
        file.open(QIODevice::WriteOnly);
        sheet.writePdf(file);
        ++previews;
    }

    bool key = false;
    bool startedSecond = false;
    std::vector<bool> offered;
    int previews = 0;

private:
    QString pdf_;
    FeladatlapService* previous_;
};

class HaladasTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Written before initConfig, so the configuration picks up the [Font] Size of 12 that the
        // empty-log test checks.
        writeAll(dir.filePath(QStringLiteral("Vemba.ini")), "[Font]\r\nSize=12\r\n");
        initConfig(dir.filePath(QStringLiteral("vemba")), TRect{0, 0, 1920, 1080});
        window = std::make_unique<Tfrm_Main>(opener);
        window->setSplash({});
        // The window reads the fixture's clock field on each call, so every figure is computed at
        // the same fixed moment.
        window->setClock([this] { return clock; });
        window->show();
        window->activateWindow();
        // key() sends presses to the focus widget, so the window must be active before any test
        // types.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    QString writeTest(const std::vector<std::pair<const char*, const char*>>& pairs) {
        TMemTable table("Tbl");
        DefineDrillFields(table);
        table.Open();
        for (const auto& [first, second] : pairs) {
            table.Append();
            // Values go through toTableText before being stored, so the saved file holds them in
            // the table's text form.
            table.SetFieldValue("nyelv1", toTableText(u(first)));
            table.SetFieldValue("nyelv2", toTableText(u(second)));
            table.Post();
        }
        // Every call writes the same path, so a second call would replace the first test.
        const QString path = dir.filePath(QStringLiteral("állatok.ask"));
        table.SaveToFile(path);
        return path;
    }

    void open(const QString& path) {
        // The scripted dialog gets the path before Ctrl+O asks for a file.
        dialogs.choose(path);
        key(Qt::Key_O, Qt::ControlModifier);
    }

    void key(Qt::Key which, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        // Falls back to the main window when nothing has focus, such as after a window closes.
        QTest::keyClick(focus != nullptr ? focus : window.get(), which, modifiers);
    }

    HaladasWindow* haladas() const {
        // Null until Ctrl+G has opened the window once.
        return window->findChild<HaladasWindow*>(QString::fromLatin1(HaladasWindow::SectionName));
    }

    QChart* chart(const char* name) const {
        auto* view =
            haladas()->findChild<QChartView*>(QString::fromLatin1(name) + QStringLiteral("View"));
        return view != nullptr ? view->chart() : nullptr;
    }

    // The values of a bar set of the chart's first series.
    std::vector<double> bars(const char* chartName, int set) const {
        // set picks a bar set; for example, set 2 of historyChart holds the bars the test marks
        // Jó.
        const auto* series = qobject_cast<QAbstractBarSeries*>(chart(chartName)->series().at(0));
        std::vector<double> values;
        for (int i = 0; i < series->barSets().at(set)->count(); ++i)
            values.push_back(series->barSets().at(set)->at(i));
        return values;
    }

    QString statusText() const {
        // The label of the status bar's first panel.
        return window->findChild<QLabel*>(QStringLiteral("StatusPanel0"))->text();
    }

    QTemporaryDir dir;
    qint64 clock = QDateTime(QDate(2026, 3, 2), QTime(12, 0)).toMSecsSinceEpoch();
    ScriptedMessageBoxes boxes;
    ScriptedFileDialogs dialogs;
    std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
    std::unique_ptr<Tfrm_Main> window;
};

} // namespace

TEST_F(HaladasTest, EmptyLogSaysWhatToDo) {
    // Ctrl+G opens the window; with no reviews, its stacked widget shows the HaladasUres page.
    key(Qt::Key_G, Qt::ControlModifier);
    ASSERT_NE(haladas(), nullptr);
    EXPECT_TRUE(haladas()->isVisible());
    // Not modal, so the drill can go on while it is open, as the chart test relies on.
    EXPECT_FALSE(haladas()->isModal());
    EXPECT_EQ(haladas()->windowTitle(), u("Haladás"));
    const auto* pages = haladas()->findChild<QStackedWidget*>();
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->currentWidget()->objectName(), QStringLiteral("HaladasUres"));
    EXPECT_EQ(qobject_cast<QLabel*>(pages->currentWidget())->text(),
              u("Még nincs ismétlés: nyisson meg egy tesztet és gyakoroljon."));
    // The window takes [Font] Size.
    EXPECT_EQ(haladas()->font().pointSize(), 12);
}

TEST_F(HaladasTest, ChartsShowTheLogAndFollowTheDrill) {
    open(writeTest({{"kutya", "dog"}, {"macska", "cat"}, {"ló", "horse"}}));
    key(Qt::Key_F3);
    key(Qt::Key_F4); // Again
    key(Qt::Key_F2); // Good
    key(Qt::Key_G, Qt::ControlModifier);
    ASSERT_NE(haladas(), nullptr);
    const progress::Figures& figures = haladas()->figures();
    // The two graded answers give two reviews.
    EXPECT_EQ(figures.reviewCount, 2);

    // Ismétlések: today's bar holds one Again and one Good.
    EXPECT_EQ(bars("historyChart", 0).back(), 1); // Újra
    EXPECT_EQ(bars("historyChart", 1).back(), 0); // Nehéz
    EXPECT_EQ(bars("historyChart", 2).back(), 1); // Jó
    EXPECT_EQ(bars("historyChart", 3).back(), 0); // Könnyű
    ASSERT_EQ(bars("historyChart", 0).size(), std::size_t(progress::HistoryDays));
    auto* history = qobject_cast<QAbstractBarSeries*>(chart("historyChart")->series().at(0));
    EXPECT_EQ(history->barSets().at(0)->label(), u("Újra"));
    EXPECT_EQ(history->barSets().at(3)->label(), u("Könnyű"));
    // Esedékesség: both cards answered are due in the days shown, the again one today.
    const std::vector<double> forecast = bars("forecastChart", 0);
    ASSERT_EQ(forecast.size(), std::size_t(progress::ForecastDays));
    for (int day = 0; day < progress::ForecastDays; ++day)
        EXPECT_EQ(forecast[day], figures.forecast[day]) << day;
    // The forecast bars add up to 2, one for each answered card.
    EXPECT_EQ(std::accumulate(forecast.begin(), forecast.end(), 0.0), 2);
    // Megtartás: the target line at the retention setting.
    const auto* target = qobject_cast<QLineSeries*>(chart("retentionChart")->series().at(1));
    ASSERT_NE(target, nullptr);
    EXPECT_DOUBLE_EQ(target->at(0).y(), 90);
    // Tesztek: one test and the total.
    const auto* tests = haladas()->findChild<QTableWidget*>(QStringLiteral("TesztTabla"));
    ASSERT_EQ(tests->rowCount(), 2);
    EXPECT_EQ(tests->item(0, 0)->text(), u("állatok.ask"));
    EXPECT_EQ(tests->item(0, 1)->text(), QStringLiteral("2")); // pairs with a card
    EXPECT_EQ(tests->item(1, 0)->text(), u("Összesen"));
    // Column 6 is the due count, which must match the total in the figures.
    EXPECT_EQ(tests->item(1, 6)->text(), QString::number(figures.total.dueToday));
    // Practice on a single day gives a count of 1.
    EXPECT_TRUE(haladas()
                    ->findChild<QLabel*>(QStringLiteral("Sorozat"))
                    ->text()
                    .startsWith(u("Sorozat: 1 nap")));

    // An answer while the window is open shows in it once the events are handled.
    key(Qt::Key_F2);
    // QTRY_COMPARE keeps processing events until the count reaches 3 or its default timeout
    // passes, since the window updates only after the answer's events.
    QTRY_COMPARE(haladas()->figures().reviewCount, 2 + 1);
    // Today's Jó bar grows from 1 to 2.
    EXPECT_EQ(bars("historyChart", 2).back(), 2);
}

TEST_F(HaladasTest, GyakorlasDrillsExactlyTheHardWords) {
    open(writeTest({{"kutya", "dog"}, {"macska", "cat"}, {"ló", "horse"}, {"tehén", "cow"}}));
    key(Qt::Key_F2);
    key(Qt::Key_F2);
    key(Qt::Key_F3);
    key(Qt::Key_F4);
    key(Qt::Key_G, Qt::ControlModifier);
    ASSERT_NE(haladas(), nullptr);
    const std::vector<progress::HardCard> hard = haladas()->figures().hardCards();
    ASSERT_EQ(hard.size(), 3u); // every card answered is among the 20 least recalled
    auto* hardWords = haladas()->findChild<QTableWidget*>(QStringLiteral("NehezTabla"));
    EXPECT_EQ(hardWords->rowCount(), 3);
    // The click starts a drill in the main window: the status reads the drill's name, and Label4
    // must read 3, the hard-card count.
    haladas()->findChild<QPushButton*>(QStringLiteral("Gyakorlas"))->click();
    EXPECT_EQ(statusText(), u("Nehéz szavak"));
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("Label4"))->text(), QStringLiteral("3"));
    // The drill asks those cards' questions and records into the same log.
    QStringList questions;
    for (const progress::HardCard& card : hard)
        questions << card.question;
    // Events are processed so that the drill shows its first question before DBText1 is read.
    QCoreApplication::processEvents();
    const QString shown = window->findChild<QLabel*>(QStringLiteral("DBText1"))->text();
    EXPECT_TRUE(questions.contains(shown))
        << shown.toStdString() << " of " << questions.join(QLatin1Char('|')).toStdString();
}

TEST_F(HaladasTest, ExamSheetsOfTheDrillAndOfTheHardWords) {
    // Installed before the window needs a sheet; every preview overwrites lap.pdf.
    RecordingSheets sheets(dir.filePath(QStringLiteral("lap.pdf")));
    open(writeTest({{"kutya", "dog"}, {"macska", "cat"}}));
    // From the main window: the drill's pairs, the direction offered.
    sheets.key = true;
    // The main window's action offers the direction (true is recorded) and starts with the first
    // direction.
    window->action("aFeladatlap")->trigger();
    ASSERT_EQ(sheets.previews, 1);
    EXPECT_EQ(sheets.offered, std::vector<bool>{true});
    EXPECT_FALSE(sheets.startedSecond);
    QString text = pdfText(dir.filePath(QStringLiteral("lap.pdf")));
    const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    // With the key on, page two holds the answers.
    ASSERT_EQ(pages.size(), 2) << text.toStdString();
    for (const char* word : {"kutya", "macska"})
        EXPECT_TRUE(pages[0].contains(u(word))) << word;
    for (const char* word : {"dog", "cat"}) {
        EXPECT_FALSE(pages[0].contains(u(word))) << word;
        EXPECT_TRUE(pages[1].contains(u(word))) << word;
    }

    // From "Haladás": the hard words as the cards ask them, without the key.
    key(Qt::Key_F3);
    key(Qt::Key_F4);
    key(Qt::Key_G, Qt::ControlModifier);
    // The key is off this time, so a single page is expected.
    sheets.key = false;
    haladas()->findChild<QPushButton*>(QStringLiteral("Nyomtatas"))->click();
    ASSERT_EQ(sheets.previews, 2);
    // From this window, the direction choice is recorded as not offered.
    EXPECT_EQ(sheets.offered.back(), false);
    text = pdfText(dir.filePath(QStringLiteral("lap.pdf")));
    EXPECT_TRUE(text.trimmed().startsWith(u("Nehéz szavak"))) << text.toStdString();
    EXPECT_EQ(pdfInfo(dir.filePath(QStringLiteral("lap.pdf")), QStringLiteral("Pages")),
              QStringLiteral("1"));
}

TEST_F(HaladasTest, PlacementIsRememberedLikeTheOtherWindows) {
    key(Qt::Key_G, Qt::ControlModifier);
    ASSERT_NE(haladas(), nullptr);
    haladas()->move(120, 80);
    haladas()->resize(900, 700);
    // Closing writes Width and Height into the frm_Haladas section of Vemba.ini.
    haladas()->close();
    const QString ini = dir.filePath(QStringLiteral("Vemba.ini"));
    EXPECT_EQ(readProfileString(ini, "frm_Haladas", "Width", ""), "900");
    EXPECT_EQ(readProfileString(ini, "frm_Haladas", "Height", ""), "700");
    // Opened again it comes back there.
    writeAll(ini, readAll(ini).replace("Width=900", "Width=850"));
    key(Qt::Key_G, Qt::ControlModifier);
    EXPECT_TRUE(haladas()->isVisible());
    EXPECT_EQ(haladas()->width(), 850);
}

// Before any test there is nothing to ask: said in a box, and no sheet is shown.
TEST_F(HaladasTest, ExamSheetBeforeAnyTestSaysSo) {
    RecordingSheets sheets(dir.filePath(QStringLiteral("lap.pdf")));
    // No test is open, so the action stops at a message box and no preview is made.
    window->action("aFeladatlap")->trigger();
    EXPECT_EQ(sheets.previews, 0);
    ASSERT_EQ(boxes.shown().size(), 1u);
    // The box text is converted with fromTableText before the comparison, since the boxes record
    // it in table text form.
    EXPECT_EQ(fromTableText(boxes.shown()[0].text), u("Nincs szó, amiből feladatlap készülhetne."));
}
