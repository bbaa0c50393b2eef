/*
 * Runs the command-line program, both as a child process and through run from CliRun, to check
 * convert --exam and the stats report. The exam cases write a small test file, convert it to a
 * PDF, and read back its text, page count and word positions. The question sheet must list
 * numbered questions only, and --key must add a second page that pairs each question with its
 * answer. Misused options must end with status 2 and no output file. The stats case builds a
 * review log by hand and compares the printed tables with figures computed from the same log at
 * run time.
 */
#include "../cli/CliRun.h"
#include "support/HandMadeLog.h"
#include "support/PdfText.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace handmade;

namespace {

class CliProgressTest : public ::testing::Test {
protected:
    // Names a file inside the test's temporary folder, so every file goes away with the fixture.
    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

    // A test of three pairs, "ló" in code page 1250 as test files hold it.
    QString writeTest() const {
        // Each row is quoted and ends with a trailing comma and CRLF, like the header row.
        QFile file(path("állatok.ask"));
        file.open(QIODevice::WriteOnly);
        file.write("\"sorszam\",\"nyelv1\",\"nyelv2\",\r\n"
                   "\"1\",\"kutya\",\"dog\",\r\n"
                   "\"2\",\"macska\",\"cat\",\r\n"
                   "\"3\",\"l\xf3\",\"horse\",\r\n");
        // The path comes from dir.filePath, so it is absolute and can be passed to the program as
        // it is.
        return file.fileName();
    }

    // The program itself, without a display, as a script would run it.
    int runProgram(const QStringList& arguments, QString* err = nullptr) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // With no display variables a GUI platform could not start, so a passing run shows the
        // program needs no display.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(VEMBA_CLI), arguments);
        // waitForFinished uses Qt's default limit of 30 seconds; the exit code is read once it
        // returns.
        process.waitForFinished();
        if (err)
            *err = QString::fromUtf8(process.readAllStandardError());
        return process.exitCode();
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(CliProgressTest, ExamSheetHoldsTheQuestionsAndOnlyTheKeyTheAnswers) {
    const QString in = writeTest();
    // A case gives the extra options, the words expected as numbered questions, the words that
    // must not be on the sheet, whether a key page is expected, and the title.
    struct Case {
        QStringList options;
        QStringList questions;
        QStringList answers;
        bool key;
        QString title;
    };
    const QStringList first{QStringLiteral("kutya"), QStringLiteral("macska"),
                            QStringLiteral("ló")};
    const QStringList second{QStringLiteral("dog"), QStringLiteral("cat"), QStringLiteral("horse")};
    // The default asks the first column and titles the sheet with the file name; --direction
    // second swaps questions and answers; --title replaces the title.
    const Case cases[] = {
        {{}, first, second, false, QStringLiteral("állatok.ask")},
        {{QStringLiteral("--direction"), QStringLiteral("second")},
         second,
         first,
         false,
         QStringLiteral("állatok.ask")},
        {{QStringLiteral("--key"), QStringLiteral("--title"), QStringLiteral("Dolgozat")},
         first,
         second,
         true,
         QStringLiteral("Dolgozat")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.join(QLatin1Char(' ')).toStdString());
        // Removed first, so a failed run cannot be checked against the previous case's PDF.
        QFile::remove(path("lap.pdf"));
        QString err;
        ASSERT_EQ(runProgram(QStringList{QStringLiteral("convert"), QStringLiteral("--exam")} +
                                 c.options + QStringList{in, path("lap.pdf")},
                             &err),
                  0)
            << err.toStdString();
        const QString text = pdfText(path("lap.pdf"));
        // pdfText separates pages with form feeds; empty pieces are dropped so that a trailing
        // form feed adds no page.
        const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        ASSERT_GE(pages.size(), 1);
        const QString sheet = pages[0];
        EXPECT_TRUE(sheet.trimmed().startsWith(c.title)) << sheet.toStdString();
        for (int i = 0; i < 3; ++i) {
            // Numbered in the test's order.
            EXPECT_TRUE(sheet.contains(QStringLiteral("%1. %2").arg(i + 1).arg(c.questions[i])))
                << sheet.toStdString();
            // For example, with --direction second, "kutya" must not appear anywhere on the sheet.
            EXPECT_FALSE(sheet.contains(c.answers[i])) << sheet.toStdString();
        }
        // Read from the PDF's info: 1 page without the key and 2 with it, so the key takes exactly
        // one extra page for three pairs.
        EXPECT_EQ(pdfInfo(path("lap.pdf"), QStringLiteral("Pages")),
                  c.key ? QStringLiteral("2") : QStringLiteral("1"));
        if (c.key) {
            const QString key = pages.value(1);
            EXPECT_TRUE(key.contains(QStringLiteral("megoldókulcs"))) << key.toStdString();
            for (int i = 0; i < 3; ++i) {
                // A key line reads number, dot, spaces, question, spaces, answer, such as "2.
                // macska  cat"; arg(a, b) fills %2 and %3 in one pass.
                const QRegularExpression line(
                    QStringLiteral("%1\\. +%2 +%3").arg(i + 1).arg(c.questions[i], c.answers[i]));
                EXPECT_TRUE(key.contains(line)) << key.toStdString();
            }
        }
    }
}

// A UTF-8 test of other scripts gives an exam sheet and key whose words stay text.
TEST_F(CliProgressTest, ExamSheetOfAUtf8TestKeepsEveryScript) {
    QFile file(path("szavak.ask"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The leading bytes EF BB BF are the UTF-8 byte order mark, which marks the file as UTF-8 for
    // the reader.
    file.write("\xef\xbb\xbf\"sorszam\",\"nyelv1\",\"nyelv2\",\r\n"
               "\"1\",\"привет\",\"szia\",\r\n"
               "\"2\",\"λόγος\",\"szó\",\r\n"
               "\"3\",\"բառ\",\"őrző\",\r\n");
    file.close();
    QString err;
    ASSERT_EQ(runProgram({QStringLiteral("convert"), QStringLiteral("--exam"),
                          QStringLiteral("--key"), file.fileName(), path("lap.pdf")},
                         &err),
              0)
        << err.toStdString();
    const QStringList pages = pdfText(path("lap.pdf")).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    // With --key, three pairs must give exactly two pages: the sheet and the key.
    ASSERT_EQ(pages.size(), 2);
    const char* const questions[] = {"привет", "λόγος", "բառ"};
    const char* const answers[] = {"szia", "szó", "őrző"};
    for (int i = 0; i < 3; ++i) {
        const QString question = QString::fromUtf8(questions[i]);
        const QString answer = QString::fromUtf8(answers[i]);
        EXPECT_TRUE(pages[0].contains(QStringLiteral("%1. %2").arg(i + 1).arg(question)))
            << pages[0].toStdString();
        EXPECT_FALSE(pages[0].contains(answer)) << pages[0].toStdString();
        EXPECT_TRUE(pages[1].contains(
            QRegularExpression(QStringLiteral("%1\\. +%2 +%3").arg(i + 1).arg(question, answer))))
            << pages[1].toStdString();
    }
}

// The questions' blank lines: each question's line to write on lies below its text.
TEST_F(CliProgressTest, ExamSheetOfManyPairsFillsTwoColumnsPerPage) {
    QFile file(path("sok.ask"));
    file.open(QIODevice::WriteOnly);
    file.write("\"sorszam\",\"nyelv1\",\"nyelv2\",\r\n");
    // Questions szo1 to szo80 and answers word1 to word80 give every word a prefix that can be
    // told apart.
    for (int i = 1; i <= 80; ++i)
        file.write(QStringLiteral("\"%1\",\"szo%1\",\"word%1\",\r\n").arg(i).toLatin1());
    file.close();
    ASSERT_EQ(runProgram({QStringLiteral("convert"), QStringLiteral("--exam"), file.fileName(),
                          path("sok.pdf")}),
              0);
    double firstColumn = -1;
    double secondColumn = -1;
    int pages = 0;
    int questions = 0;
    // Each word comes with its page and its box; the highest page seen becomes the page count.
    for (const PdfWord& word : pdfWords(path("sok.pdf"))) {
        pages = std::max(pages, word.page);
        if (!word.text.startsWith(QStringLiteral("szo")))
            continue;
        ++questions;
        if (word.text == QStringLiteral("szo1"))
            firstColumn = word.box.left();
        // A first-page question more than 50 units right of szo1 counts as the second column; the
        // last such word found is kept.
        if (word.page == 1 && firstColumn >= 0 && word.box.left() > firstColumn + 50)
            secondColumn = word.box.left();
        EXPECT_FALSE(word.text.startsWith(QStringLiteral("word")));
    }
    EXPECT_EQ(questions, 80);
    EXPECT_GT(pages, 1);
    // The second column must start more than 80 units right of the first: for example, 50 and 300
    // pass, while 50 and 120 fail.
    EXPECT_GT(secondColumn, firstColumn + 80) << "no second column on the first page";
}

TEST_F(CliProgressTest, ExamOptionsOutsideTheExamAreUsageErrors) {
    const QString in = writeTest();
    // Each case misuses an option: --key or --direction without --exam, --exam with a non-PDF
    // output, the direction mixed, --left with --exam, --key on stats, and a file argument to
    // stats.
    const QStringList cases[] = {
        {QStringLiteral("convert"), QStringLiteral("--key"), in, path("a.pdf")},
        {QStringLiteral("convert"), QStringLiteral("--direction"), QStringLiteral("second"), in,
         path("a.pdf")},
        {QStringLiteral("convert"), QStringLiteral("--exam"), in, path("a.csv")},
        {QStringLiteral("convert"), QStringLiteral("--exam"), QStringLiteral("--direction"),
         QStringLiteral("mixed"), in, path("a.pdf")},
        {QStringLiteral("convert"), QStringLiteral("--exam"), QStringLiteral("--left"),
         QStringLiteral("nyelv2"), in, path("a.pdf")},
        {QStringLiteral("stats"), QStringLiteral("--key")},
        {QStringLiteral("stats"), path("x.ask")},
    };
    for (const QStringList& arguments : cases) {
        // run returns the status and the output and error text; each case must end with status 2.
        const CliRun r = run(arguments);
        EXPECT_EQ(r.status, 2) << arguments.join(QLatin1Char(' ')).toStdString();
        // a.pdf must never appear, so the usage error comes before any output file is made.
        EXPECT_FALSE(QFile::exists(path("a.pdf")));
    }
}

TEST_F(CliProgressTest, StatsPrintsTheFiguresOfTheLog) {
    // Log builds a review database by hand; the program reads it from the path given with --db.
    Log log;
    const QString a = QStringLiteral("/t/a.ask");
    CardRow kutya;
    kutya.question = QStringLiteral("kutya");
    kutya.answer = QStringLiteral("dog");
    kutya.test = a;
    kutya.scheduledDays = 30;
    kutya.due = at(0, 20);
    kutya.lapses = 9;
    // Only kutya's id is kept because the reviews go to it; macska copies kutya's fields and then
    // changes question, answer, schedule and lapses.
    const qint64 card = log.card(kutya);
    CardRow macska = kutya;
    macska.question = QStringLiteral("macska, cica");
    macska.answer = QStringLiteral("cat");
    macska.scheduledDays = 2;
    macska.due = at(2, 12);
    macska.lapses = 8;
    log.card(macska);
    log.reviews(card, {{at(0, 9), 3}, {at(-1, 9), 1}, {at(-2, 9), 4}, {at(-3, 9), 3}});
    // The figures are of the moment the program runs: the reviews are kept within the last
    // days and the due dates relative to today in the expectations below.
    const progress::Figures figures = log.figures(QDateTime::currentMSecsSinceEpoch());

    CliRun text = run({QStringLiteral("stats"), QStringLiteral("--db"), log.path()});
    ASSERT_EQ(text.status, 0) << text.err.toStdString();
    // There is one row per test plus an (all) total: one card young and one mature. The due count
    // comes from the figures, since it depends on today.
    const QString tests = QStringLiteral("test\tpairs\tnew\tlearning\tyoung\tmature\tdue\n"
                                         "/t/a.ask\t2\t0\t0\t1\t1\t%1\n"
                                         "(all)\t2\t0\t0\t1\t1\t%1\n")
                              .arg(figures.total.dueToday);
    EXPECT_TRUE(text.out.startsWith(tests)) << text.out.toStdString();
    // The first forecast entry is the due-today figure.
    EXPECT_TRUE(text.out.contains(QStringLiteral("\ndue today\t%1\n").arg(figures.forecast[0])));
    QString forecast = QStringLiteral("\nforecast");
    for (int due : figures.forecast)
        forecast += QStringLiteral("\t%1").arg(due);
    EXPECT_TRUE(text.out.contains(forecast + QLatin1Char('\n'))) << text.out.toStdString();
    // Retention is printed as a percentage with one decimal, or "-" when share() is empty,
    // followed by recalled/reviewed and the 90.0% target.
    EXPECT_TRUE(text.out.contains(
        QStringLiteral("\nretention\t%1\t%2/%3\ttarget\t90.0%\n")
            .arg(figures.retention.share()
                     ? QString::number(100 * *figures.retention.share(), 'f', 1) + QLatin1Char('%')
                     : QStringLiteral("-"))
            .arg(figures.retention.recalled)
            .arg(figures.retention.reviewed)))
        << text.out.toStdString();
    // Leeches come last: the count, then lapses, question, answer and test for each card, with 9
    // for kutya before 8 for macska.
    EXPECT_TRUE(text.out.endsWith(
        QStringLiteral("leeches\t2\n9\tkutya\tdog\t/t/a.ask\n8\tmacska, cica\tcat\t/t/a.ask\n")))
        << text.out.toStdString();

    CliRun csv =
        run({QStringLiteral("stats"), QStringLiteral("--csv"), QStringLiteral("--db"), log.path()});
    ASSERT_EQ(csv.status, 0) << csv.err.toStdString();
    // In CSV form the four tables are separated by blank lines.
    const QStringList tables = csv.out.split(QStringLiteral("\n\n"));
    ASSERT_EQ(tables.size(), 4) << csv.out.toStdString();
    EXPECT_EQ(tables[0], QStringLiteral("test,pairs,new,learning,young,mature,due\n"
                                        "/t/a.ask,2,0,0,1,1,%1\n(all),2,0,0,1,1,%1")
                             .arg(figures.total.dueToday));
    const QStringList days = tables[1].split(QLatin1Char('\n'));
    // One header line plus one line for each forecast day.
    ASSERT_EQ(days.size(), 1 + progress::ForecastDays);
    EXPECT_EQ(days[0], QStringLiteral("day,due"));
    EXPECT_TRUE(days[1].endsWith(QStringLiteral(",%1").arg(figures.forecast[0])));
    EXPECT_TRUE(tables[2].startsWith(QStringLiteral("recalled,reviewed,retention,target\n")));
    // The target ends the retention row as a fraction with four decimals.
    EXPECT_TRUE(tables[2].endsWith(QStringLiteral(",0.9000")));
    // A question that holds a comma is quoted, as "macska, cica" is.
    EXPECT_EQ(tables[3], QStringLiteral("question,answer,direction,test,lapses\n"
                                        "kutya,dog,first,/t/a.ask,9\n"
                                        "\"macska, cica\",cat,first,/t/a.ask,8\n"));
}
