/*
 * Implements the shared text and value helpers: field extraction, conversion of table values to
 * text or numbers, file-name cleaning, line joining and part deletion. They work on raw bytes;
 * only FileNevTisztitas groups bytes into characters, by a lead byte and its continuation bytes.
 * Two private helpers serve VarSzam, which parses text numbers, and SorokOsszefuzese, which splits
 * lines.
 */
#include "ui/TextRoutines.h"

#include <charconv>
#include <vector>

std::string Mezo(std::string_view delimiters, std::string_view line, int n) {
    std::string result;
    int field = 1;
    // Each delimiter advances the field counter, and only bytes inside field n are kept: with ";"
    // and "a;;b", n 3 gives "b", n 2 gives "", and any n below 1 gives "".
    for (char c : line) {
        if (delimiters.find(c) != std::string_view::npos)
            ++field;
        else if (field == n)
            result += c;
    }
    return result;
}

std::string VarSzoveg(const TValue& value, std::string_view defaultText) {
    if (const auto* number = std::get_if<std::int32_t>(&value))
        return std::to_string(*number);
    if (const auto* text = std::get_if<std::string>(&value))
        return *text;
    return std::string(defaultText);
}

namespace {

double textAsNumber(const std::string& text) {
    std::string_view digits(text);
    std::size_t first = digits.find_first_not_of(" \t");
    std::size_t last = digits.find_last_not_of(" \t");
    digits = first == std::string_view::npos ? std::string_view()
                                             : digits.substr(first, last - first + 1);
    std::string number(digits);
    for (char& c : number) {
        if (c == ',')
            c = '.';
    }
    // from_chars rejects a leading '+', and the fixed format rejects exponents, so " +1,5 "
    // becomes "1.5" and then 1.5.
    if (!number.empty() && number.front() == '+')
        number.erase(0, 1);
    double value = 0;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value,
                                        std::chars_format::fixed);
    // The whole text must be consumed: "1.5x", blank text and "1e3" all throw.
    if (number.empty() || error != std::errc() || end != number.data() + number.size())
        throw VembaError("'" + text + "' is not a valid floating point value");
    return value;
}

std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(pos));
            break;
        }
        lines.push_back(text.substr(pos, end - pos));
        // CR LF counts as a single break, and substr clamps at the end, so a lone CR at the very
        // end is safe; "a\n\nb" still yields "a", "" and "b".
        pos = end + (text.substr(end, 2) == "\r\n" ? 2 : 1);
    }
    return lines;
}

} // namespace

double VarSzam(const TValue& value, double defaultValue) {
    if (const auto* number = std::get_if<std::int32_t>(&value))
        return *number;
    if (const auto* text = std::get_if<std::string>(&value))
        return textAsNumber(*text);
    return defaultValue;
}

std::string VarCsere(const TValue& value, char a, char b) {
    if (isNull(value))
        return {};
    std::string text = VarSzoveg(value, {});
    for (char& c : text) {
        if (c == a)
            c = b;
    }
    return text;
}

std::string FileNevTisztitas(std::string_view text) {
    constexpr std::string_view Hyphenated = " !\"#%&'*+/:?@\\";
    constexpr std::string_view Euro = "\u20ac";
    std::string result;
    result.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const char c = text[at];
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            if (Hyphenated.find(c) != std::string_view::npos)
                result += '-';
            else if (c >= 'A' && c <= 'Z')
                result += char(c - 'A' + 'a'); // only ASCII letters are left to lower
            else
                result += c;
            ++at;
            continue;
        }
        // One '_' for each other character, whatever its length in bytes; the euro sign stays.
        std::size_t length = 1;
        while (at + length < text.size() &&
               (static_cast<unsigned char>(text[at + length]) & 0xC0) == 0x80)
            ++length;
        // A stray continuation byte (0x80 to 0xBF) is treated as a character of its own.
        if (byte < 0xC0)
            length = 1;
        const std::string_view character = text.substr(at, length);
        result += character == Euro ? character : std::string_view("_");
        at += length;
    }
    return result;
}

std::string SorokOsszefuzese(std::string_view text, std::string_view separator) {
    std::string result;
    for (std::string_view line : splitLines(text)) {
        result += line;
        result += separator;
    }
    if (!result.empty())
        result.pop_back();
    return result;
}

std::string SzovegTorles(std::string_view part, std::string_view text) {
    std::string result(text);
    if (part.empty())
        return result;
    // Each pass deletes one byte at the first match and searches again from the start, so part
    // "ab" in "aab" gives "ab" and then "b".
    for (std::size_t pos = result.find(part); pos != std::string::npos; pos = result.find(part))
        result.erase(pos, 1);
    return result;
}
