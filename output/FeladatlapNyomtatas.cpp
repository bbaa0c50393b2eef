/*
 * Runs the exam-sheet flow. A public entry point gathers the questions, asks the current
 * FeladatlapService for the learner's choices through choose, then builds a TrptFeladatlap and
 * passes it to the service's preview. FeladatlapService::current returns the service passed to
 * install when one is set, and otherwise a RealService built on the first call. RealService shows
 * a modal Qt dialog for the choices, then a print preview whose paint requests print the sheet. An
 * empty or closed source never reaches the dialog: show reports it with a message instead.
 */
#include "output/FeladatlapNyomtatas.h"

#include "data/MemTable.h"
#include "platform/Error.h"
#include "platform/OutputClock.h"
#include "platform/TableText.h"
#include "ui/MessageBoxes.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QPaintEngine>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>
#include <exception>
#include <utility>

namespace {

QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

class RealService final : public FeladatlapService {
public:
    bool choose(FeladatlapValasztas& choice, bool offerDirection, QWidget* owner) override {
        // The dialog lives on the stack and every widget below is parented to it, so Qt deletes
        // them all when choose returns.
        QDialog dialog(owner);
        dialog.setObjectName(QStringLiteral("FeladatlapDialog"));
        dialog.setWindowTitle(utf8("Feladatlap nyomtatása"));
        auto* layout = new QVBoxLayout(&dialog);
        auto* first = new QRadioButton(utf8("Kérdés az első nyelven"), &dialog);
        auto* second = new QRadioButton(utf8("Kérdés a második nyelven"), &dialog);
        (choice.askSecond ? second : first)->setChecked(true);
        if (offerDirection) {
            layout->addWidget(first);
            layout->addWidget(second);
        } else {
            // The radios are hidden rather than left out, and the read-back below ignores them, so
            // the caller's direction survives.
            first->hide();
            second->hide();
        }
        auto* key = new QCheckBox(utf8("Megoldókulcs a feladatlap után, külön oldalakon"), &dialog);
        key->setChecked(choice.key);
        layout->addWidget(key);
        auto* buttons = new QDialogButtonBox(&dialog);
        buttons->addButton(utf8("Nyomtatási kép"), QDialogButtonBox::AcceptRole);
        buttons->addButton(utf8("Mégse"), QDialogButtonBox::RejectRole);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        layout->addWidget(buttons);
        // Cancelling or closing the window leaves choice untouched and reports false.
        if (dialog.exec() != QDialog::Accepted)
            return false;
        // For example, with offerDirection false and askSecond true on entry, askSecond stays true
        // whatever the hidden radios hold.
        choice.askSecond = offerDirection ? second->isChecked() : choice.askSecond;
        choice.key = key->isChecked();
        return true;
    }

    void preview(TrptFeladatlap& sheet, QWidget* owner) override {
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(utf8(TrptFeladatlap::ReportTitle));
        printer.setPageLayout(sheet.definition().page.paperLayout());
        QPrintPreviewDialog dialog(&printer, owner);
        dialog.setObjectName(QStringLiteral("rptFeladatlapPreview"));
        dialog.setWindowTitle(utf8(TrptFeladatlap::ReportTitle));
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            // The preview takes 90% of the available height and three quarters of that plus 120 as
            // its width, capped at the screen width; 1000 available pixels give 900 high and 675 +
            // 120 = 795 wide.
            const int height = screen->availableGeometry().height() * 9 / 10;
            dialog.resize(std::min(height * 3 / 4 + 120, screen->availableGeometry().width()),
                          height);
        }
        // The lambda captures sheet and dialog by reference, which holds because exec below runs
        // the dialog within this scope.
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                         [&](QPrinter* target) {
                             // Nothing may be thrown through the dialog's signal.
                             try {
                                 target->setDocName(utf8(TrptFeladatlap::ReportTitle));
                                 // A false result from print is turned into an exception, so the
                                 // same catch shows it in the error box.
                                 if (!sheet.print(*target))
                                     throw VembaError("A nyomtatás nem sikerült.");
                             } catch (const std::exception& error) {
                                 ProgramErrorBox(error, &dialog);
                             }
                         });
        dialog.exec();
    }
};

// A function-local static pointer, null until install sets it; returning a reference lets install
// swap it and current read it.
FeladatlapService*& installed() {
    static FeladatlapService* service = nullptr;
    return service;
}

void show(const std::vector<ExamItem>& items, const QString& title,
          const FeladatlapValasztas& choice, QWidget* owner) {
    if (items.empty()) {
        Uzenet("Nincs szó, amiből feladatlap készülhetne.", owner);
        return;
    }
    // The sheet carries the output clock's current time along with the key choice.
    TrptFeladatlap sheet(items, title, choice.key, outputNow());
    FeladatlapService::current().preview(sheet, owner);
}

} // namespace

FeladatlapService& FeladatlapService::current() {
    static RealService real;
    // An installed service wins; a null pointer falls back to the one RealService, built when
    // current is first called.
    return installed() ? *installed() : real;
}

FeladatlapService* FeladatlapService::install(FeladatlapService* service) {
    // Hands back the previous pointer so a caller can restore it later.
    return std::exchange(installed(), service);
}

void FeladatlapNyomtatas(TMemTable& table, const QString& title, bool askSecond, QWidget* owner) {
    // Before any test the drill's table is closed: nothing to ask, as with an empty one.
    if (!table.Active() || table.RecordCount() == 0) {
        // An empty vector makes show post its "no word" message and return, so no dialog opens.
        show({}, title, {}, owner);
        return;
    }
    FeladatlapValasztas choice;
    choice.askSecond = askSecond;
    // The direction is offered here; a cancel ends the flow with nothing shown.
    if (!FeladatlapService::current().choose(choice, true, owner))
        return;
    // The items are built only after the choice, so they follow the direction the learner picked.
    show(examItems(table, choice.askSecond), title, choice, owner);
}

void FeladatlapNyomtatas(const std::vector<ExamItem>& items, const QString& title, QWidget* owner) {
    if (items.empty()) {
        // Same path as the closed table: only the message is shown.
        show(items, title, {}, owner);
        return;
    }
    FeladatlapValasztas choice;
    // The items are already fixed, so the direction is not offered; only the key choice affects
    // the sheet.
    if (!FeladatlapService::current().choose(choice, false, owner))
        return;
    show(items, title, choice, owner);
}
