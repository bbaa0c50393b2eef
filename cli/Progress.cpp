/*
 * Turns the review log into progress figures and prints them, and checks and writes the exam sheet
 * for convert. The stats command checks its arguments, then readFigures opens the review database
 * and computes the figures as of the current moment, and printText or printCsv writes them to the
 * given stream. The exam path is split in two: checkExamOptions validates the options and the
 * output name up front, and writeExamOutput later turns the loaded table into the sheet. Both
 * paths read their options from one QCommandLineParser that also holds other commands' options.
 */
#include "cli/Progress.h"

#include "app/Config.h"
#include "cli/Review.h"
#include "cli/UsageError.h"
#include "output/RptFeladatlap.h"
#include "platform/Error.h"
#include "platform/TableText.h"
#include "progress/Progress.h"
#include "review/ReviewDb.h"
#include "review/ReviewSettings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextStream>

namespace {

// Opens the review database with the scheduler parameters of the configured settings file, or the
// default settings when no settings file is configured, and computes the figures for the current
// moment.
progress::Figures readFigures(const QCommandLineParser& parser) {
    const review::ReviewSettings settings =
        config().BeallitasFile.isEmpty() ? review::ReviewSettings{}
                                         : review::readReviewSettings(config().BeallitasFile);
    const QString path = reviewDbPath(parser);
    try {
        review::ReviewDb db(path, settings.parameters());
        // A notice from the database is only reported on standard error; the figures are still
        // computed.
        if (!db.notice().isEmpty()) {
            QTextStream err(stderr);
            err << "vemba-cli: " << db.notice() << '\n';
        }
        return progress::computeFigures(db, QDateTime::currentMSecsSinceEpoch());
    } catch (const review::ReviewDbError& error) {
        // A database failure becomes a VembaError that names the database path, so the caller
        // reports it like any other command error.
        throw VembaError(toTableText(path + QStringLiteral(": ") + error.detail()));
    }
}

// Takes a share from 0 to 1 and gives one decimal, e.g. 0.8765 gives "87.7%".
QString percent(double share) {
    return QString::number(100.0 * share, 'f', 1) + QLatin1Char('%');
}

// Only the text output uses this label; printCsv writes an empty path as an empty cell.
QString testName(const progress::TestRow& row) {
    return row.path.isEmpty() ? QStringLiteral("(none)") : row.path;
}

// The date is taken in local time, from the moment a learning day starts.
QString dayText(qint64 ms) {
    return QDateTime::fromMSecsSinceEpoch(ms).date().toString(Qt::ISODate);
}

QString directionName(review::Direction direction) {
    return direction == review::Direction::AskSecond ? QStringLiteral("second")
                                                     : QStringLiteral("first");
}

// Writes tab-separated rows: one per test, then the totals as "(all)", then the forecast,
// retention, streak, review count and the leeches with their lapse counts.
void printText(const progress::Figures& figures, QTextStream& out) {
    out << "test\tpairs\tnew\tlearning\tyoung\tmature\tdue\n";
    auto line = [&](const progress::TestRow& row, const QString& name) {
        out << name << '\t' << row.pairs << '\t' << row.newCards << '\t' << row.learning << '\t'
            << row.young << '\t' << row.mature << '\t' << row.dueToday << '\n';
    };
    for (const progress::TestRow& row : figures.tests)
        line(row, testName(row));
    line(figures.total, QStringLiteral("(all)"));
    // The first forecast entry is the count due today, so it is printed again on its own line
    // before the whole forecast.
    out << '\n' << "due today\t" << figures.forecast[0] << '\n';
    out << "forecast";
    for (int due : figures.forecast)
        out << '\t' << due;
    out << '\n';
    // With no reviews to measure, the share is empty and "-" is printed, while the raw
    // recalled/reviewed counts still follow.
    const std::optional<double> share = figures.retention.share();
    out << "retention\t" << (share ? percent(*share) : QStringLiteral("-")) << '\t'
        << figures.retention.recalled << '/' << figures.retention.reviewed << "\ttarget\t"
        << percent(figures.targetRetention) << '\n';
    out << "streak\t" << figures.streak << '\n';
    out << "reviews\t" << figures.reviewCount << '\n';
    out << "leeches\t" << figures.leeches.size() << '\n';
    for (const progress::HardCard& card : figures.leeches)
        out << card.lapses << '\t' << card.question << '\t' << card.answer << '\t' << card.testPath
            << '\n';
}

// A CSV value, quoted when it holds a delimiter, a quote or a line break.
QString csv(const QString& value) {
    // A value with none of these characters is written as it is; otherwise inner quotes are
    // doubled and the whole is quoted, e.g. a"b,c becomes "a""b,c".
    if (!value.contains(QLatin1Char(',')) && !value.contains(QLatin1Char('"')) &&
        !value.contains(QLatin1Char('\n')) && !value.contains(QLatin1Char('\r')))
        return value;
    QString quoted = value;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Writes four CSV sections separated by blank lines: the test table, the forecast by date, the
// retention, and the leeches.
void printCsv(const progress::Figures& figures, QTextStream& out) {
    out << "test,pairs,new,learning,young,mature,due\n";
    auto line = [&](const progress::TestRow& row, const QString& name) {
        out << csv(name) << ',' << row.pairs << ',' << row.newCards << ',' << row.learning << ','
            << row.young << ',' << row.mature << ',' << row.dueToday << '\n';
    };
    for (const progress::TestRow& row : figures.tests)
        line(row, row.path);
    line(figures.total, QStringLiteral("(all)"));
    out << "\nday,due\n";
    // Each forecast entry is labelled with the date of its learning day, counted from the figures'
    // own moment, so the dates match the moment the figures were computed for.
    for (int day = 0; day < progress::ForecastDays; ++day)
        out << dayText(progress::learningDayStartFrom(figures.nowMs, day)) << ','
            << figures.forecast[day] << '\n';
    out << "\nrecalled,reviewed,retention,target\n";
    const std::optional<double> share = figures.retention.share();
    // Shares are written as fractions with four decimals, not as percents; an unmeasured retention
    // leaves its cell empty.
    out << figures.retention.recalled << ',' << figures.retention.reviewed << ','
        << (share ? QString::number(*share, 'f', 4) : QString()) << ','
        << QString::number(figures.targetRetention, 'f', 4) << '\n';
    out << "\nquestion,answer,direction,test,lapses\n";
    for (const progress::HardCard& card : figures.leeches)
        out << csv(card.question) << ',' << csv(card.answer) << ',' << directionName(card.direction)
            << ',' << csv(card.testPath) << ',' << card.lapses << '\n';
}

} // namespace

void addProgressOptions(QCommandLineParser& parser) {
    parser.addOptions({
        {QStringLiteral("csv"), QStringLiteral("Print the figures as CSV.")},
        {QStringLiteral("exam"), QStringLiteral("Write the exam sheet.")},
        {QStringLiteral("key"), QStringLiteral("Append the exam sheet's key.")},
    });
}

int runStats(const QCommandLineParser& parser, QTextStream& out) {
    // The first positional argument is the command name itself, so one argument means no file was
    // given.
    if (parser.positionalArguments().size() != 1)
        throw UsageError{QStringLiteral("stats takes no file")};
    // The parser holds every command's options, so options that belong to drill or to convert are
    // rejected here explicitly.
    for (const char* option : {"direction", "due", "exam", "key"})
        if (parser.isSet(QString::fromLatin1(option)))
            throw UsageError{QStringLiteral("--") + QString::fromLatin1(option) +
                             QStringLiteral(" does not go with stats")};
    const progress::Figures figures = readFigures(parser);
    if (parser.isSet(QStringLiteral("csv")))
        printCsv(figures, out);
    else
        printText(figures, out);
    return 0;
}

bool isExamConvert(const QCommandLineParser& parser) {
    return parser.isSet(QStringLiteral("exam"));
}

void checkExamOptions(const QCommandLineParser& parser, const QString& out) {
    const bool exam = isExamConvert(parser);
    for (const char* option : {"key", "direction"})
        if (!exam && parser.isSet(QString::fromLatin1(option)))
            throw UsageError{QStringLiteral("--") + QString::fromLatin1(option) +
                             QStringLiteral(" goes with --exam")};
    if (!exam)
        return;
    // The suffix is compared without regard to case, so "Sheet.PDF" passes and a name with no
    // suffix fails.
    if (QFileInfo(out).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) != 0)
        throw UsageError{QStringLiteral("--exam writes a .pdf file: ") + out};
    // Checked only once --exam is known to be set; without it these options are left to the rest
    // of convert.
    for (const char* option : {"left", "right"})
        if (parser.isSet(QString::fromLatin1(option)))
            throw UsageError{QStringLiteral("--") + QString::fromLatin1(option) +
                             QStringLiteral(" does not go with --exam")};
    const QString direction = parser.value(QStringLiteral("direction"));
    // Unlike drill, the exam sheet has no mixed direction; an unset --direction passes and later
    // means the first side.
    if (parser.isSet(QStringLiteral("direction")) && direction != QLatin1String("first") &&
        direction != QLatin1String("second"))
        throw UsageError{QStringLiteral("--exam --direction takes first or second: ") + direction};
}

void writeExamOutput(TMemTable& table, const QCommandLineParser& parser, const QString& title,
                     const QString& out) {
    // The running application object must be a QGuiApplication; with a plain QCoreApplication this
    // fails before anything is written.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        throw VembaError("The exam sheet needs a QGuiApplication");
    // Only "second" asks the second side; an unset option gives an empty value and so the first
    // side.
    const bool askSecond = parser.value(QStringLiteral("direction")) == QLatin1String("second");
    writeFeladatlapPdf(examItems(table, askSecond), title, parser.isSet(QStringLiteral("key")),
                       out);
}
