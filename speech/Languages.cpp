/*
 * Maps language codes to their Hungarian names and back, and guesses a language from texts. Name
 * lookup searches the main table, then the other names, then retries with the first word.
 * languagesFromCatalogue uses that lookup to assign a catalogue entry's languages to the two
 * sides, falling back on the sides' guesses. guessLanguage counts letters typical of a script or
 * language, plus hits in three small function-word sets. It decides by majority script, then by
 * score.
 */
#include "speech/Languages.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <array>
#include <span>
#include <utility>

namespace speech {

namespace {

struct NamedLanguage {
    const char* code;
    const char* name; // UTF-8
};

// The languages a learner of Hungarian meets, with their Hungarian names.
constexpr NamedLanguage NamedLanguages[] = {
    {"hu", "magyar"},  {"en", "angol"},    {"de", "német"},   {"fr", "francia"},
    {"es", "spanyol"}, {"it", "olasz"},    {"ru", "orosz"},   {"el", "görög"},
    {"la", "latin"},   {"pt", "portugál"}, {"nl", "holland"}, {"pl", "lengyel"},
    {"cs", "cseh"},    {"sk", "szlovák"},  {"ro", "román"},   {"hr", "horvát"},
    {"sr", "szerb"},   {"sl", "szlovén"},  {"uk", "ukrán"},   {"bg", "bolgár"},
    {"fi", "finn"},    {"et", "észt"},     {"sv", "svéd"},    {"da", "dán"},
    {"nb", "norvég"},  {"is", "izlandi"},  {"tr", "török"},   {"eo", "eszperantó"},
    {"ja", "japán"},   {"zh", "kínai"},    {"ko", "koreai"},  {"ar", "arab"},
    {"he", "héber"},   {"hi", "hindi"},    {"ca", "katalán"}, {"eu", "baszk"},
    {"ga", "ír"},      {"lv", "lett"},     {"lt", "litván"},  {"sq", "albán"},
    {"mk", "macedón"}, {"vi", "vietnámi"}, {"fa", "perzsa"},  {"cy", "walesi"},
};

// Other names the catalogue may use.
constexpr NamedLanguage OtherNames[] = {
    {"nl", "németalföldi"}, {"el", "újgörög"}, {"nb", "norvég (bokmål)"},
    {"no", "norvég"},       {"fa", "fárszi"},  {"zh", "mandarin"},
};

QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

bool isFrom(char16_t c, std::u16string_view letters) {
    return letters.find(c) != std::u16string_view::npos;
}

// Fills the set only when it is still empty, on the first call. Each later call returns it
// unchanged, whatever words it is given.
const QSet<QString>& wordSet(std::initializer_list<const char*> words, QSet<QString>& set) {
    if (set.isEmpty()) {
        for (const char* word : words)
            set.insert(utf8(word));
    }
    return set;
}

// Function words, none shared between the lists ("a", "is", "be", "de" are left out).
const QSet<QString>& hungarianWords() {
    static QSet<QString> set;
    return wordSet({"az",   "és",   "egy",  "nem",   "hogy", "van",  "meg",      "ez",
                    "vagy", "volt", "nagy", "kicsi", "jó",   "sok",  "mint",     "csak",
                    "már",  "még",  "én",   "te",    "ő",    "mi",   "ti",       "ők",
                    "ki",   "mit",  "hol",  "itt",   "ott",  "igen", "köszönöm", "szia"},
                   set);
}

const QSet<QString>& englishWords() {
    static QSet<QString> set;
    return wordSet({"the",  "to",   "of",  "and",   "in",   "it",   "you",   "an",   "are",  "for",
                    "on",   "with", "at",  "by",    "this", "that", "not",   "or",   "from", "my",
                    "your", "his",  "her", "we",    "they", "he",   "she",   "do",   "have", "has",
                    "was",  "what", "how", "where", "yes",  "no",   "thank", "hello"},
                   set);
}

const QSet<QString>& germanWords() {
    static QSet<QString> set;
    return wordSet({"der", "die", "das", "und", "ist", "nicht", "ein", "eine", "zu", "mit", "ich",
                    "du", "sie", "wir", "auf", "für", "den", "dem"},
                   set);
}

} // namespace

QString languageName(const QString& code) {
    if (code.isEmpty())
        return utf8("ismeretlen");
    for (const NamedLanguage& language : NamedLanguages) {
        if (code == QLatin1String(language.code))
            return utf8(language.name);
    }
    return code;
}

QString languageCodeFromName(const QString& name) {
    const QString wanted = name.trimmed().toLower();
    if (wanted.isEmpty())
        return {};
    // NamedLanguages is searched first, so "norvég", which both tables hold, gives "nb" rather
    // than "no". A code matches too: "EN" is lowered to "en" and returned.
    for (const std::span<const NamedLanguage> table :
         {std::span<const NamedLanguage>(NamedLanguages),
          std::span<const NamedLanguage>(OtherNames)}) {
        for (const NamedLanguage& language : table) {
            if (wanted == utf8(language.name) || wanted == QLatin1String(language.code))
                return QLatin1String(language.code);
        }
    }
    // "angol nyelv", "angol (kezdő)": the first word names the language.
    const QString first = wanted.section(QRegularExpression(QStringLiteral("[\\s(,]+")), 0, 0,
                                         QString::SectionSkipEmpty);
    // Example: "angol (kezdő)" matches nothing whole, so its first word "angol" is looked up again
    // and gives "en". The recursion ends because a single word is its own first word.
    if (!first.isEmpty() && first != wanted)
        return languageCodeFromName(first);
    return {};
}

QString languageCodeOfLocale(const QString& localeName) {
    // "pt-BR" gives "pt" and "en_US" gives "en"; "hu" stays as it is.
    QString code = localeName.section(QLatin1Char('_'), 0, 0).section(QLatin1Char('-'), 0, 0);
    return code.toLower();
}

QString guessLanguage(const QStringList& texts) {
    int letters = 0, cyrillic = 0, greek = 0, nonAscii = 0;
    int hungarianStrong = 0, hungarianWeak = 0, spanish = 0, french = 0, german = 0;
    int hungarianWordCount = 0, englishWordCount = 0, germanWordCount = 0;
    static const QRegularExpression wordBreak(QStringLiteral("[^\\w]+"));
    for (const QString& text : texts) {
        const QString lower = text.toLower();
        for (const QChar qc : lower) {
            const char16_t c = qc.unicode();
            // Inverted marks are not letters, so they add to spanish without counting in letters
            // or nonAscii.
            if (c == u'¿' || c == u'¡') {
                ++spanish;
                continue;
            }
            if (!qc.isLetter())
                continue;
            ++letters;
            if (c >= 0x80)
                ++nonAscii;
            // The else-if order decides shared letters. An é counts as weak Hungarian, never as
            // French, and ö or ü count for Hungarian, not German.
            if (c >= 0x0400 && c <= 0x04FF)
                ++cyrillic;
            else if (c >= 0x0370 && c <= 0x03FF)
                ++greek;
            else if (isFrom(c, u"őű"))
                ++hungarianStrong;
            else if (isFrom(c, u"áéíóöúü"))
                ++hungarianWeak;
            else if (c == u'ñ')
                ++spanish;
            else if (isFrom(c, u"çœèêàùâîôëïû"))
                ++french;
            else if (isFrom(c, u"ßä"))
                ++german;
        }
        // Each occurrence of a listed word counts once per set that holds it.
        for (const QString& word : lower.split(wordBreak, Qt::SkipEmptyParts)) {
            hungarianWordCount += hungarianWords().contains(word);
            englishWordCount += englishWords().contains(word);
            germanWordCount += germanWords().contains(word);
        }
    }
    if (letters == 0)
        return {};
    // More than half is needed: 6 Cyrillic letters of 10 gives 12 > 10 and "ru", while 5 of 10
    // does not.
    if (2 * cyrillic > letters)
        return QStringLiteral("ru");
    if (2 * greek > letters)
        return QStringLiteral("el");

    // Letters only one language of these uses count most, shared ones and words less.
    const std::pair<const char*, int> scores[] = {
        {"hu", 3 * hungarianStrong + hungarianWeak + 2 * hungarianWordCount},
        {"es", 3 * spanish},
        {"fr", 3 * french},
        {"de", 3 * german + 2 * germanWordCount},
    };
    // Example: "hol van a ház" has 10 letters, one non-ASCII á (weak Hungarian) and the words
    // "hol" and "van". Hungarian scores 1 + 2·2 = 5, against 0 for the others. Only a strictly
    // greater score replaces the best, so on a tie the earlier entry wins, and all zeros give an
    // empty result.
    if (nonAscii > 0) {
        const auto* best = &scores[0];
        for (const auto& score : scores) {
            if (score.second > best->second)
                best = &score;
        }
        return best->second > 0 ? QLatin1String(best->first) : QString();
    }
    // Plain ASCII: the function words decide.
    if (hungarianWordCount > englishWordCount && hungarianWordCount > germanWordCount)
        return QStringLiteral("hu");
    if (germanWordCount > englishWordCount)
        return QStringLiteral("de");
    if (englishWordCount > 0)
        return QStringLiteral("en");
    return {};
}

SideLanguages languagesFromCatalogue(const QString& catalogueName, const SideLanguages& guess) {
    // Splits on a hyphen, slash or en dash, with any spaces around it.
    const QStringList names = catalogueName.split(
        QRegularExpression(QStringLiteral("\\s*[-/–]\\s*")), Qt::SkipEmptyParts);
    if (names.size() == 2) {
        const QString first = languageCodeFromName(names[0]);
        const QString second = languageCodeFromName(names[1]);
        // With either half unknown, the whole name is tried instead: "angol - xyz" fails as a
        // pair, but its first word gives "en".
        if (!first.isEmpty() && !second.isEmpty())
            return {first, second};
    }
    const QString code = languageCodeFromName(catalogueName);
    if (code.isEmpty())
        return guess;
    const QString hu = QStringLiteral("hu");
    // Examples with code "en": guess {en, ""} gives {en, hu}, {"", en} gives {hu, en}, {de, hu}
    // gives {en, hu}, and {"", ""} gives {hu, en}.
    if (guess.language1 == code)
        return {code, guess.language2.isEmpty() || guess.language2 == code ? hu : guess.language2};
    if (guess.language2 == code)
        return {guess.language1.isEmpty() ? hu : guess.language1, code};
    if (guess.language2 == hu && guess.language1 != hu)
        return {code, hu};
    return {hu, code};
}

} // namespace speech
