#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>
#include <stdexcept>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

// A small RAII layer over SQLite: a connection, prepared statements and transactions. Every
// failure is a SqliteError carrying SQLite's primary result code, so callers can tell a busy
// database from a full disk or a file that is not a database.
namespace sqlite {

class Error : public std::runtime_error {
public:
    Error(int code, const std::string& message);
    int code() const { return code_; } // the primary result code (SQLITE_BUSY, SQLITE_FULL...)

private:
    int code_;
};

class Statement;

class Database {
public:
    // Opens (creating when allowed) the file; throws Error.
    Database(const QString& path, bool create);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void exec(const char* sql);
    void setBusyTimeout(int ms);
    qint64 lastInsertRowId() const;
    int changes() const;
    sqlite3* handle() const { return db_; }
    [[noreturn]] void fail(int code) const;

private:
    sqlite3* db_ = nullptr;
};

class Statement {
public:
    Statement(Database& db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, qint64 value);
    Statement& bind(int index, int value) { return bind(index, static_cast<qint64>(value)); }
    Statement& bind(int index, double value);
    Statement& bind(int index, const QString& value);
    Statement& bindNull(int index);
    // Steps once: true while a row is there. Throws Error on failure.
    bool step();
    // Steps through to the end, for statements that return no rows.
    void run();
    void reset();

    qint64 int64(int column) const;
    int int32(int column) const { return static_cast<int>(int64(column)); }
    double real(int column) const;
    QString text(int column) const;
    bool isNull(int column) const;

private:
    Database& db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// BEGIN IMMEDIATE at construction: the write lock is taken at once, so a busy database is
// waited for (busy timeout) before anything is read. Rolled back unless committed.
class Transaction {
public:
    explicit Transaction(Database& db, bool immediate = true);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Database& db_;
    bool open_ = true;
};

} // namespace sqlite
