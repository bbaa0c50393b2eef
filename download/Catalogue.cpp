/*
 * Keeps the catalogue of downloadable tests both in a table and in a local file. refreshCatalogue
 * works in a fixed order: it downloads into memory, tries a load in a scratch table, writes the
 * local copy safely, and only then reloads the given table from that copy. Each failing step
 * therefore returns before anything later is changed. Both the local load and the refresh start
 * from openEmptyCatalogue, which redefines the table's fields.
 */
#include "download/Catalogue.h"

#include "data/CsvStreamFormat.h"
#include "data/FieldSets.h"
#include "data/MemTable.h"
#include "platform/PrivateProfile.h"
#include "platform/SafeSave.h"
#include "platform/TableText.h"
#include "ui/Links.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <exception>

namespace {

// "A letöltött lista nem Vemba-katalógus."
DownloadResult notACatalogue() {
    return {false, fromTableText("A letöltött lista nem Vemba-katalógus."), true};
}

// The table the download is tried in before it replaces anything.
DownloadResult checkCatalogue(QBuffer& download) {
    // The scratch table gets its own catalogue fields, so a bad download never touches the
    // caller's table.
    TMemTable scratch("Tbl");
    openEmptyCatalogue(scratch);
    TLoadSummary summary;
    try {
        // The load reads from the start of the buffer, whatever position the download left it at.
        download.seek(0);
        TCSVStreamFormat::Load(scratch, download, &summary);
        // A load that finds neither a definition block nor any header field matching a catalogue
        // column is not a catalogue, even when it raised no error.
        if (!summary.definitions && summary.headerFields == 0)
            return notACatalogue();
        scratch.SortOn(CatalogueSortFields);
    } catch (const std::exception&) {
        return notACatalogue();
    }
    return {true, {}};
}

DownloadResult writeLocalCopy(const QByteArray& bytes, const QString& path) {
    const std::optional<QString> failure = saveFileSafely(
        path, [&bytes](QIODevice& device) { return device.write(bytes) == bytes.size(); });
    if (failure)
        return {false, path + QStringLiteral(": ") + *failure};
    return {true, {}};
}

} // namespace

QString localCatalogueFile(const QString& dataFolder) {
    return dataFolder + QLatin1Char('/') + QLatin1String(CatalogueFileName);
}

QString catalogueUrl(const QString& settingsFile) {
    const std::optional<std::string> set =
        readProfileValue(settingsFile, "Download", "CatalogueUrl");
    if (set && !set->empty())
        return fromTableText(*set);
    return fromTableText(Links::Katalogus);
}

void openEmptyCatalogue(TMemTable& table) {
    table.Close();
    table.ClearFields();
    DefineCatalogueFields(table);
    table.Open();
}

void loadLocalCatalogue(TMemTable& table, const QString& localFile) {
    openEmptyCatalogue(table);
    try {
        if (QFileInfo::exists(localFile))
            table.LoadFromFile(localFile);
        table.SortOn(CatalogueSortFields, TOption::CaseInsensitive);
        table.First();
    } catch (...) {
        // After a failed load the table is reset to an empty, sorted catalogue before the error
        // goes on, so the window finds it in the same state as after a successful load.
        openEmptyCatalogue(table);
        table.SortOn(CatalogueSortFields, TOption::CaseInsensitive);
        throw;
    }
}

DownloadResult refreshCatalogue(TMemTable& table, const QString& url, const QString& dataFolder,
                                const DownloadSettings& settings) {
    QDir().mkpath(dataFolder);
    QBuffer download;
    download.open(QIODevice::ReadWrite);
    DownloadResult result = downloadTo(url, download, settings);
    if (!result.Ok)
        return result;
    result = checkCatalogue(download);
    if (!result.Ok)
        return result;
    const QString localFile = localCatalogueFile(dataFolder);
    result = writeLocalCopy(download.data(), localFile);
    if (!result.Ok)
        return result;
    openEmptyCatalogue(table);
    // The table is loaded from the written copy rather than from the buffer, so it shows what is
    // on disk.
    table.LoadFromFile(localFile);
    table.SortOn(CatalogueSortFields);
    table.First();
    return result;
}
