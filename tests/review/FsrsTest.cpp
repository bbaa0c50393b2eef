#include "review/Fsrs.h"

#include "ScheduleFixtures.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <set>

using review::CardState;
using review::Fsrs;
using review::FsrsCard;
using review::FsrsParameters;
using review::Rating;

namespace {

constexpr qint64 Day = 86'400'000;

qint64 ms(const QString& utc) {
    const QDateTime time = QDateTime::fromString(utc, Qt::ISODate);
    EXPECT_TRUE(time.isValid()) << utc.toStdString();
    return time.toMSecsSinceEpoch();
}

qint64 ms(const char* utc) {
    return ms(QString::fromLatin1(utc));
}

Fsrs scheduler(double retention = 0.9, int maximumInterval = 36500, bool fuzz = false) {
    FsrsParameters parameters;
    parameters.requestRetention = retention;
    parameters.maximumInterval = maximumInterval;
    parameters.fuzz = fuzz;
    return Fsrs(parameters);
}

// Every review of every reference history, field by field: the due moment, the interval and
// the lapses exactly, stability and difficulty within 1e-5.
TEST(FsrsTest, AgreesWithTheReferenceSchedules) {
    const std::vector<ScheduleFixture> fixtures = scheduleFixtures();
    ASSERT_GE(fixtures.size(), 8u);
    int reviews = 0;
    for (const ScheduleFixture& fixture : fixtures) {
        const Fsrs fsrs = scheduler(fixture.retention, fixture.maximumInterval);
        FsrsCard card;
        int mismatches = 0;
        for (const ScheduleRow& row : fixture.rows) {
            if (row.newCard)
                card = FsrsCard();
            const FsrsCard expected = card;
            card = fsrs.next(card, ms(row.time), Rating(row.grade));
            ++reviews;
            const bool same = card.dueMs == ms(row.due) && card.scheduledDays == row.interval &&
                              card.lapses == row.lapses &&
                              std::abs(card.stability - row.stability) <= 1e-5 &&
                              std::abs(card.difficulty - row.difficulty) <= 1e-5;
            if (same || ++mismatches > 5)
                continue;
            ADD_FAILURE() << fixture.name.toStdString() << ":" << row.line << ": got "
                          << card.scheduledDays << " days, S " << card.stability << ", D "
                          << card.difficulty << ", lapses " << card.lapses << "; expected "
                          << row.interval << ", " << row.stability << ", " << row.difficulty << ", "
                          << row.lapses << " (before: S " << expected.stability << ")";
        }
        EXPECT_EQ(mismatches, 0) << fixture.name.toStdString();
    }
    EXPECT_GE(reviews, 2000);
}

// A new card's first review: the initial stability and difficulty of the grade, and the
// intervals 1, 2, 3 and 8 days at the default retention.
TEST(FsrsTest, FirstReviewOfEachGrade) {
    struct Case {
        Rating rating;
        const char* due;
        int days;
        double stability, difficulty;
    };
    const Case cases[] = {
        {Rating::Again, "2025-01-02T09:00:00Z", 1, 0.212, 6.4133},
        {Rating::Hard, "2025-01-03T09:00:00Z", 2, 1.2931, 5.11217071},
        {Rating::Good, "2025-01-04T09:00:00Z", 3, 2.3065, 2.11810397},
        {Rating::Easy, "2025-01-09T09:00:00Z", 8, 8.2956, 1.0},
    };
    const qint64 now = ms("2025-01-01T09:00:00Z");
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.rating));
        const FsrsCard card = scheduler().next(FsrsCard(), now, c.rating);
        EXPECT_EQ(card.dueMs, ms(c.due));
        EXPECT_EQ(card.scheduledDays, c.days);
        EXPECT_NEAR(card.stability, c.stability, 1e-8);
        EXPECT_NEAR(card.difficulty, c.difficulty, 1e-8);
        EXPECT_EQ(card.lapses, 0); // forgetting a new card is no lapse
        EXPECT_EQ(card.reps, 1);
        EXPECT_EQ(card.lastReviewMs, now);
        EXPECT_EQ(card.state, CardState::Review);
    }
}

// Good, then Again when due: a lapse, the stability falls, the difficulty rises.
TEST(FsrsTest, AgainOnAReviewedCardIsALapse) {
    const Fsrs fsrs = scheduler();
    const FsrsCard good = fsrs.next(FsrsCard(), ms("2025-01-01T09:00:00Z"), Rating::Good);
    const FsrsCard again = fsrs.next(good, good.dueMs, Rating::Again);
    EXPECT_EQ(again.lapses, 1);
    EXPECT_EQ(again.reps, 2);
    EXPECT_EQ(again.dueMs, ms("2025-01-05T09:00:00Z"));
    EXPECT_EQ(again.scheduledDays, 1);
    EXPECT_NEAR(again.stability, 0.63685069, 1e-8);
    EXPECT_NEAR(again.difficulty, 7.39450274, 1e-8);
}

// The four grades' intervals keep their order even where the model gives them the same
// length: a review the same day leaves the stability of Hard, Good and Easy unchanged, and a
// maximum interval of 1 day caps every grade.
TEST(FsrsTest, GradesIntervalsAreOrdered) {
    struct Case {
        const char* name;
        int maximumInterval;
        const char* reviewAt;
        int days[4];
    };
    const Case cases[] = {
        {"same day", 36500, "2025-01-01T21:00:00Z", {1, 2, 3, 4}},
        {"maximum of one day", 1, "2025-01-04T09:00:00Z", {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Fsrs fsrs = scheduler(0.9, c.maximumInterval);
        const FsrsCard card = fsrs.next(FsrsCard(), ms("2025-01-01T09:00:00Z"), Rating::Good);
        for (int g = 1; g <= 4; ++g) {
            const FsrsCard next = fsrs.next(card, ms(c.reviewAt), Rating(g));
            EXPECT_EQ(next.scheduledDays, c.days[g - 1]) << "grade " << g;
            EXPECT_EQ(next.dueMs, ms(c.reviewAt) + c.days[g - 1] * Day);
        }
    }
}

// The time waited is counted in UTC calendar days: two minutes across midnight are a day.
TEST(FsrsTest, ElapsedTimeCountsCalendarDays) {
    const Fsrs fsrs = scheduler();
    const FsrsCard card = fsrs.next(FsrsCard(), ms("2025-01-01T23:59:00Z"), Rating::Good);
    const FsrsCard nextDay = fsrs.next(card, ms("2025-01-02T00:01:00Z"), Rating::Good);
    EXPECT_EQ(nextDay.scheduledDays, 7);
    EXPECT_NEAR(nextDay.stability, 7.31530068, 1e-8);
    const FsrsCard sameDay = fsrs.next(card, ms("2025-01-01T23:59:30Z"), Rating::Good);
    EXPECT_EQ(sameDay.scheduledDays, 3);
    EXPECT_NEAR(sameDay.stability, 2.3065, 1e-8);
    // A clock set back counts as no time at all.
    const FsrsCard earlier = fsrs.next(card, ms("2024-12-30T12:00:00Z"), Rating::Good);
    EXPECT_EQ(earlier.scheduledDays, 3);
    EXPECT_NEAR(earlier.stability, 2.3065, 1e-8);
}

TEST(FsrsTest, Retrievability) {
    const Fsrs fsrs = scheduler();
    EXPECT_EQ(fsrs.retrievability(FsrsCard(), ms("2025-01-01T09:00:00Z")), 1.0);
    const FsrsCard card = fsrs.next(FsrsCard(), ms("2025-01-01T09:00:00Z"), Rating::Good);
    EXPECT_NEAR(fsrs.retrievability(card, card.dueMs - 1), 0.90949326, 1e-8);
    EXPECT_NEAR(fsrs.retrievability(card, card.dueMs), 0.88094796, 1e-8);
    EXPECT_EQ(fsrs.retrievability(card, card.lastReviewMs - Day), 1.0);
}

// A stored state no review can give (zero, negative or NaN stability, difficulty below 1)
// is scheduled as a first review instead of producing NaN dates; the counts carry on.
TEST(FsrsTest, DamagedStateStartsOver) {
    const Fsrs fsrs = scheduler();
    const qint64 now = ms("2025-01-01T09:00:00Z");
    const FsrsCard fresh = fsrs.next(FsrsCard(), now, Rating::Good);
    const std::pair<double, double> states[] = {{0, 5}, {-1, 5},           {std::nan(""), 5},
                                                {3, 0}, {3, std::nan("")}, {HUGE_VAL, 5}};
    for (const auto& [stability, difficulty] : states) {
        SCOPED_TRACE(std::to_string(stability) + " " + std::to_string(difficulty));
        FsrsCard card;
        card.state = CardState::Review;
        card.stability = stability;
        card.difficulty = difficulty;
        card.lastReviewMs = now - 10 * Day;
        card.reps = 4;
        card.lapses = 2;
        const FsrsCard next = fsrs.next(card, now, Rating::Good);
        EXPECT_EQ(next.dueMs, fresh.dueMs);
        EXPECT_EQ(next.stability, fresh.stability);
        EXPECT_EQ(next.difficulty, fresh.difficulty);
        EXPECT_EQ(next.reps, 5);
        EXPECT_EQ(next.lapses, 2);
    }
}

TEST(FsrsTest, FuzzSeedsDependOnCardAndMoment) {
    const quint64 seed = Fsrs::fuzzSeedOf(7, 1735722000000);
    EXPECT_EQ(seed, Fsrs::fuzzSeedOf(7, 1735722000000));
    EXPECT_NE(seed, Fsrs::fuzzSeedOf(8, 1735722000000));
    EXPECT_NE(seed, Fsrs::fuzzSeedOf(7, 1735722000001));
}

TEST(FsrsTest, OutOfRangeParametersFallBackToTheDefaults) {
    for (double retention : {0.0, -0.5, 1.5, std::nan("")}) {
        FsrsParameters parameters;
        parameters.requestRetention = retention;
        parameters.maximumInterval = 0;
        const Fsrs fsrs(parameters);
        EXPECT_EQ(fsrs.parameters().requestRetention, 0.9);
        EXPECT_EQ(fsrs.parameters().maximumInterval, 36500);
    }
}

// How far the fuzz may move an interval of the given days (either way).
double fuzzDelta(int days) {
    double delta = 1.0;
    delta += 0.15 * std::max(std::min(days, 7) - 2.5, 0.0);
    delta += 0.1 * std::max(std::min(days, 20) - 7.0, 0.0);
    delta += 0.05 * std::max(days - 20.0, 0.0);
    return delta;
}

// A card reviewed Good on time again and again, with 300 seeds at each review: the fuzzed
// interval stays within the usual range around the plain one and the grades keep their order,
// the same seed gives the same date, and intervals below 3 days are never moved.
TEST(FsrsTest, FuzzIsRepeatableBoundedAndSpread) {
    const Fsrs plain = scheduler();
    const Fsrs fuzzed = scheduler(0.9, 36500, true);
    FsrsCard card = plain.next(FsrsCard(), ms("2025-01-01T09:00:00Z"), Rating::Good);
    for (int review = 0; review < 6; ++review) {
        const qint64 now = card.dueMs;
        const int days = plain.next(card, now, Rating::Good).scheduledDays;
        SCOPED_TRACE("Good after " + std::to_string(card.scheduledDays) +
                     " days: " + std::to_string(days));
        std::set<int> seen;
        for (quint64 seed = 0; seed < 300; ++seed) {
            int order[4];
            for (int g = 1; g <= 4; ++g)
                order[g - 1] = fuzzed.next(card, now, Rating(g), seed * 7919).scheduledDays;
            EXPECT_LE(order[0], order[1]);
            EXPECT_LT(order[1], order[2]);
            EXPECT_LT(order[2], order[3]);
            const FsrsCard good = fuzzed.next(card, now, Rating::Good, seed * 7919);
            EXPECT_EQ(good.dueMs, now + good.scheduledDays * Day);
            EXPECT_LE(std::abs(good.scheduledDays - days), fuzzDelta(days) + 0.5);
            EXPECT_GE(good.scheduledDays, 2);
            seen.insert(good.scheduledDays);
        }
        if (days < 3)
            EXPECT_EQ(seen, std::set<int>{days});
        else
            EXPECT_GE(seen.size(), 3u);
        card = plain.next(card, now, Rating::Good);
    }
    // A lapse of a young card, with its interval of a day, is never moved.
    const FsrsCard young = plain.next(FsrsCard(), ms("2025-01-01T09:00:00Z"), Rating::Good);
    for (quint64 seed : {1u, 2u, 12345u})
        EXPECT_EQ(fuzzed.next(young, young.dueMs, Rating::Again, seed).scheduledDays, 1);
}

} // namespace
