/*
 * Tests the speech language helpers. They guess a side's language from its texts, map catalogue
 * names and locale strings to language codes and back, give the messages for a missing voice or
 * engine, and assign a catalogue's language to the right side of a test. The guessing cases are a
 * parameterised suite with one instance per GuessCase. The name and side tests loop over tables
 * and stream the input into each failure message, so a failing row can be identified.
 */
#include "speech/Languages.h"

#include "speech/Speaker.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

// Shorthand for the UTF-8 source literals; fromUtf8 keeps the accented and non-Latin letters that
// a Latin-1 conversion would mangle.
QString u(const char* utf8) {
    return QString::fromUtf8(utf8);
}

struct GuessCase {
    const char* what;
    QStringList texts; // one test side
    const char* expected;
};

// Lets gtest print a failing parameterised case by its description instead of dumping the struct's
// bytes.
std::ostream& operator<<(std::ostream& out, const GuessCase& c) {
    return out << c.what;
}

class GuessTest : public ::testing::TestWithParam<GuessCase> {};

TEST_P(GuessTest, GuessesTheSidesLanguage) {
    EXPECT_EQ(speech::guessLanguage(GetParam().texts), QLatin1String(GetParam().expected));
}

// An empty expected code means no guess. Plain ASCII without distinctive function words, a lone
// shared article "a", digits and punctuation, and an empty list all give it. The last case shows
// that a few Latin letters in parentheses do not outweigh a Cyrillic side.
INSTANTIATE_TEST_SUITE_P(
    Sides, GuessTest,
    ::testing::Values(
        GuessCase{"Hungarian letters", {u("kő"), u("tűz"), u("ablak")}, "hu"},
        GuessCase{"Hungarian accents alone", {u("zöld"), u("piros"), u("kék")}, "hu"},
        GuessCase{"Hungarian words without accents", {u("nem tudom"), u("van egy kutya")}, "hu"},
        GuessCase{"Cyrillic", {u("собака"), u("кошка"), u("дом")}, "ru"},
        GuessCase{"Greek", {u("σκύλος"), u("γάτα")}, "el"},
        GuessCase{"Spanish eñe beside shared accents", {u("mañana"), u("canción")}, "es"},
        GuessCase{"Spanish question mark", {u("¿qué?")}, "es"},
        GuessCase{"French cedilla beside é", {u("garçon"), u("été")}, "fr"},
        GuessCase{"French œ", {u("cœur")}, "fr"},
        GuessCase{"German ß and ä beside ö, ü", {u("Straße"), u("Mädchen"), u("schön")}, "de"},
        GuessCase{"German function words", {u("der Hund"), u("die Katze")}, "de"},
        GuessCase{"English function words", {u("the dog"), u("to go"), u("apple")}, "en"},
        GuessCase{"English with the shared article only", {u("a dog")}, ""},
        GuessCase{"plain ASCII without function words", {u("apple"), u("pear")}, ""},
        GuessCase{"no letters", {u("12"), u("?!"), QString()}, ""}, GuessCase{"nothing", {}, ""},
        GuessCase{"a few Latin words in a Cyrillic side", {u("собака (Hund)"), u("кот")}, "ru"}));

// Name matching ignores case and surrounding spaces. It accepts a bare code, or a name followed by
// more words as in "angol (kezdő)" and "francia nyelv", and an unknown or empty name gives an
// empty code. languageName falls back to the code itself for an unknown code, and a locale is cut
// at either '_' or '-'.
TEST(LanguageNames, CataloguesNamesAndCodesGiveTheCode) {
    const std::pair<const char*, const char*> cases[] = {
        {"angol", "en"},         {"Angol", "en"}, {" német ", "de"}, {"görög", "el"},
        {"orosz", "ru"},         {"olasz", "it"}, {"en", "en"},      {"angol (kezdő)", "en"},
        {"francia nyelv", "fr"}, {"klingon", ""}, {"", ""},
    };
    for (const auto& [name, code] : cases)
        EXPECT_EQ(speech::languageCodeFromName(u(name)), QLatin1String(code)) << name;
    EXPECT_EQ(speech::languageName(QStringLiteral("hu")), u("magyar"));
    EXPECT_EQ(speech::languageName(QStringLiteral("xx")), QStringLiteral("xx"));
    EXPECT_EQ(speech::languageCodeOfLocale(QStringLiteral("en_US")), QStringLiteral("en"));
    EXPECT_EQ(speech::languageCodeOfLocale(QStringLiteral("pt-BR")), QStringLiteral("pt"));
}

// The no-voice text names the language with its code when the code is known, shows the bare code
// when it is not, and uses a fixed word for an empty code.
TEST(LanguageNames, ReasonsNameTheLanguage) {
    EXPECT_EQ(speech::noVoiceReason(QStringLiteral("en")),
              u("Nincs hang ehhez a nyelvhez: angol (en)"));
    EXPECT_EQ(speech::noVoiceReason(QStringLiteral("xx")), u("Nincs hang ehhez a nyelvhez: xx"));
    EXPECT_EQ(speech::noVoiceReason(QString()), u("Nincs hang ehhez a nyelvhez: ismeretlen"));
    EXPECT_EQ(speech::noEngineReason(),
              u("Nincs felolvasó: telepítse a speech-dispatcher és espeak-ng csomagot"));
}

// guess1 and guess2 are the guessed codes of the two sides, with an empty string meaning no guess.
// A one-language catalogue name goes opposite a side guessed "hu", onto the side already guessed
// as that language, or onto the second side when nothing is guessed. A two-language name such as
// "angol-német" sets both sides, and an unrecognised name keeps the guesses.
TEST(CatalogueLanguages, TheCataloguesLanguageGoesToTheRightSide) {
    struct Case {
        const char* catalogue;
        const char* guess1;
        const char* guess2;
        const char* language1;
        const char* language2;
    };
    const Case cases[] = {
        {"angol", "hu", "", "hu", "en"}, // Hungarian first: the other side is English
        {"angol", "", "hu", "en", "hu"}, // Hungarian second
        {"angol", "en", "", "en", "hu"}, // the guess found English on the first side
        {"angol", "", "en", "hu", "en"},
        {"angol", "", "", "hu", "en"},       // nothing known: the second side is the foreign one
        {"német", "de", "fr", "de", "fr"},   // a guessed partner stays
        {"angol-német", "", "", "en", "de"}, // both sides named
        {"klingon", "hu", "ru", "hu", "ru"}, // an unknown name leaves the guess
    };
    for (const Case& c : cases) {
        const speech::SideLanguages sides = speech::languagesFromCatalogue(
            u(c.catalogue), {QLatin1String(c.guess1), QLatin1String(c.guess2)});
        EXPECT_EQ(sides.language1, QLatin1String(c.language1)) << c.catalogue << " " << c.guess1;
        EXPECT_EQ(sides.language2, QLatin1String(c.language2)) << c.catalogue << " " << c.guess2;
    }
}

} // namespace
