/*
 * Turns a FileDialogSettings record into a QFileDialog and writes the choice back. Filters given
 * as description|patterns pairs become Qt name filters, the default suffix follows the selected
 * filter, and the starting folder and file come from fileName or initialDir.
 * FileDialogService::current returns an installed replacement when one is set, otherwise the
 * built-in QFileDialog service. SaveFileDialog asks its own overwrite question and reopens the
 * dialog until it gets an accepted name or a cancel.
 */
#include "ui/FileDialogs.h"

#include "platform/TableText.h"
#include "ui/MessageBoxes.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <utility>

namespace {

// Trims each part, drops empty ones and joins the rest with spaces, as Qt's name filters expect.
// For example, "*.txt; *.*" gives "*.txt *".
QString patternList(const QString& patterns) {
    QStringList list;
    for (const QString& pattern : patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        QString p = pattern.trimmed();
        // On Windows "*.*" matches every file; here it would hide names without a dot.
        list << (p == QLatin1String("*.*") ? QStringLiteral("*") : p);
    }
    return list.join(QLatin1Char(' '));
}

// A description that already ends in its patterns gets them in Qt's spelling instead.
QString withoutPatterns(const QString& description) {
    // Removes a final parenthesised group that has no inner parentheses, so "Excel (*.xls)" gives
    // "Excel".
    static const QRegularExpression trailing(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    return QString(description).remove(trailing).trimmed();
}

// The extension that follows a name filter: "xls" for "Excel (*.xls)", the dialog's default
// for filters that name no single extension ("*", "*.htm *.html").
QString extensionFor(const QString& nameFilter, const QString& defaultExtension) {
    // Without a default extension no suffix is added, even when the filter names one.
    if (defaultExtension.isEmpty())
        return {};
    // Matches only a single "(*.ext)" at the end whose extension has no '*', '?', dot or space.
    // "(*.htm *.html)" fails at the space.
    static const QRegularExpression single(QStringLiteral("\\(\\*\\.([^*?. ]+)\\)$"));
    QRegularExpressionMatch match = single.match(nameFilter);
    return match.hasMatch() ? match.captured(1) : defaultExtension;
}

// A fileName containing '/' is taken as a path: its folder replaces initialDir and only its name
// is preselected. Otherwise initialDir, when set, picks the folder and the bare name is
// preselected.
void showStartingFile(QFileDialog& dialog, const FileDialogSettings& settings) {
    QFileInfo file(settings.fileName);
    if (settings.fileName.contains(QLatin1Char('/'))) {
        dialog.setDirectory(file.absolutePath());
        dialog.selectFile(file.fileName());
        return;
    }
    if (!settings.initialDir.isEmpty())
        dialog.setDirectory(settings.initialDir);
    if (!settings.fileName.isEmpty())
        dialog.selectFile(settings.fileName);
}

// The bare default is set first so that it also applies when there are no filters. filterIndex
// counts from 1, and 0 or any index out of range falls back to the first filter. The lambda keeps
// the suffix in step when the user picks another filter, and the dialog is also its context, so
// the connection ends with the dialog.
void setFilters(QFileDialog& dialog, const FileDialogSettings& settings) {
    const QStringList filters = qtNameFilters(settings.filter);
    QString extension = bareExtension(settings.defaultExtension);
    dialog.setDefaultSuffix(extension);
    if (filters.isEmpty())
        return;
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.value(settings.filterIndex - 1, filters.first()));
    dialog.setDefaultSuffix(extensionForFilter(settings));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog, extension](const QString& chosen) {
                         dialog.setDefaultSuffix(extensionFor(chosen, extension));
                     });
}

// mustExist only matters when opening. Qt's overwrite prompt is off because SaveFileDialog asks
// its own question. On a cancel, settings stay untouched. A chosen filter that is not found in the
// list leaves filterIndex as it was.
bool runDialog(FileDialogSettings& settings, QWidget* owner, QFileDialog::AcceptMode mode) {
    QFileDialog dialog(owner);
    dialog.setAcceptMode(mode);
    if (!settings.title.empty())
        dialog.setWindowTitle(fromTableText(settings.title));
    bool existing = mode == QFileDialog::AcceptOpen && settings.mustExist;
    dialog.setFileMode(existing ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    setFilters(dialog, settings);
    showStartingFile(dialog, settings);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    settings.fileName = dialog.selectedFiles().constFirst();
    qsizetype chosen = dialog.nameFilters().indexOf(dialog.selectedNameFilter());
    if (chosen >= 0)
        settings.filterIndex = int(chosen) + 1;
    return true;
}

class QtFileDialogService final : public FileDialogService {
public:
    bool openFile(FileDialogSettings& dialog, QWidget* owner) override {
        return runDialog(dialog, owner, QFileDialog::AcceptOpen);
    }
    bool saveFile(FileDialogSettings& dialog, QWidget* owner) override {
        return runDialog(dialog, owner, QFileDialog::AcceptSave);
    }
};

// A function-local pointer shared by current and install, empty until a service is installed.
FileDialogService*& installedService() {
    static FileDialogService* service = nullptr;
    return service;
}

} // namespace

// An installed service takes precedence. The built-in one is created on the first call.
FileDialogService& FileDialogService::current() {
    static QtFileDialogService real;
    FileDialogService* installed = installedService();
    return installed ? *installed : real;
}

// Returns the earlier service so the caller can put it back. Passing nullptr restores the built-in
// dialogs.
FileDialogService* FileDialogService::install(FileDialogService* service) {
    return std::exchange(installedService(), service);
}

bool OpenFileDialog(FileDialogSettings& dialog, QWidget* owner) {
    return FileDialogService::current().openFile(dialog, owner);
}

// After a refused overwrite, fileName already holds the rejected choice, so the built-in dialog
// reopens on that file.
bool SaveFileDialog(FileDialogSettings& dialog, QWidget* owner) {
    for (;;) {
        if (!FileDialogService::current().saveFile(dialog, owner))
            return false;
        if (!dialog.confirmOverwrite || !QFileInfo::exists(dialog.fileName))
            return true;
        const std::string caption =
            dialog.title.empty()
                ? toTableText(QCoreApplication::translate("QFileDialog", "Save As"))
                : dialog.title;
        if (IgenNem(overwriteConfirmation(dialog.fileName), caption, owner))
            return true;
    }
}

// Only the file's name, not its folder, goes into the question. The QFileDialog translation
// context is used, so loaded Qt translations apply.
std::string overwriteConfirmation(const QString& path) {
    return toTableText(
        QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?")
            .arg(QFileInfo(path).fileName()));
}

// Reads alternating description and pattern parts separated by '|'. A trailing description without
// patterns is ignored, and so is a pair whose pattern list comes out empty. For example, "Text
// (*.txt)|*.txt|All|*.*" gives "Text (*.txt)" and "All (*)".
QStringList qtNameFilters(const std::string& filter) {
    const QStringList parts = fromTableText(filter).split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = patternList(parts.at(i + 1));
        if (!patterns.isEmpty())
            filters << withoutPatterns(parts.at(i)) + QStringLiteral(" (") + patterns +
                           QLatin1Char(')');
    }
    return filters;
}

// Only one leading dot is removed, so ".txt" and "txt" both give "txt".
QString bareExtension(const QString& extension) {
    return extension.startsWith(QLatin1Char('.')) ? extension.mid(1) : extension;
}

// Makes the same filter choice as setFilters, so the result matches the suffix the dialog started
// with.
QString extensionForFilter(const FileDialogSettings& dialog) {
    const QStringList filters = qtNameFilters(dialog.filter);
    QString extension = bareExtension(dialog.defaultExtension);
    if (filters.isEmpty())
        return extension;
    return extensionFor(filters.value(dialog.filterIndex - 1, filters.first()), extension);
}

// Appends only when there is an extension, the path is not empty and the name has no suffix yet.
// "notes" with ".txt" gives "notes.txt", while "notes.md" stays as it is.
QString withDefaultExtension(const QString& path, const QString& extension) {
    QString bare = bareExtension(extension);
    if (bare.isEmpty() || path.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + QLatin1Char('.') + bare;
}
