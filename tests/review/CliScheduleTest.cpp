/*
 * Runs the built schedule command as a child process and checks what it prints, and separately
 * tests its UTC time reading and writing. The schedule helper starts the executable named by
 * VEMBA_CLI, writes review lines of the form "time grade" to its standard input and collects the
 * exit status and both output streams. The fixture test rebuilds each reference history as such
 * input, with a blank line before every further card, and compares the five tab-separated output
 * columns. Option errors go through the run helper instead, and parseUtcTime and formatUtcTime are
 * called directly.
 */
#include "../cli/CliRun.h"
#include "ScheduleFixtures.h"
#include "cli/Schedule.h"

#include <QProcess>
#include <QTextStream>
#include <gtest/gtest.h>

namespace {

// The exit status and the UTF-8 decoded standard output and standard error of one run.
struct Piped {
    int status;
    QString out;
    QString err;
};

// vemba-cli schedule itself, with the text on its standard input.
Piped schedule(const QStringList& options, const QString& input) {
    QProcess process;
    process.start(QStringLiteral(VEMBA_CLI), QStringList{QStringLiteral("schedule")} + options);
    process.write(input.toUtf8());
    // Closing the write side sends end-of-file, so the command knows the input is over.
    process.closeWriteChannel();
    // The wait gives up after 60 seconds, and whatever was read by then is returned.
    process.waitForFinished(60000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// Every reference history piped through the command: the printed due moment, interval and
// lapses exactly as the reference gives them, stability and difficulty within 1e-5, the
// empty lines between cards echoed.
TEST(CliScheduleTest, PrintsTheReferenceSchedules) {
    for (const ScheduleFixture& fixture : scheduleFixtures()) {
        SCOPED_TRACE(fixture.name.toStdString());
        QString input;
        QStringList expected;
        for (const ScheduleRow& row : fixture.rows) {
            // A blank line goes only between cards, never before the first. The matching empty
            // string in expected keeps its indices aligned with the output lines. Example: rows
            // new, review, new, review give the input "t g", "t g", "", "t g", "t g", and expected
            // has its empty entry at index 2.
            if (row.newCard && !input.isEmpty()) {
                input += QLatin1Char('\n');
                expected << QString();
            }
            input += row.time + QLatin1Char(' ') + QString::number(row.grade) + QLatin1Char('\n');
            // Only due and interval are compared as text. Stability, difficulty and lapses are
            // checked numerically against the row further down.
            expected << row.due + QLatin1Char('\t') + QString::number(row.interval);
        }
        const Piped r = schedule({QStringLiteral("--retention"), QString::number(fixture.retention),
                                  QStringLiteral("--maximum-interval"),
                                  QString::number(fixture.maximumInterval)},
                                 input);
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        const QStringList lines = r.out.split(QLatin1Char('\n'));
        // Splitting output that ends in a newline leaves one empty element at the end: "a\nb\n"
        // gives ["a", "b", ""].
        ASSERT_EQ(lines.size(), expected.size() + 1); // the last line ends with a newline
        ASSERT_TRUE(lines.back().isEmpty());
        // Indexes fixture.rows and advances only on non-empty expected lines, so echoed blank
        // lines consume no row.
        size_t row = 0;
        for (qsizetype i = 0; i < expected.size(); ++i) {
            if (expected[i].isEmpty()) {
                EXPECT_TRUE(lines[i].isEmpty()) << "line " << i + 1;
                continue;
            }
            const ScheduleRow& want = fixture.rows[row++];
            const QStringList f = lines[i].split(QLatin1Char('\t'));
            // The columns are due, interval, stability, difficulty and lapses, in that order.
            ASSERT_EQ(f.size(), 5) << lines[i].toStdString();
            EXPECT_EQ(f[0] + QLatin1Char('\t') + f[1], expected[i]) << "line " << i + 1;
            EXPECT_NEAR(f[2].toDouble(), want.stability, 1e-5) << "line " << i + 1;
            EXPECT_NEAR(f[3].toDouble(), want.difficulty, 1e-5) << "line " << i + 1;
            EXPECT_EQ(f[4].toInt(), want.lapses) << "line " << i + 1;
            // Stability must be printed with exactly six decimals: "2.306500" gives the section
            // "306500".
            EXPECT_EQ(f[2].section(QLatin1Char('.'), 1).size(), 6);
        }
    }
}

// Also checks that a tab and a CRLF line end are accepted. The two blank lines start a new card,
// so the last review is a first Easy review. Its .500 seconds are dropped in the printed due:
// 23:59:59.500 plus 8 days prints as 2025-03-09T23:59:59Z. Again after Good counts one lapse.
TEST(CliScheduleTest, PrintsOneLinePerReviewAndEchoesEmptyLines) {
    const Piped r = schedule({}, QStringLiteral("2025-01-01T09:00:00Z 3\n"
                                                "2025-01-04T09:00:00Z 1\n"
                                                "\n"
                                                "\n"
                                                "2025-03-01T23:59:59.500Z\t4\r\n"));
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("2025-01-04T09:00:00Z\t3\t2.306500\t2.118104\t0\n"
                                    "2025-01-05T09:00:00Z\t1\t0.636851\t7.394503\t1\n"
                                    "\n"
                                    "\n"
                                    "2025-03-09T23:59:59Z\t8\t8.295600\t1.000000\t0\n"));
    // A successful run writes nothing to standard error.
    EXPECT_TRUE(r.err.isEmpty());
}

// A lower retention lengthens the intervals; the maximum caps them, except where the grades'
// order needs more: Easy stays a day above Good, which stays above Hard at the maximum.
TEST(CliScheduleTest, RetentionAndMaximumIntervalChangeTheIntervals) {
    // Two Easy reviews of one card, the second on the day the first falls due.
    const QString input = QStringLiteral("2025-01-01T09:00:00Z 4\n2025-01-09T09:00:00Z 4\n");
    struct Case {
        QStringList options;
        const char* dues;
    };
    // With a cap of 5, the first interval of 8 days is cut to 5, giving 2025-01-06. The second
    // review still happens on 2025-01-09, and its 7 days exceed the cap.
    const Case cases[] = {
        {{}, "2025-01-09T09:00:00Z\t8\n2025-03-16T09:00:00Z\t66\n"},
        {{QStringLiteral("--retention"), QStringLiteral("0.7")},
         "2025-03-19T09:00:00Z\t77\n2026-09-11T09:00:00Z\t610\n"},
        {{QStringLiteral("--maximum-interval"), QStringLiteral("5")},
         "2025-01-06T09:00:00Z\t5\n2025-01-16T09:00:00Z\t7\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.join(QLatin1Char(' ')).toStdString());
        const Piped r = schedule(c.options, input);
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        QString dues;
        // SkipEmptyParts drops the final empty element, and section(0, 1) keeps the due and
        // interval joined by their tab.
        for (const QString& line : r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            dues += line.section(QLatin1Char('\t'), 0, 1) + QLatin1Char('\n');
        EXPECT_EQ(dues, QString::fromLatin1(c.dues));
    }
}

// A line that cannot be read: exit status 1, its number on stderr, the lines before it
// scheduled.
TEST(CliScheduleTest, BadLinesStopWithTheirNumber) {
    struct Case {
        const char* name;
        const char* line;
    };
    const Case cases[] = {
        {"no grade", "2025-01-02T09:00:00Z"},
        {"grade 0", "2025-01-02T09:00:00Z 0"},
        {"grade 5", "2025-01-02T09:00:00Z 5"},
        {"two grades", "2025-01-02T09:00:00Z 3 3"},
        {"a word", "2025-01-02T09:00:00Z good"},
        {"no zone", "2025-01-02T09:00:00 3"},
        {"an offset", "2025-01-02T09:00:00+01:00 3"},
        {"a date only", "2025-01-02 3"},
        {"month 13", "2025-13-02T09:00:00Z 3"},
        {"February 29 of 2025", "2025-02-29T09:00:00Z 3"},
        {"hour 24", "2025-01-02T24:00:00Z 3"},
        {"four decimals", "2025-01-02T09:00:00.1234Z 3"},
        {"before the review before", "2024-12-31T09:00:00Z 3"},
        {"garbage", "\xc3\xa1rv\xc3\xadzt\xc5\xb1r\xc5\x91"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Piped r = schedule(
            {}, QStringLiteral("2025-01-01T09:00:00Z 3\n\n2025-01-01T09:00:00Z 3\n") +
                    QString::fromUtf8(c.line) + QStringLiteral("\n2025-02-01T09:00:00Z 3\n"));
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("vemba-cli: line 4: "))) << r.err.toStdString();
        // Three lines are printed: the two reviews and the echoed blank line. The review after the
        // bad line is never scheduled.
        EXPECT_EQ(r.out.count(QLatin1Char('\n')), 3);
    }
    // The part at fault is quoted as it was typed.
    const Piped r = schedule({}, QStringLiteral("2025-01-01T09:00:00Z jó\n"));
    // The non-ASCII text of the grade appears in the message exactly as it was given.
    EXPECT_EQ(r.err, QStringLiteral("vemba-cli: line 1: not a grade from 1 to 4: jó\n"));
}

// Each bad option gives exit status 2, a usage text on standard error and nothing on standard
// output. The cases are a retention of 0 or above 1, a non-number, a maximum interval of 0 or a
// fraction, and a stray positional argument.
TEST(CliScheduleTest, BadOptionsAreUsageErrors) {
    const QStringList cases[] = {
        {QStringLiteral("--retention"), QStringLiteral("0")},
        {QStringLiteral("--retention"), QStringLiteral("1.01")},
        {QStringLiteral("--retention"), QStringLiteral("nagy")},
        {QStringLiteral("--maximum-interval"), QStringLiteral("0")},
        {QStringLiteral("--maximum-interval"), QStringLiteral("2.5")},
        {QStringLiteral("file.txt")},
    };
    for (const QStringList& options : cases) {
        SCOPED_TRACE(options.join(QLatin1Char(' ')).toStdString());
        const CliRun r = run(QStringList{QStringLiteral("schedule")} + options);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.err.contains(QStringLiteral("Usage:")));
        EXPECT_TRUE(r.out.isEmpty());
    }
}

// Up to three decimals of a second are read. Writing drops the fraction by rounding down, even
// before the epoch: -750 ms prints as 1969-12-31T23:59:59Z.
TEST(CliScheduleTest, ReadsAndWritesUtcTimes) {
    struct Case {
        const char* text;
        qint64 ms;
        const char* written;
    };
    const Case cases[] = {
        {"1970-01-01T00:00:00Z", 0, "1970-01-01T00:00:00Z"},
        {"2024-02-29T23:59:59.999Z", 1709251199999, "2024-02-29T23:59:59Z"},
        {"2000-03-01T00:00:00.5Z", 951868800500, "2000-03-01T00:00:00Z"},
        {"1969-12-31T23:59:59.25Z", -750, "1969-12-31T23:59:59Z"},
        {"1900-03-01T12:00:00Z", -2203848000000, "1900-03-01T12:00:00Z"},
        {"9999-12-31T23:59:59Z", 253402300799000, "9999-12-31T23:59:59Z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseUtcTime(QString::fromLatin1(c.text)), c.ms);
        EXPECT_EQ(formatUtcTime(c.ms), QString::fromLatin1(c.written));
    }
    // Due moments past the year 9999 keep every digit of the year.
    EXPECT_EQ(formatUtcTime(253402300799000 + 86'400'000), QStringLiteral("10000-01-01T23:59:59Z"));
    // 1900 is no leap year, because of the century rule. Year 0000 is not accepted at all.
    EXPECT_EQ(parseUtcTime(u"1900-02-29T00:00:00Z"), std::nullopt);
    EXPECT_EQ(parseUtcTime(u"0000-01-01T00:00:00Z"), std::nullopt);
}

} // namespace
