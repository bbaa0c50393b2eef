/*
 * Tests ListaNyomtatas, which lays out a drill table as a list and either prints it on the default
 * printer (last argument true) or opens Qt's print preview (false). The fixture fills the table
 * with 150 records, and ScriptedMessageBoxes captures any error box. TestPrinters stands in for
 * the system's printers: without a path there is no default printer, and with one the default
 * printer writes a PDF there, which pdfText and pdfInfo read back. ProgressWatch records the
 * progress dialog from outside, and whenModalShows lets a test inspect and drive the preview
 * before ListaNyomtatas returns.
 */
#include "output/ListaNyomtatas.h"

#include "data/FieldSets.h"
#include "data/MemTable.h"
#include "platform/Error.h"
#include "platform/TableText.h"
#include "support/PdfText.h"
#include "support/TestFiles.h"
#include "support/TestPrinters.h"
#include "ui/ScriptedDialogs.h"

#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProgressBar>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace {

// Records what the progress window shows: its caption, its range and its text at every step.
class ProgressWatch : public QObject {
public:
    // Filtering every object of the application lets a progress dialog created anywhere inside
    // ListaNyomtatas be seen without a pointer to it.
    ProgressWatch() { qApp->installEventFilter(this); }
    // The filter is removed before the watcher is destroyed, so the application never calls into a
    // dead object.
    ~ProgressWatch() override { qApp->removeEventFilter(this); }

    // Reacts only to a QProgressDialog's Show event and always returns false, so the event still
    // reaches the dialog.
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* dialog = qobject_cast<QProgressDialog*>(watched);
        if (dialog == nullptr || event->type() != QEvent::Show)
            return false;
        titles.insert(dialog->windowTitle());
        // Only the last shown dialog's maximum is kept; -1 means no progress dialog was shown.
        maximum = dialog->maximum();
        labels.insert(dialog->labelText());
        // Reading the label again on each change of the inner bar's value catches every step's
        // text; the set keeps each distinct label once, so repeats do no harm.
        if (auto* bar = dialog->findChild<QProgressBar*>())
            connect(bar, &QProgressBar::valueChanged, this,
                    [this, dialog] { labels.insert(dialog->labelText()); });
        return false;
    }

    std::set<QString> titles;
    std::set<QString> labels;
    int maximum = -1;
};

// Runs the check on the first modal window to show up, then closes it.
void whenModalShows(std::function<void(QWidget*)> check) {
    // Polls every 10 ms because ListaNyomtatas opens the dialog modally and returns only after it
    // closes, so the timer fires from inside the dialog's own event loop.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, check] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            // Stopping before the check runs keeps the check to one call even if it spins an event
            // loop of its own.
            timer->stop();
            timer->deleteLater();
            check(modal);
            // An ASSERT failing inside check only returns from check, so this close still ends the
            // dialog and the test does not hang.
            modal->close();
        }
    });
    timer->start();
}

// The test strings hold accented UTF-8 text; fromUtf8 keeps them intact whatever the execution
// character set is.
QString u(const char* utf8) {
    return QString::fromUtf8(utf8);
}

class ListaNyomtatasTest : public ::testing::Test {
protected:
    // 150 records numbered from 1 lay out as two pages, as the tests below check; First puts the
    // cursor at the start so the tests can see the run move it.
    void SetUp() override {
        DefineDrillFields(table);
        table.Open();
        for (int i = 1; i <= 150; ++i) {
            table.Append();
            table.SetFieldValue("nyelv1", "szó" + std::to_string(i));
            table.SetFieldValue("nyelv2", "word" + std::to_string(i));
            table.Post();
        }
        table.First();
    }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // ListaNyomtatas walks the table to lay out its pages, so after a run the cursor stands past
    // the last of the 150 records.
    void expectOnTheLastRecord() const {
        EXPECT_TRUE(table.Eof());
        EXPECT_EQ(table.RecNo(), 150);
    }

    QTemporaryDir dir;
    TMemTable table{"Tbl"};
    // Captures message boxes instead of showing them; shown() lists each box's kind and text.
    ScriptedMessageBoxes boxes;
};

// Without a default printer, direct printing asks for one exactly once and ends with one error
// box, whose text must start with the no-printer sentence and also name the preview and PDF.
TEST_F(ListaNyomtatasTest, NoPrinterSaysSoAndPointsToThePreview) {
    TestPrinters printers;
    ListaNyomtatas(table, "Teszt", "nyelv1", "nyelv2", true);
    EXPECT_EQ(printers.asked, 1);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, MessageBoxKind::Error);
    const QString text = fromTableText(boxes.shown()[0].text);
    EXPECT_TRUE(text.startsWith(u("Nincs beállított nyomtató."))) << text.toStdString();
    EXPECT_TRUE(text.contains(u("Nyomtatási kép")));
    EXPECT_TRUE(text.contains(QStringLiteral("PDF")));
}

// Two pages give the progress dialog a range of 0 to 2, and with the label read at show time and
// at each step exactly three labels appear: 0, 1 and 2 of 2 pages.
TEST_F(ListaNyomtatasTest, PrintsEveryPageOnTheDefaultPrinterWithProgress) {
    TestPrinters printers(path("nyomtato.pdf"));
    ProgressWatch progress;
    ListaNyomtatas(table, "Gyümölcsök", "nyelv1", "nyelv2", true);
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(progress.titles, std::set<QString>{u("Árlista nyomtatás")});
    EXPECT_EQ(progress.maximum, 2);
    EXPECT_EQ(progress.labels,
              (std::set<QString>{u("Nyomtatás: 0 / 2 oldal"), u("Nyomtatás: 1 / 2 oldal"),
                                 u("Nyomtatás: 2 / 2 oldal")}));
    // The job's name is the report's title.
    EXPECT_EQ(pdfInfo(path("nyomtato.pdf"), QStringLiteral("Title")), u("Árlista nyomtatás"));
    EXPECT_EQ(pdfInfo(path("nyomtato.pdf"), QStringLiteral("Pages")), QStringLiteral("2"));
    const QString text = pdfText(path("nyomtato.pdf"));
    // The caption, the first and last records and both page numbers show that the second page was
    // really printed.
    for (const char* expected : {"Gyümölcsök", "szó1", "word150", "oldal: 1", "oldal: 2"})
        EXPECT_TRUE(text.contains(u(expected))) << expected;
    expectOnTheLastRecord();
}

// The default printer's output file lies in a folder that does not exist, so printing cannot start
// and ListaNyomtatas throws VembaError instead of showing a box.
TEST_F(ListaNyomtatasTest, PrinterThatCannotStartFails) {
    TestPrinters printers(path("nincs/nyomtato.pdf"));
    EXPECT_THROW(ListaNyomtatas(table, "Teszt", "nyelv1", "nyelv2", true), VembaError);
    EXPECT_TRUE(boxes.shown().empty());
}

// The preview is Qt's print preview with the report's title as its caption; it pages through
// the list and prints it, with progress, from the layout made once.
TEST_F(ListaNyomtatasTest, PreviewPagesThroughTheListAndPrintsIt) {
    // With no default printer the preview path must not ask for one, so asked stays 0.
    TestPrinters printers;
    ProgressWatch progress;
    QString caption;
    int pages = 0;
    int pageAfterBrowsing = 0;
    whenModalShows([&](QWidget* modal) {
        auto* dialog = qobject_cast<QPrintPreviewDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        caption = dialog->windowTitle();
        auto* preview = dialog->findChild<QPrintPreviewWidget*>();
        ASSERT_NE(preview, nullptr);
        pages = preview->pageCount();
        // Painting the preview's pages shows no progress; printing does.
        EXPECT_TRUE(progress.titles.empty());
        // Preview pages are numbered from 1, so 2 is the last page; reading it back shows the
        // preview accepted the move.
        preview->setCurrentPage(2);
        pageAfterBrowsing = preview->currentPage();
        // Sends the dialog's own printer to a PDF in the temporary folder, so print() writes a
        // file instead of using a device.
        dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog->printer()->setOutputFileName(path("elonezet.pdf"));
        preview->print();
    });
    ListaNyomtatas(table, "Teszt", "nyelv1", "nyelv2", false);
    EXPECT_EQ(printers.asked, 0);
    EXPECT_EQ(caption, u("Árlista nyomtatás"));
    EXPECT_EQ(pages, 2);
    EXPECT_EQ(pageAfterBrowsing, 2);
    EXPECT_TRUE(boxes.shown().empty());
    // Printing from the preview shows the same final progress label as direct printing.
    EXPECT_TRUE(progress.labels.count(u("Nyomtatás: 2 / 2 oldal")));
    EXPECT_EQ(pdfInfo(path("elonezet.pdf"), QStringLiteral("Pages")), QStringLiteral("2"));
    EXPECT_TRUE(pdfText(path("elonezet.pdf")).contains(QStringLiteral("oldal: 2")));
    expectOnTheLastRecord();
}

// Lists toolbar entries in order, with separators as "|", so a trimmed toolbar can be compared
// with a plain one; the dialog must have a toolbar.
std::vector<QString> toolBarTexts(QWidget& dialog) {
    std::vector<QString> texts;
    for (QAction* action : dialog.findChild<QToolBar*>()->actions())
        texts.push_back(action->isSeparator() ? QStringLiteral("|") : action->text());
    return texts;
}

// The list is A4 portrait: the preview offers no page set-up and no orientation, and no two
// separators meet where they were.
TEST_F(ListaNyomtatasTest, PreviewOffersNoPageLayout) {
    // A stock QPrintPreviewDialog gives the reference toolbar; tr keeps the button names right
    // under whatever translation is loaded.
    QPrinter printer;
    QPrintPreviewDialog plain(&printer);
    const std::vector<QString> layoutButtons = {QPrintPreviewDialog::tr("Portrait"),
                                                QPrintPreviewDialog::tr("Landscape"),
                                                QPrintPreviewDialog::tr("Page setup")};
    const std::vector<QString> plainTexts = toolBarTexts(plain);
    for (const QString& text : layoutButtons)
        ASSERT_NE(std::find(plainTexts.begin(), plainTexts.end(), text), plainTexts.end())
            << text.toStdString();

    std::vector<QString> texts;
    whenModalShows([&](QWidget* modal) {
        texts = toolBarTexts(*modal);
        modal->close();
    });
    ListaNyomtatas(table, "Teszt", "nyelv1", "nyelv2", false);
    EXPECT_EQ(texts.size(), plainTexts.size() - 4); // three buttons and a separator
    for (const QString& text : layoutButtons)
        EXPECT_EQ(std::find(texts.begin(), texts.end(), text), texts.end()) << text.toStdString();
    EXPECT_NE(std::find(texts.begin(), texts.end(), QPrintPreviewDialog::tr("Print")), texts.end());
    for (std::size_t i = 1; i < texts.size(); ++i)
        EXPECT_FALSE(texts[i] == QStringLiteral("|") && texts[i - 1] == QStringLiteral("|"));
}

// Printing from the preview to a place that cannot be written is shown, and the preview
// goes on.
TEST_F(ListaNyomtatasTest, PreviewShowsAFailedPrint) {
    whenModalShows([&](QWidget* modal) {
        auto* dialog = qobject_cast<QPrintPreviewDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog->printer()->setOutputFileName(path("nincs/elonezet.pdf"));
        dialog->findChild<QPrintPreviewWidget*>()->print();
    });
    ListaNyomtatas(table, "Teszt", "nyelv1", "nyelv2", false);
    ASSERT_EQ(boxes.shown().size(), 1u);
    // The failure goes to the program-wide error box and ListaNyomtatas itself returns normally.
    EXPECT_EQ(boxes.shown()[0].kind, MessageBoxKind::ProgramError);
}

} // namespace
