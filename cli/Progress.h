#pragma once

class QCommandLineParser;
class QTextStream;
class TMemTable;
class QString;

// vemba-cli's progress outputs: the figures of the review log (stats) and the exam sheet
// (convert --exam).

// Their options (--csv, --exam, --key), added to the parser.
void addProgressOptions(QCommandLineParser& parser);

// The figures the "Haladás" window shows, as plain text or, with --csv, as CSV.
int runStats(const QCommandLineParser& parser, QTextStream& out);

// Whether convert writes the exam sheet.
bool isExamConvert(const QCommandLineParser& parser);
// Checks the exam sheet's options against OUT before anything is read (a usage error).
void checkExamOptions(const QCommandLineParser& parser, const QString& out);
// Writes the exam sheet of the table's pairs, in its current order, titled TITLE.
void writeExamOutput(TMemTable& table, const QCommandLineParser& parser, const QString& title,
                     const QString& out);
