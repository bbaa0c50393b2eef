// The check of a typed answer: two texts of 255 characters, the longest a field holds, in the
// cases that cost most (no exact match, so every form is normalised, stripped of its marks and
// measured), and with the sixteen forms four optional groups make.

#include "review/AnswerCheck.h"

#include <QCoreApplication>
#include <QString>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

struct Case {
    const char* name;
    QString expected;
    QString typed;
    review::CheckOptions options;
};

// Hungarian text with accents, cut to the given number of characters.
QString words(int length, const char* seed) {
    QString text;
    const QString word = QString::fromUtf8(seed);
    while (text.size() < length)
        text += word;
    return text.left(length);
}

double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double microsecondsPerCheck(const Case& c, int rounds) {
    // Processor time of this thread: the machine may be busy with other programs.
    volatile int sink = 0;
    const double start = threadSeconds();
    for (int i = 0; i < rounds; ++i)
        sink = sink + static_cast<int>(review::checkAnswer(c.expected, c.typed, c.options));
    return (threadSeconds() - start) * 1e6 / rounds;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString text = words(255, "Árvíztűrő tükörfúrógép, ŐRÜLT ÖRÖM! ");
    QString slipped = text;
    slipped[100] = QLatin1Char('x');
    slipped[200] = QLatin1Char('y');
    QString far = words(255, "egészen más szöveg ");
    QString groups = text.left(215) + QStringLiteral("(ab)(cd)(ef)(gh)") + text.mid(215, 24);
    groups = groups.left(255);
    // The capital sigma takes the general path (its lower case depends on what follows).
    const QString greek = words(255, "ΛΌΓΟΣ ΚΑΙ ΜΎΘΟΣ, ");
    QString greekGroups = greek.left(215) + QStringLiteral("(ab)(cd)(ef)(gh)") + greek.mid(215);
    greekGroups = greekGroups.left(255);
    review::CheckOptions accents;
    accents.ignoreAccents = true;
    const std::vector<Case> cases = {
        {"exact", text, text.toLower(), {}},
        {"typo (two slips)", text, slipped, {}},
        {"accents", text, review::withoutMarks(text), {}},
        {"combining marks typed", text, text.normalized(QString::NormalizationForm_D), {}},
        {"wrong", text, far, {}},
        {"wrong, ignoring accents", text, far, accents},
        {"wrong, 16 forms", groups, far, {}},
        {"Greek capitals, 16 forms", greekGroups, far, {}},
    };
    std::printf("check of two texts of 255 characters (budget 50 us)\n");
    double worst = 0;
    for (const Case& c : cases) {
        microsecondsPerCheck(c, 200); // warm-up
        const double us = microsecondsPerCheck(c, 5000);
        worst = std::max(worst, us);
        std::printf("  %-26s %8.2f us  %s\n", c.name, us,
                    review::verdictWord(review::checkAnswer(c.expected, c.typed, c.options)));
    }
    std::printf("worst %.2f us: %s\n", worst, worst <= 50 ? "within budget" : "OVER BUDGET");
    return 0;
}
