#pragma once

#include <QHash>
#include <QString>
#include <functional>
#include <optional>

struct sqlite3;

// The speech language of each side of a test, kept beside the test in the review database
// (never in the .ask file), keyed by the test's absolute path.
namespace speech {

// A side's language: std::nullopt while not set, "" when the learner chose "Nincs", else a
// code ("hu", "ru"). The source says who set them: "guess", "catalogue" or "user".
struct TestLanguage {
    std::optional<QString> language1;
    std::optional<QString> language2;
    QString source;

    friend bool operator==(const TestLanguage&, const TestLanguage&) = default;
};

class TestLanguages {
public:
    virtual ~TestLanguages() = default;
    // The stored languages of the test, or nothing when it has no row yet.
    virtual std::optional<TestLanguage> load(const QString& path) = 0;
    // Stores them, replacing what was there. Throws VembaError when the store fails.
    virtual void save(const QString& path, const TestLanguage& languages) = 0;
};

// In memory: for tests, and for a run whose database cannot be opened.
class MemoryTestLanguages final : public TestLanguages {
public:
    std::optional<TestLanguage> load(const QString& path) override;
    void save(const QString& path, const TestLanguage& languages) override;
    int saves() const { return saves_; }

private:
    QHash<QString, TestLanguage> rows_;
    int saves_ = 0;
};

// The table "tests" of the review database file: its own connection, which creates the
// table when it is missing (WAL, foreign keys on, 2 s busy time-out). The file is opened at
// the first load or save, so a program start does not wait for it; a file that cannot be
// opened throws VembaError with SQLite's reason there, and is tried again next time.
class SqliteTestLanguages final : public TestLanguages {
public:
    // The file's path is asked for when it is first opened.
    explicit SqliteTestLanguages(std::function<QString()> databaseFile);
    explicit SqliteTestLanguages(const QString& databaseFile)
        : SqliteTestLanguages([databaseFile] { return databaseFile; }) {}
    ~SqliteTestLanguages() override;
    SqliteTestLanguages(const SqliteTestLanguages&) = delete;
    SqliteTestLanguages& operator=(const SqliteTestLanguages&) = delete;

    std::optional<TestLanguage> load(const QString& path) override;
    void save(const QString& path, const TestLanguage& languages) override;

private:
    void open();
    void execute(const char* sql);
    [[noreturn]] void fail(const char* what);

    std::function<QString()> databaseFile_;
    sqlite3* db_ = nullptr;
};

// The review database's file name in the data folder.
inline constexpr const char* ReviewDatabaseName = "Vemba.db";

} // namespace speech
