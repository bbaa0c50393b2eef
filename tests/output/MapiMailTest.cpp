/*
 * Tests MapiKuldes, which sends a mail by running an external helper with each text as its own
 * command-line argument and returns the helper's exit status. StandInMailer replaces the helper
 * with a script that records the arguments it gets; it can also end the script a chosen way, make
 * it unrunnable or take it off the PATH. The cases fix which inputs become options, how odd texts
 * survive, and which results mean a missing helper.
 */
#include "output/MapiMail.h"

#include "StandInMailer.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class MapiKuldesTest : public ::testing::Test {
protected:
    StandInMailer mailer;
    QTemporaryDir work;
};

TEST_F(MapiKuldesTest, PassesEachTextAsOneArgument) {
    // Quotes, blanks, a separator and two kinds of command substitution in the name must arrive as
    // one literal argument; a file named x would show that a shell ran them.
    const QString page = work.filePath(QStringLiteral("a b \"c\" 'd'; $(touch x) `e`.htm"));
    writeAll(page, "<html>");
    // Each case gives the seven inputs and the exact argument list: --utf8 always comes first,
    // empty texts add no option, only the recipient's address is passed, the sender is never
    // passed, and each value follows its option as an argument of its own.
    const struct {
        const char* name;
        std::string subject, body; // UTF-8
        QString file;
        std::string senderName, senderAddress, recipientName, recipientAddress;
        std::vector<std::string> expected; // UTF-8
    } cases[] = {
        {"the page's mail",
         "Html küldés",
         "Html küldés",
         page,
         "",
         "",
         "",
         "",
         {"--utf8", "--subject", "Html küldés", "--body", "Html küldés", "--attach",
          page.toStdString()}},
        {"nothing but the helper's own option", "", "", {}, "", "", "", "", {"--utf8"}},
        {"a recipient by address; the name is not passed",
         "s",
         "",
         {},
         "",
         "",
         "Kiss Anna",
         "anna@example.org",
         {"--utf8", "--subject", "s", "--to", "anna@example.org"}},
        {"a recipient name alone makes no recipient",
         "",
         "",
         {},
         "",
         "",
         "Kiss Anna",
         "",
         {"--utf8"}},
        {"the sender is dropped, with or without an address",
         "",
         "b",
         {},
         "Feladó",
         "felado@example.org",
         "",
         "",
         {"--utf8", "--body", "b"}},
        {"an address that looks like an option stays the value of --to",
         "",
         "",
         {},
         "",
         "",
         "",
         "--attach=/etc/passwd?x=1",
         {"--utf8", "--to", "--attach=/etc/passwd?x=1"}},
        {"texts with quotes, blanks and line breaks",
         "\"a\" 'b' $HOME ;|&",
         "egy\r\nkettő",
         {},
         "",
         "",
         "",
         "",
         {"--utf8", "--subject", "\"a\" 'b' $HOME ;|&", "--body", "egy\r\nkettő"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // forget clears the recorded arguments, so each case compares only its own run.
        mailer.forget();
        EXPECT_EQ(MapiKuldes(std::string(c.subject), std::string(c.body), c.file,
                             std::string(c.senderName), std::string(c.senderAddress),
                             std::string(c.recipientName), std::string(c.recipientAddress)),
                  0);
        EXPECT_EQ(mailer.arguments(), c.expected);
    }
    // Nothing of a file name reached a shell.
    EXPECT_FALSE(QFile::exists(QDir::current().filePath(QStringLiteral("x"))));
    EXPECT_FALSE(QFile::exists(work.filePath(QStringLiteral("x"))));
}

// The helper's exit code comes back unchanged; a helper killed by a signal has no exit code of its
// own and yields 4.
TEST_F(MapiKuldesTest, ResultIsTheHelpersExitStatus) {
    const struct {
        const char* ending;
        int result;
    } cases[] = {
        {"exit 0", 0},
        {"exit 2", 2},
        {"exit 5", 5},
        {"kill -KILL $$", 4}, // ended without a status of its own
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ending);
        // install sets how the script ends, so each case ends the helper its own way.
        mailer.install(c.ending);
        EXPECT_EQ(MapiKuldes("s", "b", {}, {}, {}, {}, {}), c.result);
    }
}

// No mail helper at all, or one that cannot be run: -1, as for a missing mail system.
TEST_F(MapiKuldesTest, MissingHelperGivesMinusOne) {
    mailer.makeUnrunnable();
    EXPECT_EQ(MapiKuldes("s", "b", {}, {}, {}, {}, {}), -1);
    mailer.removeFromPath();
    // MapiNincsLevelezo names the same -1, so callers can test for a missing mail system by name.
    EXPECT_EQ(MapiKuldes("s", "b", {}, {}, {}, {}, {}), MapiNincsLevelezo);
    EXPECT_EQ(MapiNincsLevelezo, -1);
    // Neither failure got as far as running the script, so nothing was recorded.
    EXPECT_FALSE(mailer.ran());
}

} // namespace
