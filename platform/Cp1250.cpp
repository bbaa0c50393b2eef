/*
 * Converts between code page 1250 and Unicode in two ways: with Qt's converters for QString, and
 * with two lookup tables for UTF-8 std::string. The tables are built once from Qt's decoder, so
 * both ways agree on each byte. toCp1250 encodes the whole text first and falls back to one
 * character at a time only when the encoder reports an error. The table functions copy ASCII runs
 * in one piece and convert only bytes at or above 0x80.
 */
#include "platform/Cp1250.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <array>

namespace {

constexpr const char* Encoding = "windows-1250";

QStringDecoder& decoder() {
    // One converter per thread, since a converter keeps state between calls; Stateless makes each
    // call start fresh.
    thread_local QStringDecoder d(Encoding, QStringConverter::Flag::Stateless);
    return d;
}

QStringEncoder& encoder() {
    thread_local QStringEncoder e(Encoding, QStringConverter::Flag::Stateless);
    return e;
}

// The converter marks a character it cannot map with SUB (0x1A); the program writes '?'
// there, as the system's own conversion did.
std::string encodeCharByChar(const QString& text) {
    std::string out;
    out.reserve(size_t(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is encoded as one character, so a character outside the BMP becomes a
        // single "?", not two.
        qsizetype len = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QByteArray one = encoder().encode(QStringView(text).mid(i, len));
        // A real SUB in the input is kept; only a SUB the encoder made up counts as unmapped.
        bool unmapped = one.size() != 1 || (one.at(0) == '\x1a' && text.at(i) != QChar(0x1a));
        out += unmapped ? '?' : one.at(0);
        i += len - 1;
    }
    return out;
}

} // namespace

QString fromCp1250(std::string_view text) {
    return decoder().decode(QByteArrayView(text.data(), qsizetype(text.size())));
}

std::string toCp1250(const QString& text) {
    QByteArray bytes = encoder().encode(text);
    if (!encoder().hasError())
        return std::string(bytes.constData(), size_t(bytes.size()));
    // The encoder's error flag stays set after a failing call, so it is reset before the fallback
    // and again after it, so the next call on this thread starts clean.
    encoder().resetState();
    std::string out = encodeCharByChar(text);
    encoder().resetState();
    return out;
}

namespace {

// The last character the code page holds is U+2122.
constexpr char32_t Cp1250Limit = 0x2200;

struct Cp1250Tables {
    std::array<std::string, 256> utf8;             // each byte's character as UTF-8
    std::array<unsigned char, Cp1250Limit> byte{}; // a character's byte; 0: none (or NUL)
};

const Cp1250Tables& cp1250Tables() {
    static const Cp1250Tables tables = [] {
        Cp1250Tables t;
        for (int b = 0; b < 256; ++b) {
            const char c = char(b);
            const QString s = fromCp1250(std::string_view(&c, 1));
            char32_t code = char32_t(b);
            // A high byte that the decoder cannot map keeps its own value as its code, so it still
            // round-trips through both tables.
            if (b >= 0x80 && s.size() == 1 && s.at(0) != QChar(QChar::ReplacementCharacter))
                code = s.at(0).unicode();
            t.utf8[size_t(b)] = QString(QChar(char16_t(code))).toStdString();
            t.byte[code] = static_cast<unsigned char>(b);
        }
        return t;
    }();
    return tables;
}

// The character at text[at] and its length in bytes; an invalid byte is one character that
// no code page holds.
char32_t decodeAt(std::string_view text, std::size_t at, std::size_t& length) {
    const auto lead = static_cast<unsigned char>(text[at]);
    // A sequence cut short by the end of the text becomes U+FFFD, which has no byte in the table
    // and so turns into "?".
    length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (length == 1 || at + length > text.size()) {
        length = 1;
        return lead < 0x80 ? lead : 0xFFFD;
    }
    char32_t code = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i)
        code = (code << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    return code;
}

} // namespace

// ASCII bytes are gathered into runs and appended in one piece when a high byte, or the end, is
// reached; each high byte adds its character's UTF-8 form.
void appendCp1250AsUtf8(std::string_view cp1250, std::string& out) {
    const auto& utf8 = cp1250Tables().utf8;
    std::size_t run = 0;
    for (std::size_t i = 0; i < cp1250.size(); ++i) {
        const auto c = static_cast<unsigned char>(cp1250[i]);
        if (c < 0x80)
            continue;
        out.append(cp1250.substr(run, i - run));
        out.append(utf8[c]);
        run = i + 1;
    }
    out.append(cp1250.substr(run));
}

// Returns how many characters became "?": a text with one character outside the code page gives
// one "?" and returns 1.
std::size_t appendUtf8AsCp1250(std::string_view utf8, std::string& out) {
    const auto& byte = cp1250Tables().byte;
    std::size_t replaced = 0;
    std::size_t run = 0;
    std::size_t at = 0;
    while (at < utf8.size()) {
        if (static_cast<unsigned char>(utf8[at]) < 0x80) {
            ++at;
            continue;
        }
        out.append(utf8.substr(run, at - run));
        std::size_t length = 1;
        const char32_t code = decodeAt(utf8, at, length);
        const unsigned char b = code < Cp1250Limit ? byte[code] : 0;
        if (b == 0) {
            out += '?';
            ++replaced;
        } else {
            out += char(b);
        }
        at += length;
        run = at;
    }
    out.append(utf8.substr(run));
    return replaced;
}

// The same walk as appendUtf8AsCp1250, writing nothing, and stopping at the first character
// without a byte.
bool fitsCp1250(std::string_view utf8) {
    const auto& byte = cp1250Tables().byte;
    std::size_t at = 0;
    while (at < utf8.size()) {
        if (static_cast<unsigned char>(utf8[at]) < 0x80) {
            ++at;
            continue;
        }
        std::size_t length = 1;
        const char32_t code = decodeAt(utf8, at, length);
        if (code >= Cp1250Limit || byte[code] == 0)
            return false;
        at += length;
    }
    return true;
}
