/*
 * Connects a grid's search box and column titles to a word table. Kereses moves the cursor with a
 * partial, case-insensitive Locate on the current search field. TitleClick changes that field and
 * sorts on it, so the next Kereses looks in the clicked column, in its new order. GridSearchKey
 * turns a typed key into search text, and RefreshPositionText builds the status bar's count and
 * position.
 */
#include "data/GridSearch.h"

#include "data/MemTable.h"
#include "platform/HungarianFormat.h"
#include "platform/TableText.h"

#include <QLocale>
#include <exception>

namespace {

// The small letters of the search keys besides a-z: á é í ó ő ö ú ű ü.
bool isHungarianSmallLetter(char16_t c) {
    return std::u16string_view(u"\u00e1\u00e9\u00ed\u00f3\u0151\u00f6\u00fa\u0171\u00fc").find(c) !=
           std::u16string_view::npos;
}

} // namespace

void GridSearch::Kereses(std::string_view text) {
    try {
        table_.Locate(searchField_, std::string(text),
                      TOptions(TOption::CaseInsensitive) | TOption::PartialKey);
    } catch (const std::exception&) {
        // A search that fails finds nothing.
    }
}

void GridSearch::TitleClick(std::string_view fieldName) {
    searchField_ = std::string(fieldName);
    table_.SortOn(fieldName, TOption::CaseInsensitive);
}

std::optional<std::string> GridSearch::GridSearchKey(const QString& typed) {
    if (typed.size() != 1)
        return std::nullopt;
    // Lowering can change the length of the text, so the size is checked again and such a
    // character gives nothing.
    const QString lower = QLocale().toLower(typed);
    if (lower.size() != 1)
        return std::nullopt;
    const char16_t c = lower.front().unicode();
    // Digits and the letters a to z go in as a single byte each; only the accented letters go
    // through toTableText.
    if ((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z'))
        return std::string(1, char(c));
    if (isHungarianSmallLetter(c))
        return toTableText(lower);
    return std::nullopt;
}

bool RefreshPositionText(const TMemTable& table, QString& text) {
    if (!table.Active())
        return false;
    const QString position =
        hungarianNumber(table.RecordCount()) + QLatin1Char('/') + hungarianNumber(table.RecNo());
    // The text is assigned only when it differs, which is what makes the result tell whether it
    // changed.
    if (position == text)
        return false;
    text = position;
    return true;
}
