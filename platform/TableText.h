#pragma once

#include "platform/Cp1250.h"

#include <QString>
#include <string>
#include <string_view>

// The one conversion between the word table's stored text and Qt's strings. Code that is not
// a file reader or writer takes a table value to a widget, the terminal, a database or a Qt
// service through these two, and never assumes the stored encoding.
inline QString fromTableText(std::string_view text) { return fromCp1250(text); }
inline std::string toTableText(const QString& text) { return toCp1250(text); }
