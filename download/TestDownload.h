#pragma once

#include "download/UrlLetoltes.h"

#include <QString>

// The download of one test, as "Letölt, megnyit" and vemba-cli download make it: only a file
// that is a test (data/TestFileCheck.h, with the drill's fields, since the drill opens it)
// replaces the destination. Anything else leaves the destination as it was and is rejected
// with "A letöltött fájl nem Vemba-teszt." and the address on the next line.
DownloadResult downloadTest(const QString& address, const QString& destination,
                            const DownloadSettings& settings = {});

// The message of a rejected download.
QString notATestDownloadMessage(const QString& address);
