/*
 * Handles the check command apart from the main parser. isCheckCommand spots it by its first word
 * that is not an option. runCheck parses with a parser that knows only the three comparison
 * switches, passes EXPECTED and TYPED to review::checkAnswer and prints the verdict word.
 */
#include "cli/CheckCommand.h"

#include "cli/UsageError.h"
#include "review/AnswerCheck.h"

#include <QCommandLineParser>
#include <QTextStream>

bool isCheckCommand(const QStringList& arguments) {
    for (const QString& argument : arguments) {
        if (argument == QStringLiteral("--"))
            return false;
        // The first word without a leading dash decides. {"--ignore-accents","check","a","b"} is
        // check, {"info","check"} is not, and a "--" met before any such word means no.
        if (!argument.startsWith(QLatin1Char('-')))
            return argument == QStringLiteral("check");
    }
    return false;
}

int runCheck(const QStringList& arguments, QTextStream& out) {
    const QString caseSensitive = QStringLiteral("case-sensitive");
    const QString ignoreAccents = QStringLiteral("ignore-accents");
    const QString keepPunctuation = QStringLiteral("keep-punctuation");
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions({
        {caseSensitive, QStringLiteral("Case counts.")},
        {ignoreAccents, QStringLiteral("Letters without their accents are right too.")},
        {keepPunctuation, QStringLiteral("Punctuation counts.")},
    });
    // The parser takes its first word as the program's name, hence the prefix.
    if (!parser.parse(QStringList{QStringLiteral("vemba-cli")} + arguments))
        throw UsageError{parser.errorText()};
    const QStringList positional = parser.positionalArguments();
    // Three words: "check" itself, EXPECTED and TYPED.
    if (positional.size() != 3)
        throw UsageError{QStringLiteral("check takes EXPECTED and TYPED")};
    review::CheckOptions options;
    options.caseSensitive = parser.isSet(caseSensitive);
    options.ignoreAccents = parser.isSet(ignoreAccents);
    options.keepPunctuation = parser.isSet(keepPunctuation);
    const review::Verdict verdict =
        review::checkAnswer(positional.at(1), positional.at(2), options);
    out << review::verdictWord(verdict) << '\n';
    return 0;
}
