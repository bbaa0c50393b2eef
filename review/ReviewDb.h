#pragma once

#include "review/Answer.h"
#include "review/Fsrs.h"
#include "review/PairChange.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace sqlite {
class Database;
class Statement;
} // namespace sqlite

// The review log: every graded answer of every drill, kept in the SQLite database Vemba.db in
// the data folder, and the cards' scheduling states derived from it.
namespace review {

inline constexpr const char* DatabaseFileName = "Vemba.db";

// Vemba.db in the given data folder.
QString databasePath(const QString& dataFolder);

// A learning day begins at 04:00 local time. The start of the day holding the moment, and of
// the day after it (cards due before that are due today).
qint64 learningDayStart(qint64 ms);
qint64 nextLearningDayStart(qint64 ms);

// The text a card is known by: NFC-normalised, without surrounding white space.
QString cardKey(const QString& text);

// What went wrong with the database, so a window can say it in its own words.
enum class Fault { Busy, Full, ReadOnly, NotADatabase, Other };

class ReviewDbError : public std::runtime_error {
public:
    ReviewDbError(Fault fault, const QString& detail);
    Fault fault() const { return fault_; }
    const QString& detail() const { return detail_; }
    // The learner's message: what happened and that the drill goes on unrecorded.
    QString message() const;

private:
    Fault fault_;
    QString detail_;
};

struct Card {
    qint64 id = 0;
    QString question; // as last shown
    QString answer;
    Direction direction = Direction::AskFirst;
    QString testPath; // the test it was last drilled from; empty when not known
    FsrsCard state;
};

struct Review {
    qint64 id = 0;
    qint64 cardId = 0;
    qint64 timeMs = 0;
    int rating = 0;
    int state = 0; // the card's state before the review
    qint64 durationMs = 0;
    QString mode;
    bool override = false;
    bool rescheduled = true;
};

struct TestStats {
    QString path; // empty: cards of no known test
    int newCards = 0, learning = 0, young = 0, mature = 0, dueToday = 0;
    int recalled = 0, reviewed = 0; // reviews of the last 30 days in the review state
};

class ReviewDb {
public:
    // Opens Vemba.db at path, creating it (and its schema) when missing. A file that is not a
    // database, or whose database is damaged, is renamed to "Vemba.db.hibas-DATE" and a new one
    // made; notice() then says so. Throws ReviewDbError when no database can be used at all
    // (a read-only folder, a lock held past the busy timeout...).
    explicit ReviewDb(const QString& path, FsrsParameters parameters = {});
    ~ReviewDb();
    ReviewDb(const ReviewDb&) = delete;
    ReviewDb& operator=(const ReviewDb&) = delete;

    static constexpr int BusyTimeoutMs = 2000;
    static constexpr int SchemaVersion = 1;

    const QString& path() const { return path_; }
    // The message of an open that had to put a damaged file aside; empty otherwise.
    const QString& notice() const { return notice_; }
    void setParameters(const FsrsParameters& parameters);
    const FsrsParameters& parameters() const { return scheduler_.parameters(); }

    // Appends the answer in one transaction and, when it is the card's first answer of its
    // learning day, reschedules the card. Returns whether it rescheduled. Throws
    // ReviewDbError; nothing of a failed answer is kept.
    bool record(const Answer& answer);

    // Cards due before the next learning day starts (across all tests).
    qint64 dueCount(qint64 nowMs);
    // Those cards, earliest due first; with paths, only the cards last drilled from them.
    std::vector<Card> dueCards(qint64 nowMs, const QStringList& testPaths = {});
    std::vector<Card> cards();
    std::optional<Card> findCard(const QString& question, const QString& answer,
                                 Direction direction);

    // Every review in time order.
    void forEachReview(const std::function<void(const Review&)>& visit);

    // The card states the log gives, computed without touching the cards (by card id).
    std::vector<std::pair<qint64, FsrsCard>> replayedStates();
    // Rebuilds every card's state from the log in one transaction.
    void replay();

    // Moves the cards of changed pairs to their new texts; a card whose new key is taken
    // already stays where it is. Returns the number of cards moved.
    int carryOver(const std::vector<PairChange>& changes);

    // Per test (by path, sorted), the counts of the card states and of recent reviews.
    std::vector<TestStats> stats(qint64 nowMs);

    // PRAGMA integrity_check says "ok".
    bool integrityOk();

    sqlite::Database& database() { return *db_; }

private:
    void openOrReplace();
    void open();
    void migrate();
    qint64 testId(const QString& path);
    qint64 cardId(const Answer& answer, qint64 test);
    FsrsCard cardState(qint64 card);
    void storeState(qint64 card, const FsrsCard& state);
    void storeState(sqlite::Statement& update, qint64 card, const FsrsCard& state);
    static const char* const StoreStateSql;
    FsrsCard replayCard(qint64 card);
    quint64 fuzzSeed(qint64 card, qint64 timeMs) const;
    [[noreturn]] void rethrow(const std::exception& error) const;

    QString path_;
    QString notice_;
    Fsrs scheduler_;
    std::unique_ptr<sqlite::Database> db_;
};

} // namespace review
