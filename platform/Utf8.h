#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// UTF-8, the encoding of the word table's text and of every string inside the program.

// The UTF-8 byte-order mark that opens a UTF-8 test file.
inline constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";

// Whether every byte is below 0x80.
bool isAscii(std::string_view bytes);

// Whether the bytes are well-formed UTF-8.
bool isValidUtf8(std::string_view bytes);

// Appends the bytes to out as well-formed UTF-8: each invalid sequence (its longest valid
// beginning, or one byte) becomes U+FFFD.
void appendValidUtf8(std::string_view bytes, std::string& out);

// The number of characters (code points) of well-formed UTF-8 text.
std::size_t utf8Length(std::string_view text);

// The bytes of the first `characters` characters of well-formed UTF-8 text (all of it when
// it has fewer), so a cut never falls inside a character.
std::size_t utf8PrefixBytes(std::string_view text, std::size_t characters);
