/*
 * Wraps a SQLite connection, its prepared statements and its transactions as owning objects. Each
 * frees its handle when destroyed and turns a failing result code into a thrown Error. Statements
 * and transactions keep a reference to their Database and report through its fail(), so the
 * Database must outlive them.
 */
#include "review/Sqlite.h"

#include <QFile>
#include <sqlite3.h>

namespace sqlite {

Error::Error(int code, const std::string& message)
    : std::runtime_error(message)
    , code_(code & 0xff) {}

Database::Database(const QString& path, bool create) {
    const int flags =
        SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite can hand back a handle even when opening fails. Its message is the more specific
        // one, and the handle must still be closed.
        const std::string message = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        sqlite3_close(db_);
        db_ = nullptr;
        throw Error(rc, message);
    }
    // With extended codes off, results and messages carry primary codes.
    sqlite3_extended_result_codes(db_, 0);
}

Database::~Database() {
    // close_v2 accepts a null handle and, while statements are still unfinalized, defers the close
    // until they are.
    sqlite3_close_v2(db_);
}

void Database::fail(int code) const {
    throw Error(code, sqlite3_errmsg(db_));
}

void Database::exec(const char* sql) {
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        fail(rc);
}

void Database::setBusyTimeout(int ms) {
    sqlite3_busy_timeout(db_, ms);
}

qint64 Database::lastInsertRowId() const {
    return sqlite3_last_insert_rowid(db_);
}

int Database::changes() const {
    return sqlite3_changes(db_);
}

Statement::Statement(Database& db, const char* sql)
    : db_(db) {
    const int rc = sqlite3_prepare_v2(db.handle(), sql, -1, &stmt_, nullptr);
    if (rc != SQLITE_OK)
        db.fail(rc);
}

Statement::~Statement() {
    sqlite3_finalize(stmt_);
}

Statement& Statement::bind(int index, qint64 value) {
    sqlite3_bind_int64(stmt_, index, value);
    return *this;
}

Statement& Statement::bind(int index, double value) {
    sqlite3_bind_double(stmt_, index, value);
    return *this;
}

Statement& Statement::bind(int index, const QString& value) {
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed since utf8 is freed when this
    // returns.
    sqlite3_bind_text(stmt_, index, utf8.constData(), static_cast<int>(utf8.size()),
                      SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::bindNull(int index) {
    sqlite3_bind_null(stmt_, index);
    return *this;
}

bool Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Resetting after a failed step yields the statement's error code, used unless it is
    // SQLITE_OK. The reset also leaves the statement ready to run again.
    const int code = sqlite3_reset(stmt_);
    db_.fail(code != SQLITE_OK ? code : rc);
}

void Statement::run() {
    while (step()) {
    }
    // Clears the bindings as well, so a reused statement starts with every parameter NULL.
    reset();
}

void Statement::reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

qint64 Statement::int64(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

double Statement::real(int column) const {
    return sqlite3_column_double(stmt_, column);
}

QString Statement::text(int column) const {
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    // The byte count is taken after the text, so it matches the UTF-8 form. A NULL column gives an
    // empty string.
    return QString::fromUtf8(data, sqlite3_column_bytes(stmt_, column));
}

bool Statement::isNull(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

Transaction::Transaction(Database& db, bool immediate)
    : db_(db) {
    db_.exec(immediate ? "BEGIN IMMEDIATE" : "BEGIN");
}

Transaction::~Transaction() {
    // The result is ignored, since a destructor must not throw.
    if (open_)
        sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit() {
    db_.exec("COMMIT");
    // Cleared only after COMMIT succeeds, so a failed commit is still rolled back by the
    // destructor.
    open_ = false;
}

} // namespace sqlite
