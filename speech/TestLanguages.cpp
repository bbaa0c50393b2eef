/*
 * Keeps each test's two side languages and their source under the test's path, either in memory or
 * in the review database's tests table. The database is opened on the first load or save, from the
 * file the callback names at that moment. Open and SQLite errors leave as VembaError, with
 * "Vemba.db: " before the message.
 */
#include "speech/TestLanguages.h"

#include "platform/Error.h"
#include "platform/TableText.h"
#include "review/ReviewDb.h"
#include "review/Sqlite.h"

namespace speech {

std::optional<TestLanguage> MemoryTestLanguages::load(const QString& path) {
    const auto found = rows_.constFind(path);
    if (found == rows_.constEnd())
        return std::nullopt;
    return *found;
}

void MemoryTestLanguages::save(const QString& path, const TestLanguage& languages) {
    rows_.insert(path, languages);
    // Counts every save, including one that rewrites an equal value.
    ++saves_;
}

namespace {

std::optional<QString> column(const sqlite::Statement& statement, int index) {
    // NULL becomes nullopt, which keeps an unknown language apart from an empty string.
    if (statement.isNull(index))
        return std::nullopt;
    return statement.text(index);
}

void bind(sqlite::Statement& statement, int index, const std::optional<QString>& text) {
    if (text)
        statement.bind(index, *text);
    else
        statement.bindNull(index);
}

[[noreturn]] void failWith(const QString& reason) {
    throw VembaError(toTableText(QStringLiteral("Vemba.db: ") + reason));
}

} // namespace

SqliteTestLanguages::SqliteTestLanguages(std::function<QString()> databaseFile)
    : databaseFile_(std::move(databaseFile)) {}

SqliteTestLanguages::~SqliteTestLanguages() = default;

review::ReviewDb& SqliteTestLanguages::open() {
    // db_ is set only when construction succeeds, so after a failure the next call tries again,
    // asking the callback for the file anew.
    if (!db_) {
        try {
            db_ = std::make_unique<review::ReviewDb>(databaseFile_());
        } catch (const review::ReviewDbError& error) {
            failWith(error.message());
        }
    }
    return *db_;
}

std::optional<TestLanguage> SqliteTestLanguages::load(const QString& path) {
    review::ReviewDb& db = open();
    try {
        sqlite::Statement select(
            db.database(), "SELECT language1, language2, language_source FROM tests WHERE path=?");
        select.bind(1, path);
        if (!select.step())
            return std::nullopt;
        // A NULL source reads as an empty string.
        return TestLanguage{column(select, 0), column(select, 1),
                            column(select, 2).value_or(QString())};
    } catch (const sqlite::Error& error) {
        failWith(QString::fromUtf8(error.what()));
    }
}

void SqliteTestLanguages::save(const QString& path, const TestLanguage& languages) {
    review::ReviewDb& db = open();
    try {
        // Inserts a row for a new path, or updates only the three language columns of an existing
        // one and leaves its other columns as they are. SQLite's upsert needs path to be unique in
        // tests.
        sqlite::Statement upsert(db.database(),
                                 "INSERT INTO tests(path, language1, language2, language_source) "
                                 "VALUES(?, ?, ?, ?) ON CONFLICT(path) DO UPDATE SET "
                                 "language1=excluded.language1, language2=excluded.language2, "
                                 "language_source=excluded.language_source");
        upsert.bind(1, path);
        // nullopt is stored as NULL, so load gives it back as nullopt.
        bind(upsert, 2, languages.language1);
        bind(upsert, 3, languages.language2);
        upsert.bind(4, languages.source);
        upsert.run();
    } catch (const sqlite::Error& error) {
        failWith(QString::fromUtf8(error.what()));
    }
}

} // namespace speech
