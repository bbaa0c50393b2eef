/*
 * Checks that a test's language choice survives a save and load in both stores: the in-memory one
 * and the SQLite one kept in the review database. A shared roundTrip runs the same sequence
 * against either store. The SQLite tests then reopen the file, inspect the tests table directly,
 * and check that the store connects lazily and retries after a failure.
 */
#include "speech/TestLanguages.h"

#include "platform/Error.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

using speech::TestLanguage;

// NULL (not set) and "" ("Nincs") must come back apart.
const TestLanguage Chosen{QStringLiteral("hu"), QStringLiteral(""), QStringLiteral("user")};
// language1 here is std::nullopt while Chosen's language2 is an empty string, so between them both
// sides of the NULL-versus-empty distinction are exercised.
const TestLanguage Guessed{std::nullopt, QStringLiteral("en"), QStringLiteral("guess")};

// The order matters: the first load must find nothing, a second save to the same path must replace
// the row rather than add one, and an unrelated path stays unknown.
void roundTrip(speech::TestLanguages& store) {
    const QString path = QStringLiteral("/tests/szavak.ask");
    EXPECT_EQ(store.load(path), std::nullopt);
    store.save(path, Guessed);
    EXPECT_EQ(store.load(path), Guessed);
    store.save(path, Chosen); // replaces the row
    const std::optional<TestLanguage> back = store.load(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, Chosen);
    // Checked apart from the equality above: language2 must be present and empty, not absent.
    ASSERT_TRUE(back->language2);
    EXPECT_TRUE(back->language2->isEmpty());
    EXPECT_EQ(store.load(QStringLiteral("/tests/other.ask")), std::nullopt);
}

TEST(TestLanguages, MemoryStoreKeepsNotSetApartFromNincs) {
    speech::MemoryTestLanguages store;
    roundTrip(store);
}

TEST(TestLanguages, DatabaseKeepsThemAcrossConnections) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Vemba.db"));
    {
        speech::SqliteTestLanguages store(file);
        roundTrip(store);
        // An accented path with a space checks that non-ASCII keys are stored and matched exactly.
        store.save(QStringLiteral("/tests/ékezet ő.ask"), Guessed);
    }
    // The first store was destroyed at the closing brace, so this second connection sees only what
    // reached the file.
    speech::SqliteTestLanguages again(file);
    EXPECT_EQ(again.load(QStringLiteral("/tests/szavak.ask")), Chosen);
    EXPECT_EQ(again.load(QStringLiteral("/tests/ékezet ő.ask")), Guessed);

    // The table is the review database's "tests", one row per path.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "SELECT count(*), sum(language1 IS NULL), "
                                 "group_concat(language_source) FROM tests",
                                 -1, &statement, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    // Two paths were saved. Only the accented one holds Guessed, whose language1 is NULL;
    // szavak.ask ended with Chosen.
    EXPECT_EQ(sqlite3_column_int(statement, 0), 2);
    EXPECT_EQ(sqlite3_column_int(statement, 1), 1);
    sqlite3_finalize(statement);
    char* journal = nullptr;
    sqlite3_exec(
        db, "PRAGMA journal_mode",
        [](void* out, int, char** values, char**) {
            *static_cast<char**>(out) = sqlite3_mprintf("%s", values[0]);
            return 0;
        },
        &journal, nullptr);
    EXPECT_STREQ(journal, "wal");
    sqlite3_free(journal);
    sqlite3_close(db);
}

TEST(TestLanguages, DatabaseOpensOnlyWhenUsedAndReportsWhyItCannot) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("missing/folder/Vemba.db"));
    int asked = 0;
    // The constructor takes a function that yields the path; asked counts its calls, showing that
    // the path is not fetched until the first load or save.
    speech::SqliteTestLanguages store([&] {
        ++asked;
        return file;
    });
    EXPECT_EQ(asked, 0);
    EXPECT_THROW(store.load(QStringLiteral("/a.ask")), VembaError);
    EXPECT_THROW(store.save(QStringLiteral("/a.ask"), Guessed), VembaError);
    // Tried again each time: the folder may be there later.
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("missing/folder"))));
    store.save(QStringLiteral("/a.ask"), Guessed);
    EXPECT_EQ(store.load(QStringLiteral("/a.ask")), Guessed);
    // Three calls, one per connection attempt: the failed load, the failed save and the successful
    // save. The final load reuses the open connection.
    EXPECT_EQ(asked, 3);
}

} // namespace
