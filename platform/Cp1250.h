#pragma once

#include <QString>
#include <cstddef>
#include <string>
#include <string_view>

// Conversion between code page 1250 bytes and Qt's strings, for the edges where a file or a
// setting holds the code page.
QString fromCp1250(std::string_view text);

// Characters that code page 1250 cannot hold become '?'.
std::string toCp1250(const QString& text);

// The code page at the edges where a file is code page 1250 (tests without a byte-order
// mark, the delimited text and the web page when chosen, the workbook), on UTF-8 text. Every
// byte has a character: the five bytes the code page leaves unassigned stand for the control
// characters of the same number, so a code page file read and written again keeps its bytes.

// Appends the code page text to out as UTF-8.
void appendCp1250AsUtf8(std::string_view cp1250, std::string& out);

// Appends UTF-8 text to out in the code page; a character the code page lacks becomes '?'.
// Returns how many characters were replaced.
std::size_t appendUtf8AsCp1250(std::string_view utf8, std::string& out);

// Whether every character of the UTF-8 text has a code page form.
bool fitsCp1250(std::string_view utf8);
