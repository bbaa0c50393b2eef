#include "data/MemTableImpl.h"
#include "platform/TableText.h"
#include "platform/Utf8.h"

#include <algorithm>

using namespace memtable;

namespace {

// The binary search of Locate pays off only above this many records.
constexpr int BinarySearchThreshold = 20;

// The character at text[at] in lower case, and at moved past it.
char32_t lowerAt(std::string_view text, size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
        ++at;
        return lead >= 'A' && lead <= 'Z' ? lead - 'A' + 'a' : lead;
    }
    const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    char32_t code = lead & (0x7F >> length);
    for (size_t k = 1; k < length && at + k < text.size(); ++k)
        code = (code << 6) | (static_cast<unsigned char>(text[at + k]) & 0x3F);
    at += length;
    return QChar::toLower(code);
}

// Whether text is a proper prefix of letter, case ignored.
bool beginsLetter(std::string_view text, std::string_view letter) {
    size_t t = 0;
    size_t l = 0;
    while (t < text.size()) {
        if (l >= letter.size() || lowerAt(text, t) != lowerAt(letter, l))
            return false;
    }
    return l < letter.size();
}

} // namespace

// ---- Locate ----------------------------------------------------------------------------

bool TMemTable::Impl::matches(const Search& s, std::uint32_t slot) const {
    const StoredValue v = stored(slot, s.field);
    if (v.null)
        return false;
    if (s.integer && !s.partial)
        return v.number == s.number;
    const std::string number = s.integer ? std::to_string(v.number) : std::string();
    std::string_view text = s.integer ? std::string_view(number) : v.text;
    if (s.partial)
        text = text.substr(0, utf8PrefixBytes(text, s.characters));
    return text == s.text || collation.compare(text, s.text, s.caseInsensitive) == 0;
}

std::optional<int> TMemTable::Impl::scan(const Search& s, int from, int to) const {
    const auto& o = order();
    for (int i = from; i < to; ++i)
        if (matches(s, o[size_t(i)]))
            return i;
    return std::nullopt;
}

bool TMemTable::Impl::searchable(const Search& s) const {
    return sort && sort->fields.front() == s.field && count() > BinarySearchThreshold &&
           !(s.integer && s.partial);
}

// Nulls come first in a sort order; the first non-null record.
int TMemTable::Impl::firstValue(int field) const {
    return firstNotLess([&](std::uint32_t slot) { return stored(slot, field).null; });
}

std::optional<int> TMemTable::Impl::locate(const Search& s) const {
    if (!searchable(s))
        return scan(s, 0, count());
    if (s.integer)
        return locateNumber(s);
    if (!s.partial)
        return locateText(s);
    if (s.text.empty()) {
        const int first = firstValue(s.field);
        return first < count() ? std::optional<int>(first) : std::nullopt;
    }
    return locatePrefix(s);
}

std::optional<int> TMemTable::Impl::locateNumber(const Search& s) const {
    const int at = firstNotLess([&](std::uint32_t slot) {
        const StoredValue v = stored(slot, s.field);
        return v.null || v.number < s.number;
    });
    return at < count() && matches(s, order()[size_t(at)]) ? std::optional<int>(at) : std::nullopt;
}

// The records equal to the value when case is ignored if either the sort or the search
// ignores it form one run of the sort order, since ignoring case only merges neighbours;
// the first match lies in that run.
std::optional<int> TMemTable::Impl::locateText(const Search& s) const {
    const bool coarse = s.caseInsensitive || sort->caseInsensitive;
    auto compareAt = [&](int i) {
        const StoredValue v = stored(order()[size_t(i)], s.field);
        return v.null ? -1 : collation.compare(v.text, s.text, coarse);
    };
    const int start = firstNotLess([&](std::uint32_t slot) {
        const StoredValue v = stored(slot, s.field);
        return v.null || collation.compare(v.text, s.text, coarse) < 0;
    });
    for (int i = start; i < count() && compareAt(i) == 0; ++i)
        if (matches(s, order()[size_t(i)]))
            return i;
    return std::nullopt;
}

// Texts that begin with the value's characters lie among the texts whose letters begin
// with the value's letters, except where the value's last characters and what follows
// them make one letter ("c" + "s" is the letter "cs" in Hungarian). Each such letter gives
// one more run of the sort order to search. Within the runs the records are checked one by
// one, so the first match found is the one a scan from the start would find.
std::optional<int> TMemTable::Impl::locatePrefix(const Search& s) const {
    std::vector<std::pair<int, int>> runs{letterRun(s, s.text)};
    for (const std::string& letter : collation.contractions())
        for (size_t at = 0; at < s.text.size(); ++at)
            if ((static_cast<unsigned char>(s.text[at]) & 0xC0) != 0x80 &&
                beginsLetter(std::string_view(s.text).substr(at), letter))
                runs.push_back(letterRun(s, s.text.substr(0, at) + letter));
    std::sort(runs.begin(), runs.end());
    int scanned = 0;
    for (const auto& [from, to] : runs) {
        const int start = std::max(from, scanned);
        if (const auto found = scan(s, start, to))
            return found;
        scanned = std::max(scanned, to);
    }
    return std::nullopt;
}

std::pair<int, int> TMemTable::Impl::letterRun(const Search& s, const std::string& letters) const {
    const Collation::KeyBounds bounds = collation.letterPrefixBounds(letters);
    std::string key;
    auto keyOf = [&](std::uint32_t slot) -> const std::string* {
        const StoredValue v = stored(slot, s.field);
        if (v.null)
            return nullptr;
        key.clear();
        collation.appendSortKey(v.text, sort->caseInsensitive, key);
        return &key;
    };
    const int from = firstNotLess([&](std::uint32_t slot) {
        const std::string* k = keyOf(slot);
        return !k || *k < bounds.lower;
    });
    const int to = firstNotLess([&](std::uint32_t slot) {
        const std::string* k = keyOf(slot);
        return !k || *k <= bounds.upper;
    });
    return {from, std::max(from, to)};
}

TMemTable::Impl::Search TMemTable::Impl::makeSearch(const TField& field, const TValue& value,
                                                    TOptions options) const {
    Search s;
    s.field = field.Index();
    s.caseInsensitive = options.testFlag(TOption::CaseInsensitive);
    s.partial = options.testFlag(TOption::PartialKey);
    s.integer = integerField[size_t(s.field)];
    if (const auto* number = std::get_if<std::int32_t>(&value)) {
        s.number = *number;
        s.text = std::to_string(*number);
    } else if (const auto* text = std::get_if<std::string>(&value)) {
        s.text = *text;
        if (s.integer && !s.partial) {
            const auto parsed = parseInteger(*text);
            if (!parsed && !trimmed(*text).empty())
                throw invalidInteger(*text, field);
            s.number = parsed.value_or(0);
        }
    }
    s.characters = utf8Length(s.text);
    return s;
}
