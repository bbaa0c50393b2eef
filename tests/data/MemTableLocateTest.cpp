// Locate and the sort order checked against plain reference implementations: a scan from the
// first record, and a stable sort in slot order.

#include "data/FieldSets.h"
#include "data/MemTable.h"
#include "platform/TableText.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <random>

namespace {

// Field indexes in the drill table, paired with names by the calls below: Number is sorszam, First
// is nyelv1 and Second is nyelv2.
constexpr int Number = 0;
constexpr int First = 1;
constexpr int Second = 2;

// A UTF-8 continuation byte has its top two bits set to 10; every other byte begins a character.
// In "á", two bytes, only the first counts.
bool startsCharacter(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
}

// Counts characters rather than bytes by counting the bytes that begin one: "álom" is five bytes
// and four characters.
std::size_t characterCount(const std::string& text) {
    return std::size_t(std::count_if(text.begin(), text.end(), startsCharacter));
}

// The first n characters of UTF-8 text, never a part of one.
std::string firstCharacters(const std::string& text, std::size_t n) {
    // Stops on the byte that begins character n (0-based), so the cut falls before it. For "ab"
    // and n = 1, 'a' bumps seen to 1 and 'b' breaks with at = 1, giving "a". n = 0 gives "". An n
    // past the end runs at to text.size() and returns the whole text.
    std::size_t at = 0;
    for (std::size_t seen = 0; at < text.size(); ++at)
        if (startsCharacter(text[at]) && seen++ == n)
            break;
    return text.substr(0, at);
}

// Random Hungarian-looking words: accented vowels, the digraphs and trigraph and their
// doubled forms, letters in either case, and words that extend other words.
class WordMaker {
public:
    explicit WordMaker(unsigned seed)
        : rng_(seed) {}

    // A quarter of the calls, once any word exists, extend an earlier word by one piece, so
    // prefixes of table words are themselves table words. These extensions are not kept in made_,
    // so they are never extended again.
    std::string word() {
        if (!made_.empty() && chance(25))
            return made_[pick(made_.size())] + piece(); // shares a prefix with an earlier word
        std::string w;
        // One to four pieces.
        const size_t pieces = 1 + pick(4);
        for (size_t i = 0; i < pieces; ++i)
            w += piece();
        made_.push_back(w);
        return w;
    }

    // A text to search for: mostly prefixes of words, in any case, sometimes ending inside
    // a digraph.
    std::string value(const std::vector<std::string>& words) {
        // kind is 0..9. With 0 the value is a fresh word, often not in the table. With 1 it is a
        // bare tail. With 2..7 it is a prefix of 0 to all characters of a table word. With 8..9 it
        // is a whole table word. Only the last two groups are recased. An empty word list turns
        // kinds 2..9 into an empty text.
        const size_t kind = pick(10);
        if (kind == 0)
            return word();
        if (kind == 1)
            return Tails[pick(std::size(Tails))];
        if (words.empty())
            return {};
        std::string w = words[pick(words.size())];
        if (kind < 8)
            w = firstCharacters(w, pick(characterCount(w) + 1));
        return recase(w);
    }

    // how is 0..3: 0 keeps the text, 1 makes it upper case, 2 capitalises the first character, and
    // 3 flips each character at random. Going through QString makes accented letters change case
    // as letters, not bytes. An empty text with how 2 falls to the last branch, which loops zero
    // times.
    std::string recase(std::string w) {
        const size_t how = pick(4);
        if (how == 0)
            return w;
        QString text = fromTableText(w);
        if (how == 1)
            text = text.toUpper();
        else if (how == 2 && !text.isEmpty())
            text[0] = text[0].toUpper();
        else
            for (auto& ch : text)
                ch = chance(50) ? ch.toUpper() : ch.toLower();
        return toTableText(text);
    }

    // pick(100) is 0..99, so chance(25) is true for 25 of the 100 values. pick(n) is uniform over
    // 0..n-1.
    bool chance(int percent) { return int(pick(100)) < percent; }
    size_t pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng_); }

private:
    // One entry of Pieces, recased in 15 of 100 calls.
    std::string piece() {
        std::string p = Pieces[pick(std::size(Pieces))];
        return chance(15) ? recase(p) : p;
    }

    // Besides single letters, the pieces are digraphs, the trigraph, their doubled forms,
    // capitalised forms, whole words, a blank, a hyphen and a digit. Any of these can appear
    // inside a word.
    static constexpr const char* Pieces[] = {
        "a",  "á",   "b",  "c",  "cs",  "ccs", "cz",  "d",    "dz",    "dzs",   "ddzs", "ddz",
        "e",  "é",   "g",  "gy", "ggy", "i",   "í",   "k",    "l",     "ly",    "lly",  "n",
        "ny", "nny", "o",  "ó",  "ö",   "ő",   "s",   "sz",   "ssz",   "t",     "ty",   "tty",
        "u",  "ú",   "ü",  "ű",  "z",   "zs",  "zzs", "alma", "ablak", "cukor", "csak", "-",
        "Á",  "Cs",  "CS", "Sz", "Zs",  "Gy",  "Ö",   "Ő",    " ",     "1"};
    // Tails are short endings used as whole search values, in several case mixes.
    static constexpr const char* Tails[] = {"c",  "C",   "cs", "Cs", "CS",  "cS", "cc", "ccs", "d",
                                            "dz", "dzs", "Dz", "dd", "ddz", "g",  "gy", "l",   "ly",
                                            "n",  "ny",  "s",  "sz", "ss",  "t",  "ty", "z",   "zs",
                                            "zz", "ö",   "Ö",  "o",  "ő",   "a",  "á",  ""};

    // Seeded in the constructor, so each seed makes the same words and queries on every run.
    std::mt19937 rng_;
    // Only the words word() builds from pieces; the source for the extensions.
    std::vector<std::string> made_;
};

// Fixture with the drill fields defined on an open table named "Tbl"; the collation member is used
// by the reference scan and the order checks.
class LocateProperty : public ::testing::Test {
protected:
    LocateProperty() {
        DefineDrillFields(table);
        table.Open();
    }

    // Number counts 0, 1, ... in append order. First is null in about 6 of 100 records, and empty
    // in about 2 of 100 of the rest. Second always holds a word.
    void fill(WordMaker& maker, int records) {
        for (int i = 0; i < records; ++i) {
            table.Append();
            table.Fields(Number).SetAsInteger(i);
            if (!maker.chance(6))
                table.Fields(First).SetAsString(maker.chance(2) ? std::string() : maker.word());
            table.Fields(Second).SetAsString(maker.word());
            table.Post();
        }
    }

    // The non-null nyelv1 texts in the current order, which maker.value draws from.
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (int row = 0; row < table.RecordCount(); ++row)
            if (const TValue v = table.ValueAt(row, First); !isNull(v))
                out.push_back(std::get<std::string>(v));
        return out;
    }

    // The first record of the current order that matches, 1-based, by a plain scan.
    std::optional<int> scan(const std::string& value, TOptions options) const {
        const bool partial = options.testFlag(TOption::PartialKey);
        const bool ignoreCase = options.testFlag(TOption::CaseInsensitive);
        for (int row = 0; row < table.RecordCount(); ++row) {
            const TValue v = table.ValueAt(row, First);
            if (isNull(v))
                continue;
            std::string text = std::get<std::string>(v);
            if (partial)
                text = firstCharacters(text, characterCount(value));
            if (collation.compare(text, value, ignoreCase) == 0)
                return row + 1;
        }
        return std::nullopt;
    }

    // Locates every value with every combination of options and compares with the scan.
    void checkAgainstScan(WordMaker& maker, int queries) {
        // Read once per call, before the cursor moves, so the texts are the table's at this point.
        const std::vector<std::string> words = texts();
        const TOptions combinations[] = {{},
                                         TOption::CaseInsensitive,
                                         TOption::PartialKey,
                                         TOption::CaseInsensitive | TOption::PartialKey};
        for (int q = 0; q < queries; ++q) {
            const std::string value = maker.value(words);
            for (const TOptions options : combinations) {
                // A random starting row lets a miss be checked to leave RecNo where it was.
                table.SetRecNo(1 + int(maker.pick(size_t(table.RecordCount()))));
                const int before = table.RecNo();
                const std::optional<int> expected = scan(value, options);
                const bool found = table.Locate("nyelv1", value, options);
                ASSERT_EQ(found, expected.has_value())
                    << "value '" << value << "' options " << int(options) << " expected row "
                    << expected.value_or(-1);
                // On a miss the expected RecNo is before, the starting row.
                ASSERT_EQ(table.RecNo(), expected.value_or(before))
                    << "value '" << value << "' options " << int(options);
            }
        }
    }

    // Adjacent records are in order; equal ones (as the sort compares) by slot, which is the
    // sorszam number for records appended to a fresh table.
    void checkSorted(bool ignoreCase, bool bySlot, int field = First) const {
        for (int row = 1; row < table.RecordCount(); ++row) {
            const TValue a = table.ValueAt(row - 1, field);
            const TValue b = table.ValueAt(row, field);
            int c = 0;
            if (isNull(a) || isNull(b))
                c = int(!isNull(a)) - int(!isNull(b));
            else
                c = collation.compare(std::get<std::string>(a), std::get<std::string>(b),
                                      ignoreCase);
            ASSERT_LE(c, 0) << "row " << row;
            if (c == 0 && bySlot) {
                ASSERT_LT(std::get<std::int32_t>(table.ValueAt(row - 1, Number)),
                          std::get<std::int32_t>(table.ValueAt(row, Number)))
                    << "row " << row;
            }
        }
    }

    Collation collation;
    TMemTable table{"Tbl"};
};

// leading is the only field checkSorted checks. With "nyelv1;nyelv2" the second field orders ties
// in nyelv1, so checking ties by slot there would be wrong; bySlot is passed false.
struct SortMode {
    const char* name;
    const char* fields;
    TOptions options;
    int leading;
};

class LocateAgainstScan : public LocateProperty, public ::testing::WithParamInterface<SortMode> {};

// Four seeds with 210, 270, 330 and 390 records; EmptyTable clears the table before each fill.
TEST_P(LocateAgainstScan, FindsWhatTheScanFinds) {
    for (unsigned seed = 1; seed <= 4; ++seed) {
        WordMaker maker(seed);
        table.EmptyTable();
        fill(maker, 150 + int(seed) * 60);
        table.SortOn(GetParam().fields, GetParam().options);
        checkSorted(GetParam().options.testFlag(TOption::CaseInsensitive), false,
                    GetParam().leading);
        checkAgainstScan(maker, 250);
    }
}

// Sixty random changes, each checked for order and Locate right away: delete, insert, append, or
// edit (which clears nyelv1 in 10 of 100 edits). New records set only nyelv1, so Number is null in
// them and ties are not checked by slot.
TEST_P(LocateAgainstScan, StaysRightWhilePostsAndDeletesMoveRecords) {
    WordMaker maker(99);
    fill(maker, 120);
    table.SortOn(GetParam().fields, GetParam().options);
    for (int round = 0; round < 60; ++round) {
        table.SetRecNo(1 + int(maker.pick(size_t(table.RecordCount()))));
        switch (maker.pick(4)) {
        case 0:
            table.Delete();
            break;
        case 1:
            table.Insert();
            table.Fields(First).SetAsString(maker.word());
            table.Post();
            break;
        case 2:
            table.Append();
            table.Fields(First).SetAsString(maker.word());
            table.Post();
            break;
        default:
            table.Edit();
            if (maker.chance(10))
                table.Fields(First).Clear();
            else
                table.Fields(First).SetAsString(maker.word());
            table.Post();
        }
        checkSorted(GetParam().options.testFlag(TOption::CaseInsensitive), false,
                    GetParam().leading);
        checkAgainstScan(maker, 8);
    }
}

INSTANTIATE_TEST_SUITE_P(
    SortModes, LocateAgainstScan,
    ::testing::Values(SortMode{"case_sensitive", "nyelv1", {}, First},
                      SortMode{"ignoring_case", "nyelv1", TOption::CaseInsensitive, First},
                      SortMode{"two_fields", "nyelv1;nyelv2", TOption::CaseInsensitive, First},
                      SortMode{"other_field", "nyelv2", {}, Second}),
    [](const auto& info) { return std::string(info.param.name); });

// SortOn("") gives slot order, which for this freshly filled table is Number order. A stable sort
// of that list is the expected order, and the Number sequences are compared row by row. Each pass
// starts again from slot order, so the second pass does not start from the first pass's sort.
TEST_F(LocateProperty, SortMatchesAStableSortInSlotOrder) {
    WordMaker maker(7);
    fill(maker, 800);
    for (const bool ignoreCase : {false, true}) {
        std::vector<std::pair<TValue, std::int32_t>> expected;
        table.SortOn("");
        for (int row = 0; row < table.RecordCount(); ++row)
            expected.emplace_back(table.ValueAt(row, First),
                                  std::get<std::int32_t>(table.ValueAt(row, Number)));
        std::stable_sort(expected.begin(), expected.end(), [&](const auto& a, const auto& b) {
            if (isNull(a.first) || isNull(b.first))
                return isNull(a.first) && !isNull(b.first);
            return collation.compare(std::get<std::string>(a.first), std::get<std::string>(b.first),
                                     ignoreCase) < 0;
        });
        table.SortOn("nyelv1", ignoreCase ? TOptions(TOption::CaseInsensitive) : TOptions());
        for (int row = 0; row < table.RecordCount(); ++row)
            ASSERT_EQ(std::get<std::int32_t>(table.ValueAt(row, Number)),
                      expected[size_t(row)].second)
                << "row " << row << " ignoring case " << ignoreCase;
    }
}

// Large enough for the keys to be made on two threads.
TEST_F(LocateProperty, LargeSortIsOrderedWithTiesBySlot) {
    // With 30000 fresh records, ties in both case modes must come out in Number order.
    WordMaker maker(11);
    fill(maker, 30000);
    table.SortOn("nyelv1", TOption::CaseInsensitive);
    checkSorted(true, true);
    table.SortOn("nyelv1");
    checkSorted(false, true);
    checkAgainstScan(maker, 40);
}

// ---- Locate edge cases -----------------------------------------------------------------------

class LocateTest : public LocateProperty {
protected:
    // A null number or a null text pointer leaves that field null.
    void add(std::optional<int> number, const char* text) {
        table.Append();
        if (number)
            table.Fields(Number).SetAsInteger(*number);
        if (text)
            table.Fields(First).SetAsString(text);
        table.Post();
    }
    std::string current() const { return table.Fields(First).AsString(); }
};

// The row order is körte, Almafa, alma, álom, so the first case-insensitive prefix match is
// Almafa, reached with one AfterScroll. Sorted, "alma" comes before "Almafa". Without
// CaseInsensitive "ALM" matches nothing, and "alo" does not match "álom" because accented letters
// differ.
TEST_F(LocateTest, CapitalsWithBothOptionsFindTheFirstInTheCurrentOrder) {
    add(1, "körte");
    add(2, "Almafa");
    add(3, "alma");
    add(4, "álom");
    table.First();
    int scrolls = 0;
    table.AfterScroll = [&](TMemTable&) { ++scrolls; };
    EXPECT_TRUE(table.Locate("nyelv1", "ALM", TOption::CaseInsensitive | TOption::PartialKey));
    EXPECT_EQ(current(), "Almafa");
    EXPECT_EQ(scrolls, 1);
    EXPECT_FALSE(table.Bof());
    table.SortOn("nyelv1");
    EXPECT_TRUE(table.Locate("nyelv1", "ALM", TOption::CaseInsensitive | TOption::PartialKey));
    EXPECT_EQ(current(), "alma");
    EXPECT_FALSE(table.Locate("nyelv1", "ALM", TOption::PartialKey)) << "case counts";
    EXPECT_FALSE(table.Locate("nyelv1", "alo", TOption::PartialKey)) << "accents count";
}

// A miss, and a null value, must leave RecNo at 2 and fire no AfterScroll.
TEST_F(LocateTest, NoMatchLeavesTheCursorAndFiresNothing) {
    add(1, "a");
    add(2, "b");
    table.SetRecNo(2);
    int scrolls = 0;
    table.AfterScroll = [&](TMemTable&) { ++scrolls; };
    EXPECT_FALSE(table.Locate("nyelv1", std::string("zz"), TOption::PartialKey));
    EXPECT_FALSE(table.Locate("nyelv1", TValue(), TOption::PartialKey)) << "null matches nothing";
    EXPECT_EQ(table.RecNo(), 2);
    EXPECT_EQ(scrolls, 0);
}

// Row 1 is null, row 2 empty and row 3 "a". An empty partial value matches every non-null text, so
// Locate stops at row 2. Without PartialKey it still matches only the empty row.
TEST_F(LocateTest, EmptyPartialValueFindsTheFirstNonNull) {
    add(1, nullptr);
    add(2, "");
    add(3, "a");
    table.SetRecNo(3);
    EXPECT_TRUE(table.Locate("nyelv1", std::string(), TOption::PartialKey));
    EXPECT_EQ(table.RecNo(), 2);
    EXPECT_FALSE(table.Locate("nyelv1", std::string("x"), {}));
    EXPECT_TRUE(table.Locate("nyelv1", std::string(), {}));
    EXPECT_EQ(table.RecNo(), 2) << "an empty text equals only empty text";
}

// Numbers are i * 10 - 100, and null for each i divisible by 7: -50 is i = 5 and 120 is i = 22.
// -35 is not a multiple of 10. The field name is matched in any case, and " 120" is parsed with
// its blank. An empty text matches nothing. The partial "-9" compares the number as text and first
// reaches -90 in both orders. A text that is not a number throws.
TEST_F(LocateTest, IntegerFields) {
    for (int i = 0; i < 40; ++i)
        add(i % 7 == 0 ? std::optional<int>() : std::optional<int>(i * 10 - 100), "x");
    for (const bool sorted : {false, true}) {
        table.SortOn(sorted ? "sorszam" : "");
        ASSERT_TRUE(table.Locate("sorszam", std::int32_t(-50)));
        EXPECT_EQ(table.Fields(Number).AsInteger(), -50);
        ASSERT_TRUE(table.Locate("SORSZAM", std::string(" 120")));
        EXPECT_EQ(table.Fields(Number).AsInteger(), 120);
        EXPECT_FALSE(table.Locate("sorszam", std::int32_t(-35)));
        EXPECT_FALSE(table.Locate("sorszam", std::string()));
        ASSERT_TRUE(table.Locate("sorszam", std::string("-9"), TOption::PartialKey));
        EXPECT_EQ(table.Fields(Number).AsInteger(), -90);
    }
    EXPECT_THROW(table.Locate("sorszam", std::string("abc")), VembaError);
}

// The field name fails before the pending edit is posted, so the table stays in Edit.
TEST_F(LocateTest, UnknownFieldFailsBeforeAnythingChanges) {
    add(1, "a");
    table.Edit();
    table.Fields(First).SetAsString("b");
    try {
        table.Locate("nincs", std::string("a"));
        FAIL();
    } catch (const VembaError& e) {
        EXPECT_STREQ(e.what(), "Tbl: Field 'nincs' not found");
    }
    EXPECT_EQ(table.State(), TDataSetState::Edit);
}

} // namespace
