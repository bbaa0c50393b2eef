/*
 * Tests that Collation orders UTF-8 words by a locale's rules: Hungarian multi-letter letters such
 * as cs and dzs, case folding that keeps accents, and Greek and Cyrillic after Latin. The tests
 * check that byte-compared sort keys, direct comparisons and Qt's QCollator of the same locale all
 * agree. They also check that prefix bounds hold every longer word with that prefix, and that a
 * collator that cannot be opened fails each service with one message. The tests that build a
 * Collation with no locale expect the default locale to be Hungarian.
 */
#include "platform/Collation.h"

#include "platform/Error.h"
#include "platform/TableText.h"

#include <QCollator>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <random>

namespace {

// Turns the literals into std::string so the helpers below take one type.
std::vector<std::string> all(std::initializer_list<const char*> words) {
    return {words.begin(), words.end()};
}

// Each word sorts strictly before the next.
void expectAscending(const Collation& c, const std::vector<std::string>& words, bool ignoreCase) {
    // Starting at 1 checks each adjacent pair; a list of zero or one word checks nothing. Both
    // directions are checked, so each pair must compare with opposite signs.
    for (size_t i = 1; i < words.size(); ++i) {
        EXPECT_LT(c.compare(words[i - 1], words[i], ignoreCase), 0)
            << words[i - 1] << " < " << words[i];
        EXPECT_GT(c.compare(words[i], words[i - 1], ignoreCase), 0);
    }
}

TEST(CollationTest, HungarianAlphabet) {
    const Collation c(QLocale(QLocale::Hungarian, QLocale::Hungary));
    const auto words = all({"alma", "álom", "cukor", "cz", "csak", "d", "dzsungel", "e"});
    expectAscending(c, words, false);
    expectAscending(c, words, true);
    // Ignoring case, "Alma" still sorts between "ablak" and "álom", by its letters alone.
    expectAscending(c, all({"ablak", "Alma", "álom"}), true);
    expectAscending(c, all({"ozon", "ötös", "őz", "pad"}), false);
}

TEST(CollationTest, IgnoringCaseKeepsAccents) {
    const Collation c(QLocale(QLocale::Hungarian, QLocale::Hungary));
    EXPECT_EQ(c.compare("ALMA", "alma", true), 0);
    EXPECT_EQ(c.compare("ŐZ", "őz", true), 0);
    EXPECT_NE(c.compare("alma", "álma", true), 0);
    // With case counted, lower case sorts first, so "alma" comes before "Alma".
    EXPECT_LT(c.compare("alma", "Alma", false), 0) << "lower case first";
    // Two empty strings are equal, and an empty string sorts before any letter.
    EXPECT_EQ(c.compare({}, {}, false), 0);
    EXPECT_LT(c.compare({}, "a", true), 0);
}

// Other scripts sort by ICU's rules inside the Hungarian order: Latin, then Greek, then
// Cyrillic, each by its own alphabet; ignoring case holds for them as well.
TEST(CollationTest, GreekAndCyrillicFollowTheirAlphabetsAfterLatin) {
    const Collation c(QLocale(QLocale::Hungarian, QLocale::Hungary));
    const auto words = all({"alma", "csak", "őz", "zsák", "άλφα", "βήτα", "λόγος", "ωμέγα",
                            "азбука", "дом", "ёж", "жук", "привет", "яблоко"});
    expectAscending(c, words, false);
    expectAscending(c, words, true);
    EXPECT_EQ(c.compare("ΛΌΓΟΣ", "λόγος", true), 0);
    EXPECT_EQ(c.compare("ПРИВЕТ", "привет", true), 0);
    // Even with case ignored, ё and е stay different.
    EXPECT_NE(c.compare("ёж", "еж", true), 0) << "the diaeresis counts as an accent does";
    EXPECT_LT(c.compare("λόγος", "Λόγος", false), 0) << "lower case first";
}

TEST(CollationTest, FollowsTheDefaultLocale) {
    // A default-built Collation takes the default locale; "hu" is expected here.
    const Collation hungarian;
    EXPECT_EQ(hungarian.localeId(), "hu");
    EXPECT_LT(hungarian.compare("cz", "csak", false), 0) << "cs is a letter after c";
    const Collation english(QLocale(QLocale::English));
    EXPECT_LT(english.compare("csak", "cz", false), 0) << "no letter cs in English";
}

// Keys, comparisons and Qt's own collator of the same locale all give one order.
TEST(CollationTest, SortKeysOrderAsComparisonsAndAsQCollator) {
    const Collation c;
    // Indexed by the bool: qt[0] is case sensitive and qt[1] ignores case, both on the default
    // locale like c.
    QCollator qt[2];
    for (const bool ignoreCase : {false, true})
        qt[ignoreCase].setCaseSensitivity(ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive);
    // The fixed seed makes the 2000 random word pairs the same on every run.
    std::mt19937 rng(5);
    const char* pieces[] = {"a", "á", "A", "c", "cs", "Cs", "z", "zs", "ő", "Ö", "o", "-",
                            " ", "1", "λ", "ό", "Σ",  "ς",  "ж", "Ж",  "ё", "е", "ñ", "😀"};
    auto word = [&] {
        std::string w;
        // n is 0 to 3 and the loop runs n + 1 times, so each word has 1 to 4 pieces, mixing
        // contractions, accents, final sigma, punctuation and an emoji.
        for (int n = int(rng() % 4); n >= 0; --n)
            w += pieces[rng() % std::size(pieces)];
        return w;
    };
    for (int i = 0; i < 2000; ++i) {
        const std::string a = word();
        const std::string b = word();
        for (const bool ignoreCase : {false, true}) {
            std::string ka;
            std::string kb;
            c.appendSortKey(a, ignoreCase, ka);
            c.appendSortKey(b, ignoreCase, kb);
            // Only the signs are compared, since a byte comparison of keys and compare() need not
            // give the same magnitudes.
            const int byKey = ka.compare(kb);
            const int byCompare = c.compare(a, b, ignoreCase);
            ASSERT_EQ(byKey < 0, byCompare < 0) << a << " / " << b;
            ASSERT_EQ(byKey == 0, byCompare == 0);
            // A sort key must never contain a NUL byte.
            ASSERT_EQ(ka.find('\0'), std::string::npos);
            const int byQt = qt[ignoreCase].compare(fromTableText(a), fromTableText(b));
            ASSERT_EQ(byQt < 0, byCompare < 0);
            ASSERT_EQ(byQt == 0, byCompare == 0);
        }
    }
}

TEST(CollationTest, LetterPrefixBoundsHoldTheLongerWords) {
    const Collation c;
    // Any word whose key lies between lower and upper, inclusive, starts with the letters of
    // "alma", whatever its case or accents; "alm" is too short and "almé" has another letter.
    const auto bounds = c.letterPrefixBounds("alma");
    auto inside = [&](const char* word) {
        std::string key;
        c.appendSortKey(word, false, key);
        return bounds.lower <= key && key <= bounds.upper;
    };
    EXPECT_TRUE(inside("alma"));
    EXPECT_TRUE(inside("ALMA"));
    EXPECT_TRUE(inside("almafa"));
    EXPECT_TRUE(inside("Álmából")) << "accents are ignored by the bounds";
    EXPECT_FALSE(inside("alm"));
    EXPECT_FALSE(inside("almé")) << "other letters fall outside";
    EXPECT_FALSE(inside("alom"));
    EXPECT_FALSE(inside("b"));
}

TEST(CollationTest, ContractionsOfTheLocale) {
    const Collation hungarian;
    // Each contraction has at least two bytes, and the list is sorted.
    const auto& letters = hungarian.contractions();
    for (const char* expected :
         {"cs", "Cs", "CS", "dz", "dzs", "ccs", "ddzs", "gy", "ny", "ly", "ty", "sz", "zs"})
        EXPECT_NE(std::find(letters.begin(), letters.end(), expected), letters.end()) << expected;
    EXPECT_TRUE(std::is_sorted(letters.begin(), letters.end()));
    for (const std::string& l : letters)
        EXPECT_GE(l.size(), 2u);
    const Collation english(QLocale(QLocale::English));
    const auto& none = english.contractions();
    EXPECT_EQ(std::find(none.begin(), none.end(), "cs"), none.end());
}

TEST(CollationTest, DetachedCopyCollatesTheSame) {
    const Collation c;
    // The detached copy keeps the locale id and gives the same order.
    const Collation other = c.detached();
    EXPECT_EQ(other.localeId(), c.localeId());
    EXPECT_EQ(other.compare("cz", "csak", true), c.compare("cz", "csak", true));
}

TEST(CollationTest, LocaleIdMayCarryCollationKeywords) {
    // The ICU keyword colCaseFirst=upper puts upper case first while the Hungarian letters stay.
    const Collation upperFirst = Collation::fromLocaleId("hu@colCaseFirst=upper");
    EXPECT_LT(upperFirst.compare("Alma", "alma", false), 0);
    EXPECT_LT(upperFirst.compare("cz", "csak", false), 0) << "still Hungarian";
}

// A collator that cannot be opened fails every service, with the message alone.
TEST(CollationTest, CollatorThatCannotBeOpenedFailsWithInvalidLocale) {
    // fromLocaleId returns even for a bad keyword value; the failure comes on each use.
    const Collation broken = Collation::fromLocaleId("hu@colStrength=nonsense");
    std::string key;
    const std::function<void()> uses[] = {
        [&] { broken.compare("a", "b", false); },
        [&] { broken.compare("a", "b", true); },
        [&] { broken.appendSortKey("a", false, key); },
        [&] { broken.letterPrefixBounds("a"); },
        [&] { broken.contractions(); },
        [&] { broken.detached().compare("a", "b", true); },
    };
    for (const auto& use : uses) {
        try {
            use();
            // Reached only when a use did not throw.
            ADD_FAILURE() << "no failure";
        } catch (const VembaError& e) {
            EXPECT_STREQ(e.what(), "Invalid locale.");
        }
    }
}

} // namespace
