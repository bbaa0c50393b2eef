/*
 * Computes the learner's progress figures from the review database at a given moment.
 * computeFigures opens one read transaction and counts the log, then fills the figures in a fixed
 * order. recentReviews buckets the recent reviews into learning days and weeks with one
 * time-ordered query. streak reads today's total from that history and probes earlier days one by
 * one. cards walks every card once for per-test counts, the forecast and the hard cards, corrects
 * pair counts for cards asked both ways, and fetches texts for the kept hard cards. An
 * sqlite::Error is rethrown as a review::ReviewDbError whose fault is chosen from its code.
 */
#include "progress/Progress.h"

#include "review/Fsrs.h"
#include "review/ReviewDb.h"
#include "review/Sqlite.h"

#include <QDateTime>
#include <algorithm>
#include <set>
#include <sqlite3.h>
#include <unordered_map>

namespace progress {

namespace {

constexpr int DayStartHour = 4;

// The learning day's start on a calendar date (its 04:00 local time).
qint64 dayStart(const QDate& date) {
    return QDateTime(date, QTime(DayStartHour, 0)).toMSecsSinceEpoch();
}

// Takes the calendar date of the learning-day start that review::learningDayStart gives for nowMs,
// so day offsets are counted from that date.
QDate learningDate(qint64 nowMs) {
    return QDateTime::fromMSecsSinceEpoch(review::learningDayStart(nowMs)).date();
}

// The index of the interval [starts[i], starts[i + 1]) holding ms; -1 before the first.
int bucket(const std::vector<qint64>& starts, qint64 ms) {
    // upper_bound finds the first start above ms, and the one before it opens the interval. With
    // starts {10, 20, 30}, ms 25 and ms 20 give 1 and ms 5 gives -1. ms 30 gives 2, one past the
    // last interval, so callers keep ms below the last start.
    const auto after = std::upper_bound(starts.begin(), starts.end(), ms);
    return static_cast<int>(after - starts.begin()) - 1;
}

// The starts of `count` learning days, the first `first` days from today's, and the end of
// the last one.
std::vector<qint64> dayStarts(qint64 nowMs, int first, int count) {
    const QDate today = learningDate(nowMs);
    std::vector<qint64> starts;
    // count + 1 starts are built, so the last day has an end as well.
    starts.reserve(count + 1);
    for (int day = 0; day <= count; ++day)
        starts.push_back(dayStart(today.addDays(first + day)));
    return starts;
}

// The reviews of the last 90 learning days: per day and grade, and the true retention.
void recentReviews(sqlite::Database& db, qint64 nowMs, Figures& figures) {
    // first = 1 - 90 = -89, so days[0] opens the learning day 89 days ago, days[89] opens today,
    // and days[90] (tomorrow's start) closes the history.
    const std::vector<qint64> days = dayStarts(nowMs, 1 - HistoryDays, HistoryDays);
    for (int day = 0; day < HistoryDays; ++day)
        figures.history[day].dayStartMs = days[day];
    const std::vector<qint64> weeks = [&] {
        std::vector<qint64> starts;
        // Thirteen starts seven days apart, from 83 days ago; the last one, at offset 1, is
        // tomorrow's start, so the twelfth week ends with today.
        for (int week = 0; week <= RetentionWeeks; ++week)
            starts.push_back(learningDayStartFrom(nowMs, 1 - 7 * RetentionWeeks + 7 * week));
        return starts;
    }();
    for (int week = 0; week < RetentionWeeks; ++week)
        figures.weeks[week].weekStartMs = weeks[week];
    // Offset 1 - 30 = -29 covers today and the 29 learning days before it.
    const qint64 retentionStart = learningDayStartFrom(nowMs, 1 - RetentionDays);
    // In time order, so the day and the week only move on.
    sqlite::Statement reviews(db, "SELECT time, rating, state=2 AND rescheduled=1 FROM reviews "
                                  "WHERE time>=? AND time<? ORDER BY time");
    // The query spans from the earlier of the history's and the weeks' first start up to
    // tomorrow's start, so one pass serves both.
    reviews.bind(1, std::min(days.front(), weeks.front())).bind(2, days.back());
    // A review before weeks[0] leaves week at -1 and stays out of the weekly figures.
    int day = -1;
    int week = -1;
    while (reviews.step()) {
        const qint64 time = reviews.int64(0);
        // Each cursor advances past the starts the review has reached. The bounds keep days[day +
        // 1] and weeks[week + 1] inside their HistoryDays + 1 and RetentionWeeks + 1 entries.
        while (day < HistoryDays && time >= days[day + 1])
            ++day;
        while (week < RetentionWeeks && time >= weeks[week + 1])
            ++week;
        // The rating is clamped so any stored value indexes byRating[0..3]; out-of-range values
        // count as Again or Easy.
        const int rating = std::clamp(reviews.int32(1), 1, 4);
        if (day >= 0)
            ++figures.history[day].byRating[rating - 1];
        // Retention counts the answers the scheduler saw of cards it had given an interval.
        if (reviews.int32(2) == 0)
            continue;
        // Any grade above Again counts as recalled.
        const int recalled = rating > 1 ? 1 : 0;
        if (week >= 0) {
            figures.weeks[week].retention.recalled += recalled;
            ++figures.weeks[week].retention.reviewed;
        }
        if (time >= retentionStart) {
            figures.retention.recalled += recalled;
            ++figures.retention.reviewed;
        }
    }
}

void streak(sqlite::Database& db, qint64 nowMs, Figures& figures) {
    // Needs recentReviews to have run, since the last history entry is today.
    figures.reviewedToday = figures.history.back().total() > 0;
    sqlite::Statement any(db, "SELECT 1 FROM reviews WHERE time>=? AND time<? LIMIT 1");
    const QDate today = learningDate(nowMs);
    // Counting starts at today only if today already has a review, otherwise at yesterday, so an
    // unfinished day does not break the streak. The loop stops at the first day without a review:
    // reviews today and yesterday but not the day before give 2.
    int day = figures.reviewedToday ? 0 : -1;
    for (;; --day) {
        any.reset();
        any.bind(1, dayStart(today.addDays(day))).bind(2, dayStart(today.addDays(day + 1)));
        if (!any.step())
            break;
        ++figures.streak;
    }
}

// Fills in the texts of the cards by id.
void cardTexts(sqlite::Database& db, std::vector<HardCard>& cards) {
    // The LEFT JOIN keeps cards without a test; their path column is then null.
    sqlite::Statement text(db, "SELECT c.question, c.answer, c.direction, t.path FROM cards c "
                               "LEFT JOIN tests t ON t.id=c.test_id WHERE c.id=?");
    for (HardCard& card : cards) {
        text.reset();
        text.bind(1, card.id);
        if (!text.step())
            continue;
        card.question = text.text(0);
        card.answer = text.text(1);
        // A stored direction of 2 means AskSecond; every other value reads as AskFirst.
        card.direction =
            text.int32(2) == 2 ? review::Direction::AskSecond : review::Direction::AskFirst;
        card.testPath = text.isNull(3) ? QString() : text.text(3);
    }
}

// One pass over the cards: the forecast, the tests' counts and the hard words.
void cards(review::ReviewDb& db, qint64 nowMs, Figures& figures) {
    sqlite::Database& database = db.database();
    // ForecastDays + 1 starts from today's, so days[1] is tomorrow's start and days.back() ends
    // the forecast.
    const std::vector<qint64> days = dayStarts(nowMs, 0, ForecastDays);
    const qint64 tomorrow = days[1];
    const review::Fsrs scheduler(db.parameters());
    std::unordered_map<qint64, std::size_t> byTest; // test id (0: none) -> index
    // Finds or appends a test's row. The map holds indices rather than references because
    // push_back into figures.tests can move the rows.
    auto row = [&](qint64 test) -> TestRow& {
        auto found = byTest.find(test);
        if (found == byTest.end()) {
            found = byTest.emplace(test, figures.tests.size()).first;
            figures.tests.push_back(TestRow{});
        }
        return figures.tests[found->second];
    };
    std::vector<HardCard> learned;
    sqlite::Statement cards(database, "SELECT id, coalesce(test_id, 0), state, scheduled_days, "
                                      "due, stability, last_review, lapses FROM cards");
    while (cards.step()) {
        TestRow& test = row(cards.int64(1));
        ++test.pairs; // less the pairs asked both ways, below
        const auto state = static_cast<review::CardState>(cards.int32(2));
        switch (state) {
        case review::CardState::New:
            ++test.newCards;
            break;
        case review::CardState::Learning:
        case review::CardState::Relearning:
            ++test.learning;
            break;
        case review::CardState::Review:
            // A review card whose scheduled_days is MatureDays or more is mature; otherwise it is
            // young.
            ++(cards.int32(3) >= MatureDays ? test.mature : test.young);
            break;
        }
        // A card without a due time counts only in its state: it is not due, not forecast and not
        // a hard card.
        if (cards.isNull(4))
            continue;
        const qint64 due = cards.int64(4);
        if (due < tomorrow)
            ++test.dueToday;
        // Overdue cards fall before days[0], so bucket gives -1 and max puts them on today. Due
        // times after the last day are not counted.
        if (due < days.back())
            ++figures.forecast[std::max(0, bucket(days, due))];
        // Recall needs a stability and a last review, so new cards and cards never reviewed are
        // skipped.
        if (state == review::CardState::New || cards.isNull(6))
            continue;
        review::FsrsCard memory;
        memory.state = state;
        memory.stability = cards.real(5);
        memory.lastReviewMs = cards.int64(6);
        HardCard card;
        card.id = cards.int64(0);
        card.lapses = cards.int32(7);
        card.recall = scheduler.retrievability(memory, nowMs);
        if (card.lapses >= LeechLapses)
            figures.leeches.push_back(card);
        // Every learned card is a candidate for lowest recall, leeches included, so a card can
        // appear in both lists.
        learned.push_back(card);
    }
    // A pair asked both ways has two cards: the second one of the same test is no new pair.
    figures.total.pairs = 0;
    int twinsAnywhere = 0;
    // Pairs each direction-1 card with a direction-2 card whose keys are swapped, grouped by the
    // first card's test and by whether both cards share it. IS also treats two null tests as the
    // same.
    sqlite::Statement twins(
        database, "SELECT coalesce(a.test_id, 0), a.test_id IS b.test_id, count(*) FROM cards a "
                  "JOIN cards b ON b.question_key=a.answer_key AND b.answer_key=a.question_key "
                  "AND b.direction=2 WHERE a.direction=1 GROUP BY 1, 2");
    while (twins.step()) {
        twinsAnywhere += twins.int32(2);
        // Only twins within one test lower that test's pairs: a card and its reverse in test A
        // count 2 - 1 = 1 pair. Twins split over two tests count one pair in each.
        if (twins.int32(1) != 0)
            row(twins.int64(0)).pairs -= twins.int32(2);
    }
    // A row keeps an empty path when no test matches it, including the row of cards without a
    // test.
    sqlite::Statement paths(database, "SELECT id, path FROM tests");
    while (paths.step()) {
        auto found = byTest.find(paths.int64(0));
        if (found != byTest.end())
            figures.tests[found->second].path = paths.text(1);
    }
    std::sort(figures.tests.begin(), figures.tests.end(),
              [](const TestRow& a, const TestRow& b) { return a.path < b.path; });
    int cardCount = 0;
    for (const TestRow& test : figures.tests) {
        cardCount += test.cards();
        figures.total.newCards += test.newCards;
        figures.total.learning += test.learning;
        figures.total.young += test.young;
        figures.total.mature += test.mature;
        figures.total.dueToday += test.dueToday;
    }
    // Every twin is taken off the total once: a pair split over tests A and B counts 1 in each row
    // but 2 - 1 = 1 in the total.
    figures.total.pairs = cardCount - twinsAnywhere;

    auto lessRecall = [](const HardCard& a, const HardCard& b) {
        // Equal recall falls back to the id, so the order is the same on every run.
        return a.recall != b.recall ? a.recall < b.recall : a.id < b.id;
    };
    // partial_sort orders only the first `lowest` cards and the rest are cut off. With fewer
    // learned cards than LowestRecall, all of them are kept.
    const std::size_t lowest = std::min<std::size_t>(LowestRecall, learned.size());
    std::partial_sort(learned.begin(), learned.begin() + lowest, learned.end(), lessRecall);
    learned.resize(lowest);
    figures.lowestRecall = std::move(learned);
    std::sort(figures.leeches.begin(), figures.leeches.end(),
              [&](const HardCard& a, const HardCard& b) {
                  // Most lapses come first; equal lapses go by lowest recall.
                  return a.lapses != b.lapses ? a.lapses > b.lapses : lessRecall(a, b);
              });
    // Texts are fetched after trimming, so there is one lookup per kept card.
    cardTexts(database, figures.leeches);
    cardTexts(database, figures.lowestRecall);
}

} // namespace

std::optional<double> Retention::share() const {
    // Without reviews there is no share, which also avoids dividing by zero.
    if (reviewed == 0)
        return std::nullopt;
    return static_cast<double>(recalled) / reviewed;
}

int DayReviews::total() const {
    return byRating[0] + byRating[1] + byRating[2] + byRating[3];
}

std::vector<HardCard> Figures::hardCards() const {
    std::vector<HardCard> cards;
    // Leeches are added first, so a card in both lists keeps its place among the leeches and the
    // set drops its second copy.
    std::set<qint64> seen;
    for (const auto* list : {&leeches, &lowestRecall})
        for (const HardCard& card : *list)
            if (seen.insert(card.id).second)
                cards.push_back(card);
    return cards;
}

qint64 learningDayStartFrom(qint64 nowMs, int days) {
    return dayStart(learningDate(nowMs).addDays(days));
}

Figures computeFigures(review::ReviewDb& db, qint64 nowMs) {
    Figures figures;
    figures.nowMs = nowMs;
    figures.targetRetention = db.parameters().requestRetention;
    try {
        sqlite::Database& database = db.database();
        // One read transaction: every figure comes from the same state of the log.
        sqlite::Transaction read(database, false);
        sqlite::Statement count(database, "SELECT count(*) FROM reviews");
        // count(*) always yields one row, so the step's result needs no check.
        count.step();
        figures.reviewCount = count.int64(0);
        recentReviews(database, nowMs, figures);
        // streak reads today's total from the history that recentReviews has just filled, so this
        // order must stay.
        streak(database, nowMs, figures);
        cards(db, nowMs, figures);
        read.commit();
    } catch (const sqlite::Error& error) {
        // SQLITE_BUSY becomes Busy, SQLITE_NOTADB and SQLITE_CORRUPT become NotADatabase, and any
        // other code becomes Other; the SQLite message is kept.
        const review::Fault fault =
            error.code() == SQLITE_BUSY ? review::Fault::Busy
            : error.code() == SQLITE_NOTADB || error.code() == SQLITE_CORRUPT
                ? review::Fault::NotADatabase
                : review::Fault::Other;
        throw review::ReviewDbError(fault, QString::fromUtf8(error.what()));
    }
    return figures;
}

} // namespace progress
