/*
 * Tests small text and value helpers: cutting fields by separator characters, cleaning file names,
 * joining lines, removing a substring, reading table values with defaults, a two-way choice, and
 * looking up standard folders by number. Each test is a table of inputs and expected outputs, and
 * these expectations are the only statement of the rules shown here.
 */
#include "ui/TextRoutines.h"

#include "platform/Error.h"
#include "support/TestFiles.h"
#include "ui/ShellFolders.h"

#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

TEST(Mezo, CountsFieldsFromOneWithoutQuotingOrTrimming) {
    // Fields count from 1. An empty field between two separators, an index past the end and index
    // 0 all give empty text.
    EXPECT_EQ(Mezo(";", "a;;b", 1), "a");
    EXPECT_EQ(Mezo(";", "a;;b", 2), "");
    EXPECT_EQ(Mezo(";", "a;;b", 3), "b");
    EXPECT_EQ(Mezo(";", "a;;b", 4), "");
    EXPECT_EQ(Mezo(";", "a;;b", 0), "");
    // Quotes and surrounding spaces are kept as they are.
    EXPECT_EQ(Mezo(";", " \"x\" ;y", 1), " \"x\" ");
    // Each character of the first argument is a separator on its own, so both ; and , split the
    // text.
    EXPECT_EQ(Mezo(";,", "a,b;c", 2), "b");
    EXPECT_EQ(Mezo(";,", "a,b;c", 3), "c");
    EXPECT_EQ(Mezo(";", "", 1), "");
}

TEST(FileNevTisztitas, ReplacesUnsafeCharactersAndLowersTheRest) {
    // Letters are lowered; space and the listed punctuation become -; each accented or non-Latin
    // letter becomes a single _, even when it takes two bytes. The punctuation in the fifth row is
    // kept.
    const std::pair<std::string, std::string> cases[] = {
        {"Angol 1: A/B.ask", "angol-1--a-b.ask"},
        {"Szótár", "sz_t_r"},
        {"Слово λόγος", "_____-_____"},
        {" !\"#%&'*+/:?@\\", "--------------"},
        {"$(),;<=>[]^_`{|}~.", "$(),;<=>[]^_`{|}~."},
        {"€ÁRVÍZ", "€_rv_z"},
        {"", ""},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(FileNevTisztitas(text), expected) << text;
}

TEST(SorokOsszefuzese, JoinsTheLinesWithTheSeparator) {
    // CRLF, a lone LF and a lone CR each end a line. A final line break adds no empty field, while
    // an empty line in the middle gives an empty field.
    const std::tuple<std::string, std::string, std::string> cases[] = {
        {"a\r\nb", ";", "a;b"},      {"a\r\nb\r\n", ";", "a;b"}, {"a\nb\rc", "|", "a|b|c"},
        {"a\r\n\r\nb", ";", "a;;b"}, {"egy", ";", "egy"},        {"", ";", ""},
        {"\r\n", ";", ""},           {"a\r\nb", "", "a"},        {"a\r\nb", ", ", "a, b,"},
    };
    for (const auto& [text, separator, expected] : cases)
        EXPECT_EQ(SorokOsszefuzese(text, separator), expected) << text;
}

TEST(SzovegTorles, RemovesThePart) {
    // Every occurrence is removed, not just the first, and an empty part leaves the text
    // unchanged.
    EXPECT_EQ(SzovegTorles("&", "&Fájl"), "Fájl");
    EXPECT_EQ(SzovegTorles("&", "a&&b&"), "ab");
    EXPECT_EQ(SzovegTorles("&", "semmi"), "semmi");
    EXPECT_EQ(SzovegTorles("", "marad"), "marad");
    // Longer parts lose one character at a time while they still occur.
    EXPECT_EQ(SzovegTorles("ab", "xaab"), "xb");
}

TEST(FieldValues, NullGivesTheDefault) {
    // Null gives the default, but an empty string is not null and gives empty text.
    EXPECT_EQ(VarSzoveg(TValue{}, "nincs"), "nincs");
    EXPECT_EQ(VarSzoveg(TValue{std::int32_t(-42)}, "nincs"), "-42");
    EXPECT_EQ(VarSzoveg(TValue{"körte"}, "nincs"), "körte");
    EXPECT_EQ(VarSzoveg(TValue{std::string()}, "nincs"), "");

    EXPECT_EQ(VarSzam(TValue{}, 2.5), 2.5);
    EXPECT_EQ(VarSzam(TValue{std::int32_t(30)}, 2.5), 30.0);
    // Surrounding spaces are trimmed and a decimal comma is accepted, so " 12,5 " gives 12.5. Text
    // that is not a number, including empty text, throws VembaError instead of taking the default.
    EXPECT_EQ(VarSzam(TValue{std::string(" 12,5 ")}, 0), 12.5);
    EXPECT_EQ(VarSzam(TValue{std::string("-0.25")}, 0), -0.25);
    EXPECT_THROW(VarSzam(TValue{std::string("széles")}, 0), VembaError);
    EXPECT_THROW(VarSzam(TValue{std::string()}, 0), VembaError);

    // Null gives empty text. Numbers are turned into text first, so 101 with 1 replaced by 7 gives
    // 707.
    EXPECT_EQ(VarCsere(TValue{}, ';', ','), "");
    EXPECT_EQ(VarCsere(TValue{std::string("a;b;c")}, ';', ','), "a,b,c");
    EXPECT_EQ(VarCsere(TValue{std::int32_t(101)}, '1', '7'), "707");
}

TEST(Valaszt, PicksByTheFlag) {
    EXPECT_EQ(Valaszt(true, "igen", "nem"), "igen");
    EXPECT_EQ(Valaszt(false, "igen", "nem"), "nem");
    EXPECT_EQ(Valaszt(false, 1, 2), 2);
    EXPECT_EQ(Valaszt(true, std::string("a"), std::string("b")), "a");
}

// The numbers are passed exactly as the test gives them: 35 and 5 must match the Qt data and
// documents locations, and 26 gives an empty string.
TEST(RendszerMappa, KnowsTheDataAndDocumentsFolders) {
    EXPECT_EQ(RendszerMappa(35),
              QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    EXPECT_EQ(RendszerMappa(5),
              QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    EXPECT_EQ(KozosAdatMappa(), RendszerMappa(35));
    EXPECT_EQ(DokumentumMappa(), RendszerMappa(5));
    EXPECT_EQ(RendszerMappa(26), QString());
    EXPECT_FALSE(KozosAdatMappa().isEmpty());
}

} // namespace
