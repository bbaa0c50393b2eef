#pragma once

#include <QString>
#include <string>
#include <string_view>
#include <vector>

// The check of a typed answer against the expected text of a pair, and the letter-by-letter
// comparison the card shows after it. Widget-free; the drill, the main window and vemba-cli
// share it.
namespace review {

// From best to worst.
enum class Verdict : int { Exact = 0, Accents = 1, Typo = 2, Wrong = 3 };

// The learner's switches; all off by default.
struct CheckOptions {
    bool caseSensitive = false;   // "Kis- és nagybetű számít"
    bool ignoreAccents = false;   // "Ékezet nélkül is jó"
    bool keepPunctuation = false; // "Írásjelek számítanak"
};

// "exact", "accents", "typo" or "wrong".
const char* verdictWord(Verdict verdict);

// Every right form of an expected text: the text split at ";" and "/", blank parts dropped,
// and in each part every combination of keeping or leaving out the content of each of its
// first four innermost "(...)" groups. The forms are as written (not normalised); a form
// may repeat.
std::vector<QString> rightForms(const QString& expected);

// A text as the check compares it: NFC, punctuation removed (unless kept), white space
// collapsed to single blanks and trimmed, lower case in the root locale (unless case
// counts).
QString normalizeAnswer(const QString& text, const CheckOptions& options);

// normalizeAnswer in code points, and without marks, as the check makes them: by a table
// of the code points where the text allows, else by the general path.
std::u32string normalizedPoints(const QString& text, const CheckOptions& options);
std::u32string normalizedBarePoints(const QString& text, const CheckOptions& options);

// The text without its nonspacing marks (NFD, marks dropped, NFC).
QString withoutMarks(const QString& text);

// The optimal-string-alignment distance of two texts in code points.
int osaDistance(std::u32string_view a, std::u32string_view b);

// The typo allowance of a right form of the given length in code points.
int typoAllowance(int length);

// The verdict on TYPED: the best over every right form of EXPECTED.
Verdict checkAnswer(const QString& expected, const QString& typed, const CheckOptions& options);

// One piece of the letter comparison. Same: typed as expected (text is the right form's
// letters). Wrong: typed letters in place of others (typed and expected both set; a swap of
// two neighbours is one Wrong piece of two letters). Missing: letters of the right form that
// were not typed (expected). Extra: typed letters the right form does not have (typed).
struct LetterSegment {
    enum class Kind { Same, Wrong, Missing, Extra };
    Kind kind = Kind::Same;
    QString typed;
    QString expected;
    bool operator==(const LetterSegment&) const = default;
};

// The right form of EXPECTED nearest to TYPED (the best verdict, then the least distance),
// as written, its left-out groups removed and its blanks collapsed.
QString nearestRightForm(const QString& expected, const QString& typed,
                         const CheckOptions& options);

// TYPED compared letter by letter with the right form nearest to it. Letters the check
// would take as equal (case unless it counts, marks when they need not count, left-out
// punctuation) are Same; neighbouring pieces of one kind are joined.
std::vector<LetterSegment> compareLetters(const QString& expected, const QString& typed,
                                          const CheckOptions& options);

// The comparison as rich text that reads without colour too: wrong letters underlined and
// followed by the right ones in brackets, missing letters bold in brackets, extra letters
// struck through; colours on top of that.
QString letterComparisonHtml(const std::vector<LetterSegment>& segments);

} // namespace review
