/*
 * Tests the SQLite-backed store of cards and their review log, and the ReviewLog wrapper that a
 * drill uses. Each fixture test gets a fresh temporary folder, and path() names the database file
 * inside it. The answer helper builds answers for one fixed test file, shown 1.5 s before they are
 * answered, at local noon of days counted from one fixed date. The tests cover schema creation,
 * card identity, once-a-learning-day rescheduling with days starting at 04:00, replaying the log,
 * due counts, carrying cards over edited pairs and statistics. They also cover faults: a file that
 * is not a database, a lock held by another connection, a full disk, a read-only folder, and
 * ReviewLog reporting a failure only once.
 */
#include "review/ReviewDb.h"

#include "review/ReviewLog.h"
#include "review/Sqlite.h"
#include "support/Faults.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <random>

using namespace review;

namespace {

// Milliseconds in a day.
constexpr qint64 Day = 24LL * 60 * 60 * 1000;

// Noon local time of a fixed day, so a day's answers stay inside one learning day.
qint64 noon(int dayOffset = 0) {
    // Local noon keeps every answer of a test day well away from the 04:00 start of a learning
    // day.
    return QDateTime(QDate(2026, 3, 2).addDays(dayOffset), QTime(12, 0)).toMSecsSinceEpoch();
}

Answer answer(const QString& question, const QString& expected, Rating rating, qint64 at,
              Direction direction = Direction::AskFirst) {
    Answer a;
    a.question = question;
    a.answer = expected;
    a.direction = direction;
    a.testFile = QStringLiteral("/tests/a.ask");
    a.rating = rating;
    // The fixed 1500 ms gap is what the log stores as the review's durationMs.
    a.shownAtMs = at - 1500;
    a.answeredAtMs = at;
    a.mode = QStringLiteral("card");
    return a;
}

// Collects the whole review log, in the order forEachReview passes it.
std::vector<Review> allReviews(ReviewDb& db) {
    std::vector<Review> reviews;
    db.forEachReview([&](const Review& r) { reviews.push_back(r); });
    return reviews;
}

// The QTemporaryDir is new for each test and is removed with the fixture, so no database carries
// over between tests.
class ReviewDbTest : public ::testing::Test {
protected:
    QString path() const { return QDir(dir.path()).filePath(QStringLiteral("Vemba.db")); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(ReviewDbTest, NewDatabaseHasSchemaVersionOneInWal) {
    ReviewDb db(path());
    EXPECT_TRUE(db.notice().isEmpty());
    {
        sqlite::Statement version(db.database(), "SELECT version FROM schema_version");
        ASSERT_TRUE(version.step());
        EXPECT_EQ(version.int64(0), 1);
        sqlite::Statement mode(db.database(), "PRAGMA journal_mode");
        ASSERT_TRUE(mode.step());
        EXPECT_EQ(mode.text(0), QStringLiteral("wal"));
    }
    for (const char* table : {"tests", "cards", "reviews"}) {
        sqlite::Statement exists(
            db.database(), "SELECT count(*) FROM sqlite_master WHERE type='table' AND name=?");
        exists.bind(1, QString::fromLatin1(table));
        exists.step();
        EXPECT_EQ(exists.int64(0), 1) << table;
    }
    // Opening again neither migrates twice nor loses anything.
    db.record(answer(QStringLiteral("a"), QStringLiteral("b"), Rating::Good, noon()));
    // A second instance opened on the same file while the first one is still open.
    ReviewDb again(path());
    EXPECT_EQ(again.cards().size(), 1u);
    // A single schema_version row shows that opening the file again added no second migration
    // record.
    sqlite::Statement count(again.database(), "SELECT count(*) FROM schema_version");
    count.step();
    EXPECT_EQ(count.int64(0), 1);
}

TEST_F(ReviewDbTest, OneCardPerNormalisedTextsAndDirection) {
    ReviewDb db(path());
    // The composed and the decomposed "é", with spaces around them, and "hand" with a trailing
    // space, all land on the same card, which is why reps reaches 2. The swapped texts asked the
    // other way make a separate card.
    const QString composed = QStringLiteral("k\u00e9z");
    const QString decomposed = QStringLiteral("  ke\u0301z ");
    db.record(answer(composed, QStringLiteral("hand"), Rating::Good, noon()));
    db.record(answer(decomposed, QStringLiteral("hand "), Rating::Good, noon(1)));
    db.record(answer(QStringLiteral("hand"), composed, Rating::Good, noon(), Direction::AskSecond));
    const auto cards = db.cards();
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(cards[0].direction, Direction::AskFirst);
    EXPECT_EQ(cards[0].state.reps, 2);
    // The texts as last shown.
    EXPECT_EQ(cards[0].question, decomposed);
    EXPECT_EQ(cards[0].testPath, QStringLiteral("/tests/a.ask"));
    EXPECT_EQ(cards[1].direction, Direction::AskSecond);
}

TEST_F(ReviewDbTest, FirstAnswerOfALearningDayReschedules) {
    ReviewDb db(path());
    const QString q = QStringLiteral("alma");
    const QString a = QStringLiteral("apple");
    // The 04:00 that starts the day after noon().
    const qint64 dayStart = learningDayStart(noon(1));
    struct Step {
        qint64 at;
        Rating rating;
        bool rescheduled;
    };
    const Step steps[] = {
        {noon(), Rating::Again, true},         // new card
        {noon() + 60000, Rating::Good, false}, // same day, brought round again
        {dayStart - 1, Rating::Good, false},   // 03:59:59.999 next morning: still that day
        {dayStart, Rating::Good, true},        // 04:00: a new learning day
        {dayStart + 3600000, Rating::Again, false},
    };
    for (const Step& step : steps) {
        // record returns true only for the first answer of a learning day. Later answers that day
        // are still logged but leave the schedule alone, which is why the card ends with reps 2
        // and lastReviewMs equal to dayStart.
        EXPECT_EQ(db.record(answer(q, a, step.rating, step.at)), step.rescheduled);
    }
    const auto reviews = allReviews(db);
    ASSERT_EQ(reviews.size(), std::size(steps));
    for (std::size_t i = 0; i < reviews.size(); ++i) {
        EXPECT_EQ(reviews[i].rescheduled, steps[i].rescheduled) << i;
        EXPECT_EQ(reviews[i].durationMs, 1500) << i;
        EXPECT_EQ(reviews[i].mode, QStringLiteral("card"));
    }
    EXPECT_EQ(reviews[0].state, 0);
    // The state before: reviewed once already.
    EXPECT_NE(reviews[1].state, 0);
    const Card card = db.cards()[0];
    EXPECT_EQ(card.state.reps, 2);
    EXPECT_EQ(card.state.lastReviewMs, dayStart);
    EXPECT_GT(card.state.dueMs, dayStart);
}

TEST_F(ReviewDbTest, ReplayGivesTheStoredStates) {
    ReviewDb db(path());
    // Seed 7 makes the same sequence of answers on every run.
    std::mt19937 random(7);
    // Answers of six cards over sixty days, several a day, one card's answers recorded late.
    for (int day = 0; day < 60; ++day) {
        for (int i = 0; i < 12; ++i) {
            const int card = static_cast<int>(random() % 6);
            // Adding the card number gives different cards different moments within the same
            // ten-minute slot.
            const qint64 at = noon(day) + i * 600000 + card;
            const auto rating = static_cast<Rating>(1 + random() % 4);
            db.record(answer(QStringLiteral("q%1").arg(card), QStringLiteral("a"), rating, at));
        }
    }
    // Recorded after all sixty days but dated day 30. The replayed states must still equal the
    // stored ones.
    db.record(answer(QStringLiteral("q1"), QStringLiteral("a"), Rating::Again, noon(30) + 1));
    const auto stored = db.cards();
    // Pairs of card id and state, in the same order as cards().
    const auto replayed = db.replayedStates();
    ASSERT_EQ(replayed.size(), stored.size());
    for (std::size_t i = 0; i < stored.size(); ++i) {
        ASSERT_EQ(replayed[i].first, stored[i].id);
        const FsrsCard& a = replayed[i].second;
        const FsrsCard& b = stored[i].state;
        EXPECT_EQ(a.dueMs, b.dueMs) << i;
        EXPECT_EQ(a.lastReviewMs, b.lastReviewMs) << i;
        EXPECT_EQ(a.reps, b.reps) << i;
        EXPECT_EQ(a.lapses, b.lapses) << i;
        EXPECT_EQ(a.state, b.state) << i;
        EXPECT_DOUBLE_EQ(a.stability, b.stability) << i;
        EXPECT_DOUBLE_EQ(a.difficulty, b.difficulty) << i;
    }
    // Rebuilding the cards from the log changes nothing.
    db.replay();
    const auto rebuilt = db.cards();
    for (std::size_t i = 0; i < stored.size(); ++i)
        EXPECT_EQ(rebuilt[i].state.dueMs, stored[i].state.dueMs);
    // The log itself was not touched: every answer is still there.
    EXPECT_EQ(allReviews(db).size(), 60u * 12 + 1);
}

TEST_F(ReviewDbTest, DueCountsCardsDueBeforeTheNextLearningDay) {
    ReviewDb db(path());
    db.record(answer(QStringLiteral("a"), QStringLiteral("1"), Rating::Good, noon()));
    db.record(answer(QStringLiteral("b"), QStringLiteral("2"), Rating::Again, noon()));
    const auto cards = db.cards();
    // Neither card is due yet at the time it was answered.
    EXPECT_EQ(db.dueCount(noon()), 0);
    // Due at some moment of a day: due the whole learning day that holds it, from 04:00 on.
    for (const Card& card : cards) {
        const qint64 due = card.state.dueMs;
        EXPECT_GE(db.dueCount(learningDayStart(due)), 1) << card.question.toStdString();
        // One millisecond before the learning day that holds the due moment, fewer cards are due
        // than at its start.
        EXPECT_EQ(db.dueCards(learningDayStart(due) - 1).size() <
                      db.dueCards(learningDayStart(due)).size(),
                  true);
    }
    // 400 days later, both cards are due.
    const qint64 late = noon(400);
    EXPECT_EQ(db.dueCount(late), 2);
    // The optional list limits dueCards to cards of the given test files.
    EXPECT_EQ(db.dueCards(late, {QStringLiteral("/tests/a.ask")}).size(), 2u);
    EXPECT_TRUE(db.dueCards(late, {QStringLiteral("/tests/other.ask")}).empty());
}

TEST(LearningDay, StartsAtFourInTheMorning) {
    const QDate day(2026, 7, 14);
    const auto at = [&](int h, int m) { return QDateTime(day, QTime(h, m)).toMSecsSinceEpoch(); };
    // Any moment from 04:00 up to 03:59 of the next morning belongs to the learning day that
    // starts at 04:00. nextLearningDayStart gives the first 04:00 strictly after the moment.
    EXPECT_EQ(learningDayStart(at(4, 0)), at(4, 0));
    EXPECT_EQ(learningDayStart(at(23, 59)), at(4, 0));
    EXPECT_EQ(learningDayStart(at(3, 59)),
              QDateTime(day.addDays(-1), QTime(4, 0)).toMSecsSinceEpoch());
    EXPECT_EQ(nextLearningDayStart(at(3, 59)), at(4, 0));
    EXPECT_EQ(nextLearningDayStart(at(4, 0)),
              QDateTime(day.addDays(1), QTime(4, 0)).toMSecsSinceEpoch());
}

TEST_F(ReviewDbTest, EditedPairsCarryTheirCardsInBothDirections) {
    ReviewDb db(path());
    db.record(answer(QStringLiteral("alma"), QStringLiteral("aple"), Rating::Good, noon()));
    db.record(answer(QStringLiteral("aple"), QStringLiteral("alma"), Rating::Again, noon(),
                     Direction::AskSecond));
    db.record(answer(QStringLiteral("körte"), QStringLiteral("pear"), Rating::Good, noon()));
    db.record(answer(QStringLiteral("körte"), QStringLiteral("pearr"), Rating::Good, noon()));
    // Each entry gives the old question and answer, then the new ones. The alma pair moves both of
    // its cards, the ask-first one and the ask-second one with its texts swapped, so two are
    // counted. The körte pair moves nothing.
    const int moved = db.carryOver({
        {QStringLiteral("alma"), QStringLiteral("aple"), QStringLiteral("alma"),
         QStringLiteral("apple")},
        // The new texts' card exists already: the old card stays.
        {QStringLiteral("körte"), QStringLiteral("pearr"), QStringLiteral("körte"),
         QStringLiteral("pear")},
    });
    EXPECT_EQ(moved, 2);
    const auto first =
        db.findCard(QStringLiteral("alma"), QStringLiteral("apple"), Direction::AskFirst);
    const auto second =
        db.findCard(QStringLiteral("apple"), QStringLiteral("alma"), Direction::AskSecond);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->state.reps, 1);
    // Again was that card's first review, so it is no lapse.
    EXPECT_EQ(second->state.lapses, 0);
    EXPECT_EQ(second->question, QStringLiteral("apple"));
    EXPECT_FALSE(db.findCard(QStringLiteral("alma"), QStringLiteral("aple"), Direction::AskFirst));
    EXPECT_TRUE(db.findCard(QStringLiteral("körte"), QStringLiteral("pearr"), Direction::AskFirst));
}

TEST_F(ReviewDbTest, StatsCountStatesAndRetention) {
    ReviewDb db(path());
    const QString test = QStringLiteral("/tests/a.ask");
    db.record(answer(QStringLiteral("new-then-good"), QStringLiteral("x"), Rating::Good, noon()));
    db.record(answer(QStringLiteral("lapsed"), QStringLiteral("x"), Rating::Good, noon()));
    // Reviews of cards in the review state: one remembered, one forgotten.
    db.record(answer(QStringLiteral("new-then-good"), QStringLiteral("x"), Rating::Good, noon(20)));
    db.record(answer(QStringLiteral("lapsed"), QStringLiteral("x"), Rating::Again, noon(20)));
    const auto stats = db.stats(noon(20));
    ASSERT_EQ(stats.size(), 1u);
    EXPECT_EQ(stats[0].path, test);
    EXPECT_EQ(stats[0].newCards + stats[0].learning + stats[0].young + stats[0].mature, 2);
    EXPECT_EQ(stats[0].reviewed, 2);
    EXPECT_EQ(stats[0].recalled, 1);
    // Reviews older than 30 days no longer count.
    EXPECT_EQ(db.stats(noon(51))[0].reviewed, 0);
}

// Faults.

TEST_F(ReviewDbTest, ANonDatabaseFileIsPutAsideOnce) {
    // One text file and one that starts with the SQLite header followed by junk, each repeated 50
    // times. The folder is emptied before each case, so exactly one set-aside file is expected.
    for (const QByteArray& content :
         {QByteArray("this is not a database, just text\n"),
          QByteArray("SQLite format 3").append(QByteArray(200, '\x7f'))}) {
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content.repeated(50));
        file.close();
        ReviewDb db(path());
        EXPECT_TRUE(db.notice().contains(QStringLiteral("hibas-"))) << db.notice().toStdString();
        // The set-aside file is named after the database with a suffix, and it must keep the
        // original bytes.
        const QStringList aside = QDir(dir.path()).entryList({QStringLiteral("Vemba.db.hibas-*")});
        ASSERT_EQ(aside.size(), 1);
        QFile kept(QDir(dir.path()).filePath(aside[0]));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), content.repeated(50));
        db.record(answer(QStringLiteral("a"), QStringLiteral("b"), Rating::Good, noon()));
        EXPECT_TRUE(db.integrityOk());
        // The fresh database is fine: opening it again says nothing.
        ReviewDb again(path());
        EXPECT_TRUE(again.notice().isEmpty());
    }
}

TEST_F(ReviewDbTest, ALockedDatabaseIsWaitedForThenFails) {
    ReviewDb db(path());
    // A second connection holds an open write transaction, which blocks the writes of db.
    sqlite::Database other(path(), false);
    sqlite::Transaction lock(other);
    other.exec("INSERT INTO tests(path) VALUES('/x')");
    QElapsedTimer timer;
    timer.start();
    try {
        db.record(answer(QStringLiteral("a"), QStringLiteral("b"), Rating::Good, noon()));
        FAIL() << "recorded into a locked database";
    } catch (const ReviewDbError& error) {
        EXPECT_EQ(error.fault(), Fault::Busy);
        EXPECT_FALSE(error.message().isEmpty());
    }
    // The failed record waits about BusyTimeoutMs before it throws Busy. Up to 2 s of slack is
    // allowed.
    EXPECT_GE(timer.elapsed(), ReviewDb::BusyTimeoutMs - 100);
    EXPECT_LT(timer.elapsed(), ReviewDb::BusyTimeoutMs + 2000);
    lock.commit();
    db.record(answer(QStringLiteral("a"), QStringLiteral("b"), Rating::Good, noon()));
    // Only the answer recorded after the commit is in the log. The blocked one left nothing
    // behind.
    EXPECT_EQ(allReviews(db).size(), 1u);
}

TEST_F(ReviewDbTest, AFullDiskFailsTheAnswerAndKeepsTheDatabase) {
    ReviewDb db(path());
    db.record(answer(QStringLiteral("kept"), QStringLiteral("b"), Rating::Good, noon()));
    {
        // The file may grow only 4096 bytes past its current size while limit is alive. The
        // answers of about 520 characters each must run into that limit within 2000 tries.
        const FileSizeLimit limit(QFileInfo(path()).size() + 4096);
        bool failed = false;
        for (int i = 0; i < 2000 && !failed; ++i) {
            try {
                db.record(answer(QStringLiteral("long text %1 ").arg(i).repeated(40),
                                 QStringLiteral("b"), Rating::Good, noon()));
            } catch (const ReviewDbError& error) {
                failed = true;
                EXPECT_NE(error.fault(), Fault::Busy);
            }
        }
        EXPECT_TRUE(failed);
    }
    // When the limit ends, the database is whole, the earlier card is still there, and recording
    // works again.
    EXPECT_TRUE(db.integrityOk());
    EXPECT_TRUE(db.findCard(QStringLiteral("kept"), QStringLiteral("b"), Direction::AskFirst));
    db.record(answer(QStringLiteral("after"), QStringLiteral("b"), Rating::Good, noon()));
}

TEST_F(ReviewDbTest, AReadOnlyFolderCannotHoldANewDatabase) {
    const ReadOnlyFolder readOnly(dir.path());
    // The test is skipped when the folder could not be made read-only.
    if (!readOnly.failure().empty())
        GTEST_SKIP() << readOnly.failure();
    try {
        ReviewDb db(path());
        FAIL() << "a database was made in a read-only folder";
    } catch (const ReviewDbError& error) {
        EXPECT_EQ(error.fault(), Fault::ReadOnly) << error.detail().toStdString();
    }
}

// The log as the drill sees it: a failure is told once and never stops the drill.
TEST_F(ReviewDbTest, LogTellsAFailureOnceAndRecordsAgainInTheNextDrill) {
    QStringList told;
    // The callback collects every message the log reports.
    ReviewLog log(path(), ReviewSettings{}, [&](const QString& message) { told << message; });
    ASSERT_NE(log.database(), nullptr);
    {
        sqlite::Database other(path(), false);
        sqlite::Transaction lock(other);
        other.exec("INSERT INTO tests(path) VALUES('/x')");
        log.record(answer(QStringLiteral("a"), QStringLiteral("b"), Rating::Good, noon()));
        // Recording is off for the rest of this drill: no second wait, no second message.
        QElapsedTimer timer;
        timer.start();
        log.record(answer(QStringLiteral("a"), QStringLiteral("b"), Rating::Good, noon()));
        // Far below the busy timeout: once recording is off, the second answer waits for nothing.
        EXPECT_LT(timer.elapsed(), 500);
        EXPECT_FALSE(log.recording());
    }
    ASSERT_EQ(told.size(), 1);
    // The one message includes this phrase.
    EXPECT_TRUE(told[0].contains(QStringLiteral("másik program")));
    // restart begins a new drill with recording on again. After the lock is released, only this
    // answer is stored, and no further message is reported.
    log.restart();
    log.record(answer(QStringLiteral("a"), QStringLiteral("b"), Rating::Good, noon()));
    EXPECT_EQ(allReviews(*log.database()).size(), 1u);
    EXPECT_EQ(told.size(), 1);
}

TEST_F(ReviewDbTest, RecordingOffOpensNothing) {
    ReviewSettings off;
    off.recording = false;
    // With recording off, record neither creates nor opens the database file. Turning recording on
    // through setSettings makes the next record open it.
    ReviewLog log(path(), off, {});
    log.record(answer(QStringLiteral("a"), QStringLiteral("b"), Rating::Good, noon()));
    EXPECT_FALSE(QFileInfo::exists(path()));
    off.recording = true;
    log.setSettings(off);
    log.record(answer(QStringLiteral("a"), QStringLiteral("b"), Rating::Good, noon()));
    EXPECT_EQ(allReviews(*log.database()).size(), 1u);
}
