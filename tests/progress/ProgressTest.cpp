/*
 * Tests for the progress figures: each case fills a Log with hand-made card rows and reviews,
 * calls figures(), and checks the due forecast, the per-day review history, the streak, true
 * retention, the per-test card table and the hard-card lists. Times are built with at(day, hour[,
 * minute]), counted in days from today. Every expectation reads a day as a learning day running
 * from 04:00 to 04:00. Each test builds its own Log, so no state is shared between cases.
 */
#include "progress/Progress.h"

#include "support/HandMadeLog.h"

#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <initializer_list>

using namespace progress;

using namespace handmade;

namespace {

// Builds a card row due at the given time, with the answer derived from the question so that
// distinct questions give distinct cards; the other fields keep the CardRow defaults.
CardRow dueAt(qint64 due, const QString& question = QStringLiteral("q")) {
    CardRow row;
    row.question = question;
    row.answer = question + QStringLiteral("-a");
    row.due = due;
    return row;
}

// Maps "days back" to an index in figures.history, whose last entry is today: daysAgo(0) is
// HistoryDays - 1 (the back), and daysAgo(HistoryDays - 1) is 0 (the front).
int daysAgo(int days) {
    return HistoryDays - 1 - days;
}

} // namespace

// Even with no reviews, the history spans the full window of learning days, each starting at
// 04:00, and the forecast is all zeros.
TEST(ProgressTest, EmptyLogHasNoFigures) {
    Log log;
    const Figures figures = log.figures();
    EXPECT_TRUE(figures.empty());
    EXPECT_EQ(figures.streak, 0);
    EXPECT_FALSE(figures.retention.share());
    EXPECT_TRUE(figures.tests.empty());
    EXPECT_TRUE(figures.hardCards().empty());
    EXPECT_EQ(figures.forecast, (std::array<int, ForecastDays>{}));
    EXPECT_EQ(figures.history.back().dayStartMs, at(0, 4));
    EXPECT_EQ(figures.history.front().dayStartMs, at(1 - HistoryDays, 4));
}

// The learning day runs from 04:00 to 04:00: 03:00 tomorrow is still today.
TEST(ProgressTest, ForecastCountsOverdueCardsToday) {
    Log log;
    struct Case {
        qint64 due;
        int day; // -1: outside the forecast
    };
    // Each row is traced against 04:00 boundaries: at(1, 3, 59) is still day 0, at(1, 4) opens day
    // 1, and at(30, 3) is the last forecast day 29 while at(30, 4) falls outside. An overdue due
    // time such as at(-40, 9) is counted on day 0.
    const Case cases[] = {
        {at(-40, 9), 0},   {at(-1, 12), 0}, {at(0, 3), 0},    {at(0, 23), 0},
        {at(1, 3, 59), 0}, {at(1, 4), 1},   {at(2, 12), 2},   {at(29, 12), 29},
        {at(30, 3), 29},   {at(30, 4), -1}, {at(45, 12), -1},
    };
    std::array<int, ForecastDays> expected{};
    int n = 0;
    for (const Case& c : cases) {
        // Numbered questions keep each case a separate card.
        log.card(dueAt(c.due, QString::number(n++)));
        if (c.day >= 0)
            ++expected[c.day];
    }
    // A new card is due nowhere.
    CardRow fresh = dueAt(at(0, 12), QStringLiteral("new"));
    fresh.state = 0;
    log.card(fresh);
    EXPECT_EQ(log.figures().forecast, expected);
}

TEST(ProgressTest, HistoryStacksGradesPerLearningDayAndCountsTheStreak) {
    Log log;
    const qint64 card = log.card(dueAt(at(3, 12)));
    // Traced: today holds ratings 3 and 1, at(0, 3) belongs to day -1, then days -2, -3 and -5
    // follow with a gap on -4. The rows at -90 and +1 lie outside the window.
    log.reviews(card, {
                          {at(0, 5), 3},
                          {at(0, 11), 1, 1, 0}, // logged only: still a review of the day
                          {at(0, 3), 4},        // before 04:00: yesterday's learning day
                          {at(-2, 12), 2},
                          {at(-3, 22), 3},
                          {at(-5, 12), 1},  // a gap on day -4 ends the streak
                          {at(-89, 12), 3}, // the oldest day shown
                          {at(-90, 12), 3}, // not shown
                          {at(1, 5), 3},    // tomorrow (a clock set back): not shown
                      });
    const Figures figures = log.figures();
    // reviewCount counts every logged review, including the two that the history does not show.
    EXPECT_EQ(figures.reviewCount, 9);
    using Grades = std::array<int, 4>;
    // byRating is indexed by rating minus one, so today's ratings 3 and 1 fill slots 2 and 0.
    EXPECT_EQ(figures.history[daysAgo(0)].byRating, (Grades{1, 0, 1, 0}));
    EXPECT_EQ(figures.history[daysAgo(1)].byRating, (Grades{0, 0, 0, 1}));
    EXPECT_EQ(figures.history[daysAgo(2)].byRating, (Grades{0, 1, 0, 0}));
    EXPECT_EQ(figures.history[daysAgo(3)].byRating, (Grades{0, 0, 1, 0}));
    EXPECT_EQ(figures.history[daysAgo(4)].total(), 0);
    EXPECT_EQ(figures.history[daysAgo(5)].byRating, (Grades{1, 0, 0, 0}));
    EXPECT_EQ(figures.history[daysAgo(89)].byRating, (Grades{0, 0, 1, 0}));
    int shown = 0;
    for (const DayReviews& day : figures.history)
        shown += day.total();
    // Nine reviews minus the one older than the window and the one dated tomorrow.
    EXPECT_EQ(shown, 7);
    EXPECT_TRUE(figures.reviewedToday);
    // Days 0, -1, -2 and -3 each have a review, and day -4 has none, so the streak is 4.
    EXPECT_EQ(figures.streak, 4);
}

// Today without a review yet keeps yesterday's streak; a day missed before that ends it.
TEST(ProgressTest, StreakTable) {
    struct Case {
        std::vector<int> days; // learning days with a review, 0 today
        int streak;
    };
    // {-1} keeps a streak of 1 because today has no review yet, {-2} gives 0 because yesterday was
    // missed, and {0, -2, -3} stops at 1 on the gap at -1.
    const Case cases[] = {
        {{}, 0},          {{0}, 1},          {{-1}, 1},        {{-2}, 0},
        {{0, -1, -2}, 3}, {{-1, -2, -3}, 3}, {{0, -2, -3}, 1},
    };
    for (const Case& c : cases) {
        Log log;
        const qint64 card = log.card(dueAt(at(3, 12)));
        for (int day : c.days)
            log.reviews(card, {{at(day, 10), 3}});
        EXPECT_EQ(log.figures().streak, c.streak) << ::testing::PrintToString(c.days);
    }
    // A streak longer than the history shown.
    Log log;
    const qint64 card = log.card(dueAt(at(3, 12)));
    // 120 consecutive days is longer than the history window, yet the streak is not capped at it.
    for (int day = 0; day > -120; --day)
        log.reviews(card, {{at(day, 10), 3}});
    EXPECT_EQ(log.figures().streak, 120);
}

// Only review-state answers the scheduler saw in the last 30 days count. Those are days 0, -1, -6,
// -7 and -29, giving 5 reviewed, of which 4 have a rating above 1. The learning, relearning and
// logged-only rows and the older days stay out.
TEST(ProgressTest, TrueRetentionCountsReviewStateAnswersTheSchedulerSaw) {
    Log log;
    const qint64 card = log.card(dueAt(at(3, 12)));
    log.reviews(card, {
                          {at(0, 9), 3},
                          {at(-1, 9), 4},
                          {at(-6, 9), 2},
                          {at(-7, 9), 1},
                          {at(-29, 9), 3},
                          {at(-30, 9), 1},      // older than 30 days: only in its week
                          {at(-2, 9), 1, 1},    // a learning card's answer
                          {at(-2, 10), 1, 3},   // a relearning card's answer
                          {at(-3, 9), 1, 2, 0}, // a second answer of the day, logged only
                          {at(-100, 9), 1},     // before the weeks shown
                      });
    const Figures figures = log.figures();
    EXPECT_EQ(figures.retention.recalled, 4);
    EXPECT_EQ(figures.retention.reviewed, 5);
    EXPECT_DOUBLE_EQ(*figures.retention.share(), 0.8);
    EXPECT_DOUBLE_EQ(figures.targetRetention, 0.9);
    // Weeks of seven learning days ending today.
    const WeekRetention& last = figures.weeks.back();
    // The last week covers days -6 to 0, which hold ratings 3, 4 and 2, so all 3 are recalled.
    EXPECT_EQ(last.weekStartMs, at(-6, 4));
    EXPECT_EQ(last.retention.recalled, 3);
    EXPECT_EQ(last.retention.reviewed, 3);
    const WeekRetention& before = figures.weeks[RetentionWeeks - 2];
    // Days -13 to -7 hold only the rating-1 answer of day -7.
    EXPECT_EQ(before.retention.recalled, 0);
    EXPECT_EQ(before.retention.reviewed, 1);
    // Days -29 and -30 fall into the fifth week back (days -34 to -28).
    const WeekRetention& fifth = figures.weeks[RetentionWeeks - 5];
    EXPECT_EQ(fifth.weekStartMs, at(-34, 4));
    EXPECT_EQ(fifth.retention.recalled, 1);
    EXPECT_EQ(fifth.retention.reviewed, 2);
    // The oldest week has no answers, so share() gives no value rather than zero.
    EXPECT_FALSE(figures.weeks.front().retention.share());
}

// Rows come out with the empty path first and then by path. A question and answer asked both ways
// count as one pair. State 0 is new, states 1 and 3 are learning, and state 2 is young or mature
// by scheduledDays: 20 and 3 are young, 21 and 90 are mature.
TEST(ProgressTest, TestTableCountsPairsAndCardsByState) {
    Log log;
    const QString a = QStringLiteral("/t/a.ask");
    const QString b = QStringLiteral("/t/b.ask");
    auto card = [&](const QString& q, const QString& ans, int direction, const QString& test,
                    int state, int days, std::optional<qint64> due) {
        CardRow row;
        row.question = q;
        row.answer = ans;
        row.direction = direction;
        row.test = test;
        row.state = state;
        row.scheduledDays = days;
        row.due = due;
        log.card(row);
    };
    // Test a: the pair kutya/dog asked both ways, macska/cat one way, ló/horse new.
    card(QStringLiteral("kutya"), QStringLiteral("dog"), 1, a, 2, 20, at(0, 20));
    card(QStringLiteral("dog"), QStringLiteral("kutya"), 2, a, 2, 21, at(25, 12));
    card(QStringLiteral("macska"), QStringLiteral("cat"), 1, a, 1, 0, at(-1, 12));
    card(QStringLiteral("ló"), QStringLiteral("horse"), 1, a, 0, 0, std::nullopt);
    // Test b: one relearning card due tomorrow, one mature.
    card(QStringLiteral("ház"), QStringLiteral("house"), 1, b, 3, 0, at(1, 12));
    card(QStringLiteral("fa"), QStringLiteral("tree"), 2, b, 2, 90, at(80, 12));
    // A card of no known test.
    card(QStringLiteral("víz"), QStringLiteral("water"), 1, {}, 2, 3, at(0, 8));

    const Figures figures = log.figures();
    ASSERT_EQ(figures.tests.size(), 3u);
    struct Expected {
        QString path;
        int pairs, newCards, learning, young, mature, due;
    };
    // Due today in test a: kutya at 20:00 and the overdue macska; dog is due in 25 days and the
    // new ló has no due time. The card of test b is due tomorrow, so b has 0.
    const Expected expected[] = {
        {{}, 1, 0, 0, 1, 0, 1},
        {a, 3, 1, 1, 1, 1, 2},
        {b, 2, 0, 1, 0, 1, 0},
        {QStringLiteral("(total)"), 6, 1, 2, 2, 2, 3},
    };
    // Index 3 checks figures.total, whose path is not compared.
    for (int i = 0; i < 4; ++i) {
        const TestRow& row = i < 3 ? figures.tests[i] : figures.total;
        const Expected& e = expected[i];
        if (i < 3) {
            EXPECT_EQ(row.path, e.path);
        }
        EXPECT_EQ(row.pairs, e.pairs) << i;
        EXPECT_EQ(row.newCards, e.newCards) << i;
        EXPECT_EQ(row.learning, e.learning) << i;
        EXPECT_EQ(row.young, e.young) << i;
        EXPECT_EQ(row.mature, e.mature) << i;
        EXPECT_EQ(row.dueToday, e.due) << i;
    }
    EXPECT_EQ(figures.total.cards(), 7);
}

TEST(ProgressTest, HardWordsAreLeechesAndTheCardsOfLowestRecall) {
    Log log;
    std::vector<qint64> ids;
    // Stability against days since the last review: the longer past its stability, the lower.
    for (int i = 0; i < 25; ++i) {
        CardRow row = dueAt(at(1, 12), QStringLiteral("w%1").arg(i));
        row.stability = 1 + i;
        row.lastReview = at(-10, 12);
        row.test = QStringLiteral("/t/a.ask");
        ids.push_back(log.card(row));
    }
    CardRow leech = dueAt(at(1, 12), QStringLiteral("leech"));
    leech.lapses = 8;
    leech.stability = 500;
    leech.lastReview = at(-1, 12);
    leech.direction = 2;
    const qint64 leechId = log.card(leech);
    CardRow worse = dueAt(at(1, 12), QStringLiteral("worse"));
    worse.lapses = 11;
    worse.stability = 2;
    const qint64 worseId = log.card(worse);
    CardRow almost = dueAt(at(1, 12), QStringLiteral("almost"));
    almost.lapses = 7;
    almost.stability = 400;
    log.card(almost);
    CardRow fresh = dueAt(at(1, 12), QStringLiteral("new"));
    fresh.state = 0;
    log.card(fresh);

    const Figures figures = log.figures();
    // Only lapse counts of 8 and 11 qualify, and "almost" with 7 does not. The list is sorted by
    // lapses, highest first.
    ASSERT_EQ(figures.leeches.size(), 2u);
    EXPECT_EQ(figures.leeches[0].id, worseId);
    EXPECT_EQ(figures.leeches[0].lapses, 11);
    EXPECT_EQ(figures.leeches[1].id, leechId);
    EXPECT_EQ(figures.leeches[1].question, QStringLiteral("leech"));
    EXPECT_EQ(figures.leeches[1].direction, review::Direction::AskSecond);

    ASSERT_EQ(figures.lowestRecall.size(), std::size_t(LowestRecall));
    const review::Fsrs scheduler;
    // w0 (stability 1, ten days ago) first; every one below the next; w20.. left out.
    EXPECT_EQ(figures.lowestRecall[0].id, ids[0]);
    EXPECT_EQ(figures.lowestRecall[0].testPath, QStringLiteral("/t/a.ask"));
    for (int i = 1; i < LowestRecall; ++i)
        EXPECT_LE(figures.lowestRecall[i - 1].recall, figures.lowestRecall[i].recall);
    review::FsrsCard w0;
    w0.state = review::CardState::Review;
    w0.stability = 1;
    w0.lastReviewMs = at(-10, 12);
    // The recall shown equals the scheduler's own retrievability for an equivalent review card at
    // Now.
    EXPECT_DOUBLE_EQ(figures.lowestRecall[0].recall, scheduler.retrievability(w0, Now));
    for (const HardCard& card : figures.lowestRecall) {
        EXPECT_NE(card.question, QStringLiteral("new"));
    }
    // "worse" (stability 2 five days ago) is both: it is drilled once.
    const std::vector<HardCard> hard = figures.hardCards();
    // The leeches come first in hardCards(). A card found in both lists appears only once, which
    // is why one is subtracted.
    EXPECT_EQ(hard.size(), 2u + LowestRecall - 1);
    EXPECT_EQ(hard[0].id, worseId);
}
