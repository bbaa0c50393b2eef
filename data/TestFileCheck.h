#pragma once

#include <QString>
#include <string>

class QIODevice;
class TMemTable;

// What the top of a file says about it, before a window lets it replace its test. The table
// reader itself (data/CsvStreamFormat.h) takes any text; the windows, a download and the
// drill's conversions take only tests.
enum class TestFileKind {
    Test,     // a definition block, or a header line naming at least one of the table's fields
    NotATest, // empty, or no definition block and a header naming none of the fields
    Damaged,  // the file ends inside its definition block, the block defines no field, or the
              // file breaks off after its version line
};

// Reads the device from its current position up to the header line (the whole definition
// block, nothing of the records). The file is UTF-8 after a byte-order mark and code page 1250
// otherwise, as the reader takes it. The header's names match the table's display names with
// a to z read as capitals, as the reader matches them.
TestFileKind testFileKind(QIODevice& device, const TMemTable& table);

// "A fájl nem Vemba-teszt: PATH" and "A fájl sérült: PATH".
std::string notATestMessage(const QString& path);
std::string damagedTestMessage(const QString& path);

// Throws VembaError unless the path names a regular file that is a test for the table:
// "Nem szabályos fájl: PATH", "A fájl nem Vemba-teszt: PATH" or "A fájl sérült: PATH". A file
// that cannot be opened passes, so the load that follows gives the system's reason.
void requireTestFile(const QString& path, const TMemTable& table);
