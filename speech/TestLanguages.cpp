#include "speech/TestLanguages.h"

#include "platform/Cp1250.h"
#include "platform/Error.h"

#include <QByteArray>
#include <sqlite3.h>

namespace speech {

std::optional<TestLanguage> MemoryTestLanguages::load(const QString& path) {
    const auto found = rows_.constFind(path);
    if (found == rows_.constEnd())
        return std::nullopt;
    return *found;
}

void MemoryTestLanguages::save(const QString& path, const TestLanguage& languages) {
    rows_.insert(path, languages);
    ++saves_;
}

namespace {

// The statement, finalized however the scope is left.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK)
            statement_ = nullptr;
    }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    explicit operator bool() const { return statement_ != nullptr; }
    sqlite3_stmt* get() const { return statement_; }

    void bind(int index, const std::optional<QString>& text) {
        if (!text) {
            sqlite3_bind_null(statement_, index);
            return;
        }
        const QByteArray bytes = text->toUtf8();
        sqlite3_bind_text(statement_, index, bytes.constData(), static_cast<int>(bytes.size()),
                          SQLITE_TRANSIENT);
    }

    std::optional<QString> column(int index) const {
        if (sqlite3_column_type(statement_, index) == SQLITE_NULL)
            return std::nullopt;
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, index));
        return QString::fromUtf8(text, sqlite3_column_bytes(statement_, index));
    }

private:
    sqlite3_stmt* statement_ = nullptr;
};

} // namespace

SqliteTestLanguages::SqliteTestLanguages(std::function<QString()> databaseFile)
    : databaseFile_(std::move(databaseFile)) {}

void SqliteTestLanguages::open() {
    if (db_ != nullptr)
        return;
    const QByteArray file = databaseFile_().toUtf8();
    if (sqlite3_open_v2(file.constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK)
        fail("open");
    sqlite3_busy_timeout(db_, 2000);
    execute("PRAGMA journal_mode=WAL");
    execute("PRAGMA foreign_keys=ON");
    execute("CREATE TABLE IF NOT EXISTS tests("
            "id INTEGER PRIMARY KEY, path TEXT NOT NULL UNIQUE, "
            "language1 TEXT, language2 TEXT, language_source TEXT)");
}

SqliteTestLanguages::~SqliteTestLanguages() {
    sqlite3_close(db_);
}

void SqliteTestLanguages::execute(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(sql);
}

void SqliteTestLanguages::fail(const char* what) {
    const std::string reason = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    throw VembaError(toCp1250(QStringLiteral("Vemba.db: %1 (%2)")
                                  .arg(QString::fromUtf8(reason.c_str()), QLatin1String(what))));
}

std::optional<TestLanguage> SqliteTestLanguages::load(const QString& path) {
    open();
    Statement select(db_, "SELECT language1, language2, language_source FROM tests WHERE path = ?");
    if (!select)
        fail("prepare");
    select.bind(1, path);
    if (sqlite3_step(select.get()) != SQLITE_ROW)
        return std::nullopt;
    TestLanguage row{select.column(0), select.column(1), select.column(2).value_or(QString())};
    return row;
}

void SqliteTestLanguages::save(const QString& path, const TestLanguage& languages) {
    open();
    Statement upsert(db_, "INSERT INTO tests(path, language1, language2, language_source) "
                          "VALUES(?, ?, ?, ?) ON CONFLICT(path) DO UPDATE SET "
                          "language1 = excluded.language1, language2 = excluded.language2, "
                          "language_source = excluded.language_source");
    if (!upsert)
        fail("prepare");
    upsert.bind(1, path);
    upsert.bind(2, languages.language1);
    upsert.bind(3, languages.language2);
    upsert.bind(4, languages.source);
    if (sqlite3_step(upsert.get()) != SQLITE_DONE) {
        const std::string reason = sqlite3_errmsg(db_);
        throw VembaError(toCp1250(QStringLiteral("Vemba.db: %1").arg(QString::fromUtf8(reason.c_str()))));
    }
}

} // namespace speech
