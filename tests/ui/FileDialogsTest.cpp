/*
 * Tests the file dialog layer at three levels. The pure helpers turn pipe-separated filter strings
 * into Qt name filters and choose extensions. The real QFileDialog is driven offscreen by a timer,
 * and the scripted dialog and message box services replace the real ones while they live. The
 * real-dialog tests rely on DialogDriver catching the modal dialog from inside its event loop. The
 * scripted tests queue answers before each call and inspect the recorded dialogs afterwards.
 */
#include "ui/FileDialogs.h"

#include "support/TestFiles.h"
#include "ui/ScriptedDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Filters are description|pattern pairs joined by '|'.
const std::string AskFilter = "Teszt állományok (*.ask)|*.ask|Minden file (*.*)|*.*";
const std::string ExportFilter =
    cp("CSV állományok (*.csv)|*.csv|Text állományok (*.txt)|*.txt|Excel munkalap (*.xls)|*.xls|"
       "Minden állomány (*.*)|*.*");

// *.* becomes * so that files without a dot match, and ';' between patterns becomes a space. A
// trailing description without a pattern is dropped, and an empty filter gives no filters at all.
TEST(NameFilters, BecomeQtsFormWithEveryFileMatchingTheCatchAll) {
    EXPECT_EQ(qtNameFilters(AskFilter), (QStringList{QString::fromUtf8("Teszt állományok (*.ask)"),
                                                     QStringLiteral("Minden file (*)")}));
    EXPECT_EQ(qtNameFilters("HTML dokumentum (*.htm;*.html)|*.htm;*.html"),
              QStringList{QStringLiteral("HTML dokumentum (*.htm *.html)")});
    EXPECT_EQ(qtNameFilters("CSV|*.csv|Dangling"), QStringList{QStringLiteral("CSV (*.csv)")});
    EXPECT_EQ(qtNameFilters(""), QStringList());
}

// The extension may be given with or without its dot. A dot in a folder name does not count as an
// extension, and an empty extension or an empty path leaves the path unchanged.
TEST(DefaultExtension, IsAddedOnlyToNamesWithoutOne) {
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"/a/lecke", ".ask", "/a/lecke.ask"},
        {"/a/lecke", "ask", "/a/lecke.ask"},
        {"/a/lecke.txt", ".ask", "/a/lecke.txt"},
        {"/a.b/lecke", "csv", "/a.b/lecke.csv"},
        {"/a/lecke", "", "/a/lecke"},
        {"", "ask", ""},
    };
    for (const auto& [path, extension, expected] : cases)
        EXPECT_EQ(withDefaultExtension(QString::fromUtf8(path), QString::fromUtf8(extension)),
                  QString::fromUtf8(expected))
            << path;
}

// filterIndex counts from 1. A filter naming one extension supplies that extension, while the
// catch-all filter and an index past the list fall back to the default.
TEST(DefaultExtension, FollowsAFilterNamingOneExtension) {
    FileDialogSettings dialog;
    dialog.filter = ExportFilter;
    dialog.defaultExtension = QStringLiteral("csv");
    const std::pair<int, const char*> cases[] = {
        {1, "csv"}, {2, "txt"}, {3, "xls"}, {4, "csv"}, {9, "csv"}};
    for (const auto& [index, expected] : cases) {
        dialog.filterIndex = index;
        EXPECT_EQ(extensionForFilter(dialog), QString::fromUtf8(expected)) << index;
    }
    dialog.defaultExtension.clear();
    dialog.filterIndex = 3;
    EXPECT_EQ(extensionForFilter(dialog), QString()) << "no default: nothing is ever added";
}

// ---- the real dialog, driven offscreen ----------------------------------------------------

// Waits for the next modal file dialog and hands it to the test's action.
class DialogDriver {
public:
    // exec blocks the test, so the timer polls every 5 ms from inside the dialog's own event loop.
    // It stops once a QFileDialog is the active modal widget, so the action runs once.
    explicit DialogDriver(std::function<void(QFileDialog&)> action) {
        QObject::connect(&timer_, &QTimer::timeout, [this, action] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            // Ticks before the dialog appears find no modal file dialog and simply wait.
            if (!dialog)
                return;
            timer_.stop();
            action(*dialog);
        });
        timer_.start(5);
    }

private:
    QTimer timer_;
};

class RealDialog : public ::testing::Test {
protected:
    RealDialog() {
        settings.title = "Teszt megnyitása";
        settings.filter = AskFilter;
        // Given with a dot; the real dialog shows the suffix without it, as checked below.
        settings.defaultExtension = QStringLiteral(".ask");
        settings.fileName = dir.filePath(QStringLiteral("elso.ask"));
    }
    QTemporaryDir dir;
    FileDialogSettings settings;
};

// The driver records what the dialog showed and then enters a bare name, so the extension must
// come from the default suffix.
TEST_F(RealDialog, SaveShowsTheSettingsAndAddsTheDefaultExtension) {
    QFileDialog::FileMode mode = QFileDialog::Directory;
    QString title, suffix, filter, folder;
    QStringList filters, selected;
    bool confirms = true;
    DialogDriver driver([&](QFileDialog& d) {
        title = d.windowTitle();
        filters = d.nameFilters();
        filter = d.selectedNameFilter();
        suffix = d.defaultSuffix();
        folder = d.directory().absolutePath();
        selected = d.selectedFiles();
        mode = d.fileMode();
        confirms = !d.testOption(QFileDialog::DontConfirmOverwrite);
        d.selectFile(QStringLiteral("lecke"));
        static_cast<QDialog&>(d).accept(); // as the dialog's own button does
    });
    QWidget owner;
    ASSERT_TRUE(SaveFileDialog(settings, &owner));
    EXPECT_EQ(title, QString::fromUtf8("Teszt megnyitása"));
    EXPECT_EQ(filters, qtNameFilters(AskFilter));
    EXPECT_EQ(filter, filters.value(0));
    EXPECT_EQ(suffix, QStringLiteral("ask"));
    // The dialog opens in the folder of settings.fileName with that file preselected.
    EXPECT_EQ(folder, dir.path());
    EXPECT_EQ(selected, QStringList{dir.filePath(QStringLiteral("elso.ask"))});
    EXPECT_EQ(mode, QFileDialog::AnyFile);
    EXPECT_FALSE(confirms) << "the save dialog must not ask before replacing a file";
    EXPECT_EQ(settings.fileName, dir.filePath(QStringLiteral("lecke.ask")));
    EXPECT_EQ(settings.filterIndex, 1);
}

// Picking the third filter makes xls the extension instead of the csv default, and index 3 is
// stored back into settings.
TEST_F(RealDialog, ChosenFilterDecidesTheExtensionAndIsRemembered) {
    settings.filter = ExportFilter;
    settings.defaultExtension = QStringLiteral("csv");
    DialogDriver driver([&](QFileDialog& d) {
        QString excel = d.nameFilters().value(2);
        d.selectNameFilter(excel);
        Q_EMIT d.filterSelected(excel); // as the user's choice in the list does
        d.selectFile(QStringLiteral("lista"));
        static_cast<QDialog&>(d).accept(); // as the dialog's own button does
    });
    ASSERT_TRUE(SaveFileDialog(settings, nullptr));
    EXPECT_EQ(settings.fileName, dir.filePath(QStringLiteral("lista.xls")));
    EXPECT_EQ(settings.filterIndex, 3);
}

TEST_F(RealDialog, OpenAcceptsOnlyExistingFilesAndCancelChangesNothing) {
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    DialogDriver driver([&](QFileDialog& d) {
        mode = d.fileMode();
        // Rejecting must make OpenFileDialog return false and leave fileName untouched.
        d.reject();
    });
    FileDialogSettings before = settings;
    EXPECT_FALSE(OpenFileDialog(settings, nullptr));
    EXPECT_EQ(mode, QFileDialog::ExistingFile);
    EXPECT_EQ(settings.fileName, before.fileName);
}

TEST_F(RealDialog, OpenConfirmsAnExistingFile) {
    // The file has to exist, because the open dialog accepts only existing files.
    writeAll(dir.filePath(QStringLiteral("lecke.ask")), "x");
    DialogDriver driver([&](QFileDialog& d) {
        d.selectFile(dir.filePath(QStringLiteral("lecke.ask")));
        static_cast<QDialog&>(d).accept(); // as the dialog's own button does
    });
    ASSERT_TRUE(OpenFileDialog(settings, nullptr));
    EXPECT_EQ(settings.fileName, dir.filePath(QStringLiteral("lecke.ask")));
}

// ---- the scripted service -------------------------------------------------------------

TEST(ScriptedDialogs, AnswerFromTheQueueAndRecordWhatWasAsked) {
    // Constructing ScriptedFileDialogs installs it as the current service, so the plain
    // OpenFileDialog and SaveFileDialog calls below reach it.
    ScriptedFileDialogs dialogs;
    QWidget owner;
    FileDialogSettings open;
    open.filter = AskFilter;
    open.defaultExtension = QStringLiteral(".ask");
    open.fileName = QStringLiteral("/data/Ask/elso.ask");
    // There are three answers for four calls: a choice, a cancel, and a choice with filter index
    // 2. The fourth call finds the queue empty and counts as cancelled.
    dialogs.choose(QStringLiteral("/home/anna/lecke"));
    dialogs.cancel();
    dialogs.choose(QStringLiteral("/home/anna/minden"), 2);

    ASSERT_TRUE(OpenFileDialog(open, &owner));
    // The default extension is added to a scripted answer too.
    EXPECT_EQ(open.fileName, QStringLiteral("/home/anna/lecke.ask"));
    EXPECT_FALSE(SaveFileDialog(open, nullptr));
    EXPECT_EQ(open.fileName, QStringLiteral("/home/anna/lecke.ask")) << "cancel keeps the name";
    ASSERT_TRUE(OpenFileDialog(open, &owner));
    EXPECT_EQ(open.filterIndex, 2);
    EXPECT_EQ(open.fileName, QStringLiteral("/home/anna/minden.ask"));
    EXPECT_FALSE(OpenFileDialog(open, &owner)) << "no answer left: cancelled";

    ASSERT_EQ(dialogs.shown().size(), 4u);
    const auto& first = dialogs.shown()[0];
    EXPECT_EQ(first.kind, ScriptedFileDialogs::Kind::Open);
    EXPECT_EQ(first.settings.fileName, QStringLiteral("/data/Ask/elso.ask"));
    EXPECT_EQ(first.owner, &owner);
    // Only the dialogs answered with a file are confirmed; the cancelled second and the unanswered
    // fourth report false.
    EXPECT_TRUE(first.confirmed);
    EXPECT_EQ(dialogs.shown()[1].kind, ScriptedFileDialogs::Kind::Save);
    EXPECT_EQ(dialogs.shown()[1].settings.fileName, QStringLiteral("/home/anna/lecke.ask"))
        << "a second use starts where the first ended";
    EXPECT_FALSE(dialogs.shown()[1].confirmed);
    EXPECT_FALSE(dialogs.shown()[3].confirmed);
}

// The scripted service puts the previous one back in its destructor.
TEST(ScriptedDialogs, PutTheServiceTheyReplacedBack) {
    FileDialogService* real = &FileDialogService::current();
    {
        ScriptedFileDialogs scripted;
        EXPECT_EQ(&FileDialogService::current(), &scripted);
    }
    EXPECT_EQ(&FileDialogService::current(), real);
}

// A save dialog asks before it replaces an existing file: No shows it again, Yes takes the
// file. A new file, an open dialog and a window that asks its own question are not asked.
TEST(SaveFileDialogConfirm, AsksBeforeReplacingAnExistingFile) {
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("regi.csv"));
    writeAll(existing, "x");
    const QString fresh = dir.filePath(QStringLiteral("uj.csv"));
    // Each dialog confirms the path, or is cancelled where the path is empty.
    const struct {
        const char* name;
        QString path;
        bool confirm;
        std::vector<QString> dialogAnswers;
        std::vector<int> answers;
        bool chosen;
        std::size_t questions;
    } cases[] = {
        {"ExistingYes", existing, true, {existing}, {IDYES}, true, 1},
        {"ExistingNoThenCancel", existing, true, {existing, QString()}, {IDNO}, false, 1},
        {"ExistingNoThenYes", existing, true, {existing, existing}, {IDNO, IDYES}, true, 2},
        {"NewFile", fresh, true, {fresh}, {}, true, 0},
        {"OwnQuestion", existing, false, {existing}, {}, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedFileDialogs dialogs;
        ScriptedMessageBoxes boxes;
        for (const QString& answer : c.dialogAnswers) {
            if (answer.isEmpty())
                dialogs.cancel();
            else
                dialogs.choose(answer);
        }
        for (const int answer : c.answers)
            boxes.answer(answer);
        FileDialogSettings settings;
        settings.confirmOverwrite = c.confirm;
        EXPECT_EQ(SaveFileDialog(settings, nullptr), c.chosen);
        // Every queued dialog answer is used: a No reopens the dialog, so ExistingNoThenYes takes
        // two dialog answers and asks two questions.
        EXPECT_EQ(dialogs.shown().size(), c.dialogAnswers.size());
        ASSERT_EQ(boxes.shown().size(), c.questions);
        for (const ScriptedMessageBoxes::Shown& shown : boxes.shown()) {
            EXPECT_EQ(shown.kind, MessageBoxKind::YesNo);
            // The question names the chosen file, here regi.csv in every case that asks.
            EXPECT_EQ(shown.text, overwriteConfirmation(c.path));
            EXPECT_NE(shown.text.find("regi.csv"), std::string::npos);
        }
    }
    // An open dialog never asks.
    ScriptedFileDialogs dialogs;
    ScriptedMessageBoxes boxes;
    // An existing file chosen in an open dialog raises no question.
    dialogs.choose(existing);
    FileDialogSettings open;
    EXPECT_TRUE(OpenFileDialog(open, nullptr));
    EXPECT_TRUE(boxes.shown().empty());
}

} // namespace
