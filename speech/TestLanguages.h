#pragma once

#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace review {
class ReviewDb;
}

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

// The table "tests" of the review database (review::ReviewDb), on a connection of its own,
// opened at the first load or save, so a program start does not wait for it. A database that
// cannot be opened throws VembaError with the reason there, and is tried again next time.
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
    review::ReviewDb& open();

    std::function<QString()> databaseFile_;
    std::unique_ptr<review::ReviewDb> db_;
};

} // namespace speech
