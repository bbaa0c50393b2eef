#pragma once

#include "review/Answer.h"

#include <QString>
#include <QtGlobal>
#include <array>
#include <optional>
#include <vector>

namespace review {
class ReviewDb;
}

// The learner's progress as figures computed from the review log: what falls due in the
// coming days, how much was reviewed, how much is really remembered, the tests' cards by state
// and the words that keep slipping. Widget-free: the "Haladás" window draws these figures and
// vemba-cli stats prints them.
namespace progress {

inline constexpr int ForecastDays = 30;
inline constexpr int HistoryDays = 90;
inline constexpr int RetentionDays = 30;
inline constexpr int RetentionWeeks = 12;
inline constexpr int MatureDays = 21;   // an interval from which a card is mature
inline constexpr int LeechLapses = 8;   // lapses from which a card is a leech
inline constexpr int LowestRecall = 20; // the cards of lowest recall probability shown

// A share recalled of a number of reviews.
struct Retention {
    int recalled = 0;
    int reviewed = 0;
    // The share, or nothing without reviews.
    std::optional<double> share() const;
};

// One learning day's reviews (a learning day starts at 04:00 local time).
struct DayReviews {
    qint64 dayStartMs = 0;
    std::array<int, 4> byRating{}; // Again, Hard, Good, Easy
    int total() const;
};

// Seven learning days' true retention.
struct WeekRetention {
    qint64 weekStartMs = 0; // the first learning day's start
    Retention retention;
};

// The cards of one test file, by the test they were last drilled from.
struct TestRow {
    QString path;  // empty: cards of no known test
    int pairs = 0; // the word pairs with a card in either direction
    int newCards = 0, learning = 0, young = 0, mature = 0, dueToday = 0;
    int cards() const { return newCards + learning + young + mature; }
};

// A card among the hard words.
struct HardCard {
    qint64 id = 0;
    QString question;
    QString answer;
    review::Direction direction = review::Direction::AskFirst;
    QString testPath;
    int lapses = 0;
    double recall = 1; // the probability of recall now
};

struct Figures {
    qint64 nowMs = 0;
    qint64 reviewCount = 0; // every review in the log
    // Cards due on each of the next learning days, today first (today holds the overdue ones).
    std::array<int, ForecastDays> forecast{};
    // The reviews of the last learning days, the oldest first and today last.
    std::array<DayReviews, HistoryDays> history{};
    // Consecutive learning days with a review, up to today; a day without one yet does not
    // break it before it is over, so it then counts up to yesterday.
    int streak = 0;
    bool reviewedToday = false;
    // The share of reviews of cards in the review state that were not Again, of the last 30
    // learning days and per week (the oldest first).
    Retention retention;
    std::array<WeekRetention, RetentionWeeks> weeks{};
    double targetRetention = 0.9;
    // Per test, sorted by path; the sum of every test.
    std::vector<TestRow> tests;
    TestRow total;
    // Cards of LeechLapses lapses or more, the most lapses first.
    std::vector<HardCard> leeches;
    // The LowestRecall learned cards least likely to be recalled now, the least first.
    std::vector<HardCard> lowestRecall;

    // Whether the log holds no review at all.
    bool empty() const { return reviewCount == 0; }
    // The leeches and then the cards of lowest recall, each card once.
    std::vector<HardCard> hardCards() const;
};

// The figures of the log at the moment nowMs. Throws review::ReviewDbError.
Figures computeFigures(review::ReviewDb& db, qint64 nowMs);

// The start of the learning day `days` days after the one holding nowMs (negative: before).
qint64 learningDayStartFrom(qint64 nowMs, int days);

} // namespace progress
