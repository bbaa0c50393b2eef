/*
 * Formats numbers and dates in fixed Hungarian forms, whatever the system locale is.
 */
#include "platform/HungarianFormat.h"

QLocale hungarianLocale() {
    return QLocale(QLocale::Hungarian, QLocale::Hungary);
}

QString hungarianNumber(qint64 number) {
    // The magnitude goes through quint64 so the lowest qint64 negates without overflow. Grouping
    // inserts from the right: 1234567 gets spaces at 4 and then 1, giving "1 234 567".
    const QString digits = QString::number(number < 0 ? -quint64(number) : quint64(number));
    QString grouped = digits;
    if (digits.size() > 4) {
        for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
            grouped.insert(at, QChar(0x00A0));
    }
    return number < 0 ? u'-' + grouped : grouped;
}

QString hungarianDate(QDate date) {
    return QStringLiteral("%1. %2. %3.")
        .arg(date.year())
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}
