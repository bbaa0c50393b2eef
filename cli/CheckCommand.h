#pragma once

#include <QStringList>

class QTextStream;

// vemba-cli check [--case-sensitive] [--ignore-accents] [--keep-punctuation] [--]
//                 EXPECTED TYPED
// Prints the verdict on TYPED ("exact", "accents", "typo" or "wrong") as the typed-answer
// mode gives it, and returns 0. A malformed command line throws UsageError.

// Whether the command line (without the program's name) names the check: its first word
// that is not an option is "check".
bool isCheckCommand(const QStringList& arguments);

int runCheck(const QStringList& arguments, QTextStream& out);
