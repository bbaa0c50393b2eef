/*
 * Compares and sorts UTF-8 table text with ICU collators opened for one locale: an exact one and
 * one that ignores case, held in an Engine that every copy of a Collation shares. Before each ICU
 * call, text is converted by hand into per-thread UTF-16 scratch buffers. compare and
 * appendSortKey pick one of the two collators for each call. letterPrefixBounds turns a
 * case-ignoring key into primary-level bounds, and contractions are collected from the exact
 * collator on first request. A collator that fails to open is stored as null and reported as
 * "Invalid locale." only when it is used, not at construction.
 */
#include "platform/Collation.h"

#include "platform/Error.h"
#include "platform/TableText.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <unicode/ucol.h>
#include <unicode/uset.h>

namespace {

struct CollatorCloser {
    void operator()(UCollator* collator) const { ucol_close(collator); }
};
using CollatorPtr = std::unique_ptr<UCollator, CollatorCloser>;

struct SetCloser {
    void operator()(USet* set) const { uset_close(set); }
};

// UTF-8 to UTF-16 by hand, with a quick path for ASCII: a million keys are made when a large
// table is sorted. A byte that begins no valid sequence becomes U+FFFD.
void toUtf16(std::string_view text, std::u16string& out) {
    // No UTF-8 sequence gives more UTF-16 units than it has bytes (four bytes give two units), so
    // sizing to the byte count is enough; the last line trims the string to the units written.
    out.resize(text.size());
    size_t n = 0;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            out[n++] = char16_t(lead);
            ++i;
            continue;
        }
        // A stray continuation byte (0x80–0xBF) gets length 1, which the next check treats as
        // invalid.
        const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        // Removes the lead byte's marker bits: for length 2, 0x7F >> 2 = 0x1F keeps five payload
        // bits; for length 3, 0x0F keeps four.
        char32_t code = lead & (0x7F >> length);
        bool valid = length > 1 && i + length <= text.size();
        for (size_t k = 1; valid && k < length; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            valid = (c & 0xC0) == 0x80;
            code = (code << 6) | (c & 0x3F);
        }
        // An invalid sequence moves on by one byte only, so its later bytes are read again:
        // "\xC3A" gives U+FFFD, then "A".
        if (!valid || code > 0x10FFFF) {
            out[n++] = u'\uFFFD';
            ++i;
            continue;
        }
        // Worked case: U+1F600 minus 0x10000 is 0xF600, giving the high unit 0xD800 + 0x3D =
        // 0xD83D and the low unit 0xDC00 + 0x200 = 0xDE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            out[n++] = char16_t(0xD800 + (code >> 10));
            out[n++] = char16_t(0xDC00 + (code & 0x3FF));
        } else {
            out[n++] = char16_t(code);
        }
        i += length;
    }
    out.resize(n);
}

std::u16string& scratch(int which) {
    // Two buffers let compare() hold both texts at once, and thread_local keeps threads from
    // sharing them. appendSortKey also uses buffer 0.
    thread_local std::array<std::u16string, 2> buffers;
    return buffers[size_t(which)];
}

// ICU names locales with underscores: "hu_HU", "zh_Hant_TW".
std::string localeIdOf(const QLocale& locale) {
    // bcp47Name separates its parts with hyphens ("zh-Hant-TW"), which become "zh_Hant_TW".
    QByteArray name = locale.bcp47Name().toLatin1();
    name.replace('-', '_');
    return name.toStdString();
}

CollatorPtr openCollator(const std::string& localeId, bool caseInsensitive) {
    UErrorCode status = U_ZERO_ERROR;
    CollatorPtr collator(ucol_open(localeId.c_str(), &status));
    if (U_FAILURE(status))
        return nullptr;
    // QCollator's attributes: canonical equivalents are equal, digits sort as characters,
    // punctuation counts; ignoring case is secondary strength, which keeps accents.
    ucol_setAttribute(collator.get(), UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    ucol_setAttribute(collator.get(), UCOL_STRENGTH,
                      caseInsensitive ? UCOL_SECONDARY : UCOL_DEFAULT_STRENGTH, &status);
    ucol_setAttribute(collator.get(), UCOL_NUMERIC_COLLATION, UCOL_OFF, &status);
    ucol_setAttribute(collator.get(), UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
    // ICU calls do nothing once status holds a failure, so one failed attribute drops the whole
    // collator here.
    return U_FAILURE(status) ? nullptr : std::move(collator);
}

[[noreturn]] void collationFailed() {
    throw VembaError("Invalid locale.");
}

// A contraction as table text, or empty when it is a single character (an accented letter is
// a contraction of its parts).
std::string contractionText(const UChar* units, int32_t length) {
    // Composing to NFC turns a decomposed accented letter into one code point, so it is dropped;
    // "cs" stays two and is kept.
    const QString nfc = QString::fromUtf16(units, length).normalized(QString::NormalizationForm_C);
    if (nfc.toUcs4().size() < 2)
        return {};
    return toTableText(nfc);
}

} // namespace

struct Collation::Engine {
    CollatorPtr exact;
    CollatorPtr ignoringCase;
    std::once_flag contractionsFound;
    std::vector<std::string> contractions;

    const UCollator& collator(bool caseInsensitive) const {
        const UCollator* c = caseInsensitive ? ignoringCase.get() : exact.get();
        // A collator that did not open is null, and this is where that failure turns into the
        // error.
        if (!c)
            collationFailed();
        return *c;
    }

    void findContractions();
};

// Without the full list a prefix search could miss records, so a failure is the collation's.
void Collation::Engine::findContractions() {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<USet, SetCloser> set(uset_openEmpty());
    // true adds prefix contractions too; nullptr skips the expansions, which are not needed.
    ucol_getContractionsAndExpansions(&collator(false), set.get(), nullptr, true, &status);
    if (U_FAILURE(status))
        collationFailed();
    // uset_getItem returns 0 for a range of single code points, which are skipped. A string too
    // long for these 64 units fails its own status and is skipped too, without stopping the loop.
    std::array<UChar, 64> units{};
    const int32_t items = uset_getItemCount(set.get());
    for (int32_t i = 0; i < items; ++i) {
        UChar32 start = 0;
        UChar32 end = 0;
        UErrorCode itemStatus = U_ZERO_ERROR;
        const int32_t length = uset_getItem(set.get(), i, &start, &end, units.data(),
                                            int32_t(units.size()), &itemStatus);
        if (U_FAILURE(itemStatus) || length <= 0)
            continue;
        std::string text = contractionText(units.data(), length);
        if (!text.empty())
            contractions.push_back(std::move(text));
    }
    // Different ICU items can compose to the same NFC text, so the list is sorted and made unique.
    std::sort(contractions.begin(), contractions.end());
    contractions.erase(std::unique(contractions.begin(), contractions.end()), contractions.end());
}

Collation::Collation(const QLocale& locale)
    : Collation(ById(), localeIdOf(locale)) {}

Collation::Collation(ById, std::string localeId)
    : engine_(std::make_shared<Engine>())
    , localeId_(std::move(localeId)) {
    // Both collators are opened at once; a failure leaves that pointer null.
    engine_->exact = openCollator(localeId_, false);
    engine_->ignoringCase = openCollator(localeId_, true);
}

Collation Collation::fromLocaleId(std::string localeId) {
    return Collation(ById(), std::move(localeId));
}

int Collation::compare(std::string_view a, std::string_view b, bool caseInsensitive) const {
    const UCollator& c = engine_->collator(caseInsensitive);
    std::u16string& ua = scratch(0);
    std::u16string& ub = scratch(1);
    toUtf16(a, ua);
    toUtf16(b, ub);
    const UCollationResult r =
        ucol_strcoll(&c, ua.data(), int32_t(ua.size()), ub.data(), int32_t(ub.size()));
    return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
}

void Collation::appendSortKey(std::string_view text, bool caseInsensitive, std::string& key) const {
    const UCollator& c = engine_->collator(caseInsensitive);
    std::u16string& units = scratch(0);
    toUtf16(text, units);
    const size_t start = key.size();
    // A first guess of four bytes per unit plus 16 (10 units give 56 bytes). When ICU reports a
    // longer key, the loop grows the room to exactly that length and asks again.
    int32_t room = int32_t(units.size() * 4 + 16);
    for (;;) {
        key.resize(start + size_t(room));
        auto* out = reinterpret_cast<uint8_t*>(key.data() + start);
        const int32_t needed = ucol_getSortKey(&c, units.data(), int32_t(units.size()), out, room);
        if (needed == 0) // even an empty text has a key of its level separators
            collationFailed();
        if (needed <= room) {
            // The service ends every key with a NUL, which the byte comparison does not need.
            key.resize(start + size_t(needed - 1));
            return;
        }
        room = needed;
    }
}

Collation::KeyBounds Collation::letterPrefixBounds(std::string_view text) const {
    std::string key;
    // The key is built ignoring case. The bounds below keep only its first level, which is why
    // accents stop counting as well.
    appendSortKey(text, true, key);
    key.push_back('\0'); // the service reads the key up to its NUL
    const auto* source = reinterpret_cast<const uint8_t*>(key.data());
    KeyBounds bounds;
    auto bound = [&](UColBoundMode mode, std::string& out) {
        int32_t room = int32_t(key.size()) + 8;
        for (;;) {
            out.resize(size_t(room));
            UErrorCode status = U_ZERO_ERROR;
            // Length -1 makes ICU read the source up to the NUL added above. Level 1 keeps base
            // letters only. UPPER_LONG also covers longer texts that start with the same letters.
            const int32_t needed = ucol_getBound(
                source, -1, mode, 1, reinterpret_cast<uint8_t*>(out.data()), room, &status);
            if (needed > 0 && needed <= room && U_SUCCESS(status)) {
                // The length ICU returns includes the bound's closing NUL, which is dropped here,
                // as appendSortKey drops it.
                out.resize(size_t(needed - 1));
                return;
            }
            // A failure that is not a shortage of room is the collation's; otherwise the room
            // grows to the length ICU asked for.
            if (needed <= room)
                collationFailed();
            room = needed;
        }
    };
    bound(UCOL_BOUND_LOWER, bounds.lower);
    bound(UCOL_BOUND_UPPER_LONG, bounds.upper);
    return bounds;
}

const std::vector<std::string>& Collation::contractions() const {
    // The list is built at most once per Engine and shared by every copy. If findContractions
    // throws, std::call_once leaves the flag unset, so a later call tries again.
    std::call_once(engine_->contractionsFound, [this] { engine_->findContractions(); });
    return engine_->contractions;
}
