/*
 * The review log: a SQLite database of tests, cards and graded reviews, which keeps each card's
 * FSRS memory state next to the log it came from. Opening switches the file to WAL, brings the
 * schema up to SchemaVersion and moves a file that is not a database aside. record() appends an
 * answer and reschedules the card through the scheduler at most once per learning day, replaying
 * the card's own log when the answer is older than its last review. replay() rebuilds every card's
 * state from the reviews marked rescheduled=1, and the query methods read cards, reviews and
 * statistics. Every public method reports a failure as a ReviewDbError carrying a Fault.
 */
#include "review/ReviewDb.h"

#include "review/Sqlite.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <sqlite3.h>
#include <thread>
#include <unordered_map>

namespace review {

namespace {

// A fixed 24-hour day, used for the 30-day retention window in stats().
constexpr qint64 MsPerDay = 24LL * 60 * 60 * 1000;
// A learning day starts at 04:00 local time, so an answer at 02:00 still counts for the day
// before.
constexpr int DayStartHour = 4;

// Schema version 1. A card is unique per normalised question, normalised answer and direction, so
// each direction of a pair is its own card. due and last_review are NULL while a card is new.
// reviews.state holds the card's state before that answer. The index on reviews(card_id, time)
// serves record()'s same-day check and replayCard(), and the index on cards(due) serves the due
// queries.
const char* const Migration1 = R"(
CREATE TABLE tests(
  id INTEGER PRIMARY KEY,
  path TEXT NOT NULL UNIQUE,
  language1 TEXT, language2 TEXT,
  language_source TEXT
);
CREATE TABLE cards(
  id INTEGER PRIMARY KEY,
  question_key TEXT NOT NULL,
  answer_key TEXT NOT NULL,
  direction INTEGER NOT NULL,
  question TEXT NOT NULL, answer TEXT NOT NULL,
  test_id INTEGER REFERENCES tests(id),
  state INTEGER NOT NULL DEFAULT 0,
  stability REAL NOT NULL DEFAULT 0, difficulty REAL NOT NULL DEFAULT 0,
  due INTEGER,
  last_review INTEGER,
  scheduled_days INTEGER NOT NULL DEFAULT 0,
  reps INTEGER NOT NULL DEFAULT 0, lapses INTEGER NOT NULL DEFAULT 0,
  UNIQUE(question_key, answer_key, direction)
);
CREATE TABLE reviews(
  id INTEGER PRIMARY KEY,
  card_id INTEGER NOT NULL REFERENCES cards(id),
  time INTEGER NOT NULL,
  rating INTEGER NOT NULL,
  state INTEGER NOT NULL,
  duration INTEGER NOT NULL,
  mode TEXT NOT NULL,
  override INTEGER NOT NULL DEFAULT 0,
  rescheduled INTEGER NOT NULL DEFAULT 1
);
CREATE INDEX reviews_time ON reviews(time);
CREATE INDEX reviews_card ON reviews(card_id, time);
CREATE INDEX cards_due ON cards(due);
)";

// The migrations in order: migrations[i] brings the schema from version i to i + 1.
const char* const Migrations[] = {Migration1};

// Maps a SQLite result code to the Fault whose message ReviewDbError::message() gives; every code
// not listed here becomes Other.
Fault faultOf(int code) {
    switch (code) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return Fault::Busy;
    case SQLITE_FULL:
        return Fault::Full;
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return Fault::ReadOnly;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return Fault::NotADatabase;
    default:
        return Fault::Other;
    }
}

// The column order here is the one cardFrom() reads by index. t.path comes from a LEFT JOIN, so it
// is NULL for a card that has no test.
const char* const CardColumns =
    "c.id, c.question, c.answer, c.direction, t.path, c.state, c.stability, c.difficulty, "
    "c.due, c.last_review, c.scheduled_days, c.reps, c.lapses";

// Direction 2 reads as AskSecond and any other value as AskFirst. NULL due or last_review becomes
// 0, which FsrsCard takes to mean never reviewed.
Card cardFrom(const sqlite::Statement& row) {
    Card card;
    card.id = row.int64(0);
    card.question = row.text(1);
    card.answer = row.text(2);
    card.direction = row.int32(3) == 2 ? Direction::AskSecond : Direction::AskFirst;
    card.testPath = row.isNull(4) ? QString() : row.text(4);
    card.state.state = static_cast<CardState>(row.int32(5));
    card.state.stability = row.real(6);
    card.state.difficulty = row.real(7);
    card.state.dueMs = row.isNull(8) ? 0 : row.int64(8);
    card.state.lastReviewMs = row.isNull(9) ? 0 : row.int64(9);
    card.state.scheduledDays = row.int32(10);
    card.state.reps = row.int32(11);
    card.state.lapses = row.int32(12);
    return card;
}

// One review of the replay.
struct ReplayStep {
    // The card id, the answer time in ms since the epoch, and the rating as stored.
    qint64 card;
    qint64 time;
    int rating;
};

// A log this long is replayed by several threads, at most this many.
constexpr std::size_t ParallelReplaySteps = 100'000;
// Below ParallelReplaySteps steps the replay runs on one thread. Above it, the thread count is
// hardware_concurrency clamped to between 1 and MaxReplayThreads.
constexpr std::size_t MaxReplayThreads = 4;

// The log's reviews card by card (by card id), each card's in time order and, at the same
// time, in the log's order. Card ids are dense, so they are counted out into place in linear
// time; the log is appended as answers come, so a card's reviews are in time order already
// unless a clock was set back.
std::vector<ReplayStep> byCard(const std::vector<ReplayStep>& log, qint64 lastCard) {
    auto byTime = [](const ReplayStep& a, const ReplayStep& b) { return a.time < b.time; };
    std::vector<ReplayStep> steps;
    // The ids count as dense when every id lies in 0..lastCard and lastCard is at most 4 × log
    // size + 1024. With 1000 reviews that allows ids up to 5024, which keeps the counting array
    // small. Otherwise the steps are sorted by a stable sort on card id, which keeps the log's
    // order within each card.
    const bool dense = lastCard >= 0 && lastCard <= qint64(4 * log.size() + 1024) &&
                       std::all_of(log.begin(), log.end(), [&](const ReplayStep& step) {
                           return step.card >= 0 && step.card <= lastCard;
                       });
    if (!dense) {
        steps = log;
        std::stable_sort(steps.begin(), steps.end(),
                         [](const ReplayStep& a, const ReplayStep& b) { return a.card < b.card; });
    } else {
        // Counting sort: next[id+1] counts each card's reviews, and the prefix sums turn that into
        // each card's first slot. For cards 0, 2, 2 the counts are [0,1,0,2] and the sums
        // [0,1,1,3], so card 0 goes to slot 0 and card 2 to slots 1 and 2. Placing in log order
        // keeps the sort stable.
        std::vector<std::size_t> next(static_cast<std::size_t>(lastCard) + 2, 0);
        for (const ReplayStep& step : log)
            ++next[static_cast<std::size_t>(step.card) + 1];
        for (std::size_t i = 1; i < next.size(); ++i)
            next[i] += next[i - 1];
        steps.resize(log.size());
        for (const ReplayStep& step : log)
            steps[next[static_cast<std::size_t>(step.card)]++] = step;
    }
    // Each run of one card's steps is sorted by time only when it is out of order; the stable sort
    // keeps log order for equal times.
    for (std::size_t begin = 0; begin < steps.size();) {
        std::size_t end = begin + 1;
        while (end < steps.size() && steps[end].card == steps[begin].card)
            ++end;
        if (!std::is_sorted(steps.begin() + begin, steps.begin() + end, byTime))
            std::stable_sort(steps.begin() + begin, steps.begin() + end, byTime);
        begin = end;
    }
    return steps;
}

// The program fuzzes the intervals; a replay gives the same dates, as the fuzz is seeded.
FsrsParameters withFuzz(FsrsParameters parameters) {
    // Fuzz is forced on; the seed from fuzzSeed() makes it repeatable, so a replay gives the same
    // dates.
    parameters.fuzz = true;
    return parameters;
}

} // namespace

QString databasePath(const QString& dataFolder) {
    return QDir(dataFolder).filePath(QString::fromLatin1(DatabaseFileName));
}

// Local time. An hour before DayStartHour belongs to the previous date. For example, 02:30 on the
// 10th gives 04:00 on the 9th, and 09:00 on the 10th gives 04:00 on the 10th.
qint64 learningDayStart(qint64 ms) {
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms);
    QDate day = local.date();
    if (local.time().hour() < DayStartHour)
        day = day.addDays(-1);
    return QDateTime(day, QTime(DayStartHour, 0)).toMSecsSinceEpoch();
}

// Adds one calendar date, not 24 hours, so a day that is 23 or 25 hours long at a clock change
// still ends at 04:00.
qint64 nextLearningDayStart(qint64 ms) {
    const QDate day = QDateTime::fromMSecsSinceEpoch(learningDayStart(ms)).date().addDays(1);
    return QDateTime(day, QTime(DayStartHour, 0)).toMSecsSinceEpoch();
}

// Only NFC and trimming. Case and inner blanks are kept, so "Ház" and "ház" are keys of different
// cards.
QString cardKey(const QString& text) {
    return text.normalized(QString::NormalizationForm_C).trimmed();
}

ReviewDbError::ReviewDbError(Fault fault, const QString& detail)
    : std::runtime_error(detail.toStdString())
    , fault_(fault)
    , detail_(detail) {}

// NotADatabase and Other share the general text with the detail. Every text tells the learner that
// the drill goes on but answers are not being recorded now.
QString ReviewDbError::message() const {
    switch (fault_) {
    case Fault::Busy:
        return QStringLiteral("Az ismétlési naplót (Vemba.db) egy másik program foglalja. "
                              "A kikérdezés folytatódik, de a válaszokat most nem jegyzem fel.");
    case Fault::Full:
        return QStringLiteral("Az ismétlési naplót (Vemba.db) nem lehet írni, mert megtelt a "
                              "lemez. A kikérdezés folytatódik, de a válaszokat most nem "
                              "jegyzem fel.");
    case Fault::ReadOnly:
        return QStringLiteral("Az ismétlési naplót (Vemba.db) nem lehet írni (%1). A kikérdezés "
                              "folytatódik, de a válaszokat most nem jegyzem fel.")
            .arg(detail_);
    case Fault::NotADatabase:
    case Fault::Other:
        break;
    }
    return QStringLiteral("Az ismétlési napló (Vemba.db) hibát jelzett (%1). A kikérdezés "
                          "folytatódik, de a válaszokat most nem jegyzem fel.")
        .arg(detail_);
}

// The constructor can throw ReviewDbError from openOrReplace(). The scheduler always runs with
// fuzz on.
ReviewDb::ReviewDb(const QString& path, FsrsParameters parameters)
    : path_(path)
    , scheduler_(withFuzz(parameters)) {
    openOrReplace();
}

ReviewDb::~ReviewDb() = default;

// States already stored keep the values the old parameters gave them until replay() recomputes
// them.
void ReviewDb::setParameters(const FsrsParameters& parameters) {
    scheduler_ = Fsrs(withFuzz(parameters));
}

// Never returns. A ReviewDbError is thrown again as it is, a sqlite::Error is classed by its code,
// and anything else becomes Other.
void ReviewDb::rethrow(const std::exception& error) const {
    if (const auto* own = dynamic_cast<const ReviewDbError*>(&error))
        throw *own;
    if (const auto* failure = dynamic_cast<const sqlite::Error*>(&error))
        throw ReviewDbError(faultOf(failure->code()), QString::fromUtf8(failure->what()));
    throw ReviewDbError(Fault::Other, QString::fromLocal8Bit(error.what()));
}

// A file that SQLite does not take for a database is moved aside with whatever journal it
// has, so that the fresh database starts clean; the learner is told once.
void ReviewDb::openOrReplace() {
    // Only a NotADatabase failure falls through to the replacement below; any other failure is
    // thrown.
    try {
        open();
        return;
    } catch (const sqlite::Error& error) {
        if (faultOf(error.code()) != Fault::NotADatabase)
            rethrow(error);
    } catch (const std::exception& error) {
        rethrow(error);
    }
    // The connection is closed so the damaged file can be renamed.
    db_.reset();
    const QString stamp = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    QString aside = path_ + QStringLiteral(".hibas-") + stamp;
    // The first free name of the form path.hibas-DATE, then path.hibas-DATE-2, -3 and so on, so an
    // earlier damaged file is never overwritten.
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = path_ + QStringLiteral(".hibas-") + stamp + QLatin1Char('-') + QString::number(n);
    if (!QFile::rename(path_, aside))
        throw ReviewDbError(
            Fault::ReadOnly,
            QStringLiteral("a sérült %1 nem nevezhető át").arg(QFileInfo(path_).fileName()));
    // The -wal and -shm files are moved along with the database, or deleted when they cannot be
    // moved, so the new database does not open the old file's journal.
    for (const char* suffix : {"-wal", "-shm"}) {
        const QString journal = path_ + QLatin1String(suffix);
        if (QFileInfo::exists(journal) && !QFile::rename(journal, aside + QLatin1String(suffix)))
            QFile::remove(journal);
    }
    try {
        open();
    } catch (const std::exception& error) {
        rethrow(error);
    }
    // Set only after the fresh database has opened; a failed open has already thrown.
    notice_ = QStringLiteral("Az ismétlési napló (Vemba.db) sérült volt, ezért félretettem "
                             "%1 néven, és újat kezdtem.")
                  .arg(QFileInfo(aside).fileName());
}

void ReviewDb::open() {
    db_ = std::make_unique<sqlite::Database>(path_, true);
    // While another connection holds a lock, SQLite waits up to BusyTimeoutMs before reporting
    // Busy.
    db_->setBusyTimeout(BusyTimeoutMs);
    // Before the journal mode: a new file's switch to WAL then waits for the disk only once.
    db_->exec("PRAGMA synchronous=NORMAL");
    // The journal mode is kept in the file; asking again costs nothing once it is WAL.
    {
        sqlite::Statement mode(*db_, "PRAGMA journal_mode=WAL");
        mode.step();
    }
    // Foreign keys are a setting of each connection, so every open turns them on again.
    db_->exec("PRAGMA foreign_keys=ON");
    migrate();
}

void ReviewDb::migrate() {
    {
        // A database already at the current version needs no write lock.
        sqlite::Statement exists(*db_,
                                 "SELECT count(*) FROM sqlite_master WHERE name='schema_version'");
        exists.step();
        // A missing table, or a version other than the current one, goes on to the locked path
        // below.
        if (exists.int64(0) == 1) {
            sqlite::Statement version(*db_, "SELECT max(version) FROM schema_version");
            if (version.step() && version.int64(0) == SchemaVersion)
                return;
        }
    }
    // The version is read again under the transaction, so when two programs open the same file at
    // once, only one of them applies each migration.
    sqlite::Transaction transaction(*db_);
    db_->exec("CREATE TABLE IF NOT EXISTS schema_version(version INTEGER NOT NULL)");
    qint64 version = 0;
    {
        sqlite::Statement current(*db_, "SELECT coalesce(max(version), 0) FROM schema_version");
        current.step();
        version = current.int64(0);
    }
    // A file from a newer schema is refused rather than written with older rules.
    if (version > SchemaVersion)
        throw ReviewDbError(
            Fault::Other,
            QStringLiteral("a Vemba.db egy újabb Vemba változaté (%1. séma)").arg(version));
    // Each missing migration runs and records its version inside the one transaction. A new file
    // goes from version 0 to 1 by running Migration1.
    for (; version < SchemaVersion; ++version) {
        db_->exec(Migrations[version]);
        sqlite::Statement mark(*db_, "INSERT INTO schema_version(version) VALUES(?)");
        mark.bind(1, version + 1).run();
    }
    transaction.commit();
}

// Inserting with DO NOTHING and then selecting returns the existing id for a known path and a new
// id for a new path.
qint64 ReviewDb::testId(const QString& path) {
    sqlite::Statement insert(*db_,
                             "INSERT INTO tests(path) VALUES(?) ON CONFLICT(path) DO NOTHING");
    insert.bind(1, path).run();
    sqlite::Statement select(*db_, "SELECT id FROM tests WHERE path=?");
    select.bind(1, path);
    select.step();
    return select.int64(0);
}

// Keys are NFC-trimmed. An existing card gets the texts as now written. With test 0, NULL is
// bound, so coalesce keeps the card's earlier test_id.
qint64 ReviewDb::cardId(const Answer& answer, qint64 test) {
    const QString questionKey = cardKey(answer.question);
    const QString answerKey = cardKey(answer.answer);
    const int direction = static_cast<int>(answer.direction);
    sqlite::Statement upsert(
        *db_, "INSERT INTO cards(question_key, answer_key, direction, question, answer, test_id) "
              "VALUES(?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT(question_key, answer_key, direction) "
              "DO UPDATE SET question=?4, answer=?5, test_id=coalesce(?6, test_id)");
    upsert.bind(1, questionKey).bind(2, answerKey).bind(3, direction);
    upsert.bind(4, answer.question).bind(5, answer.answer);
    if (test != 0)
        upsert.bind(6, test);
    else
        upsert.bindNull(6);
    upsert.run();
    sqlite::Statement select(
        *db_, "SELECT id FROM cards WHERE question_key=? AND answer_key=? AND direction=?");
    select.bind(1, questionKey).bind(2, answerKey).bind(3, direction);
    select.step();
    return select.int64(0);
}

// A card with no row returns a default FsrsCard, which is New.
FsrsCard ReviewDb::cardState(qint64 card) {
    sqlite::Statement select(
        *db_, "SELECT state, stability, difficulty, due, last_review, scheduled_days, reps, "
              "lapses FROM cards WHERE id=?");
    select.bind(1, card);
    FsrsCard state;
    if (!select.step())
        return state;
    state.state = static_cast<CardState>(select.int32(0));
    state.stability = select.real(1);
    state.difficulty = select.real(2);
    state.dueMs = select.isNull(3) ? 0 : select.int64(3);
    state.lastReviewMs = select.isNull(4) ? 0 : select.int64(4);
    state.scheduledDays = select.int32(5);
    state.reps = select.int32(6);
    state.lapses = select.int32(7);
    return state;
}

const char* const ReviewDb::StoreStateSql =
    "UPDATE cards SET state=?, stability=?, difficulty=?, due=?, last_review=?, "
    "scheduled_days=?, reps=?, lapses=? WHERE id=?";

void ReviewDb::storeState(qint64 card, const FsrsCard& state) {
    sqlite::Statement update(*db_, StoreStateSql);
    storeState(update, card, state);
}

// run() leaves the statement reset for the next card.
void ReviewDb::storeState(sqlite::Statement& update, qint64 card, const FsrsCard& state) {
    update.bind(1, static_cast<int>(state.state)).bind(2, state.stability);
    update.bind(3, state.difficulty);
    if (state.state == CardState::New) {
        update.bindNull(4).bindNull(5);
    } else {
        update.bind(4, state.dueMs).bind(5, state.lastReviewMs);
    }
    update.bind(6, state.scheduledDays).bind(7, state.reps).bind(8, state.lapses).bind(9, card);
    update.run();
}

// The card id is multiplied by a constant and XORed with the time. The same card and time always
// give the same seed, so replayCard() and replayedStates() fuzz as record() did.
quint64 ReviewDb::fuzzSeed(qint64 card, qint64 timeMs) const {
    return static_cast<quint64>(card) * 0x9e3779b97f4a7c15ULL ^ static_cast<quint64>(timeMs);
}

// One transaction: the test and card rows are ensured, the review is logged, and the state is
// updated when the review reschedules. The return value tells whether it rescheduled.
bool ReviewDb::record(const Answer& answer) {
    try {
        sqlite::Transaction transaction(*db_);
        const qint64 test = answer.testFile.isEmpty() ? 0 : testId(answer.testFile);
        const qint64 card = cardId(answer, test);
        const FsrsCard before = cardState(card);
        const qint64 time = answer.answeredAtMs;
        bool reschedule = true;
        bool outOfOrder = false;
        // A card never reviewed always reschedules. Otherwise, an answer in the same learning day
        // as the last review is only logged, with rescheduled=0. For example, a last review at
        // 10:00 and an answer at 22:00 leave the state as it is, while an answer at 05:00 the next
        // day reschedules.
        if (before.lastReviewMs != 0) {
            outOfOrder = time < before.lastReviewMs;
            if (!outOfOrder) {
                reschedule = learningDayStart(time) != learningDayStart(before.lastReviewMs);
            } else {
                // An answer older than the card's last one (a clock set back, or answers
                // recorded late): the day rule is checked against every rescheduling review.
                sqlite::Statement sameDay(
                    *db_, "SELECT count(*) FROM reviews WHERE card_id=? AND rescheduled=1 "
                          "AND time>=? AND time<?");
                // Reschedules only when no rescheduling review of this card falls inside the
                // answer's own learning day, [learningDayStart, nextLearningDayStart).
                sameDay.bind(1, card).bind(2, learningDayStart(time));
                sameDay.bind(3, nextLearningDayStart(time));
                sameDay.step();
                reschedule = sameDay.int64(0) == 0;
            }
        }
        sqlite::Statement insert(
            *db_, "INSERT INTO reviews(card_id, time, rating, state, duration, mode, override, "
                  "rescheduled) VALUES(?, ?, ?, ?, ?, ?, ?, ?)");
        insert.bind(1, card).bind(2, time).bind(3, static_cast<int>(answer.rating));
        insert.bind(4, static_cast<int>(before.state));
        // A shown time later than the answer time gives a duration of 0, not a negative one.
        insert.bind(5, std::max<qint64>(0, answer.answeredAtMs - answer.shownAtMs));
        insert.bind(6, answer.mode.isEmpty() ? QStringLiteral("card") : answer.mode);
        insert.bind(7, answer.override ? 1 : 0).bind(8, reschedule ? 1 : 0);
        insert.run();
        if (reschedule) {
            // The review is inserted before this point, so replayCard() already sees it in its
            // place among the card's reviews.
            const FsrsCard after =
                outOfOrder ? replayCard(card)
                           : scheduler_.next(before, time, answer.rating, fuzzSeed(card, time));
            storeState(card, after);
        }
        transaction.commit();
        return reschedule;
    } catch (const std::exception& error) {
        rethrow(error);
    }
}

// Starts from a New card and applies every rescheduling review in time order, with ties broken by
// insertion id.
FsrsCard ReviewDb::replayCard(qint64 card) {
    sqlite::Statement select(*db_, "SELECT time, rating FROM reviews WHERE card_id=? AND "
                                   "rescheduled=1 ORDER BY time, id");
    select.bind(1, card);
    FsrsCard state;
    while (select.step()) {
        const qint64 time = select.int64(0);
        state = scheduler_.next(state, time, static_cast<Rating>(select.int32(1)),
                                fuzzSeed(card, time));
    }
    return state;
}

std::vector<std::pair<qint64, FsrsCard>> ReviewDb::replayedStates() {
    try {
        std::vector<ReplayStep> log;
        qint64 lastCard = 0;
        {
            // Reserves space for every row, including unrescheduled ones. lastCard is 0 when the
            // log is empty, because max() is then NULL.
            sqlite::Statement count(*db_, "SELECT count(*), max(card_id) FROM reviews");
            count.step();
            log.reserve(static_cast<std::size_t>(count.int64(0)));
            lastCard = count.isNull(1) ? 0 : count.int64(1);
        }
        // The table in its own order, the order the answers were appended: one pass, no index.
        sqlite::Statement select(
            *db_, "SELECT card_id, time, rating FROM reviews WHERE rescheduled=1 ORDER BY id");
        while (select.step())
            log.push_back({select.int64(0), select.int64(1), select.int32(2)});
        const std::vector<ReplayStep> steps = byCard(log, lastCard);
        // The unsorted copy is released before the replay.
        log = std::vector<ReplayStep>();

        // Where each card's reviews begin; the cards are independent, so long logs are shared
        // out between threads.
        std::vector<std::size_t> starts;
        // Marks the first index of each card's run in the sorted steps.
        for (std::size_t i = 0; i < steps.size(); ++i)
            if (i == 0 || steps[i].card != steps[i - 1].card)
                starts.push_back(i);
        std::vector<std::pair<qint64, FsrsCard>> states(starts.size());
        // Each call writes only states[from..to) and uses the scheduler only through const next(),
        // so threads working on separate ranges need no lock.
        auto replayCards = [&](std::size_t from, std::size_t to) {
            for (std::size_t c = from; c < to; ++c) {
                const std::size_t end = c + 1 < starts.size() ? starts[c + 1] : steps.size();
                FsrsCard state;
                for (std::size_t i = starts[c]; i < end; ++i) {
                    const ReplayStep& step = steps[i];
                    state = scheduler_.next(state, step.time, static_cast<Rating>(step.rating),
                                            fuzzSeed(step.card, step.time));
                }
                states[c] = {steps[starts[c]].card, state};
            }
        };
        const std::size_t threads =
            steps.size() < ParallelReplaySteps
                ? 1
                : std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, MaxReplayThreads);
        std::vector<std::thread> helpers;
        // Card ranges are split in proportion. With 10 cards and 3 threads, the main thread takes
        // 0–3 and the helpers take 3–6 and 6–10.
        for (std::size_t t = 1; t < threads; ++t)
            helpers.emplace_back(replayCards, starts.size() * t / threads,
                                 starts.size() * (t + 1) / threads);
        replayCards(0, starts.size() / threads);
        for (std::thread& helper : helpers)
            helper.join();
        return states;
    } catch (const std::exception& error) {
        rethrow(error);
    }
}

// Every card is reset to New first, then given its replayed state, so a card with no rescheduling
// review ends up New. The whole rebuild is one transaction.
void ReviewDb::replay() {
    try {
        sqlite::Transaction transaction(*db_);
        const auto states = replayedStates();
        db_->exec("UPDATE cards SET state=0, stability=0, difficulty=0, due=NULL, "
                  "last_review=NULL, scheduled_days=0, reps=0, lapses=0");
        sqlite::Statement update(*db_, StoreStateSql);
        for (const auto& [card, state] : states)
            storeState(update, card, state);
        transaction.commit();
    } catch (const std::exception& error) {
        rethrow(error);
    }
}

qint64 ReviewDb::dueCount(qint64 nowMs) {
    try {
        // Counts cards due before the next learning day starts, that is, everything due by the end
        // of today's learning day.
        sqlite::Statement count(*db_, "SELECT count(*) FROM cards WHERE due<?");
        count.bind(1, nextLearningDayStart(nowMs));
        count.step();
        return count.int64(0);
    } catch (const std::exception& error) {
        rethrow(error);
    }
}

std::vector<Card> ReviewDb::dueCards(qint64 nowMs, const QStringList& testPaths) {
    try {
        const QString sql = QStringLiteral("SELECT %1 FROM cards c LEFT JOIN tests t ON "
                                           "t.id=c.test_id WHERE c.due<? ORDER BY c.due, c.id")
                                .arg(QLatin1String(CardColumns));
        sqlite::Statement select(*db_, sql.toUtf8().constData());
        select.bind(1, nextLearningDayStart(nowMs));
        std::vector<Card> due;
        while (select.step()) {
            Card card = cardFrom(select);
            // An empty list selects every test. A card without a test has an empty path, so it
            // matches only an empty entry.
            if (testPaths.isEmpty() || testPaths.contains(card.testPath))
                due.push_back(std::move(card));
        }
        return due;
    } catch (const std::exception& error) {
        rethrow(error);
    }
}

std::vector<Card> ReviewDb::cards() {
    try {
        const QString sql =
            QStringLiteral("SELECT %1 FROM cards c LEFT JOIN tests t ON t.id=c.test_id "
                           "ORDER BY c.id")
                .arg(QLatin1String(CardColumns));
        sqlite::Statement select(*db_, sql.toUtf8().constData());
        std::vector<Card> all;
        while (select.step())
            all.push_back(cardFrom(select));
        return all;
    } catch (const std::exception& error) {
        rethrow(error);
    }
}

// Looks the card up by the same NFC-trimmed keys that record() stores.
std::optional<Card> ReviewDb::findCard(const QString& question, const QString& answer,
                                       Direction direction) {
    try {
        const QString sql = QStringLiteral("SELECT %1 FROM cards c LEFT JOIN tests t ON "
                                           "t.id=c.test_id WHERE c.question_key=? AND "
                                           "c.answer_key=? AND c.direction=?")
                                .arg(QLatin1String(CardColumns));
        sqlite::Statement select(*db_, sql.toUtf8().constData());
        select.bind(1, cardKey(question)).bind(2, cardKey(answer));
        select.bind(3, static_cast<int>(direction));
        if (!select.step())
            return std::nullopt;
        return cardFrom(select);
    } catch (const std::exception& error) {
        rethrow(error);
    }
}

// Reviews are visited in time order, with ties broken by id, including those that did not
// reschedule.
void ReviewDb::forEachReview(const std::function<void(const Review&)>& visit) {
    try {
        sqlite::Statement select(*db_, "SELECT id, card_id, time, rating, state, duration, mode, "
                                       "override, rescheduled FROM reviews ORDER BY time, id");
        while (select.step()) {
            Review review;
            review.id = select.int64(0);
            review.cardId = select.int64(1);
            review.timeMs = select.int64(2);
            review.rating = select.int32(3);
            review.state = select.int32(4);
            review.durationMs = select.int64(5);
            review.mode = select.text(6);
            review.override = select.int32(7) != 0;
            review.rescheduled = select.int32(8) != 0;
            visit(review);
        }
    } catch (const std::exception& error) {
        rethrow(error);
    }
}

int ReviewDb::carryOver(const std::vector<PairChange>& changes) {
    try {
        sqlite::Transaction transaction(*db_);
        // OR IGNORE: when a card with the new keys already exists, the uniqueness rule would be
        // broken, so the old card stays where it is and is not counted.
        sqlite::Statement move(
            *db_, "UPDATE OR IGNORE cards SET question_key=?1, answer_key=?2, question=?3, "
                  "answer=?4 WHERE question_key=?5 AND answer_key=?6 AND direction=?7");
        int moved = 0;
        for (const PairChange& change : changes) {
            struct Side {
                const QString &oldQuestion, &oldAnswer, &newQuestion, &newAnswer;
                Direction direction;
            };
            // The AskFirst card is keyed by first as question, and the AskSecond card by the
            // reversed pair, so both directions follow the edit.
            const Side sides[] = {
                {change.oldFirst, change.oldSecond, change.newFirst, change.newSecond,
                 Direction::AskFirst},
                {change.oldSecond, change.oldFirst, change.newSecond, change.newFirst,
                 Direction::AskSecond},
            };
            for (const Side& side : sides) {
                // A side whose keys do not change after normalisation is skipped, even if its
                // written text changed.
                if (cardKey(side.oldQuestion) == cardKey(side.newQuestion) &&
                    cardKey(side.oldAnswer) == cardKey(side.newAnswer))
                    continue;
                move.bind(1, cardKey(side.newQuestion)).bind(2, cardKey(side.newAnswer));
                move.bind(3, side.newQuestion).bind(4, side.newAnswer);
                move.bind(5, cardKey(side.oldQuestion)).bind(6, cardKey(side.oldAnswer));
                move.bind(7, static_cast<int>(side.direction));
                move.run();
                // changes() gives the rows the last UPDATE touched: 0 or 1 here, since the keys
                // and direction are unique.
                moved += db_->changes();
            }
        }
        transaction.commit();
        return moved;
    } catch (const std::exception& error) {
        rethrow(error);
    }
}

std::vector<TestStats> ReviewDb::stats(qint64 nowMs) {
    try {
        std::vector<TestStats> result;
        std::unordered_map<qint64, std::size_t> byTest; // test id (0: none) -> index
        auto entry = [&](qint64 test, const QString& path) -> TestStats& {
            auto found = byTest.find(test);
            if (found == byTest.end()) {
                found = byTest.emplace(test, result.size()).first;
                result.push_back(TestStats{});
                result.back().path = path;
            }
            return result[found->second];
        };
        // Groups by test, state, whether scheduled_days is at least 21, and whether the card is
        // due by the end of the learning day. A Review card with 21 days or more counts as mature,
        // any other as young.
        sqlite::Statement counts(
            *db_, "SELECT coalesce(c.test_id, 0), t.path, c.state, c.scheduled_days, "
                  "c.due IS NOT NULL AND c.due<?, count(*) FROM cards c LEFT JOIN tests t ON "
                  "t.id=c.test_id GROUP BY 1, 3, c.scheduled_days>=21, 5");
        counts.bind(1, nextLearningDayStart(nowMs));
        while (counts.step()) {
            TestStats& stats =
                entry(counts.int64(0), counts.isNull(1) ? QString() : counts.text(1));
            const int n = counts.int32(5);
            switch (static_cast<CardState>(counts.int32(2))) {
            case CardState::New:
                stats.newCards += n;
                break;
            case CardState::Learning:
            case CardState::Relearning:
                stats.learning += n;
                break;
            case CardState::Review:
                (counts.int32(3) >= 21 ? stats.mature : stats.young) += n;
                break;
            }
            if (counts.int32(4) != 0)
                stats.dueToday += n;
        }
        // True retention: of the reviews the scheduler saw of cards in the review state.
        sqlite::Statement recent(
            *db_, "SELECT coalesce(c.test_id, 0), t.path, sum(r.rating>1), count(*) FROM "
                  "reviews r JOIN cards c ON c.id=r.card_id LEFT JOIN tests t ON t.id=c.test_id "
                  "WHERE r.time>=? AND r.state=2 AND r.rescheduled=1 GROUP BY 1");
        // A review counts as recalled when its rating is above 1. Only rescheduling reviews from
        // the last 30 days, of cards that were in the Review state, are counted.
        recent.bind(1, nowMs - 30 * MsPerDay);
        while (recent.step()) {
            TestStats& stats =
                entry(recent.int64(0), recent.isNull(1) ? QString() : recent.text(1));
            stats.recalled += recent.int32(2);
            stats.reviewed += recent.int32(3);
        }
        // A card without a test has an empty path, which sorts first.
        std::sort(result.begin(), result.end(),
                  [](const TestStats& a, const TestStats& b) { return a.path < b.path; });
        return result;
    } catch (const std::exception& error) {
        rethrow(error);
    }
}

bool ReviewDb::integrityOk() {
    try {
        sqlite::Statement check(*db_, "PRAGMA integrity_check");
        return check.step() && check.text(0) == QLatin1String("ok");
    } catch (const std::exception& error) {
        rethrow(error);
    }
}

} // namespace review
