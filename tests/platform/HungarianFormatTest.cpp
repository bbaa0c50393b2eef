/*
 * Checks that the Hungarian formatters give the same text under three different default locales.
 * Numbers get no-break-space thousands groups only from five digits up, dates read year, month and
 * day with zero-padded parts and a final dot, and times from hungarianLocale have an unpadded
 * hour.
 */
#include "platform/HungarianFormat.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <limits>

namespace {

// The system's locale while a test runs: the C locale of a bare system, or an English one.
class SystemLocale {
public:
    // Keeps the current default before replacing it, so the destructor can put it back at the end
    // of each loop pass.
    explicit SystemLocale(const QLocale& locale)
        : previous_(QLocale()) {
        QLocale::setDefault(locale);
    }
    ~SystemLocale() { QLocale::setDefault(previous_); }

private:
    QLocale previous_;
};

} // namespace

TEST(HungarianFormat, NumbersAndDatesWhateverTheSystemLocale) {
    for (const QLocale& system : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates),
                                  QLocale(QLocale::German, QLocale::Germany)}) {
        SCOPED_TRACE(system.name().toStdString());
        const SystemLocale locale(system);
        const struct {
            qint64 number;
            const char* text; // "_" stands for the no-break space
        } numbers[] = {
            {0, "0"},
            {7, "7"},
            {1234, "1234"},
            {10201, "10_201"},
            {100000, "100_000"},
            {1234567, "1_234_567"},
            {-1, "-1"},
            {-56789, "-56_789"},
            {std::numeric_limits<qint64>::min(), "-9_223_372_036_854_775_808"},
        };
        for (const auto& row : numbers) {
            QString expected = QString::fromLatin1(row.text);
            // Each underscore becomes U+00A0, so the table stays readable while the real separator
            // is compared.
            expected.replace(u'_', QChar(0x00A0));
            EXPECT_EQ(hungarianNumber(row.number), expected) << row.text;
        }
        EXPECT_EQ(hungarianDate(QDate(2026, 12, 13)), QStringLiteral("2026. 12. 13."));
        EXPECT_EQ(hungarianDate(QDate(2024, 3, 5)), QStringLiteral("2024. 03. 05."));
        // Only the leading clock part is compared, whatever the long format adds after it.
        EXPECT_EQ(hungarianLocale().toString(QTime(9, 5, 7), QLocale::LongFormat).left(7),
                  QStringLiteral("9:05:07"));
    }
}
