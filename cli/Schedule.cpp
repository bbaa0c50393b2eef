/*
 * Reads review histories as "TIME GRADE" lines and writes, for each line, the card state the FSRS
 * scheduler gives. Time stamps are parsed and formatted in UTC by plain calendar arithmetic, with
 * days counted from 1970-01-01, not through QDateTime. scheduleParameters builds the scheduler
 * parameters from --retention and --maximum-interval, and runSchedule feeds standard input through
 * scheduleReviews. There, one card state is carried from line to line until an empty line resets
 * it.
 */
#include "cli/Schedule.h"

#include "cli/UsageError.h"
#include "platform/Error.h"
#include "platform/TableText.h"

#include <QCommandLineParser>
#include <QFile>
#include <QTextStream>
#include <cstdio>
#include <string>

namespace {

// Milliseconds in a 24-hour day; leap seconds play no part in this arithmetic.
constexpr qint64 MsPerDay = 86'400'000;

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar, and back.
qint64 daysFromCivil(int y, int m, int d) {
    // January and February are counted as months of the previous year, so a leap day is the last
    // day of its year.
    y -= m <= 2;
    // Years are grouped into 400-year eras of 146097 days; the subtraction makes the division
    // round down for negative years.
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = int(y - era * 400);
    // Day of the year counted from 1 March: 1 March gives 0 and 1 January gives 306.
    const int doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Shifts from the era start to 1970-01-01; e.g. 1970-01-01 gives era 4, year of era 369 and
    // day of era 135080, and 4 × 146097 + 135080 − 719468 = 0.
    return era * 146097 + doe - 719468;
}

// The inverse of daysFromCivil; e.g. z = 0 gives 1970, 1 and 1.
void civilFromDays(qint64 z, qint64& y, int& m, int& d) {
    z += 719468;
    // Rounds the era down for days before the epoch.
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const int doe = int(z - era * 146097);
    const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    // Months after February belong to the next calendar year in this March-based count.
    y = yoe + era * 400 + (m <= 2);
}

bool isLeapYear(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysInMonth(int y, int m) {
    static constexpr int Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeapYear(y) ? 29 : Days[m - 1];
}

// The digits at [from, from + count) as a number; -1 if any is not a digit.
int digits(QStringView text, int from, int count) {
    // The caller sees -1 for any non-digit, so callers treat every negative result as invalid
    // text.
    int value = 0;
    for (int i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// Stops at a line that cannot be read, quoting (the start of) the part at fault.
[[noreturn]] void badLine(int number, const char* what, QStringView quoted = {}) {
    std::string message = "line " + std::to_string(number) + ": " + what;
    // A default, null view adds no quote.
    if (!quoted.isNull())
        message += ": " + toTableText(quoted.left(40).toString());
    throw VembaError(message);
}

// The number of an option: the whole text, else a mistake of the command line.
double numberOption(const QCommandLineParser& parser, const QString& name) {
    bool ok = false;
    const double value = parser.value(name).toDouble(&ok);
    if (!ok)
        throw UsageError{QStringLiteral("--") + name + QStringLiteral(": not a number: ") +
                         parser.value(name)};
    return value;
}

review::FsrsParameters scheduleParameters(const QCommandLineParser& parser) {
    review::FsrsParameters parameters;
    const QString retention = QStringLiteral("retention");
    if (parser.isSet(retention)) {
        parameters.requestRetention = numberOption(parser, retention);
        // Written negated so that a NaN, for which both comparisons are false, is rejected as
        // well.
        if (!(parameters.requestRetention > 0 && parameters.requestRetention <= 1))
            throw UsageError{QStringLiteral("--retention must be more than 0 and at most 1")};
    }
    const QString maximum = QStringLiteral("maximum-interval");
    if (parser.isSet(maximum)) {
        bool ok = false;
        const int days = parser.value(maximum).toInt(&ok);
        // Fractions such as "1.5" fail toInt and are refused like 0 or a negative value.
        if (!ok || days < 1)
            throw UsageError{
                QStringLiteral("--maximum-interval must be a whole number of days, at least 1")};
        parameters.maximumInterval = days;
    }
    parameters.fuzz = false;
    return parameters;
}

} // namespace

std::optional<qint64> parseUtcTime(QStringView text) {
    // 2025-01-01T09:00:00Z, 2025-01-01T09:00:00.5Z ... 2025-01-01T09:00:00.123Z
    if (text.size() < 20 || text.size() > 24 || text[4] != u'-' || text[7] != u'-' ||
        text[10] != u'T' || text[13] != u':' || text[16] != u':' || text.back() != u'Z')
        return std::nullopt;
    // Fields that are not digits come back as -1 and fail the range checks below.
    const int y = digits(text, 0, 4), mo = digits(text, 5, 2), d = digits(text, 8, 2);
    const int h = digits(text, 11, 2), mi = digits(text, 14, 2), s = digits(text, 17, 2);
    // The day is checked against the actual month length, so 2023-02-29 is refused and 2024-02-29
    // accepted.
    if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > daysInMonth(y, mo) || h < 0 || h > 23 ||
        mi < 0 || mi > 59 || s < 0 || s > 59)
        return std::nullopt;
    int ms = 0;
    if (text.size() > 20) {
        // Size 20 has no fraction; sizes 21 to 24 leave 0 to 3 digits after the point, and a point
        // with no digit is refused.
        const int decimals = int(text.size()) - 21;
        if (text[19] != u'.' || decimals < 1)
            return std::nullopt;
        ms = digits(text, 20, decimals);
        if (ms < 0)
            return std::nullopt;
        // Pads the fraction to milliseconds, e.g. ".5" gives 5, then 50, then 500.
        for (int i = decimals; i < 3; ++i)
            ms *= 10;
    }
    // The 1000LL makes the time-of-day part 64-bit before it is added.
    return daysFromCivil(y, mo, d) * MsPerDay + ((h * 60 + mi) * 60 + s) * 1000LL + ms;
}

QString formatUtcTime(qint64 ms) {
    // Floor division, so moments before the epoch land on the previous day: ms = -1 gives day -1
    // and 86399 seconds, that is 1969-12-31T23:59:59Z.
    const qint64 day = ms >= 0 ? ms / MsPerDay : (ms - MsPerDay + 1) / MsPerDay;
    const qint64 second = (ms - day * MsPerDay) / 1000;
    qint64 y = 0;
    int m = 0, d = 0;
    civilFromDays(day, y, m, d);
    char text[48];
    // The buffer leaves room for a year far outside four digits.
    std::snprintf(text, sizeof text, "%04lld-%02d-%02dT%02d:%02d:%02dZ", static_cast<long long>(y),
                  m, d, int(second / 3600), int(second / 60 % 60), int(second % 60));
    return QString::fromLatin1(text);
}

void scheduleReviews(QTextStream& in, QTextStream& out, const review::FsrsParameters& parameters) {
    const review::Fsrs fsrs(parameters);
    review::FsrsCard card;
    QString line;
    // Every line is numbered, including empty ones, so error messages match line numbers in the
    // input.
    for (int number = 1; in.readLineInto(&line); ++number) {
        const QStringView text = QStringView(line).trimmed();
        if (text.isEmpty()) {
            // An empty line starts a new card and is echoed, so each history's output block stays
            // separated.
            card = review::FsrsCard();
            out << '\n';
            continue;
        }
        qsizetype gap = 0;
        // The first whitespace splits the line; the grade is everything after it, trimmed.
        while (gap < text.size() && !text[gap].isSpace())
            ++gap;
        if (gap == text.size())
            badLine(number, "expected TIME GRADE");
        const QStringView timeText = text.left(gap);
        const QStringView gradeText = text.mid(gap).trimmed();
        const std::optional<qint64> now = parseUtcTime(timeText);
        if (!now)
            badLine(number, "not a time like 2025-01-01T09:00:00Z", timeText);
        // The grade must be one character, 1 to 4, used as the scheduler's rating value.
        if (gradeText.size() != 1 || gradeText[0] < u'1' || gradeText[0] > u'4')
            badLine(number, "not a grade from 1 to 4", gradeText);
        // Reviews of one card must come in time order; a new card has no previous review to
        // compare against.
        if (card.state != review::CardState::New && *now < card.lastReviewMs)
            badLine(number, "earlier than the card's review before it");
        card = fsrs.next(card, *now, review::Rating(gradeText[0].unicode() - u'0'));
        char numbers[96];
        // The due moment is formatted without its milliseconds; then the interval in days,
        // stability and difficulty with six decimals, and the lapse count.
        std::snprintf(numbers, sizeof numbers, "\t%d\t%.6f\t%.6f\t%d\n", card.scheduledDays,
                      card.stability, card.difficulty, card.lapses);
        out << formatUtcTime(card.dueMs) << numbers;
    }
}

void addScheduleOptions(QCommandLineParser& parser) {
    parser.addOptions({
        {QStringLiteral("retention"), QStringLiteral("The retention the scheduler aims at."),
         QStringLiteral("r")},
        {QStringLiteral("maximum-interval"), QStringLiteral("The longest interval in days."),
         QStringLiteral("days")},
    });
}

int runSchedule(const QCommandLineParser& parser, QTextStream& out) {
    // Position 0 is the command name, so one argument means no file.
    if (parser.positionalArguments().size() != 1)
        throw UsageError{QStringLiteral("schedule reads standard input and takes no file")};
    const review::FsrsParameters parameters = scheduleParameters(parser);
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        throw VembaError("standard input cannot be read");
    QTextStream in(&input);
    // History lines are read as UTF-8 regardless of the locale.
    in.setEncoding(QStringConverter::Utf8);
    scheduleReviews(in, out, parameters);
    return 0;
}
