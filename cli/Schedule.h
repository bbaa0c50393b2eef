#pragma once

#include "review/Fsrs.h"

#include <QString>
#include <QtGlobal>
#include <optional>

class QCommandLineParser;
class QTextStream;

// vemba-cli schedule: review histories in, the scheduler's states out.

// A moment written as 2025-01-01T09:00:00Z (optionally with up to three decimals of a second)
// in ms since the epoch; nothing if the text is not one.
std::optional<qint64> parseUtcTime(QStringView text);

// The moment as 2025-01-01T09:00:00Z (milliseconds dropped).
QString formatUtcTime(qint64 ms);

// Reads one review a line, "TIME GRADE"; an empty line starts a new card and is echoed. Writes
// for every review the due moment, the interval in days, stability, difficulty and lapses,
// tab-separated. A line that cannot be read throws a VembaError naming its number; the lines
// before it are written already.
void scheduleReviews(QTextStream& in, QTextStream& out, const review::FsrsParameters& parameters);

// The options of the command, added to the command line's parser.
void addScheduleOptions(QCommandLineParser& parser);

// The command itself, on the process's standard input.
int runSchedule(const QCommandLineParser& parser, QTextStream& out);
