// Measures the scheduler on 1,000,000 reviews (100,000 cards of 10 reviews each: early, on
// time, late and same-day reviews of every grade), and, where node and the reference scheduler
// ts-fsrs are installed, the reference on the same reviews in the same run, checking that both
// give the same intervals.
//
//   bench_fsrs                      the scheduler alone, or both when VEMBA_TS_FSRS names a
//                                   folder where node finds ts-fsrs (npm install ts-fsrs@5.4.2)

#include "bench/BenchSupport.h"
#include "review/Fsrs.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

namespace {

constexpr int CardCount = 100'000;
constexpr int ReviewsPerCard = 10;
constexpr int Rounds = 5;
constexpr qint64 Day = 86'400'000;

struct Review {
    qint64 ms;
    int rating;
};

// The reviews of every card in turn. The times follow the cards' schedule, so the reviews are
// the ones a learner would give: mostly on time or late, some early, some the same day again.
std::vector<Review> makeReviews() {
    std::mt19937_64 random(20250101);
    const review::Fsrs fsrs;
    std::vector<Review> reviews;
    reviews.reserve(std::size_t(CardCount) * ReviewsPerCard);
    auto uniform = [&](qint64 n) { return qint64(random() % quint64(n)); };
    for (int c = 0; c < CardCount; ++c) {
        review::FsrsCard card;
        qint64 now = (qint64(19723) + uniform(730)) * Day + uniform(Day) / 1000 * 1000;
        for (int r = 0; r < ReviewsPerCard; ++r) {
            if (r > 0) {
                const int kind = int(uniform(100));
                const qint64 interval = card.dueMs - now;
                if (kind < 10)
                    now += uniform(6 * 3600) * 1000; // again the same day
                else if (kind < 25)
                    now += uniform(interval) / 1000 * 1000; // early
                else if (kind < 60)
                    now = card.dueMs; // on time
                else
                    now = card.dueMs + uniform(interval + Day) / 1000 * 1000; // late
            }
            const int x = int(uniform(100));
            const int rating = x < 15 ? 1 : x < 25 ? 2 : x < 85 ? 3 : 4;
            reviews.push_back({now, rating});
            card = fsrs.next(card, now, review::Rating(rating));
        }
    }
    return reviews;
}

struct Totals {
    double seconds = 0; // processor time: on a busy machine the wall time counts others' too
    double wallSeconds = 0;
    long long days = 0; // the sum of every interval given, to compare the two schedulers
};

Totals scheduleAll(const std::vector<Review>& reviews) {
    const review::Fsrs fsrs;
    Totals totals;
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = cpuSeconds();
    review::FsrsCard card;
    for (std::size_t i = 0; i < reviews.size(); ++i) {
        if (i % ReviewsPerCard == 0)
            card = review::FsrsCard();
        card = fsrs.next(card, reviews[i].ms, review::Rating(reviews[i].rating));
        totals.days += card.scheduledDays;
    }
    totals.seconds = cpuSeconds() - cpuStart;
    totals.wallSeconds = secondsSince(start);
    return totals;
}

// Replays the reviews with ts-fsrs (long-term mode, no fuzz) and prints its version, the
// processor and wall seconds the scheduling took (reading the file excluded) and the sum of
// the intervals.
const char* const ReferenceScript = R"(
const fs = require('fs')
const { fsrs, createEmptyCard, FSRSVersion } = require('ts-fsrs')
const version = FSRSVersion.split(' ')[0]
const [file, perCard] = [process.argv[2], Number(process.argv[3])]
const data = new Float64Array(fs.readFileSync(file).buffer.slice(0))
const f = fsrs({ enable_fuzz: false, enable_short_term: false })
let days = 0
let card = null
const start = process.hrtime.bigint()
const cpuStart = process.cpuUsage()
for (let i = 0; i < data.length; i += 2) {
  const now = new Date(data[i])
  if ((i / 2) % perCard === 0) card = createEmptyCard(now)
  card = f.next(card, now, data[i + 1]).card
  days += card.scheduled_days
}
const wall = Number(process.hrtime.bigint() - start) / 1e9
const cpu = process.cpuUsage(cpuStart)
console.log(version, (cpu.user + cpu.system) / 1e6, days, wall)
)";

bool nodeWorks() {
    QProcess node;
    node.start(QStringLiteral("node"), {QStringLiteral("--version")});
    return node.waitForFinished(10000) && node.exitStatus() == QProcess::NormalExit &&
           node.exitCode() == 0;
}

// The reference's figures, or an empty string with the reason in `why`.
QString runReference(const std::vector<Review>& reviews, const QString& folder, QString& why) {
    QTemporaryDir dir;
    QFile data(dir.filePath(QStringLiteral("reviews.bin")));
    QFile script(dir.filePath(QStringLiteral("replay.js")));
    if (!data.open(QIODevice::WriteOnly) || !script.open(QIODevice::WriteOnly)) {
        why = QStringLiteral("cannot write to a temporary folder");
        return {};
    }
    for (const Review& r : reviews) {
        const double pair[2] = {double(r.ms), double(r.rating)};
        data.write(reinterpret_cast<const char*>(pair), sizeof pair);
    }
    data.close();
    script.write(ReferenceScript);
    script.close();
    QProcess node;
    node.setWorkingDirectory(folder);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("NODE_PATH"),
                       QDir(folder).filePath(QStringLiteral("node_modules")));
    node.setProcessEnvironment(environment);
    node.start(QStringLiteral("node"),
               {script.fileName(), data.fileName(), QString::number(ReviewsPerCard)});
    if (!node.waitForFinished(600000) || node.exitCode() != 0) {
        why = QStringLiteral("node failed: ") +
              QString::fromUtf8(node.readAllStandardError()).left(300);
        return {};
    }
    return QString::fromUtf8(node.readAllStandardOutput()).trimmed();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::printf("Scheduling %d reviews (%d cards x %d), long-term mode, no fuzz\n",
                CardCount * ReviewsPerCard, CardCount, ReviewsPerCard);
    const std::vector<Review> reviews = makeReviews();

    std::vector<double> seconds, wall;
    Totals ours;
    for (int round = 0; round < Rounds; ++round) {
        ours = scheduleAll(reviews);
        seconds.push_back(ours.seconds);
        wall.push_back(ours.wallSeconds);
    }
    const double cpu = median(seconds);
    std::printf("  review::Fsrs   %8.1f ms processor time, %.1f ms wall (medians of %d runs; "
                "%.0f ns a review)\n",
                cpu * 1e3, median(wall) * 1e3, Rounds, cpu * 1e9 / double(reviews.size()));

    const QString folder = qEnvironmentVariable("VEMBA_TS_FSRS");
    if (folder.isEmpty() || !nodeWorks()) {
        std::printf("  ts-fsrs        skipped: %s\n",
                    folder.isEmpty() ? "set VEMBA_TS_FSRS to a folder where `npm install "
                                       "ts-fsrs@5.4.2` was run to compare"
                                     : "node is not installed");
        return 0;
    }
    QString why;
    const QString reference = runReference(reviews, folder, why);
    if (reference.isEmpty()) {
        std::printf("  ts-fsrs        skipped: %s\n", qPrintable(why));
        return 0;
    }
    const QStringList fields = reference.split(QLatin1Char(' '));
    const double theirs = fields.value(1).toDouble();
    const long long theirDays = fields.value(2).toLongLong();
    std::printf("  ts-fsrs %-6s %8.1f ms processor time, %.1f ms wall (%.0f ns a review)\n",
                qPrintable(fields.value(0)), theirs * 1e3, fields.value(3).toDouble() * 1e3,
                theirs * 1e9 / double(reviews.size()));
    std::printf("  ratio          %.0fx faster in processor time (target: at least 20x)\n",
                theirs / cpu);
    std::printf("  intervals      %s (sum of days: %lld here, %lld there)\n",
                theirDays == ours.days ? "the same" : "DIFFERENT", ours.days, theirDays);
    return theirDays == ours.days ? 0 : 1;
}
