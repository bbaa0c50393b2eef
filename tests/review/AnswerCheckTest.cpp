#include "review/AnswerCheck.h"

#include <QList>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace review {

void PrintTo(const LetterSegment& segment, std::ostream* out) {
    static const char* const kinds[] = {"Same", "Wrong", "Missing", "Extra"};
    *out << kinds[static_cast<int>(segment.kind)] << "(" << segment.typed.toStdString() << "|"
         << segment.expected.toStdString() << ")";
}

} // namespace review

namespace {

using review::CheckOptions;
using review::LetterSegment;
using review::Verdict;
using Kind = LetterSegment::Kind;

// The switches of a row: C case counts, A accents need not count, P punctuation counts.
CheckOptions switches(const char* which) {
    CheckOptions options;
    for (const char* c = which; *c != '\0'; ++c) {
        options.caseSensitive |= *c == 'C';
        options.ignoreAccents |= *c == 'A';
        options.keepPunctuation |= *c == 'P';
    }
    return options;
}

QString u(const char* text) {
    return QString::fromUtf8(text);
}

std::u32string points(const char* text) {
    const QList<uint> ucs4 = u(text).toUcs4();
    return std::u32string(ucs4.begin(), ucs4.end());
}

struct CheckRow {
    const char* expected;
    const char* typed;
    const char* switches;
    Verdict verdict;
};

TEST(AnswerCheck, VerdictsFollowTheRules) {
    const CheckRow rows[] = {
        // Right forms: ";" and "/" separate them, blank parts are dropped.
        {"fut; szalad", "szalad", "", Verdict::Exact},
        {"fut/szalad", "fut", "", Verdict::Exact},
        {"fut; ; szalad /", "szalad", "", Verdict::Exact},
        {"fut; szalad", "fut szalad", "", Verdict::Wrong},
        {" ; / ", "x", "", Verdict::Wrong},
        // Optional groups: kept or left out in every combination, the first four only,
        // innermost parentheses.
        {"(to) run", "run", "", Verdict::Exact},
        {"(to) run", "to run", "", Verdict::Exact},
        {"get (sth) done", "get done", "", Verdict::Exact},
        {"get (sth) done", "get sth done", "", Verdict::Exact},
        {"(a)(b)(c)(d)(e)x", "ex", "", Verdict::Exact},
        {"(a)(b)(c)(d)(e)x", "adex", "", Verdict::Exact},
        {"(a)(b)(c)(d)(e)x", "x", "", Verdict::Wrong},
        {"(a (b) c) d", "a c d", "", Verdict::Exact},
        {"(a (b) c) d", "d", "", Verdict::Wrong},
        // An empty answer is wrong, also against a form that may be empty.
        {"(x)", "", "", Verdict::Wrong},
        {"kutya", "  ?! ", "", Verdict::Wrong},
        // White space: any Unicode blank, collapsed and trimmed.
        {"  sok   szó ", "sok szó", "", Verdict::Exact},
        {"sok szó", "sok\tszó\u00a0", "", Verdict::Exact},
        {"sok szó", "sokszó", "", Verdict::Typo},
        // Case: full lower case of the root locale, final sigma included, no folding.
        {"Budapest", "budapest", "", Verdict::Exact},
        {"Budapest", "budapest", "C", Verdict::Typo},
        {"Ház", "ház", "C", Verdict::Wrong},
        {"ΛΌΓΟΣ", "λόγος", "", Verdict::Exact},
        {"λόγος", "λόγοσ", "", Verdict::Typo},
        {"Straße", "STRASSE", "", Verdict::Wrong},
        {"Москва", "МОСКВА", "", Verdict::Exact},
        // Punctuation is left out unless it counts.
        {"Hello, world!", "hello world", "", Verdict::Exact},
        {"Hello, world!", "hello world", "P", Verdict::Typo},
        {"it's", "its", "", Verdict::Exact},
        {"it's", "its", "P", Verdict::Wrong},
        {"well-known", "wellknown", "", Verdict::Exact},
        // Marks: Hungarian long and short vowels, Cyrillic and Greek.
        {"kör", "kor", "", Verdict::Accents},
        {"kör", "kőr", "", Verdict::Accents},
        {"tű", "tü", "", Verdict::Accents},
        {"szél", "szel", "", Verdict::Accents},
        {"őrült", "örült", "", Verdict::Accents},
        {"ёлка", "елка", "", Verdict::Accents},
        {"όχι", "οχι", "", Verdict::Accents},
        {"¿Qué?", "que", "", Verdict::Accents},
        {"kör", "kor", "A", Verdict::Exact},
        {"kör", "kőr", "A", Verdict::Exact},
        {"ёлка", "елка", "A", Verdict::Exact},
        {"kör", "kar", "A", Verdict::Wrong},
        {"kör", "KÖR", "CA", Verdict::Wrong},
        // Combining marks against composed letters: the same text after NFC.
        {"kör", "ko\u0308r", "", Verdict::Exact},
        {"e\u0301tel", "étel", "", Verdict::Exact},
        {"ёлка", "е\u0308лка", "", Verdict::Exact},
        // Typos: none below 5 letters, one for 5 to 9, two from 10 on; a swap of two
        // neighbours is one.
        {"alma", "alam", "", Verdict::Wrong},
        {"alma", "alm", "", Verdict::Wrong},
        {"kutya", "kutay", "", Verdict::Typo},
        {"kutya", "kuty", "", Verdict::Typo},
        {"kutya", "kutyaa", "", Verdict::Typo},
        {"kutya", "kutxx", "", Verdict::Wrong},
        {"szeretlek", "szeretlke", "", Verdict::Typo},
        {"szeretlek", "szertelk", "", Verdict::Wrong},
        {"határozott", "hatrozot", "", Verdict::Typo},
        {"határozott", "hatarozot", "", Verdict::Typo},
        {"határozott", "hatrozo", "", Verdict::Wrong},
        // The allowance comes from the right form after normalisation: "a, b, c, d, e" is
        // "a b c d e" (9 letters), so two slips are too many.
        {"a, b, c, d, e", "a b c d", "", Verdict::Wrong},
        {"a, b, c, d, e", "a b c de", "", Verdict::Typo},
        // Optimal string alignment: no substring is edited twice ("ca" to "abc" costs 3).
        {"kkkkkkkkca", "kkkkkkkkabc", "", Verdict::Wrong},
        // Letters are code points: 9 of them, two slips, although 10 UTF-16 units.
        {"abcdefgh𝔞", "abcdefxy𝔞", "", Verdict::Wrong},
        {"abcdefgh𝔞", "abcdefgx𝔞", "", Verdict::Typo},
        // The best verdict over every form.
        {"kör; kar", "kar", "", Verdict::Exact},
        {"alma; körte", "korte", "", Verdict::Accents},
        {"szeretlek / kutya", "kutay", "", Verdict::Typo},
    };
    for (const CheckRow& row : rows) {
        EXPECT_EQ(review::checkAnswer(u(row.expected), u(row.typed), switches(row.switches)),
                  row.verdict)
            << row.expected << " / " << row.typed << " [" << row.switches << "]";
    }
}

TEST(AnswerCheck, DistanceIsOptimalStringAlignmentInCodePoints) {
    struct Row {
        const char* a;
        const char* b;
        int distance;
    };
    const Row rows[] = {
        {"", "", 0},      {"", "abc", 3},    {"kutya", "kutya", 0}, {"kutya", "kuyta", 1},
        {"ca", "abc", 3}, {"kör", "kor", 1}, {"𝔞𝔟", "𝔟𝔞", 1},       {"abcdef", "badcfe", 3},
    };
    for (const Row& row : rows)
        EXPECT_EQ(review::osaDistance(points(row.a), points(row.b)), row.distance)
            << row.a << " / " << row.b;
}

TEST(AnswerCheck, RightFormsAndNormalisation) {
    EXPECT_EQ(review::rightForms(u("(to) run; go/")),
              (std::vector<QString>{u("to run"), u(" run"), u(" go")}));
    EXPECT_EQ(review::rightForms(u("(a) (b)")).size(), 4u);
    EXPECT_TRUE(review::rightForms(u(" ;/ ")).empty());
    EXPECT_EQ(review::normalizeAnswer(u("  Ő,  MÁR\u2003KÉSZ! "), {}), u("ő már kész"));
    EXPECT_EQ(review::normalizeAnswer(u("Ő, MÁR"), switches("CP")), u("Ő, MÁR"));
    EXPECT_EQ(review::normalizeAnswer(u("ΟΔΟΣ"), {}), u("οδος"));
    EXPECT_EQ(review::withoutMarks(u("Ő ő ё ό")), u("O o е ο"));
    EXPECT_STREQ(review::verdictWord(Verdict::Accents), "accents");
}

// The check's table-driven normalisation gives what the general path gives, final sigma and
// every switch included.
TEST(AnswerCheck, FastNormalisationAgreesWithTheGeneralPath) {
    const char* const texts[] = {
        "ΛΌΓΟΣ",
        "ΟΔΟΣ.",
        "Σ",
        "ΑΣ'Α",
        "ΑΣ Α",
        "ά-Σ",
        "ΣΑΣ, ΣΑΣ!",
        "Ὀδυσσεύς ΚΑΙ ΠΗΝΕΛΌΠΗ",
        "Árvíztűrő TÜKÖRFÚRÓGÉP",
        "  it's  a\u00a0DOG's life ",
        "ЁЛКА, Ёжик",
        "Straße İstanbul",
        "ko\u0308r (e\u0301)",
        "¿Qué? ¡Sí!",
        "𝔞𝔟 ABC",
        "\u037e;",
    };
    for (const char* raw : texts) {
        const QString text = u(raw);
        for (const char* which : {"", "C", "A", "P", "CAP"}) {
            const CheckOptions options = switches(which);
            const QString reference = review::normalizeAnswer(text, options);
            EXPECT_EQ(review::normalizedPoints(text, options),
                      points(reference.toUtf8().constData()))
                << raw << " [" << which << "]";
            EXPECT_EQ(review::normalizedBarePoints(text, options),
                      points(review::withoutMarks(reference).toUtf8().constData()))
                << raw << " [" << which << "]";
        }
    }
}

struct LetterRow {
    const char* expected;
    const char* typed;
    const char* switches;
    std::vector<LetterSegment> segments;
};

LetterSegment same(const char* typed, const char* expected = nullptr) {
    return {Kind::Same, u(typed), u(expected ? expected : typed)};
}
LetterSegment wrong(const char* typed, const char* expected) {
    return {Kind::Wrong, u(typed), u(expected)};
}
LetterSegment missing(const char* expected) {
    return {Kind::Missing, {}, u(expected)};
}
LetterSegment extra(const char* typed) {
    return {Kind::Extra, u(typed), {}};
}

TEST(AnswerCheck, LetterComparisonWithTheNearestForm) {
    const std::vector<LetterRow> rows = {
        {"kutya", "kutya", "", {same("kutya")}},
        {"kutya", "kuyta", "", {same("ku"), wrong("yt", "ty"), same("a")}},
        {"kutya", "kuta", "", {same("kut"), missing("y"), same("a")}},
        {"kutya", "kutyax", "", {same("kutya"), extra("x")}},
        {"kör", "kor", "", {same("k"), wrong("o", "ö"), same("r")}},
        {"kör", "kor", "A", {same("kor", "kör")}},
        // What the check takes as equal is the same letter, shown as typed.
        {"Budapest", "budapst", "", {same("budap", "Budap"), missing("e"), same("st")}},
        {"Budapest", "budapest", "C", {wrong("b", "B"), same("udapest")}},
        // Left-out punctuation the learner did not type is not shown; typed, it stays.
        {"Hello, world", "helo world", "", {same("he", "He"), missing("l"), same("lo world")}},
        {"it's", "its", "P", {same("it"), missing("'"), same("s")}},
        // The nearest right form: the one with the best verdict, then the least distance.
        {"fut; szalad", "szalat", "", {same("szala"), wrong("t", "d")}},
        {"(to) run", "to rnu", "", {same("to r"), wrong("nu", "un")}},
        {"alma", "", "", {missing("alma")}},
    };
    for (const LetterRow& row : rows) {
        std::vector<LetterSegment> segments =
            review::compareLetters(u(row.expected), u(row.typed), switches(row.switches));
        // Neighbouring Same pieces of the expected table may have been written apart.
        std::vector<LetterSegment> wanted;
        for (const LetterSegment& segment : row.segments) {
            if (!wanted.empty() && wanted.back().kind == segment.kind) {
                wanted.back().typed += segment.typed;
                wanted.back().expected += segment.expected;
            } else {
                wanted.push_back(segment);
            }
        }
        EXPECT_EQ(segments, wanted) << row.expected << " / " << row.typed;
    }
}

TEST(AnswerCheck, ComparisonReadsWithoutColour) {
    const QString html = review::letterComparisonHtml(
        {same("a<b"), wrong("x", "y"), missing("z"), extra("q"), missing(" ")});
    EXPECT_TRUE(html.contains(u("a&lt;b")));
    EXPECT_TRUE(html.contains(u("<u style=\"color:#c00000\">x</u>")));
    EXPECT_TRUE(html.contains(u("[y]")));
    EXPECT_TRUE(html.contains(u("<b style=\"color:#007000\">[z]</b>")));
    EXPECT_TRUE(html.contains(u("<s style=\"color:#c00000\">q</s>")));
    EXPECT_TRUE(html.contains(u("[&nbsp;]")));
}

} // namespace
