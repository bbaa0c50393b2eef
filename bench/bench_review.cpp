// Measures the review log with 100,000 cards and 1,000,000 reviews in a scratch database:
// "Esedékes ma"'s count, recording one answer, a full replay of the log, and the program's
// start with that database against a start with recording off and one with no database yet.
// The start is timed as bench_startup does: the program runs offscreen with
// VEMBA_QUIT_AFTER_SHOW set and prints the steady clock's reading when its window is shown.
//
//   bench_review [VEMBA]    VEMBA: the program to start (default: the one built with this)

#include "app/Startup.h"
#include "bench/BenchSupport.h"
#include "review/Fsrs.h"
#include "review/ReviewDb.h"
#include "review/Sqlite.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <random>
#include <thread>
#include <vector>

namespace {

// The cards come in pairs: cards 2n-1 and 2n share pair n, one per direction, so 100,000 cards
// make 50,000 pairs.
constexpr int CardCount = 100'000;
// Ten reviews for each of the 100,000 cards gives the 1,000,000 reviews reported at the start.
constexpr int ReviewsPerCard = 10;
constexpr int TestCount = 20;
// The start loop runs Runs + 1 turns and drops the first as a warm-up, so each start median covers
// exactly Runs samples.
constexpr int Runs = 7;
// Number of answers recorded one by one, each timed on its own.
constexpr int Answers = 300;
constexpr qint64 MsPerDay = 24LL * 60 * 60 * 1000;

// Checked against the larger of the first due count and the median of the repeated ones, so a slow
// first call alone can miss the target.
constexpr double DueTargetMs = 20;
// Allowed extra time of a start with this database over a start with recording off, not an
// absolute start time.
constexpr double StartTargetMs = 30;
constexpr double RecordTargetMs = 5;
constexpr double ReplayTargetMs = 1000;

// "Now" for the log: every card's last review falls in the 60 days before it.
const qint64 Now = QDateTime(QDate(2026, 3, 2), QTime(12, 0)).toMSecsSinceEpoch();

// Converts the timer's nanoseconds to fractional milliseconds, e.g. 1,500,000 ns gives 1.5 ms.
double msSince(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

const char* verdict(double value, double target) {
    return value <= target ? "met" : "MISSED";
}

// Ten reviews a card, each when the scheduler said it was due (give or take a day), rated as
// a learner would (mostly Good, some Again, a few Hard and Easy); each card's history is then
// moved so that it ends within the last 60 days. The log is written in time order, as the
// program appends it.
void fillLog(review::ReviewDb& db) {
    // A fixed seed, so every run writes the same log and runs can be compared.
    std::mt19937_64 random(20260302);
    std::uniform_int_distribution<int> percent(0, 99);
    // The next review falls between half a day before and a full day after the due time.
    std::uniform_int_distribution<qint64> dayJitter(-MsPerDay / 2, MsPerDay);
    std::uniform_int_distribution<qint64> lastOffset(0, 60 * MsPerDay);
    std::uniform_int_distribution<qint64> duration(1500, 9000);
    const review::Fsrs scheduler;
    struct Row {
        qint64 time;
        int card;
        int rating;
        int state;
        qint64 duration;
    };
    std::vector<Row> rows;
    rows.reserve(std::size_t(CardCount) * ReviewsPerCard);
    std::vector<Row> history;
    for (int card = 1; card <= CardCount; ++card) {
        history.clear();
        // Each card starts from a default scheduler state; the state stored with a review is the
        // one before that answer is scheduled.
        review::FsrsCard state;
        qint64 time = 0;
        for (int i = 0; i < ReviewsPerCard; ++i) {
            const int p = percent(random);
            // The percent roll splits into 12% Again (0–11), 5% Hard (12–16), 78% Good (17–94) and
            // 5% Easy (95–99).
            const review::Rating rating = p < 12   ? review::Rating::Again
                                          : p < 17 ? review::Rating::Hard
                                          : p < 95 ? review::Rating::Good
                                                   : review::Rating::Easy;
            history.push_back({time, card, int(rating), int(state.state), duration(random)});
            state = scheduler.next(state, time, rating);
            // The one-minute floor keeps each card's review times strictly increasing even when
            // the jitter would put a review before the previous one.
            time = std::max(state.dueMs + dayJitter(random), time + 60'000);
        }
        // The history starts at time 0 and is moved as a whole: with an offset of 10 days, the
        // card's last review lands 10 days before Now and its earlier reviews keep their gaps.
        const qint64 shift = Now - lastOffset(random) - history.back().time;
        for (Row& row : history) {
            row.time += shift;
            rows.push_back(row);
        }
    }
    // Sorting across all cards interleaves their histories into one time-ordered log; reviews with
    // equal times may land in any order.
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.time < b.time; });

    sqlite::Database& database = db.database();
    // A large page cache for the load, so the card index's pages stay in memory.
    database.exec("PRAGMA cache_size=-262144");
    // Every insert below goes into this one transaction and is committed once at the end.
    sqlite::Transaction transaction(database);
    {
        sqlite::Statement test(database, "INSERT INTO tests(id, path) VALUES(?, ?)");
        for (int t = 1; t <= TestCount; ++t) {
            test.bind(1, t).bind(2, QStringLiteral("/home/tanulo/Vemba/Ask/lecke%1.ask").arg(t));
            test.run();
            test.reset();
        }
        sqlite::Statement card(database,
                               "INSERT INTO cards(id, question_key, answer_key, direction, "
                               "question, answer, test_id) VALUES(?1, ?2, ?3, ?4, ?2, ?3, ?5)");
        for (int c = 1; c <= CardCount; ++c) {
            // Cards 1 and 2 share pair 1, cards 3 and 4 pair 2; the odd card asks the Hungarian
            // word first (direction 1), the even one the English word (direction 2).
            const int pair = (c + 1) / 2;
            const bool first = c % 2 == 1;
            const QString hungarian = QStringLiteral("szó %1").arg(pair);
            const QString english = QStringLiteral("word %1").arg(pair);
            card.bind(1, c)
                .bind(2, first ? hungarian : english)
                .bind(3, first ? english : hungarian);
            // Pairs spread over tests 1 to 20: pair 1 goes to test 2, pair 19 to test 20, pair 20
            // to test 1.
            card.bind(4, first ? 1 : 2).bind(5, 1 + pair % TestCount);
            card.run();
            // Reset after each run so the same prepared statement takes the next card's bindings.
            card.reset();
        }
    }
    sqlite::Statement review(database,
                             "INSERT INTO reviews(card_id, time, rating, state, duration, mode) "
                             "VALUES(?, ?, ?, ?, ?, 'card')");
    for (const Row& row : rows) {
        review.bind(1, row.card).bind(2, row.time).bind(3, row.rating).bind(4, row.state);
        review.bind(5, row.duration);
        review.run();
        review.reset();
    }
    transaction.commit();
}

// ---- the program's start -----------------------------------------------------------------

std::optional<long long> captured(const QString& text, const QString& pattern) {
    // Returns the first capture group as an integer, or nothing when the pattern does not match.
    const QRegularExpressionMatch match = QRegularExpression(pattern).match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toLongLong();
}

// A reading of the steady clock, comparable with the reading the started program prints, as the
// header describes.
long long steadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A home folder whose data folder (XDG_DATA_HOME/Vemba) the program uses.
struct Home {
    QString path;
    QString dataFolder() const { return path + QStringLiteral("/.local/share/Vemba"); }
};

// Milliseconds from just before the process is started to the shown-window reading it reports, or
// nothing when it fails, times out after 60 seconds or prints no reading.
std::optional<double> startOnce(const QString& vemba, const Home& home) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QString::fromLatin1(QuitAfterShowVariable), QStringLiteral("1"));
    environment.insert(QStringLiteral("HOME"), home.path);
    environment.insert(QStringLiteral("XDG_DATA_HOME"),
                       home.path + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path + QStringLiteral("/.config"));
    QProcess process;
    process.setProcessEnvironment(environment);
    // Taken before start(), so process creation and loading count toward the start time.
    const long long started = steadyNanoseconds();
    process.start(vemba, {});
    if (!process.waitForFinished(60'000) || process.exitCode() != 0) {
        std::fprintf(stderr, "bench_review: %s did not run: %s\n", qPrintable(vemba),
                     process.readAllStandardError().constData());
        return std::nullopt;
    }
    const QString report = QString::fromLocal8Bit(process.readAllStandardError());
    const auto shownAt = captured(report, QStringLiteral("steady clock (\\d+) ns"));
    if (!shownAt) {
        std::fprintf(stderr, "bench_review: unexpected report:\n%s\n", qPrintable(report));
        return std::nullopt;
    }
    // For example, a report of 5,030,000,000 ns against a start at 5,000,000,000 ns gives 30.0 ms.
    return double(*shownAt - started) / 1e6;
}

// Creates the home's data folder and, only when settings are given, writes them as that folder's
// Vemba.ini.
Home makeHome(const QTemporaryDir& dir, const char* name, const QByteArray& settings) {
    Home home{dir.filePath(QString::fromLatin1(name))};
    QDir().mkpath(home.dataFolder());
    if (!settings.isEmpty()) {
        QFile ini(home.dataFolder() + QStringLiteral("/Vemba.ini"));
        if (ini.open(QIODevice::WriteOnly))
            ini.write(settings);
    }
    return home;
}

// Deleting the WAL and shared-memory files along with the database means the next start really
// finds no database.
void removeDatabase(const Home& home) {
    const QString db = review::databasePath(home.dataFolder());
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(db + QLatin1String(suffix));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    // Without an argument the program path comes from the VEMBA_EXECUTABLE build definition.
    const QString vemba = arguments.size() > 1 ? arguments.at(1) : QStringLiteral(VEMBA_EXECUTABLE);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    // Three homes: one whose database is filled below, one left without a database, and one with
    // recording off.
    const Home withLog = makeHome(dir, "naplo", {});
    const Home fresh = makeHome(dir, "uj", {});
    const Home off = makeHome(dir, "ki", "[Ismetles]\r\nNaplo=0\r\n");
    const QString path = review::databasePath(withLog.dataFolder());

    std::printf("review log with %d cards and %d reviews (%u processors)\n", CardCount,
                CardCount * ReviewsPerCard, std::thread::hardware_concurrency());
    QElapsedTimer timer;
    timer.start();
    {
        // The scope closes this database before it is reopened below, so the timed open starts
        // from a closed file.
        review::ReviewDb db(path);
        fillLog(db);
        std::printf("log written in %.0f ms", msSince(timer));
        timer.restart();
        db.replay();
        std::printf(
            ", card states from it in %.0f ms; database %.0f MiB\n", msSince(timer),
            double(QFileInfo(path).size() + QFileInfo(path + QStringLiteral("-wal")).size()) /
                1048576.0);
    }

    double dueMedian = 0, recordMedian = 0, replayMedian = 0;
    {
        timer.restart();
        review::ReviewDb db(path);
        const double openMs = msSince(timer);
        timer.restart();
        // The first count is timed apart from the repeated ones, since it can differ from later
        // calls on the same connection.
        const qint64 due = db.dueCount(Now);
        const double firstDueMs = msSince(timer);
        std::vector<double> dues;
        // An odd number of samples, so the median is a single middle value.
        for (int i = 0; i < 21; ++i) {
            timer.restart();
            db.dueCount(Now);
            dues.push_back(msSince(timer));
        }
        dueMedian = median(dues);
        std::printf("open %.2f ms; due count %lld: first %.2f ms, median %.2f ms (target <= %.0f "
                    "ms): %s\n",
                    openMs, static_cast<long long>(due), firstDueMs, dueMedian, DueTargetMs,
                    verdict(std::max(firstDueMs, dueMedian), DueTargetMs));

        std::mt19937_64 random(7);
        // Pair numbers 1 to 50,000 match fillLog's, and with the Hungarian word asked first and
        // test 1 + n % 20 each answer names an odd card that already exists.
        std::uniform_int_distribution<int> pair(1, CardCount / 2);
        std::vector<double> records;
        for (int i = 0; i < Answers; ++i) {
            review::Answer answer;
            const int n = pair(random);
            answer.question = QStringLiteral("szó %1").arg(n);
            answer.answer = QStringLiteral("word %1").arg(n);
            answer.direction = review::Direction::AskFirst;
            answer.testFile =
                QStringLiteral("/home/tanulo/Vemba/Ask/lecke%1.ask").arg(1 + n % TestCount);
            // Every fifth answer (i = 0, 5, 10, …) is Again, the rest Good.
            answer.rating = i % 5 == 0 ? review::Rating::Again : review::Rating::Good;
            // Answers are 4 seconds apart, each shown 3 seconds before it is answered.
            answer.answeredAtMs = Now + i * 4000;
            answer.shownAtMs = answer.answeredAtMs - 3000;
            answer.mode = QStringLiteral("card");
            timer.restart();
            db.record(answer);
            records.push_back(msSince(timer));
        }
        recordMedian = median(records);
        // Sorted only after the median is taken; with 300 samples the 95th percentile is element
        // 285.
        std::sort(records.begin(), records.end());
        std::printf("recording one answer: median %.2f ms, 95th %.2f ms, slowest %.2f ms (target "
                    "median <= %.0f ms): %s\n",
                    recordMedian, records[records.size() * 95 / 100], records.back(),
                    RecordTargetMs, verdict(recordMedian, RecordTargetMs));

        // The log read alone, as the replay reads it: what is left is ordering and scheduling.
        {
            timer.restart();
            sqlite::Statement select(db.database(), "SELECT card_id, time, rating FROM reviews "
                                                    "WHERE rescheduled=1 ORDER BY id");
            qint64 sum = 0;
            // The sum is used only to print a "!" when it is zero.
            while (select.step())
                sum += select.int64(0) + select.int64(1) + select.int32(2);
            std::printf("reading the log alone: %.0f ms%s\n", msSince(timer), sum == 0 ? "!" : "");
        }
        std::vector<double> replays, replayCpu;
        std::size_t cards = 0;
        // Five timed replays that return the states, each with wall time and this process's CPU
        // time; the replay that stores the states is timed once afterwards.
        for (int i = 0; i < 5; ++i) {
            const double cpuStart = cpuSeconds();
            timer.restart();
            cards = db.replayedStates().size();
            replays.push_back(msSince(timer));
            replayCpu.push_back((cpuSeconds() - cpuStart) * 1000);
        }
        replayMedian = median(replays);
        std::printf("replay of every review (%zu cards): median %.0f ms, processor time %.0f ms "
                    "(target <= %.0f ms): %s\n",
                    cards, replayMedian, median(replayCpu), ReplayTargetMs,
                    verdict(replayMedian, ReplayTargetMs));
        timer.restart();
        db.replay();
        std::printf("replay storing every card's state: %.0f ms\n", msSince(timer));
    }

    // The starts, taken in turns so that a busy moment of the machine falls on all three.
    std::vector<double> startsWith, startsOff, startsFresh;
    // Runs + 1 turns; turn 0 is the warm-up discarded below.
    for (int run = 0; run <= Runs; ++run) {
        // Removed before every turn, so the fresh home's start always creates a new database.
        removeDatabase(fresh);
        const auto w = startOnce(vemba, withLog);
        const auto o = startOnce(vemba, off);
        const auto f = startOnce(vemba, fresh);
        // Any failed start ends the benchmark with status 1.
        if (!w || !o || !f)
            return 1;
        if (run == 0)
            continue; // warm-up
        startsWith.push_back(*w);
        startsOff.push_back(*o);
        startsFresh.push_back(*f);
    }
    const double offMs = median(startsOff);
    const double withMs = median(startsWith);
    std::printf("program start, median of %d: recording off %.1f ms, a new database %.1f ms, this "
                "database %.1f ms\n",
                Runs, offMs, median(startsFresh), withMs);
    // The sign is always printed, so a start with the database that is faster than with recording
    // off shows as a negative difference.
    std::printf("start with the database %+.1f ms (target <= %.0f ms slower): %s\n", withMs - offMs,
                StartTargetMs, verdict(withMs - offMs, StartTargetMs));
    return 0;
}
