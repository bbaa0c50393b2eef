/*
 * Starts what a command names: a web address goes to the opener as a URL, while a file path, or a
 * file URL, is resolved against the default folder and either run as a program with the parameters
 * or opened by the desktop. Every nonzero outcome of Inditas and OpenDocument is kept as the last
 * error and handed to OnError. The opener is shared; TDesktopOpener is the one that uses Qt's
 * desktop services and detached processes.
 */
#include "ui/Starter.h"

#include "platform/TableText.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

namespace {

// An address starts with a scheme of two or more characters; "C:" and "/home" are paths.
bool isAddress(const QString& command) {
    // The '+' needs at least two scheme characters: "http:" matches, "C:\x" has a one-letter
    // scheme and "/home" starts with no letter, so both count as paths.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return scheme.match(command).hasMatch();
}

} // namespace

bool TDesktopOpener::OpenUrl(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

bool TDesktopOpener::StartProgram(const QString& program, const QStringList& arguments,
                                  const QString& workingDir) {
    return QProcess::startDetached(program, arguments, workingDir);
}

TStarter::TStarter(std::shared_ptr<TStarterOpener> opener)
    : opener_(std::move(opener)) {}

void TStarter::Inditas() {
    const int error = start(fromTableText(command_));
    if (error != 0)
        failed(error);
}

int TStarter::OpenDocument(const QString& path) {
    const QFileInfo file(path);
    int error = ErrorFileNotFound;
    // An empty path counts as not found without a file check; an existing file that the opener
    // cannot open gives ErrorNoAssociation.
    if (!path.isEmpty() && file.exists())
        error =
            opener_->OpenUrl(QUrl::fromLocalFile(file.absoluteFilePath())) ? 0 : ErrorNoAssociation;
    if (error != 0)
        failed(error);
    return error;
}

std::string TStarter::OpenFailureMessage(const QString& path) {
    return "Nem sikerült megnyitni: " + toTableText(QDir::toNativeSeparators(path));
}

void TStarter::failed(int error) {
    lastError_ = error;
    if (OnError)
        OnError(error);
}

int TStarter::start(const QString& command) {
    if (command.isEmpty())
        return ErrorFileNotFound;
    if (!isAddress(command))
        return startFile(command);
    // Tolerant parsing keeps the address as written: a space is encoded once, on the way out,
    // and an escape already in it is not escaped again.
    const QUrl url(command, QUrl::TolerantMode);
    if (!url.isValid())
        return ErrorNoAssociation;
    // A file URL takes the same path as a plain file name.
    if (url.isLocalFile())
        return startFile(url.toLocalFile());
    return opener_->OpenUrl(url) ? 0 : ErrorNoAssociation;
}

int TStarter::startFile(const QString& path) {
    const QString dir = fromTableText(defaultDir_);
    // A relative path is taken inside the default folder; an absolute one stays as it is.
    const QFileInfo file(QDir(dir).filePath(path));
    if (!file.exists())
        return ErrorFileNotFound;
    // Only an executable regular file with parameters is run as a program; without parameters even
    // a program is handed to the desktop like a document.
    if (!parameters_.empty() && file.isFile() && file.isExecutable()) {
        // The program runs in the default folder when one is set, otherwise in its own folder.
        const QString workingDir = dir.isEmpty() ? file.absolutePath() : QDir(dir).absolutePath();
        // splitCommand splits the parameters at spaces, keeping quoted parts together.
        const QStringList arguments = QProcess::splitCommand(fromTableText(parameters_));
        return opener_->StartProgram(file.absoluteFilePath(), arguments, workingDir)
                   ? 0
                   : ErrorNoAssociation;
    }
    return opener_->OpenUrl(QUrl::fromLocalFile(file.absoluteFilePath())) ? 0 : ErrorNoAssociation;
}
