/*
 * Shows the program's messages and questions through a replaceable service: each shorthand builds
 * a MessageBoxRequest and hands it to the current service, the Qt-based one unless another was
 * installed. The Qt service derives icon, buttons and default button from the kind, falls back to
 * Hungarian button texts when Qt's translation is not loaded, and maps the button pressed to an ID
 * value. The error box and the questions remember the active window and activate it again once the
 * box closes.
 */
#include "ui/MessageBoxes.h"

#include "platform/TableText.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTranslator>
#include <memory>
#include <utility>

namespace {

// The source literal is UTF-8; the request carries its texts in table encoding, which show
// converts back with fromTableText.
std::string cp1250(const char* utf8) {
    return toTableText(QString::fromUtf8(utf8));
}

QMessageBox::Icon iconOf(MessageBoxKind kind) {
    switch (kind) {
    case MessageBoxKind::Information:
        return QMessageBox::Information;
    case MessageBoxKind::YesNo:
    case MessageBoxKind::YesNoCancel:
        return QMessageBox::Question;
    case MessageBoxKind::Error:
    case MessageBoxKind::ProgramError:
        break;
    }
    // Error, ProgramError and any value outside the enum all get the Critical icon.
    return QMessageBox::Critical;
}

QMessageBox::StandardButtons buttonsOf(MessageBoxKind kind) {
    switch (kind) {
    case MessageBoxKind::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case MessageBoxKind::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    default:
        return QMessageBox::Ok;
    }
}

bool isQuestion(MessageBoxKind kind) {
    return kind == MessageBoxKind::YesNo || kind == MessageBoxKind::YesNoCancel;
}

// Qt names its standard buttons through its own translation; without it they would read
// "Yes" and "No" in a Hungarian program.
bool qtTranslationMissing() {
    // When the translation hands back Qt's English source text unchanged, no Qt translation is
    // loaded; this one string stands for all the buttons.
    return QCoreApplication::translate("QPlatformTheme", "&Yes") == QLatin1String("&Yes");
}

void setHungarianButtonTexts(QMessageBox& box) {
    const std::pair<QMessageBox::StandardButton, const char*> texts[] = {
        {QMessageBox::Yes, "&Igen"},
        {QMessageBox::No, "&Nem"},
        {QMessageBox::Cancel, "Mégse"},
        {QMessageBox::Ok, "OK"},
    };
    for (const auto& [which, text] : texts) {
        // Only buttons this box has are renamed; box.button returns null for the others.
        if (QAbstractButton* button = box.button(which))
            button->setText(QString::fromUtf8(text));
    }
}

// A box closed without a button (a yes/no box cannot be; Esc there means No) counts as its
// way out: Cancel, No or OK.
int resultOf(QMessageBox::StandardButton pressed, MessageBoxKind kind) {
    switch (pressed) {
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    case QMessageBox::Cancel:
        return IDCANCEL;
    case QMessageBox::Ok:
        return IDOK;
    default:
        break;
    }
    // Any other value, as for a box closed without a button, falls back by kind: a yes/no/cancel
    // box gives IDCANCEL, a yes/no box IDNO, any other box IDOK.
    if (kind == MessageBoxKind::YesNoCancel)
        return IDCANCEL;
    return kind == MessageBoxKind::YesNo ? IDNO : IDOK;
}

class QtMessageBoxService final : public MessageBoxService {
public:
    int show(const MessageBoxRequest& request) override {
        QMessageBox box(iconOf(request.kind), fromTableText(request.caption), fromTableText(request.text),
                        buttonsOf(request.kind), request.owner);
        // The system's messages are plain text; one that happens to look like markup must
        // not be rendered as such.
        box.setTextFormat(Qt::PlainText);
        // With an owner only that window is blocked; without one the whole application is.
        box.setWindowModality(request.owner ? Qt::WindowModal : Qt::ApplicationModal);
        // Questions default to Yes and other boxes to OK, so Enter accepts.
        box.setDefaultButton(isQuestion(request.kind) ? QMessageBox::Yes : QMessageBox::Ok);
        if (qtTranslationMissing())
            setHungarianButtonTexts(box);
        box.exec();
        return resultOf(box.standardButton(box.clickedButton()), request.kind);
    }
};

MessageBoxService*& installedService() {
    // Null until install is called; current() then falls back to the Qt service.
    static MessageBoxService* service = nullptr;
    return service;
}

// The questions and the error box hand the activation back to the window that had it, which
// may be another one than the owner.
class ActiveWindowKeeper {
public:
    ActiveWindowKeeper()
        : active_(QApplication::activeWindow()) {}
    ~ActiveWindowKeeper() {
        if (active_)
            active_->activateWindow();
    }
    ActiveWindowKeeper(const ActiveWindowKeeper&) = delete;
    ActiveWindowKeeper& operator=(const ActiveWindowKeeper&) = delete;

private:
    QPointer<QWidget> active_;
};

int showBox(MessageBoxKind kind, std::string_view text, std::string caption, QWidget* owner) {
    return MessageBoxService::current().show({kind, std::string(text), std::move(caption), owner});
}

} // namespace

MessageBoxService& MessageBoxService::current() {
    // The Qt service is created on first use and stays for the rest of the program.
    static QtMessageBoxService real;
    MessageBoxService* installed = installedService();
    return installed ? *installed : real;
}

MessageBoxService* MessageBoxService::install(MessageBoxService* service) {
    // Returns the previous service so the caller can put it back by installing it again.
    return std::exchange(installedService(), service);
}

void Uzenet(std::string_view text, QWidget* owner) {
    showBox(MessageBoxKind::Information, text, cp1250("Üzenet"), owner);
}

void HibaUzenet(std::string_view text, QWidget* owner) {
    // Unlike Uzenet, the error box gives the activation back to the window that had it.
    ActiveWindowKeeper keeper;
    showBox(MessageBoxKind::Error, text, cp1250("Hiba"), owner);
}

bool IgenNem(std::string_view text, std::string_view caption, QWidget* owner) {
    ActiveWindowKeeper keeper;
    // Only Yes gives true; No and a box closed with Esc both give false.
    return showBox(MessageBoxKind::YesNo, text, std::string(caption), owner) == IDYES;
}

int IgenNemMegse(std::string_view text, std::string_view caption, QWidget* owner) {
    ActiveWindowKeeper keeper;
    return showBox(MessageBoxKind::YesNoCancel, text, std::string(caption), owner);
}

std::string withFullStop(std::string message) {
    // A full stop is added only when the last byte is above '.': "Hiba" becomes "Hiba.", an ending
    // '.', '!' or ')' stays as it is, while '?' or ':' also gets a dot, and so do accented
    // letters, since the byte is read as unsigned.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        message += '.';
    return message;
}

void ProgramErrorBox(std::string_view message, QWidget* owner) {
    // A program error always has the program's title as its caption.
    showBox(MessageBoxKind::ProgramError, withFullStop(std::string(message)), ProgramTitle, owner);
}

void ProgramErrorBox(const std::exception& error, QWidget* owner) {
    ProgramErrorBox(std::string_view(error.what()), owner);
}

bool installQtTranslation(QCoreApplication& app) {
    auto translator = std::make_unique<QTranslator>();
    // QTranslator tries the qtbase file for the Hungarian locale in Qt's own translations folder;
    // when none loads, nothing is installed and the result is false.
    if (!translator->load(QLocale(QLocale::Hungarian, QLocale::Hungary), QStringLiteral("qtbase"),
                          QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    // Parented to the application, the translator lives as long as it does; until then the
    // unique_ptr deletes it if loading fails.
    translator->setParent(&app);
    return QCoreApplication::installTranslator(translator.release());
}
