/*
 * Builds review databases by hand for tests. A Log owns a temporary folder with a fresh review
 * database: card inserts one card with the chosen state and times, reviews appends review rows for
 * it, and figures computes the progress figures over it. Times come from at, which counts days
 * from the fixed Today, so expected figures do not depend on the real clock. Cards must be
 * inserted first, because reviews takes the id that card returns.
 */
#pragma once

#include "progress/Progress.h"
#include "review/ReviewDb.h"
#include "review/Sqlite.h"

#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>
#include <initializer_list>
#include <optional>

// Hand-made review logs: cards and reviews written straight into a database, with the states
// and times a test names, so the figures computed from them are known beforehand.
namespace handmade {

using namespace progress;

// The calendar day the tests look from, at noon local time.
inline const QDate Today(2026, 3, 10);

// Local time of the given hour on Today plus day days; at(-5, 12), for example, is noon five days
// before Today.
inline qint64 at(int day, int hour, int minute = 0) {
    return QDateTime(Today.addDays(day), QTime(hour, minute)).toMSecsSinceEpoch();
}

inline const qint64 Now = at(0, 12);

// A card of a hand-made log, with the state the scheduler would have given it.
struct CardRow {
    QString question;
    QString answer;
    int direction = 1;
    QString test; // empty: no known test
    // State 0 marks a new card: card then writes NULL for due and last_review whatever those
    // fields hold.
    int state = 2;
    int scheduledDays = 5;
    // Noon three days after Today; std::nullopt stores a NULL due.
    std::optional<qint64> due = at(3, 12);
    int lapses = 0;
    double stability = 10;
    qint64 lastReview = at(-5, 12);
};

struct ReviewRow {
    qint64 time;
    int rating;
    int state = 2;
    int rescheduled = 1;
};

class Log {
public:
    // dir_ is declared before db_, so the folder exists before the database opens in it, and the
    // database is destroyed before the folder is removed.
    Log()
        : db_(QDir(dir_.path()).filePath(QStringLiteral("Vemba.db"))) {}
    QString path() const { return db_.path(); }

    qint64 card(const CardRow& row) {
        qint64 test = 0;
        // INSERT OR IGNORE followed by the SELECT gives the row's id whether the path was just
        // inserted or was already there.
        if (!row.test.isEmpty()) {
            sqlite::Statement insert(db_.database(), "INSERT OR IGNORE INTO tests(path) VALUES(?)");
            insert.bind(1, row.test).run();
            sqlite::Statement find(db_.database(), "SELECT id FROM tests WHERE path=?");
            find.bind(1, row.test).step();
            test = find.int64(0);
        }
        // The question and answer texts also serve as their keys; difficulty is fixed at 5 and
        // reps at 3 in the SQL itself.
        sqlite::Statement insert(
            db_.database(),
            "INSERT INTO cards(question_key, answer_key, direction, question, answer, test_id, "
            "state, stability, difficulty, due, last_review, scheduled_days, reps, lapses) "
            "VALUES(?, ?, ?, ?, ?, ?, ?, ?, 5, ?, ?, ?, 3, ?)");
        insert.bind(1, row.question).bind(2, row.answer).bind(3, row.direction);
        insert.bind(4, row.question).bind(5, row.answer);
        // An empty test leaves test at 0, which is stored as a NULL test_id.
        if (test != 0)
            insert.bind(6, test);
        else
            insert.bindNull(6);
        insert.bind(7, row.state).bind(8, row.stability);
        if (row.due && row.state != 0)
            insert.bind(9, *row.due);
        else
            insert.bindNull(9);
        if (row.state != 0)
            insert.bind(10, row.lastReview);
        else
            insert.bindNull(10);
        insert.bind(11, row.scheduledDays).bind(12, row.lapses);
        insert.run();
        return db_.database().lastInsertRowId();
    }

    void reviews(qint64 card, std::initializer_list<ReviewRow> rows) {
        for (const ReviewRow& row : rows) {
            sqlite::Statement insert(db_.database(),
                                     "INSERT INTO reviews(card_id, time, rating, state, "
                                     "duration, mode, rescheduled) VALUES(?, ?, ?, ?, 1000, "
                                     "'card', ?)");
            insert.bind(1, card).bind(2, row.time).bind(3, row.rating).bind(4, row.state);
            insert.bind(5, row.rescheduled).run();
        }
    }

    // Now defaults to noon on Today, matching the times that at builds.
    Figures figures(qint64 now = Now) { return computeFigures(db_, now); }
    review::ReviewDb& db() { return db_; }

private:
    QTemporaryDir dir_;
    review::ReviewDb db_;
};

} // namespace handmade
