/*
 * Runs the review-log commands: drill asks pairs on a terminal and records each answer, reviews
 * dumps the log as CSV, and due lists the due cards. Each command first checks its arguments, then
 * opens the database through openDb, which applies the scheduler settings of the configured
 * settings file. A drill builds its items either from test files, with the side chosen by
 * --direction, or from the due cards, each asked in its stored direction. The items then go
 * through a queue in which wrongly answered items come back at the end. Test paths are made
 * absolute both when drilling files and when filtering due cards.
 */
#include "cli/Review.h"

#include "app/Config.h"
#include "cli/Schedule.h"
#include "cli/UsageError.h"
#include "data/FieldSets.h"
#include "data/MemTable.h"
#include "platform/Error.h"
#include "platform/TableText.h"
#include "review/AnswerCheck.h"
#include "review/ReviewDb.h"
#include "review/ReviewSettings.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <algorithm>
#include <deque>
#include <memory>
#include <random>
#include <vector>

// --db takes precedence; otherwise the database lies in the configured data folder, and without
// one the command fails.
QString reviewDbPath(const QCommandLineParser& parser) {
    if (parser.isSet(QStringLiteral("db")))
        return parser.value(QStringLiteral("db"));
    if (config().AdatMappa.isEmpty())
        throw VembaError("the data folder is not known");
    return review::databasePath(config().AdatMappa);
}

namespace {

// The database with the scheduler's settings of the settings file; a database that cannot be
// used is an error of the command.
std::unique_ptr<review::ReviewDb> openDb(const QCommandLineParser& parser) {
    const review::ReviewSettings settings =
        config().BeallitasFile.isEmpty() ? review::ReviewSettings{}
                                         : review::readReviewSettings(config().BeallitasFile);
    try {
        // The parser is shared with other commands, so reviewDbPath is evaluated here again rather
        // than passed in.
        auto db = std::make_unique<review::ReviewDb>(reviewDbPath(parser), settings.parameters());
        if (!db->notice().isEmpty()) {
            QTextStream err(stderr);
            err << "vemba-cli: " << db->notice() << '\n';
        }
        return db;
    } catch (const review::ReviewDbError& error) {
        // reviewDbPath already succeeded for the constructor above, so calling it again here gives
        // the same path for the message.
        throw VembaError(toTableText(reviewDbPath(parser) + QStringLiteral(": ") + error.detail()));
    }
}

void noFiles(const QCommandLineParser& parser, const char* command) {
    // Position 0 is the command name, so any further positional argument is a file and is
    // rejected.
    if (parser.positionalArguments().size() != 1)
        throw UsageError{QString::fromLatin1(command) + QStringLiteral(" takes no file")};
    for (const char* option : {"direction", "due"})
        if (parser.isSet(QString::fromLatin1(option)))
            throw UsageError{QStringLiteral("--") + QString::fromLatin1(option) +
                             QStringLiteral(" goes with drill")};
}

// One question to ask: the prompt and the expected answer already swapped for its direction, plus
// the test file it is recorded under.
struct DrillItem {
    QString question;
    QString answer;
    review::Direction direction;
    QString testFile;
};

// The pairs of the tests, asked as --direction says (mixed: a side drawn for each pair).
std::vector<DrillItem> testItems(const QStringList& files, const QString& direction) {
    std::vector<DrillItem> items;
    // One engine, seeded once per call, draws both the sides of mixed pairs and the final order,
    // so two runs usually differ.
    std::random_device seed;
    std::mt19937 random(seed());
    for (const QString& file : files) {
        TMemTable table("Tbl");
        DefineDrillFields(table);
        table.Open();
        table.LoadFromFile(file);
        // The absolute path is the test's key in the log, so the same file reached by different
        // relative paths is recorded as one test.
        const QString path = QFileInfo(file).absoluteFilePath();
        for (table.First(); !table.Eof(); table.Next()) {
            const QString first = fromTableText(table.FieldByName("nyelv1").AsString());
            const QString second = fromTableText(table.FieldByName("nyelv2").AsString());
            bool askSecond = direction == QLatin1String("second");
            // With mixed, each pair draws its side independently; the asked side may differ
            // between pairs of one test.
            if (direction == QLatin1String("mixed"))
                askSecond = random() % 2 == 0;
            if (askSecond)
                items.push_back({second, first, review::Direction::AskSecond, path});
            else
                items.push_back({first, second, review::Direction::AskFirst, path});
        }
    }
    // The pairs of all files are shuffled together, so tests are interleaved rather than asked
    // file by file.
    std::shuffle(items.begin(), items.end(), random);
    return items;
}

std::vector<DrillItem> dueItems(review::ReviewDb& db, const QStringList& files) {
    QStringList paths;
    // The paths are made absolute to match how testItems records test paths, so the filter finds
    // the logged cards.
    for (const QString& file : files)
        paths << QFileInfo(file).absoluteFilePath();
    std::vector<DrillItem> items;
    for (const review::Card& card : db.dueCards(QDateTime::currentMSecsSinceEpoch(), paths))
        items.push_back({card.question, card.answer, card.direction, card.testPath});
    return items;
}

qint64 now() {
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

void addReviewOptions(QCommandLineParser& parser) {
    parser.addOptions({
        {QStringLiteral("db"), QStringLiteral("The review log's database."),
         QStringLiteral("path")},
        {QStringLiteral("direction"), QStringLiteral("The side asked: first, second or mixed."),
         QStringLiteral("side")},
        {QStringLiteral("due"), QStringLiteral("Drill the cards due today.")},
    });
}

int runDrill(const QCommandLineParser& parser, QTextStream& in, QTextStream& out) {
    // Everything after the command name is a test file.
    const QStringList files = parser.positionalArguments().mid(1);
    const QString direction = parser.isSet(QStringLiteral("direction"))
                                  ? parser.value(QStringLiteral("direction"))
                                  : QStringLiteral("first");
    if (!QStringList{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("mixed")}
             .contains(direction))
        throw UsageError{QStringLiteral("--direction takes first, second or mixed: ") + direction};
    const bool due = parser.isSet(QStringLiteral("due"));
    // Exactly one source is needed: files, or --due; files given with --due only narrow the due
    // cards to those tests.
    if (files.isEmpty() && !due)
        throw UsageError{QStringLiteral("drill takes a FILE or --due")};
    // Due cards carry their own direction, so an explicit --direction, even "first", is rejected
    // with --due.
    if (due && parser.isSet(QStringLiteral("direction")))
        throw UsageError{QStringLiteral("--due asks every card in its own direction")};
    // The database is opened for file drills too, since every answer is recorded.
    const std::unique_ptr<review::ReviewDb> db = openDb(parser);
    std::vector<DrillItem> items = due ? dueItems(*db, files) : testItems(files, direction);
    // A deque, so that a wrongly answered item can go to the back while the front is taken; the
    // drill only ends when every item has got a non-wrong answer or input ends.
    std::deque<DrillItem> queue(items.begin(), items.end());
    QString line;
    while (!queue.empty()) {
        DrillItem item = std::move(queue.front());
        queue.pop_front();
        out << "? " << item.question << '\n';
        // The flush shows the prompt before the read below blocks.
        out.flush();
        review::Answer answer;
        answer.shownAtMs = now();
        // At end of input the drill stops; the pending item is neither answered nor recorded.
        if (!in.readLineInto(&line))
            break;
        // Clamped so that a clock stepping back between prompt and answer never gives an answer
        // time before the show time.
        answer.answeredAtMs = std::max(now(), answer.shownAtMs);
        // Removes the carriage return of input with CRLF line ends, which would otherwise make an
        // exact answer differ.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const review::Verdict verdict = review::checkAnswer(item.answer, line, {});
        answer.question = item.question;
        answer.answer = item.answer;
        answer.direction = item.direction;
        answer.testFile = item.testFile;
        // Exact maps to Good, Wrong to Again, and any other verdict to Hard.
        answer.rating = verdict == review::Verdict::Exact   ? review::Rating::Good
                        : verdict == review::Verdict::Wrong ? review::Rating::Again
                                                            : review::Rating::Hard;
        answer.mode = QStringLiteral("typed");
        try {
            db->record(answer);
        } catch (const review::ReviewDbError& error) {
            // A failed write ends the whole drill with an error; answers recorded before it stay
            // in the log.
            throw VembaError(
                toTableText(QStringLiteral("the answer could not be recorded: ") + error.detail()));
        }
        // Only now: a verdict on the screen means the answer is in the log.
        out << "= " << review::verdictWord(verdict) << ' ' << item.answer << '\n';
        out.flush();
        // A wrong item goes back to the end of the queue and is asked again after the others.
        if (verdict == review::Verdict::Wrong)
            queue.push_back(std::move(item));
    }
    return 0;
}

int runDrill(const QCommandLineParser& parser, QTextStream& out) {
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        throw VembaError("standard input cannot be read");
    QTextStream in(&input);
    // Standard input is read as UTF-8 whatever the locale, so answers with accents compare as
    // typed.
    in.setEncoding(QStringConverter::Utf8);
    return runDrill(parser, in, out);
}

int runReviews(const QCommandLineParser& parser, QTextStream& out) {
    noFiles(parser, "reviews");
    const std::unique_ptr<review::ReviewDb> db = openDb(parser);
    // One row per review in the log, with times and durations in milliseconds and rating and state
    // as plain numbers.
    out << "card_id,review_time,review_rating,review_state,review_duration\n";
    db->forEachReview([&](const review::Review& review) {
        out << review.cardId << ',' << review.timeMs << ',' << review.rating << ',' << review.state
            << ',' << review.durationMs << '\n';
    });
    return 0;
}

int runDue(const QCommandLineParser& parser, QTextStream& out) {
    noFiles(parser, "due");
    const std::unique_ptr<review::ReviewDb> db = openDb(parser);
    // Given no test paths, due cards of all tests are listed, each with its due moment in UTC.
    for (const review::Card& card : db->dueCards(now()))
        out << card.testPath << '\t' << card.question << '\t' << card.answer << '\t'
            << formatUtcTime(card.state.dueMs) << '\n';
    return 0;
}
