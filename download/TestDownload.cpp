#include "download/TestDownload.h"

#include "data/FieldSets.h"
#include "data/MemTable.h"
#include "data/TestFileCheck.h"
#include "platform/TableText.h"

#include <QIODevice>

QString notATestDownloadMessage(const QString& address) {
    return fromTableText("A letöltött fájl nem Vemba-teszt.") + QLatin1Char('\n') + address;
}

DownloadResult downloadTest(const QString& address, const QString& destination,
                            const DownloadSettings& settings) {
    return downloadToFile(address, destination, settings,
                          [&address](QIODevice& download) -> std::optional<QString> {
                              TMemTable drill("Tbl");
                              DefineDrillFields(drill);
                              if (testFileKind(download, drill) == TestFileKind::Test)
                                  return std::nullopt;
                              return notATestDownloadMessage(address);
                          });
}
