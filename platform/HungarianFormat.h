#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QtGlobal>

// The program speaks Hungarian whatever the system's locale: the numbers and dates of its
// messages, status texts and printed pages take the Hungarian forms.

// Qt's Hungarian locale, for what the functions below do not cover (times, long dates).
QLocale hungarianLocale();

// A number of more than four digits in groups of three, joined by a no-break space, so the
// number never breaks across lines: "10 201", "1234", "-56 789".
QString hungarianNumber(qint64 number);

// "2026. 12. 13."
QString hungarianDate(QDate date);
