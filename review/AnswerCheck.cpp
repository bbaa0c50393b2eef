/*
 * Grades a typed answer against a pair's expected text and shows where the two differ. rightForms
 * splits the expected text at ';' and '/' and expands up to four optional parenthesised groups.
 * normalise turns each form and the typed text into code points (NFC, blanks collapsed,
 * punctuation and case dropped unless kept), once with and once without nonspacing marks.
 * verdictFor ranks a form as Exact, Accents, Typo within a length-based OSA allowance, or Wrong,
 * and checkAnswer keeps the best. A lazily built per-code-point table serves most texts, with ICU
 * as the general path.
 */
#include "review/AnswerCheck.h"

#include <QChar>
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>

namespace review {

namespace {

// At most four groups per alternative, so one alternative yields at most 2^4 = 16 forms.
constexpr int MaxOptionalGroups = 4;

// QString stores UTF-16 units of the same width as ICU's UChar, so the buffer is handed over
// without copying.
const UChar* uchars(const QString& text) {
    return reinterpret_cast<const UChar*>(text.utf16());
}

// Runs an ICU string function that writes into a buffer, growing the buffer once when the
// first guess was too small.
template <typename Function>
QString icuTransform(const QString& text, Function function) {
    if (text.isEmpty())
        return text;
    // The first guess is 1.5 times the input plus 8 units, so 10 units give 23. On overflow ICU
    // reports the length it needs, and the second call gets exactly that.
    QString result(text.size() + text.size() / 2 + 8, Qt::Uninitialized);
    UErrorCode error = U_ZERO_ERROR;
    int32_t length = function(uchars(text), static_cast<int32_t>(text.size()),
                              reinterpret_cast<UChar*>(result.data()),
                              static_cast<int32_t>(result.size()), &error);
    if (error == U_BUFFER_OVERFLOW_ERROR) {
        result = QString(length, Qt::Uninitialized);
        error = U_ZERO_ERROR;
        length = function(uchars(text), static_cast<int32_t>(text.size()),
                          reinterpret_cast<UChar*>(result.data()),
                          static_cast<int32_t>(result.size()), &error);
    }
    // On any other failure the input is returned unchanged rather than a half-written buffer.
    if (U_FAILURE(error))
        return text;
    // The buffer was allocated with room to spare, so it is cut to what ICU wrote.
    result.truncate(length);
    return result;
}

QString normalized(const QString& text, const UNormalizer2* form) {
    // A normaliser that ICU could not supply leaves the text as it is.
    if (form == nullptr)
        return text;
    UErrorCode check = U_ZERO_ERROR;
    // A text already in the form is returned as is, which spares the copy.
    if (unorm2_isNormalized(form, uchars(text), static_cast<int32_t>(text.size()), &check) &&
        U_SUCCESS(check))
        return text;
    return icuTransform(text, [form](const UChar* source, int32_t length, UChar* target,
                                     int32_t capacity, UErrorCode* error) {
        return unorm2_normalize(form, source, length, target, capacity, error);
    });
}

const UNormalizer2* nfcForm() {
    // The instance is looked up once; a failure is kept as null, which normalized treats as no
    // normalisation.
    static const UNormalizer2* form = [] {
        UErrorCode error = U_ZERO_ERROR;
        const UNormalizer2* instance = unorm2_getNFCInstance(&error);
        return U_SUCCESS(error) ? instance : nullptr;
    }();
    return form;
}

const UNormalizer2* nfdForm() {
    static const UNormalizer2* form = [] {
        UErrorCode error = U_ZERO_ERROR;
        const UNormalizer2* instance = unorm2_getNFDInstance(&error);
        return U_SUCCESS(error) ? instance : nullptr;
    }();
    return form;
}

QString toNfc(const QString& text) {
    return normalized(text, nfcForm());
}

// Full lower-case mapping in the root locale (final sigma included).
QString lowerCase(const QString& text) {
    return icuTransform(text, [](const UChar* source, int32_t length, UChar* target,
                                 int32_t capacity, UErrorCode* error) {
        return u_strToLower(target, capacity, source, length, "", error);
    });
}

// These are bits of CharInfo::flags; Simple marks code points the fast path may handle alone.
constexpr std::uint8_t Simple = 1;
constexpr std::uint8_t Space = 2;
constexpr std::uint8_t Punctuation = 4;
constexpr std::uint8_t Mark = 8;   // a nonspacing mark
constexpr std::uint8_t Sigma = 16; // the capital sigma: its lower case depends on the text
constexpr std::uint8_t Cased = 32;
constexpr std::uint8_t CaseIgnorable = 64;
// Declared here because the predicates below consult the table defined further down.
std::uint8_t flagsOf(char16_t c);

// Code points of the Basic Multilingual Plane are answered from the table. Others, which the
// 16-bit table cannot index, ask ICU directly, and isWhiteSpace and isMark split the same way.
bool isPunctuation(char32_t c) {
    if (c < 0x10000)
        return (flagsOf(static_cast<char16_t>(c)) & Punctuation) != 0;
    return (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_P_MASK) != 0;
}

bool isWhiteSpace(char32_t c) {
    if (c < 0x10000)
        return (flagsOf(static_cast<char16_t>(c)) & Space) != 0;
    return u_isUWhiteSpace(static_cast<UChar32>(c));
}

bool isMark(char32_t c) {
    if (c < 0x10000)
        return (flagsOf(static_cast<char16_t>(c)) & Mark) != 0;
    return (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_MN_MASK) != 0;
}

// Code points above U+FFFF are written as a surrogate pair.
void appendCodePoint(QString& text, char32_t c) {
    if (QChar::requiresSurrogates(c)) {
        text.append(QChar(QChar::highSurrogate(c)));
        text.append(QChar(QChar::lowSurrogate(c)));
    } else {
        text.append(QChar(static_cast<char16_t>(c)));
    }
}

// Calls visit(code point) for every code point of the text; a lone surrogate counts as one.
template <typename Visit>
void forEachCodePoint(const QString& text, Visit visit) {
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = text.at(i).unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < size &&
            QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            visit(QChar::surrogateToUcs4(unit, text.at(i + 1).unicode()));
            ++i;
        } else {
            visit(static_cast<char32_t>(unit));
        }
    }
}

std::u32string codePoints(const QString& text) {
    std::u32string points;
    points.reserve(static_cast<std::size_t>(text.size()));
    forEachCodePoint(text, [&](char32_t c) { points.push_back(c); });
    return points;
}

// Blanks collapsed and trimmed; punctuation dropped unless it is kept.
QString collapsed(const QString& text, bool keepPunctuation) {
    QString result;
    result.reserve(text.size());
    // A blank becomes pending only after some output and is written only before the next kept code
    // point. So leading and trailing blanks vanish and runs become one space: "  a , b  " without
    // punctuation gives "a b".
    bool blankPending = false;
    forEachCodePoint(text, [&](char32_t c) {
        if (isWhiteSpace(c)) {
            blankPending = !result.isEmpty();
            return;
        }
        if (!keepPunctuation && isPunctuation(c))
            return;
        if (blankPending)
            result.append(QLatin1Char(' '));
        blankPending = false;
        appendCodePoint(result, c);
    });
    return result;
}

// Whether the OSA distance of the two texts is at most limit; a band of the width the limit
// allows is enough, so long texts cost little.
bool osaWithin(std::u32string_view a, std::u32string_view b, int limit) {
    const int n = static_cast<int>(a.size());
    const int m = static_cast<int>(b.size());
    // Each unit of length difference costs one insertion or deletion, so a larger gap already
    // exceeds the limit.
    if (std::abs(n - m) > limit)
        return false;
    if (limit == 0)
        return a == b;
    // All values above the limit behave alike, so they are capped at limit + 1, which also marks
    // cells outside the band.
    const int infinity = limit + 1;
    // Three rows suffice because a swap looks back two rows. cell maps row i to slot i % 3 and
    // column j to offset j - i + limit, within 0 .. 2 * limit.
    const int width = 2 * limit + 1;
    // Rows i - 2, i - 1 and i, each covering columns i - limit .. i + limit.
    std::vector<int> rows(static_cast<std::size_t>(3 * width), infinity);
    auto cell = [&](int row, int i, int j) -> int& {
        return rows[static_cast<std::size_t>((row % 3) * width + (j - i + limit))];
    };
    // Cells outside the band, or before the first row and column, read as out of reach.
    auto value = [&](int i, int j) -> int {
        if (i < 0 || j < 0 || std::abs(j - i) > limit)
            return infinity;
        return cell(i, i, j);
    };
    for (int i = 0; i <= n; ++i) {
        int best = infinity;
        for (int j = std::max(0, i - limit); j <= std::min(m, i + limit); ++j) {
            int d;
            // The first row and column are distances from an empty prefix.
            if (i == 0) {
                d = j;
            } else if (j == 0) {
                d = i;
            } else {
                const int cost =
                    a[static_cast<std::size_t>(i - 1)] == b[static_cast<std::size_t>(j - 1)] ? 0
                                                                                             : 1;
                d = std::min(
                    {value(i - 1, j) + 1, value(i, j - 1) + 1, value(i - 1, j - 1) + cost});
                // A swap of two neighbouring code points costs one, so "ab" against "ba" gives 1,
                // not 2.
                if (i > 1 && j > 1 &&
                    a[static_cast<std::size_t>(i - 1)] == b[static_cast<std::size_t>(j - 2)] &&
                    a[static_cast<std::size_t>(i - 2)] == b[static_cast<std::size_t>(j - 1)])
                    d = std::min(d, value(i - 2, j - 2) + 1);
            }
            d = std::min(d, infinity);
            cell(i, i, j) = d;
            best = std::min(best, d);
        }
        // Every path to the end crosses this row (a swap skips a row only where the row
        // holds a cell at most one cheaper), so a row out of reach ends the search.
        if (best > limit)
            return false;
    }
    // The last row passed the check, but its end cell may still exceed the limit.
    return value(n, m) <= limit;
}

// A text normalised for the check, with and without its marks, in code points.
struct Normalised {
    std::u32string text;
    std::u32string bare;
};

// What the fast path knows of a code point of the Basic Multilingual Plane. A simple code
// point is one whose normalisation needs no context: it and its lower case are NFC on their
// own and compose with nothing before them, neither is a mark, its lower case is one code
// point and takes no context (the capital sigma does), and so are both without their marks.
struct CharInfo {
    // The lower case when it maps to one unit; otherwise it stays 0 and the code point is not
    // simple.
    char16_t lower = 0;
    char16_t bare = 0;      // the code point without its marks
    char16_t bareLower = 0; // its lower case without marks
    std::uint8_t flags = 0;
};
// A code point that stands alone in every normalisation; its form without marks, or 0.
char16_t standAloneBare(char16_t c) {
    const UChar32 point = c;
    // Surrogates, nonspacing marks and code points with a nonzero combining class can interact
    // with their neighbours, so they get no standalone form.
    if (QChar::isSurrogate(c) || (U_GET_GC_MASK(point) & U_GC_MN_MASK) != 0 ||
        u_getCombiningClass(point) != 0)
        return 0;
    UErrorCode error = U_ZERO_ERROR;
    const UChar unit = c;
    // The code point must certainly be NFC on its own: a quick check of YES, not MAYBE.
    if (unorm2_quickCheck(nfcForm(), &unit, 1, &error) != UNORM_YES || U_FAILURE(error))
        return 0;
    // Straight from the character database: the table is not made yet.
    const QString decomposed = normalized(QString(QChar(c)), nfdForm());
    QString stripped;
    // The mark test uses ICU's general category rather than isMark, which would consult this table
    // while its block is still being built under the lock.
    forEachCodePoint(decomposed, [&](char32_t d) {
        if ((U_GET_GC_MASK(static_cast<UChar32>(d)) & U_GC_MN_MASK) == 0)
            appendCodePoint(stripped, d);
    });
    const QString bare = toNfc(stripped);
    // Stripping must leave one BMP unit: U+00E9 decomposes to e plus a combining acute and strips
    // to e.
    if (bare.size() != 1 || bare.at(0).isSurrogate())
        return 0;
    const UChar bareUnit = bare.at(0).unicode();
    // The stripped unit must in turn stand alone in NFC with combining class 0.
    if (unorm2_quickCheck(nfcForm(), &bareUnit, 1, &error) != UNORM_YES || U_FAILURE(error) ||
        u_getCombiningClass(bareUnit) != 0)
        return 0;
    return bare.at(0).unicode();
}

CharInfo describe(char16_t c) {
    CharInfo info;
    const UChar32 point = c;
    // Flags come straight from ICU properties and are set for every code point, simple or not.
    if (u_isUWhiteSpace(point))
        info.flags |= Space;
    if ((U_GET_GC_MASK(point) & U_GC_P_MASK) != 0)
        info.flags |= Punctuation;
    if ((U_GET_GC_MASK(point) & U_GC_MN_MASK) != 0)
        info.flags |= Mark;
    if (u_hasBinaryProperty(point, UCHAR_CASED))
        info.flags |= Cased;
    if (u_hasBinaryProperty(point, UCHAR_CASE_IGNORABLE))
        info.flags |= CaseIgnorable;
    const QString lower = lowerCase(QString(QChar(c)));
    // Surrogates and code points whose lower case is longer than one unit keep only their flags;
    // lacking Simple, they send a text down the general path.
    if (QChar::isSurrogate(c) || lower.size() != 1)
        return info;
    info.lower = lower.at(0).unicode();
    // The capital sigma's lower case depends on its neighbours, so its entry keeps it upper case
    // and normaliseSimple settles final or medial afterwards.
    if (c == 0x03A3) {
        info.flags |= Sigma;
        info.lower = c;
    }
    info.bare = standAloneBare(c);
    info.bareLower = standAloneBare(info.lower);
    // Simple needs a standalone mark-free form both for the code point and for its lower case.
    if (info.bare != 0 && info.bareLower != 0)
        info.flags |= Simple;
    return info;
}

// The table is made 256 code points at a time, as texts need them.
const CharInfo& charInfo(char16_t c) {
    using Block = std::array<CharInfo, 256>;
    // One pointer per high byte, so 256 blocks cover the whole BMP.
    static std::array<std::atomic<const Block*>, 256> blocks{};
    static std::mutex making;
    // The high byte picks the block and the low byte the entry: U+00E9 is entry 0xE9 of block 0.
    const std::size_t high = c >> 8;
    // The acquire load pairs with the release store below, so a reader that sees a block also sees
    // its filled entries. The reload under the lock stops two threads from building the same
    // block.
    const Block* block = blocks[high].load(std::memory_order_acquire);
    if (block == nullptr) {
        const std::lock_guard<std::mutex> lock(making);
        block = blocks[high].load(std::memory_order_relaxed);
        if (block == nullptr) {
            // Blocks are never freed, so every returned reference stays valid.
            auto made = new Block; // kept for the whole run
            for (std::size_t low = 0; low < 256; ++low)
                (*made)[low] = describe(static_cast<char16_t>(high << 8 | low));
            block = made;
            blocks[high].store(block, std::memory_order_release);
        }
    }
    return (*block)[c & 0xFF];
}

std::uint8_t flagsOf(char16_t c) {
    return charInfo(c).flags;
}

// The normalisation by table, for texts of simple code points only (nearly every text);
// false sends the text down the general path.
bool normaliseSimple(const QString& text, const CheckOptions& options, Normalised& result) {
    const std::size_t size = static_cast<std::size_t>(text.size());
    // Output is never longer than the input: each UTF-16 unit yields at most one code point, and a
    // blank is written only in place of a skipped space unit. So the buffers are sized once and
    // trimmed at the end.
    result.text.resize(size);
    result.bare.resize(size);
    char32_t* out = result.text.data();
    char32_t* bare = result.bare.data();
    std::size_t length = 0;
    bool blankPending = false;
    bool sawSigma = false;
    for (const QChar unit : text) {
        const CharInfo& info = charInfo(unit.unicode());
        // One code point outside the simple set abandons the pass, and normalise then overwrites
        // the partial result.
        if ((info.flags & Simple) == 0)
            return false;
        if ((info.flags & Space) != 0) {
            blankPending = length > 0;
            continue;
        }
        if ((info.flags & Punctuation) != 0 && !options.keepPunctuation)
            continue;
        if (blankPending) {
            out[length] = U' ';
            bare[length++] = U' ';
            blankPending = false;
        }
        sawSigma = sawSigma || (info.flags & Sigma) != 0;
        // A case-sensitive check keeps the unit itself, while its bare form still comes from the
        // table.
        out[length] = options.caseSensitive ? unit.unicode() : info.lower;
        bare[length++] = options.caseSensitive ? info.bare : info.bareLower;
    }
    result.text.resize(length);
    result.bare.resize(length);
    if (sawSigma && !options.caseSensitive) {
        // The final sigma of the full lower case: after a cased letter and not before one,
        // case-ignorable code points between them skipped.
        auto casedAt = [&](std::size_t i) {
            return (flagsOf(static_cast<char16_t>(out[i])) & Cased) != 0;
        };
        auto ignorableAt = [&](std::size_t i) {
            return (flagsOf(static_cast<char16_t>(out[i])) & CaseIgnorable) != 0;
        };
        // Each capital sigma left by the table is settled here. In "ΟΔΟΣ" it follows a cased
        // letter with none after it and becomes U+03C2; in "ΟΣΟ" the letter after it makes it
        // U+03C3.
        for (std::size_t i = 0; i < length; ++i) {
            if (out[i] != 0x03A3)
                continue;
            std::size_t before = i;
            while (before > 0 && ignorableAt(before - 1))
                --before;
            std::size_t after = i + 1;
            while (after < length && ignorableAt(after))
                ++after;
            const bool final =
                before > 0 && casedAt(before - 1) && !(after < length && casedAt(after));
            out[i] = final ? 0x03C2 : 0x03C3;
            // The bare form gets the same sigma, since the sigma carries no mark.
            bare[i] = out[i];
        }
    }
    return true;
}

bool isBlank(const QString& text) {
    // An empty text counts as blank.
    bool blank = true;
    forEachCodePoint(text, [&](char32_t c) { blank = blank && isWhiteSpace(c); });
    return blank;
}

Normalised normalise(const QString& text, const CheckOptions& options) {
    Normalised result;
    // This is the general path: full ICU normalisation and mark stripping.
    if (!normaliseSimple(text, options, result)) {
        const QString normal = normalizeAnswer(text, options);
        result.text = codePoints(normal);
        result.bare = codePoints(withoutMarks(normal));
    }
    return result;
}

Verdict verdictFor(const Normalised& form, const Normalised& typed, const CheckOptions& options) {
    // The allowance follows the right form's length, not the typed text's.
    const int allowance = typoAllowance(static_cast<int>(form.text.size()));
    // When accents are ignored only the bare forms are compared, so Accents is never returned.
    if (options.ignoreAccents) {
        if (form.bare == typed.bare)
            return Verdict::Exact;
        return osaWithin(form.bare, typed.bare, allowance) ? Verdict::Typo : Verdict::Wrong;
    }
    if (form.text == typed.text)
        return Verdict::Exact;
    if (form.bare == typed.bare)
        return Verdict::Accents;
    return osaWithin(form.text, typed.text, allowance) ? Verdict::Typo : Verdict::Wrong;
}

// A right form with its blanks collapsed, as it is shown.
QString shownForm(const QString& form) {
    return collapsed(toNfc(form), true);
}

} // namespace

// Wrong, and any value outside the enum, reads as "wrong".
const char* verdictWord(Verdict verdict) {
    switch (verdict) {
    case Verdict::Exact:
        return "exact";
    case Verdict::Accents:
        return "accents";
    case Verdict::Typo:
        return "typo";
    case Verdict::Wrong:
        break;
    }
    return "wrong";
}

std::vector<QString> rightForms(const QString& expected) {
    std::vector<QString> forms;
    QString part;
    auto finishPart = [&] {
        // Blank alternatives, such as the empty one in "a;;b", yield no form.
        if (isBlank(part)) {
            part.clear();
            return;
        }
        // The first four innermost groups: a ")" closes the "(" nearest before it when no
        // other parenthesis lies between them.
        struct Group {
            qsizetype open;
            qsizetype close;
        };
        std::vector<Group> groups;
        // A "(" replaces any earlier unmatched one, and a ")" with no open "(" is kept as text. So
        // in "a (b (c) d)" only "(c)" is a group and the outer parentheses stay literal.
        qsizetype open = -1;
        for (qsizetype i = 0; i < part.size() && groups.size() < MaxOptionalGroups; ++i) {
            if (part.at(i) == QLatin1Char('(')) {
                open = i;
            } else if (part.at(i) == QLatin1Char(')') && open >= 0) {
                groups.push_back({open, i});
                open = -1;
            }
        }
        const unsigned combinations = 1u << groups.size();
        // keep counts down from all bits set, so the first form keeps every group. "(to) run
        // (away)" gives "to run away", " run away", "to run " and " run "; normalisation later
        // collapses the stray blanks.
        for (unsigned keep = combinations; keep-- > 0;) {
            QString form;
            qsizetype from = 0;
            for (std::size_t g = 0; g < groups.size(); ++g) {
                form += part.mid(from, groups[g].open - from);
                if (keep & (1u << g))
                    form += part.mid(groups[g].open + 1, groups[g].close - groups[g].open - 1);
                from = groups[g].close + 1;
            }
            form += part.mid(from);
            forms.push_back(form);
        }
        part.clear();
    };
    // Both ';' and '/' end an alternative, and the text after the last one is finished below.
    for (const QChar c : expected) {
        if (c == QLatin1Char(';') || c == QLatin1Char('/'))
            finishPart();
        else
            part.append(c);
    }
    finishPart();
    return forms;
}

QString normalizeAnswer(const QString& text, const CheckOptions& options) {
    // Lower-casing runs after collapsing, so the final sigma is judged on the collapsed words.
    const QString joined = collapsed(toNfc(text), options.keepPunctuation);
    return options.caseSensitive ? joined : lowerCase(joined);
}

QString withoutMarks(const QString& text) {
    // Decomposing first turns accents into separate marks: U+00E9 becomes e plus a combining
    // acute, and only e is kept before recomposing.
    const QString decomposed = normalized(text, nfdForm());
    QString bare;
    bare.reserve(decomposed.size());
    forEachCodePoint(decomposed, [&](char32_t c) {
        if (!isMark(c))
            appendCodePoint(bare, c);
    });
    return toNfc(bare);
}

int osaDistance(std::u32string_view a, std::u32string_view b) {
    const std::size_t n = a.size();
    const std::size_t m = b.size();
    // A full (n + 1) by (m + 1) table with no limit, since the caller ranks forms by their exact
    // distance.
    std::vector<int> d((n + 1) * (m + 1));
    auto at = [&](std::size_t i, std::size_t j) -> int& { return d[i * (m + 1) + j]; };
    for (std::size_t i = 0; i <= n; ++i)
        at(i, 0) = static_cast<int>(i);
    for (std::size_t j = 0; j <= m; ++j)
        at(0, j) = static_cast<int>(j);
    for (std::size_t i = 1; i <= n; ++i) {
        for (std::size_t j = 1; j <= m; ++j) {
            const int cost = a[i - 1] == b[j - 1] ? 0 : 1;
            int best = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + cost});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                best = std::min(best, at(i - 2, j - 2) + 1);
            at(i, j) = best;
        }
    }
    return at(n, m);
}

int typoAllowance(int length) {
    // Forms of 0 to 4 code points allow no typo, 5 to 9 allow one, and 10 or more allow two.
    if (length >= 10)
        return 2;
    if (length >= 5)
        return 1;
    return 0;
}

std::u32string normalizedPoints(const QString& text, const CheckOptions& options) {
    return normalise(text, options).text;
}

std::u32string normalizedBarePoints(const QString& text, const CheckOptions& options) {
    return normalise(text, options).bare;
}

Verdict checkAnswer(const QString& expected, const QString& typed, const CheckOptions& options) {
    const Normalised typedNormal = normalise(typed, options);
    // A blank or punctuation-only answer is wrong whatever the forms are.
    if (typedNormal.text.empty())
        return Verdict::Wrong;
    Verdict best = Verdict::Wrong;
    for (const QString& form : rightForms(expected)) {
        // A lower verdict counts as better, so std::min keeps the best, and an Exact form ends the
        // search.
        best = std::min(best, verdictFor(normalise(form, options), typedNormal, options));
        if (best == Verdict::Exact)
            break;
    }
    return best;
}

QString nearestRightForm(const QString& expected, const QString& typed,
                         const CheckOptions& options) {
    const Normalised typedNormal = normalise(typed, options);
    QString nearest;
    Verdict bestVerdict = Verdict::Wrong;
    int bestDistance = -1;
    for (const QString& form : rightForms(expected)) {
        const Normalised formNormal = normalise(form, options);
        // An empty typed text is Wrong against every form, so distance alone decides the choice.
        const Verdict verdict = typedNormal.text.empty()
                                    ? Verdict::Wrong
                                    : verdictFor(formNormal, typedNormal, options);
        // The distance breaks ties between forms with equal verdicts and is measured on the same
        // variant the verdict used.
        const int distance = options.ignoreAccents ? osaDistance(formNormal.bare, typedNormal.bare)
                                                   : osaDistance(formNormal.text, typedNormal.text);
        // The first form always sets the baseline, and a later form wins only when strictly
        // better, so ties keep the earlier form. With no forms the result is the shown form of an
        // empty text.
        if (bestDistance < 0 || verdict < bestVerdict ||
            (verdict == bestVerdict && distance < bestDistance)) {
            nearest = form;
            bestVerdict = verdict;
            bestDistance = distance;
        }
    }
    return shownForm(nearest);
}

namespace {

// The key a letter is compared by in the letter comparison, or 0 for punctuation the check
// leaves out. Lower case comes from the whole text's full mapping where it keeps one code
// point per letter (so a final sigma is told from a medial one as the check does).
std::u32string comparisonKeys(const std::u32string& shown, const QString& shownText,
                              const CheckOptions& options) {
    std::u32string keys = shown;
    if (!options.caseSensitive) {
        const std::u32string lower = codePoints(lowerCase(shownText));
        // The whole-text lower case is used only when it keeps one code point per input, so the
        // keys stay aligned with the shown letters; otherwise each code point is lowered alone.
        if (lower.size() == shown.size()) {
            keys = lower;
        } else {
            for (char32_t& c : keys)
                c = static_cast<char32_t>(u_tolower(static_cast<UChar32>(c)));
        }
    }
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // Punctuation is judged on the shown code point, and key 0 marks it as free to leave out.
        if (!options.keepPunctuation && isPunctuation(shown[i])) {
            keys[i] = 0;
            continue;
        }
        // A letter's key loses its marks only when that leaves one code point.
        if (options.ignoreAccents) {
            QString letter;
            appendCodePoint(letter, keys[i]);
            const std::u32string bare = codePoints(withoutMarks(letter));
            if (bare.size() == 1)
                keys[i] = bare[0];
        }
    }
    return keys;
}

QString pointsText(std::u32string_view points) {
    QString text;
    for (char32_t c : points)
        appendCodePoint(text, c);
    return text;
}

} // namespace

std::vector<LetterSegment> compareLetters(const QString& expected, const QString& typed,
                                          const CheckOptions& options) {
    using Kind = LetterSegment::Kind;
    // The form shown is the one the verdict favours. The typed text keeps its punctuation, so
    // typed punctuation appears in the output.
    const QString formText = nearestRightForm(expected, typed, options);
    const QString typedText = collapsed(toNfc(typed), true);
    const std::u32string a = codePoints(formText);
    const std::u32string b = codePoints(typedText);
    const std::u32string ka = comparisonKeys(a, formText, options);
    const std::u32string kb = comparisonKeys(b, typedText, options);
    const std::size_t n = a.size();
    const std::size_t m = b.size();

    // Costs: a letter of the right form not typed or a typed letter too many 1, left-out
    // punctuation 0; a letter for another 1; two neighbours swapped 1.
    std::vector<int> d((n + 1) * (m + 1));
    auto at = [&](std::size_t i, std::size_t j) -> int& { return d[i * (m + 1) + j]; };
    // Dropping punctuation that the check ignores costs nothing on either side.
    auto dropCost = [](char32_t key) { return key == 0 ? 0 : 1; };
    at(0, 0) = 0;
    for (std::size_t i = 1; i <= n; ++i)
        at(i, 0) = at(i - 1, 0) + dropCost(ka[i - 1]);
    for (std::size_t j = 1; j <= m; ++j)
        at(0, j) = at(0, j - 1) + dropCost(kb[j - 1]);
    for (std::size_t i = 1; i <= n; ++i) {
        for (std::size_t j = 1; j <= m; ++j) {
            // Two zero keys never match, so punctuation is only ever dropped, never paired.
            const bool same = ka[i - 1] == kb[j - 1] && ka[i - 1] != 0;
            int best =
                std::min(at(i - 1, j) + dropCost(ka[i - 1]), at(i, j - 1) + dropCost(kb[j - 1]));
            // One letter can stand for another only when both sides are letters.
            if (ka[i - 1] != 0 && kb[j - 1] != 0)
                best = std::min(best, at(i - 1, j - 1) + (same ? 0 : 1));
            // The swap applies only to two letters of the form whose order is reversed in the
            // typed text.
            if (i > 1 && j > 1 && !same && ka[i - 1] != 0 && ka[i - 2] != 0 &&
                ka[i - 1] == kb[j - 2] && ka[i - 2] == kb[j - 1])
                best = std::min(best, at(i - 2, j - 2) + 1);
            at(i, j) = best;
        }
    }

    // Walk back, preferring matches, so the pieces read from left to right afterwards.
    std::vector<LetterSegment> reversed;
    auto add = [&](Kind kind, std::u32string_view typedPart, std::u32string_view expectedPart) {
        reversed.push_back({kind, pointsText(typedPart), pointsText(expectedPart)});
    };
    std::size_t i = n;
    std::size_t j = m;
    // The tests mirror the table's choices in a fixed order: match or substitution, then swap,
    // then an extra typed letter, and last a missing letter. With form "house" and typed "hosue",
    // the walk gives e as Same, the swapped "su" as Wrong against "us", then o and h as Same.
    while (i > 0 || j > 0) {
        if (i > 0 && j > 0 && ka[i - 1] != 0 && kb[j - 1] != 0) {
            const bool same = ka[i - 1] == kb[j - 1];
            if (at(i, j) == at(i - 1, j - 1) + (same ? 0 : 1)) {
                add(same ? Kind::Same : Kind::Wrong, std::u32string_view(b).substr(j - 1, 1),
                    std::u32string_view(a).substr(i - 1, 1));
                --i;
                --j;
                continue;
            }
            if (i > 1 && j > 1 && !same && ka[i - 2] != 0 && ka[i - 1] == kb[j - 2] &&
                ka[i - 2] == kb[j - 1] && at(i, j) == at(i - 2, j - 2) + 1) {
                add(Kind::Wrong, std::u32string_view(b).substr(j - 2, 2),
                    std::u32string_view(a).substr(i - 2, 2));
                i -= 2;
                j -= 2;
                continue;
            }
        }
        if (j > 0 && at(i, j) == at(i, j - 1) + dropCost(kb[j - 1])) {
            // A typed letter the form lacks; left-out punctuation is shown as typed.
            add(kb[j - 1] == 0 ? Kind::Same : Kind::Extra, std::u32string_view(b).substr(j - 1, 1),
                {});
            --j;
            continue;
        }
        // A letter of the form not typed; left-out punctuation the learner need not type is
        // not shown.
        if (ka[i - 1] != 0)
            add(Kind::Missing, {}, std::u32string_view(a).substr(i - 1, 1));
        --i;
    }

    // Reading the pieces back in order and merging neighbours of one kind gives Same "ho", Wrong
    // "su" [us], Same "e" for that example.
    std::vector<LetterSegment> segments;
    for (auto piece = reversed.rbegin(); piece != reversed.rend(); ++piece) {
        if (!segments.empty() && segments.back().kind == piece->kind) {
            segments.back().typed += piece->typed;
            segments.back().expected += piece->expected;
        } else {
            segments.push_back(*piece);
        }
    }
    return segments;
}

QString letterComparisonHtml(const std::vector<LetterSegment>& segments) {
    using Kind = LetterSegment::Kind;
    // Blanks stay visible inside brackets and marks.
    auto escaped = [](const QString& text) {
        QString html = text.toHtmlEscaped();
        html.replace(QLatin1Char(' '), QStringLiteral("&nbsp;"));
        return html;
    };
    // pre-wrap keeps any runs of blanks that the segments carry.
    QString html = QStringLiteral("<span style=\"white-space:pre-wrap\">");
    for (const LetterSegment& segment : segments) {
        switch (segment.kind) {
        case Kind::Same:
            html += escaped(segment.typed);
            break;
        // A wrong piece shows the typed text underlined in red, followed by the right text in
        // green brackets.
        case Kind::Wrong:
            html += QStringLiteral("<u style=\"color:#c00000\">") + escaped(segment.typed) +
                    QStringLiteral("</u><span style=\"color:#007000\">[") +
                    escaped(segment.expected) + QStringLiteral("]</span>");
            break;
        // A missing piece shows only the expected text, in bold green brackets; an extra piece
        // shows the typed text struck out in red.
        case Kind::Missing:
            html += QStringLiteral("<b style=\"color:#007000\">[") + escaped(segment.expected) +
                    QStringLiteral("]</b>");
            break;
        case Kind::Extra:
            html += QStringLiteral("<s style=\"color:#c00000\">") + escaped(segment.typed) +
                    QStringLiteral("</s>");
            break;
        }
    }
    html += QStringLiteral("</span>");
    return html;
}

} // namespace review
