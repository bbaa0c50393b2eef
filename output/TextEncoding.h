#pragma once

#include <cstddef>
#include <string>

// The encodings a text output (delimited text, the web page) can be written in.
enum class TextEncoding {
    Automatic, // code page 1250 when every written character has a form there, else UTF-8
    Utf8,      // UTF-8 after the byte-order mark
    Cp1250     // code page 1250; a character it lacks becomes "?"
};

// The message after an output that replaced characters its code page lacks with "?".
inline std::string replacedCharactersMessage(std::size_t replaced) {
    return std::to_string(replaced) +
           " karakter helyére \"?\" került, mert a választott kódlap nem ismeri.";
}
