// Measures the progress figures over a large review log (100,000 cards, 1,000,000 reviews over
// a year): computing them, vemba-cli stats as a process, and the "Haladás" window opened with
// every chart drawn (offscreen: from show() until the window has been rendered once); and
// vemba-cli convert --exam writing the exam sheet of 10,000 pairs.
//
//   bench_progress                          the measurements
//   bench_progress --make-db PATH [CARDS REVIEWS DAYS]
//                                           only writes a log (default 400 cards, 6000 reviews
//                                           over 60 days), e.g. to look at the window

#include "bench/BenchPairs.h"
#include "bench/BenchSupport.h"
#include "progress/HaladasWindow.h"
#include "progress/Progress.h"
#include "review/ReviewDb.h"
#include "review/Sqlite.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <random>
#include <sys/resource.h>

namespace {

constexpr qint64 Day = 24LL * 60 * 60 * 1000;

const char* const Words[] = {"alma",  "körte", "szilva", "eper",  "dinnye", "szőlő",
                             "ház",   "kert",  "ablak",  "ajtó",  "könyv",  "tanító",
                             "piros", "zöld",  "kék",    "sárga", "fehér",  "fekete"};
const char* const Meanings[] = {"apple", "pear",   "plum",   "strawberry", "melon", "grape",
                                "house", "garden", "window", "door",       "book",  "teacher",
                                "red",   "green",  "blue",   "yellow",     "white", "black"};

// A log of the given size in the shape a learner's takes: cards of 20 tests in every state,
// reviews every day of the period, most of them right, a few cards failing again and again.
void makeLog(const QString& path, int cards, int reviews, int days) {
    review::ReviewDb db(path);
    sqlite::Database& database = db.database();
    sqlite::Transaction write(database);
    std::mt19937 random(21);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (int test = 0; test < 20; ++test) {
        sqlite::Statement insert(database, "INSERT INTO tests(path) VALUES(?)");
        insert.bind(1, QStringLiteral("/home/tanulo/Tesztek/angol-%1.ask").arg(test + 1)).run();
    }
    sqlite::Statement card(
        database,
        "INSERT INTO cards(question_key, answer_key, direction, question, answer, test_id, state, "
        "stability, difficulty, due, last_review, scheduled_days, reps, lapses) VALUES(?, ?, ?, "
        "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    constexpr int count = static_cast<int>(std::size(Words));
    for (int i = 0; i < cards; ++i) {
        const QString suffix = i < count * count ? QString() : QStringLiteral(" %1").arg(i);
        const QString first = QString::fromUtf8(Words[i % count]) + QLatin1Char(' ') +
                              QString::fromUtf8(Meanings[(i / count) % count]) + suffix;
        const QString second = QString::fromUtf8(Meanings[i % count]) + QLatin1Char(' ') +
                               QString::fromUtf8(Words[(i / count) % count]) + suffix;
        const int direction = i % 3 == 2 ? 2 : 1;
        const QString question = direction == 1 ? first : second;
        const QString answer = direction == 1 ? second : first;
        const int roll = static_cast<int>(random() % 100);
        const int state = roll < 8 ? 0 : roll < 16 ? 1 : roll < 19 ? 3 : 2;
        const int interval = state == 2 ? 1 + static_cast<int>(random() % 90) : 0;
        const qint64 last = now - static_cast<qint64>(random() % (days * Day / 2 + 1));
        const qint64 due = state == 0 ? 0 : last + std::max(1, interval) * Day;
        const int lapses = random() % 40 == 0 ? 8 + static_cast<int>(random() % 5)
                                              : static_cast<int>(random() % 3);
        card.reset();
        card.bind(1, question).bind(2, answer).bind(3, direction).bind(4, question);
        card.bind(5, answer).bind(6, 1 + i % 20).bind(7, state);
        card.bind(8, state == 0 ? 0.0 : 0.5 + interval * 1.1).bind(9, 5.0);
        if (state == 0) {
            card.bindNull(10).bindNull(11);
        } else {
            card.bind(10, due).bind(11, last);
        }
        card.bind(12, interval).bind(13, 3).bind(14, lapses);
        card.run();
    }
    sqlite::Statement review(database, "INSERT INTO reviews(card_id, time, rating, state, "
                                       "duration, mode) VALUES(?, ?, ?, ?, 4000, 'card')");
    // The log is appended as the learner answers: in time order.
    std::vector<qint64> times(reviews);
    for (qint64& time : times) {
        // Later days hold more reviews, as a learner gets going.
        const double share = std::sqrt(static_cast<double>(random()) / random.max());
        time = now - static_cast<qint64>((1 - share) * days * Day);
    }
    std::sort(times.begin(), times.end());
    for (qint64 time : times) {
        const int roll = static_cast<int>(random() % 100);
        const int rating = roll < 11 ? 1 : roll < 20 ? 2 : roll < 92 ? 3 : 4;
        review.reset();
        review.bind(1, 1 + static_cast<qint64>(random() % cards)).bind(2, time);
        review.bind(3, rating).bind(4, roll % 5 == 0 ? 1 : 2).run();
    }
    write.commit();
}

// The user and system time of the programs this one ran and waited for.
double childCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The median wall time of five runs after a warm-up, and the median CPU time of this process
// and of the programs it ran (what the wall time is on an idle machine).
struct Timing {
    double wall = 0;
    double cpu = 0;
};

Timing median3(const std::function<void()>& action) {
    std::vector<double> wall;
    std::vector<double> cpu;
    action(); // warm-up
    for (int run = 0; run < 5; ++run) {
        const double cpuBefore = cpuSeconds() + childCpuSeconds();
        wall.push_back(millisecondsOf(action));
        cpu.push_back((cpuSeconds() + childCpuSeconds() - cpuBefore) * 1000);
    }
    return {median(wall), median(cpu)};
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.value(1) == QStringLiteral("--make-db")) {
        makeLog(arguments.value(2), arguments.value(3, QStringLiteral("400")).toInt(),
                arguments.value(4, QStringLiteral("6000")).toInt(),
                arguments.value(5, QStringLiteral("60")).toInt());
        return 0;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Vemba.db"));
    QElapsedTimer made;
    made.start();
    makeLog(path, 100'000, 1'000'000, 365);
    std::printf("log of 100,000 cards and 1,000,000 reviews written in %.1f s\n",
                made.elapsed() / 1000.0);
    review::ReviewDb db(path);
    const Timing figures =
        median3([&] { progress::computeFigures(db, QDateTime::currentMSecsSinceEpoch()); });
    std::printf("figures computed:                 %8.1f ms, CPU %6.1f ms (median of 5)\n",
                figures.wall, figures.cpu);

    const Timing stats = median3([&] {
        QProcess process;
        process.start(QStringLiteral(VEMBA_CLI),
                      {QStringLiteral("stats"), QStringLiteral("--db"), path});
        process.waitForFinished(-1);
    });
    std::printf(
        "vemba-cli stats:                  %8.1f ms, CPU %6.1f ms (median of 5, limit 300)\n",
        stats.wall, stats.cpu);

    const Timing window = median3([&] {
        HaladasWindow::Context context;
        context.database = [&] { return &db; };
        context.nowMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
        context.settingsFile = dir.filePath(QStringLiteral("Vemba.ini"));
        HaladasWindow haladas(context);
        haladas.show();
        haladas.grab(); // paints every chart once
        haladas.hide();
    });
    std::printf(
        "Haladás opened, charts drawn:     %8.1f ms, CPU %6.1f ms (median of 5, limit 300)\n",
        window.wall, window.cpu);

    const QString test = writeDrillTest(dir.filePath(QStringLiteral("tizezer.ask")), 10'000);
    const Timing exam = median3([&] {
        QProcess process;
        process.start(QStringLiteral(VEMBA_CLI),
                      {QStringLiteral("convert"), QStringLiteral("--exam"), QStringLiteral("--key"),
                       test, dir.filePath(QStringLiteral("lap.pdf"))});
        process.waitForFinished(-1);
    });
    std::printf(
        "exam sheet of 10,000 pairs + key: %8.1f ms, CPU %6.1f ms (median of 5, limit 2000)\n",
        exam.wall, exam.cpu);
    return 0;
}
