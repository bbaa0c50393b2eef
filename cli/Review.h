#pragma once

#include <QString>

class QCommandLineParser;
class QTextStream;

// vemba-cli's commands on the review log: drill, reviews and due (stats: cli/Progress.h).

// The options of these commands (--db, --direction, --due), added to the parser.
void addReviewOptions(QCommandLineParser& parser);

// The review log the command works on: --db, else Vemba.db in the program's data folder.
QString reviewDbPath(const QCommandLineParser& parser);

// The drill on a terminal in typed mode, reading the answers from in. Every answer is
// committed to the log before its verdict is printed.
int runDrill(const QCommandLineParser& parser, QTextStream& in, QTextStream& out);
// The same on the process's standard input.
int runDrill(const QCommandLineParser& parser, QTextStream& out);

// The log as CSV for the scheduler's optimizer, in time order.
int runReviews(const QCommandLineParser& parser, QTextStream& out);
// The cards due by the end of the learning day.
int runDue(const QCommandLineParser& parser, QTextStream& out);
