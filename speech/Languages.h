#pragma once

#include <QString>
#include <QStringList>

// Language codes and the Hungarian names the program shows and the catalogue uses.
namespace speech {

// "magyar" for "hu"; the code itself for a language without a name here, "ismeretlen" for
// an empty code.
QString languageName(const QString& code);

// The code of a language named in Hungarian ("angol", "Német", "görög"), also of a code
// given as such ("en"); empty when the name is not known.
QString languageCodeFromName(const QString& name);

// The code of a language a speech engine's locale name gives ("en_US", "pt-BR", "hu").
QString languageCodeOfLocale(const QString& localeName);

// The guess of one test side's language from its texts: Hungarian letters and common words,
// Cyrillic, Greek and the letters of Spanish, French and German, and plain ASCII with English
// function words. Empty when nothing tells.
QString guessLanguage(const QStringList& texts);

// The languages of both sides of a downloaded test from the catalogue's "nyelv" column ("angol",
// or "angol-magyar" for both sides) and the sides' guesses: the catalogue's language goes to
// the side whose guess matches it or whose partner is Hungarian, Hungarian to the other side
// when nothing else is known. The second side takes the catalogue's language when nothing tells.
struct SideLanguages {
    QString language1;
    QString language2;
};
SideLanguages languagesFromCatalogue(const QString& catalogueName, const SideLanguages& guess);

} // namespace speech
