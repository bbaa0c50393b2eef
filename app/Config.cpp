/*
 * Decides once where the program, its data folder and its settings file live, and keeps those
 * values and the settings record in function-local statics shared for the whole run. initConfig
 * fills the configuration before config() is read, and prepareDataFolder may later switch to the
 * portable layout and create the folder. The window and download settings are built fresh from
 * these values on each call. The settings record moves to and from the settings file, with the
 * last file's path written in code page 1250 when it fits and in UTF-8 otherwise.
 */
#include "app/Config.h"

#include "download/Catalogue.h"
#include "download/LetoltLogic.h"
#include "platform/Cp1250.h"
#include "platform/PrivateProfile.h"
#include "platform/SaveBackup.h"
#include "platform/Utf8.h"
#include "ui/ShellFolders.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Built on first use; every caller shares this one instance.
ConfigValues& globalConfig() {
    static ConfigValues values;
    return values;
}

// Every trailing slash goes, so "D:/Shared//" becomes "D:/Shared" and joining with "/" gives a
// single separator.
QString withoutTrailingSlash(QString path) {
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

bool isPortable(const QString& programFolder) {
    return QFileInfo(programFolder + QLatin1Char('/') + QLatin1String(SettingsFileName)).isFile();
}

QString settingsFileIn(const QString& folder) {
    return folder + QLatin1Char('/') + QLatin1String(SettingsFileName);
}

} // namespace

ConfigValues makeConfigValues(const QString& executablePath, const TRect& workArea,
                              const QString& sharedDataFolder) {
    ConfigValues values;
    values.ProgramMappa = withoutTrailingSlash(QFileInfo(executablePath).absolutePath());
    if (isPortable(values.ProgramMappa) || sharedDataFolder.isEmpty())
        values.AdatMappa = values.ProgramMappa;
    else
        values.AdatMappa = withoutTrailingSlash(sharedDataFolder) + QLatin1String("/Vemba");
    values.BeallitasFile = settingsFileIn(values.AdatMappa);
    values.MunkaTerulet = workArea;
    return values;
}

void prepareDataFolder(ConfigValues& values) {
    if (isPortable(values.ProgramMappa)) {
        values.BeallitasFile = settingsFileIn(values.ProgramMappa);
        values.AdatMappa = values.ProgramMappa;
    }
    // mkpath also succeeds for a folder that already exists, so each start only creates what is
    // missing.
    QDir().mkpath(values.AdatMappa);
    // Given again because the portable check above may have moved the data folder.
    setSaveBackupDataFolder(values.AdatMappa);
}

const ConfigValues& config() {
    return globalConfig();
}

void initConfig(const QString& executablePath, const TRect& workArea) {
    globalConfig() = makeConfigValues(executablePath, workArea, KozosAdatMappa());
    // The save backups know the data folder from the start, before prepareDataFolder runs.
    setSaveBackupDataFolder(globalConfig().AdatMappa);
}

void prepareDataFolder() {
    prepareDataFolder(globalConfig());
}

TBeall& Beall() {
    static TBeall beall;
    return beall;
}

WindowSettings windowSettings() {
    WindowSettings settings;
    settings.FontSize = Beall().BetuMeret;
    settings.SettingsFile = config().BeallitasFile;
    settings.HighlightColour = config().KiemelesSzin;
    settings.WorkArea = config().MunkaTerulet;
    return settings;
}

LetoltSettings letoltSettings() {
    LetoltSettings settings;
    settings.DataFolder = config().AdatMappa;
    settings.CatalogueUrl = catalogueUrl(config().BeallitasFile);
    // The folder part of the last opened test, so the save dialog starts where that test lies.
    settings.SaveFolder = QFileInfo(Beall().UtolsoFile).absolutePath();
    return settings;
}

QString defaultLastFile(const ConfigValues& values) {
    return values.AdatMappa + QLatin1String("/Ask/elso.ask");
}

namespace {

// The settings file has always held the last file's path in code page 1250, and still does
// when the path fits it, so an older program reads it; a path the code page lacks a letter of
// is written as UTF-8, which a code page path (accented letters alone between ASCII) never
// forms in practice.
QString lastFileFromProfile(const std::string& bytes) {
    // Plain ASCII is valid UTF-8 and reads the same either way.
    return isValidUtf8(bytes) ? QString::fromUtf8(bytes.data(), qsizetype(bytes.size()))
                              : fromCp1250(bytes);
}

std::string lastFileToProfile(const QString& path) {
    const QByteArray utf8 = path.toUtf8();
    const std::string_view text(utf8.constData(), size_t(utf8.size()));
    // A path with a letter the code page lacks, such as a Cyrillic one, is written as its UTF-8
    // bytes unchanged.
    return fitsCp1250(text) ? toCp1250(path) : std::string(text);
}

} // namespace

void BeallitasBetoltes(TBeall& beall, const ConfigValues& values) {
    beall.BetuMeret = readProfileInteger(values.BeallitasFile, "Font", "Size", 9);
    std::optional<std::string> lastFile =
        readProfileValue(values.BeallitasFile, "File", "LastFile");
    // Only an absent value gives the default path; any value that is read, even an empty one, is
    // decoded as it stands.
    beall.UtolsoFile = lastFile ? lastFileFromProfile(*lastFile) : defaultLastFile(values);
}

void BeallitasMentes(const TBeall& beall, const QString& settingsFile) {
    writeProfileInteger(settingsFile, "Font", "Size", beall.BetuMeret);
    writeProfileString(settingsFile, "File", "LastFile", lastFileToProfile(beall.UtolsoFile));
}
