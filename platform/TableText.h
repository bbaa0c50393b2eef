#pragma once

#include <QByteArray>
#include <QString>
#include <string>
#include <string_view>

// The one conversion between the word table's stored text and Qt's strings. The table holds
// UTF-8 (as does every std::string inside the program); code that is not a file reader or
// writer takes a table value to a widget, the terminal, a database or a Qt service through
// these two, and never assumes the stored encoding.
inline QString fromTableText(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}
inline std::string toTableText(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), size_t(bytes.size()));
}
