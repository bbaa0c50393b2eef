// Exports a large word list as delimited text over an existing file whose folder takes no new
// files, so the export rewrites the file in place. The save tests kill it at random moments.
//
//   in_place_export_helper DATA_FOLDER TARGET PAIRS
//
// Exit status 0 when the export is complete, 3 when the folder could not be made read-only.

#include "data/FieldSets.h"
#include "data/MemTable.h"
#include "output/DelimitedText.h"
#include "platform/SaveBackup.h"
#include "support/Faults.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 4)
        return 2;
    const QString dataFolder = QString::fromLocal8Bit(argv[1]);
    const QString target = QString::fromLocal8Bit(argv[2]);
    const int pairs = std::stoi(argv[3]);
    setSaveBackupDataFolder(dataFolder);

    TMemTable table("Tbl");
    DefineDrillFields(table);
    table.Open();
    for (int i = 0; i < pairs; ++i) {
        table.Append();
        table.SetFieldValue("nyelv1", "uj szo " + std::to_string(i));
        table.SetFieldValue("nyelv2", "new word " + std::to_string(i));
        table.Post();
    }
    ReadOnlyFolder readOnly(QFileInfo(target).absolutePath());
    if (!readOnly.failure().empty()) {
        std::fprintf(stderr, "%s\n", readOnly.failure().c_str());
        return 3;
    }
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    TDelimitedTextExport exporter;
    exporter.Options.Fields = {"nyelv1", "nyelv2"};
    exporter.ExportToFile(table, target);
    return 0;
}
