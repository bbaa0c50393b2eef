/*
 * Runs the command-line drill as a child process on a test file written from a TMemTable, feeds
 * answers through standard input, and then opens the review database to count what was recorded.
 * One case checks the printed verdicts and the stored ratings. Another runs two drills at once on
 * one database. A third kills the drill repeatedly and checks that no printed answer is missing
 * and that the database stays intact.
 */
#include "data/FieldSets.h"
#include "data/MemTable.h"
#include "review/ReviewDb.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <random>

namespace {

// A test of n pairs "qI" / "aI".
QString writePairs(const QTemporaryDir& dir, int n) {
    // Each Append, SetFieldValue and Post adds one row with question "qI" in nyelv1 and answer
    // "aI" in nyelv2, saved as pairs.ask in the temporary directory.
    TMemTable table("Tbl");
    DefineDrillFields(table);
    table.Open();
    for (int i = 0; i < n; ++i) {
        table.Append();
        table.SetFieldValue("nyelv1", "q" + std::to_string(i));
        table.SetFieldValue("nyelv2", "a" + std::to_string(i));
        table.Post();
    }
    const QString path = dir.filePath(QStringLiteral("pairs.ask"));
    table.SaveToFile(path);
    return path;
}

// A drill answering every question with a wrong line, so each line is one recorded answer.
void startDrill(QProcess& process, const QString& db, const QString& test, int answers) {
    // Standard input stays open after the write, so the caller either closes it or kills the
    // process.
    process.start(QStringLiteral(VEMBA_CLI),
                  {QStringLiteral("drill"), QStringLiteral("--db"), db, test});
    ASSERT_TRUE(process.waitForStarted());
    process.write(QByteArray("nem tudom\n").repeated(answers));
}

int reviewCount(const QString& db) {
    review::ReviewDb log(db);
    int n = 0;
    log.forEachReview([&](const review::Review&) { ++n; });
    return n;
}

} // namespace

TEST(CliDrill, TypedAnswersAreRecordedAndWrongOnesComeRound) {
    QTemporaryDir dir;
    const QString test = writePairs(dir, 1);
    const QString db = dir.filePath(QStringLiteral("Vemba.db"));
    QProcess process;
    process.start(QStringLiteral(VEMBA_CLI),
                  {QStringLiteral("drill"), QStringLiteral("--db"), db,
                   QStringLiteral("--direction"), QStringLiteral("second"), test});
    ASSERT_TRUE(process.waitForStarted());
    // With direction second the prompt is a0. The first line is wrong, the card comes round again,
    // and q0 is exact; with one pair done the drill ends before reading the third line.
    process.write("a0\nq0\nnever read\n");
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished());
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardOutput()),
              QStringLiteral("? a0\n= wrong q0\n? a0\n= exact q0\n"));
    review::ReviewDb log(db);
    std::vector<review::Review> reviews;
    log.forEachReview([&](const review::Review& r) { reviews.push_back(r); });
    ASSERT_EQ(reviews.size(), 2u);
    // A wrong typed answer is stored as rating 1 and an exact one as rating 3.
    EXPECT_EQ(reviews[0].rating, 1);
    EXPECT_EQ(reviews[1].rating, 3);
    EXPECT_EQ(reviews[0].mode, QStringLiteral("typed"));
    const auto cards = log.cards();
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0].direction, review::Direction::AskSecond);
    EXPECT_EQ(cards[0].question, QStringLiteral("a0"));
}

TEST(CliDrill, TwoDrillsOnOneDatabaseKeepEveryAnswer) {
    QTemporaryDir dir;
    const QString test = writePairs(dir, 50);
    const QString db = dir.filePath(QStringLiteral("Vemba.db"));
    // Made first, so that both drills find the schema.
    review::ReviewDb{db};
    constexpr int Answers = 1000;
    QProcess first;
    QProcess second;
    startDrill(first, db, test, Answers);
    startDrill(second, db, test, Answers);
    for (QProcess* process : {&first, &second}) {
        process->closeWriteChannel();
        ASSERT_TRUE(process->waitForFinished(60000));
        EXPECT_EQ(process->exitCode(), 0) << process->readAllStandardError().toStdString();
        // Both drills must print a verdict for all 1000 lines, and the database must hold both
        // sets with none lost to the concurrent writes.
        EXPECT_EQ(process->readAllStandardOutput().count("\n= wrong "), Answers);
    }
    EXPECT_EQ(reviewCount(db), 2 * Answers);
}

TEST(CliDrill, KilledAtAnyMomentLosesNoPrintedAnswer) {
    QTemporaryDir dir;
    const QString test = writePairs(dir, 20);
    const QString db = dir.filePath(QStringLiteral("Vemba.db"));
    // A fixed seed makes the kill points repeat from run to run.
    std::mt19937 random(11);
    int printed = 0;
    for (int round = 0; round < 5; ++round) {
        QProcess process;
        startDrill(process, db, test, 100000);
        QByteArray out;
        // Each round waits for between 20 and 219 verdicts before killing the process.
        const int wanted = 20 + static_cast<int>(random() % 200);
        while (out.count("= wrong") < wanted && process.state() == QProcess::Running) {
            process.waitForReadyRead(1000);
            out += process.readAllStandardOutput();
        }
        ::kill(static_cast<pid_t>(process.processId()), SIGKILL);
        process.waitForFinished();
        out += process.readAllStandardOutput();
        printed += static_cast<int>(out.count("= wrong"));
        const int logged = reviewCount(db);
        // Every answer whose verdict was printed is there; at most the one being written
        // when the process died was committed without its verdict.
        EXPECT_GE(logged, printed) << round;
        // Each round allows at most one more committed answer than printed verdicts.
        EXPECT_LE(logged, printed + round + 1) << round;
        // Carrying the database count forward makes the next round's bound start from what is
        // actually stored.
        printed = logged;
        review::ReviewDb log(db);
        EXPECT_TRUE(log.integrityOk());
    }
}
