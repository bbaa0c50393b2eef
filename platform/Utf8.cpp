/*
 * Checks, repairs and measures UTF-8 held in string views. ASCII bytes are skipped directly, and
 * sequenceAt judges each multi-byte sequence. isValidUtf8 stops at the first sequence it rejects.
 * appendValidUtf8 copies the good runs unchanged and uses the `valid` count to decide how many
 * bytes one replacement covers. The length and prefix functions only count bytes that are not
 * continuations, so they expect text that is already well-formed.
 */
#include "platform/Utf8.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr std::string_view Replacement = "\xEF\xBF\xBD";

bool isContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// The length of the well-formed sequence at text[at], or 0 when it is not one; then
// `valid` is how many of its bytes could begin a well-formed sequence.
std::size_t sequenceAt(std::string_view text, std::size_t at, std::size_t& valid) {
    const auto lead = static_cast<unsigned char>(text[at]);
    valid = 1;
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // Only the first continuation byte gets the narrowed low..high range. It rules out
        // overlong forms after 0xE0 and 0xF0, surrogates after 0xED, and values past U+10FFFF
        // after 0xF4. Later bytes need only be continuations.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (at + i >= text.size())
            return 0;
        const auto c = static_cast<unsigned char>(text[at + i]);
        if (i == 1 ? (c < low || c > high) : !isContinuation(c))
            return 0;
        valid = i + 1;
    }
    return length;
}

} // namespace

bool isAscii(std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t n = bytes.size();
    // Tests eight bytes per step against the high bit of each byte. memcpy reads the word without
    // alignment or aliasing concerns.
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        if (word & 0x8080808080808080ull)
            return false;
    }
    for (; n > 0; ++p, --n)
        if (static_cast<unsigned char>(*p) & 0x80)
            return false;
    return true;
}

bool isValidUtf8(std::string_view bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        if (static_cast<unsigned char>(bytes[at]) < 0x80) {
            ++at;
            continue;
        }
        std::size_t valid = 0;
        const std::size_t length = sequenceAt(bytes, at, valid);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

void appendValidUtf8(std::string_view bytes, std::string& out) {
    std::size_t run = 0;
    std::size_t at = 0;
    while (at < bytes.size()) {
        if (static_cast<unsigned char>(bytes[at]) < 0x80) {
            ++at;
            continue;
        }
        std::size_t valid = 0;
        const std::size_t length = sequenceAt(bytes, at, valid);
        if (length != 0) {
            at += length;
            continue;
        }
        out.append(bytes.substr(run, at - run));
        out.append(Replacement);
        // Skips the longest valid beginning as one replacement. For "a" followed by 0xE2 0x82 at
        // the end, sequenceAt reports valid 2, so the output is "a" and a single replacement. A
        // 0xC0 0x80 pair gives valid 1 twice, so it becomes two replacements.
        at += valid;
        run = at;
    }
    out.append(bytes.substr(run));
}

std::size_t utf8Length(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text)
        count += !isContinuation(static_cast<unsigned char>(c));
    return count;
}

std::size_t utf8PrefixBytes(std::string_view text, std::size_t characters) {
    if (text.size() <= characters)
        return text.size();
    std::size_t seen = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (isContinuation(static_cast<unsigned char>(text[at])))
            continue;
        if (seen == characters)
            return at;
        ++seen;
    }
    return text.size();
}
