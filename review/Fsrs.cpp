#include "review/Fsrs.h"

#include <algorithm>
#include <cmath>

namespace review {

const std::array<double, 21> FsrsParameters::DefaultWeights = {
    0.212,  1.2931, 2.3065, 8.2956, 6.4133, 0.8334, 3.0194, 0.001,  1.8722, 0.1666, 0.796,
    1.4835, 0.0614, 0.2629, 1.6483, 0.6014, 1.8729, 0.5425, 0.0912, 0.0658, 0.1542};

namespace {

constexpr qint64 MsPerDay = 86'400'000;
constexpr double MinStability = 0.001;
constexpr double MaxStability = 36500.0;

// Rounds half up (towards +infinity) to the nearest integer. Every intermediate value is
// rounded this way to 8 decimals, so the results agree to the last digit with schedulers that
// round alike; std::round would round halves away from zero, and floor(x + 0.5) misrounds the
// double just below one half.
double roundHalfUp(double x) {
    const double down = std::floor(x);
    return x - down >= 0.5 ? down + 1 : down;
}

double round8(double x) {
    return roundHalfUp(x * 1e8) / 1e8;
}

double clamp(double value, double low, double high) {
    return std::min(std::max(value, low), high);
}

qint64 floorDiv(qint64 a, qint64 b) {
    const qint64 q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Days between two moments, counted in UTC calendar days (a review at 23:59 and the next at
// 00:01 are one day apart).
int calendarDays(qint64 fromMs, qint64 toMs) {
    return int(floorDiv(toMs, MsPerDay) - floorDiv(fromMs, MsPerDay));
}

// A double in [0, 1) from a 64-bit seed (splitmix64's output function).
double unitFromSeed(quint64 seed) {
    quint64 z = seed + 0x9e3779b97f4a7c15ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    z ^= z >> 31;
    return double(z >> 11) * 0x1.0p-53;
}

double curveFactor(double decay) {
    return round8(std::exp(std::pow(decay, -1) * std::log(0.9)) - 1.0);
}

// The formulas of the model for one review of a card that has been reviewed before. The
// factors every grade shares are computed once; the products keep the reference's order of
// operations, so that they round alike.
struct ReviewStep {
    const std::array<double, 21>& w;
    double d, s, r;
    double recallGrowth; // e^w8 * (11 - D) * S^-w9 * (e^(w10 * (1 - R)) - 1)

    ReviewStep(const std::array<double, 21>& weights, double expW8, double difficulty,
               double stability, double retrievability)
        : w(weights)
        , d(difficulty)
        , s(stability)
        , r(retrievability)
        , recallGrowth(
              s > 0 ? expW8 * (11 - d) * std::pow(s, -w[9]) * (std::exp((1 - r) * w[10]) - 1) : 0) {
    }

    double recallStability(int g) const {
        const double hardPenalty = g == 2 ? w[15] : 1;
        const double easyBonus = g == 4 ? w[16] : 1;
        return round8(
            clamp(s * (1 + recallGrowth * hardPenalty * easyBonus), MinStability, MaxStability));
    }

    double forgetStability() const {
        const double afterFail = round8(clamp(
            w[11] * std::pow(d, -w[12]) * (std::pow(s + 1, w[13]) - 1) * std::exp((1 - r) * w[14]),
            MinStability, MaxStability));
        // A lapse never raises the stability (the long-term mode has no short-term bonus).
        return clamp(round8(s), MinStability, afterFail);
    }

    double stability(int g) const { return g == 1 ? forgetStability() : recallStability(g); }

    // Towards the easiest grade's initial difficulty (easyDifficulty), damped near 10.
    double difficulty(int g, double easyDifficulty) const {
        const double delta = -w[6] * (g - 3);
        const double next = d + round8((delta * (10 - d)) / 9);
        return clamp(round8(w[7] * easyDifficulty + (1 - w[7]) * next), 1, 10);
    }
};

// The bounds the fuzz may move an interval within: wider for longer intervals, never below
// 2 days nor, while the interval is longer than the time already waited, down to it.
void fuzzRange(double interval, int elapsedDays, int maximumInterval, int& minIvl, int& maxIvl) {
    struct Range {
        double start, end, factor;
    };
    static constexpr Range Ranges[] = {{2.5, 7.0, 0.15}, {7.0, 20.0, 0.1}, {20.0, HUGE_VAL, 0.05}};
    double delta = 1.0;
    for (const Range& range : Ranges)
        delta += range.factor * std::max(std::min(interval, range.end) - range.start, 0.0);
    interval = std::min(interval, double(maximumInterval));
    minIvl = std::max(2, int(roundHalfUp(interval - delta)));
    maxIvl = std::min(int(roundHalfUp(interval + delta)), maximumInterval);
    if (interval > elapsedDays)
        minIvl = std::max(minIvl, elapsedDays + 1);
    minIvl = std::min(minIvl, maxIvl);
}

} // namespace

Fsrs::Fsrs(FsrsParameters parameters)
    : p_(parameters) {
    if (!(p_.requestRetention > 0 && p_.requestRetention <= 1))
        p_.requestRetention = FsrsParameters().requestRetention;
    if (p_.maximumInterval < 1)
        p_.maximumInterval = FsrsParameters().maximumInterval;
    const double decay = -p_.w[20];
    factor_ = curveFactor(decay);
    intervalModifier_ = round8((std::pow(p_.requestRetention, 1 / decay) - 1) / factor_);
    expW8_ = std::exp(p_.w[8]);
    easyDifficulty_ = initialDifficulty(4);
}

double Fsrs::forgettingCurve(double elapsedDays, double stability) const {
    return round8(std::pow(1 + (factor_ * elapsedDays) / stability, -p_.w[20]));
}

double Fsrs::initialDifficulty(int grade) const {
    return round8(p_.w[4] - std::exp((grade - 1) * p_.w[5]) + 1);
}

FsrsCard Fsrs::next(const FsrsCard& card, qint64 nowMs, Rating rating, quint64 fuzzSeed) const {
    const int g = std::clamp(int(rating), 1, 4);
    // A memory state no review can give (a damaged record) starts over like a new card's,
    // keeping the counts, rather than spreading NaNs through every later review.
    const bool isNew = card.state == CardState::New || !(card.stability >= MinStability) ||
                       !(card.difficulty >= 1) || !std::isfinite(card.stability) ||
                       !std::isfinite(card.difficulty);
    // A clock set back must not produce a negative wait.
    const int elapsed =
        !isNew && card.lastReviewMs != 0 ? std::max(0, calendarDays(card.lastReviewMs, nowMs)) : 0;
    const ReviewStep step(p_.w, expW8_, card.difficulty, card.stability,
                          isNew ? 1.0 : forgettingCurve(elapsed, card.stability));

    // The stabilities of the grades up to the one given: the intervals are ordered, Again <=
    // Hard < Good < Easy, each at least a day longer than the one below, so a grade's interval
    // depends on those below it (and Again's on Hard's).
    double stability[5] = {};
    for (int grade = 1; grade <= std::max(g, 2); ++grade)
        stability[grade] = isNew ? std::max(p_.w[grade - 1], 0.1) : step.stability(grade);

    const double fuzzFactor = p_.fuzz ? unitFromSeed(fuzzSeed) : 0;
    auto intervalFor = [&](int grade) {
        const int ivl =
            int(std::min(std::max(1.0, roundHalfUp(stability[grade] * intervalModifier_)),
                         double(p_.maximumInterval)));
        if (!p_.fuzz || ivl < 2.5)
            return ivl;
        int low = 0, high = 0;
        fuzzRange(ivl, elapsed, p_.maximumInterval, low, high);
        return int(std::floor(fuzzFactor * (high - low + 1) + low));
    };
    const int hard = intervalFor(2);
    const int again = std::min(intervalFor(1), hard);
    int interval = std::max(hard, again + 1);
    if (g == 1)
        interval = again;
    if (g >= 3)
        interval = std::max(intervalFor(3), interval + 1);
    if (g == 4)
        interval = std::max(intervalFor(4), interval + 1);

    FsrsCard result = card;
    result.stability = stability[g];
    result.difficulty =
        isNew ? clamp(initialDifficulty(g), 1, 10) : step.difficulty(g, easyDifficulty_);
    result.scheduledDays = interval;
    result.dueMs = nowMs + qint64(interval) * MsPerDay;
    result.lastReviewMs = nowMs;
    result.reps = card.reps + 1;
    if (!isNew && g == 1)
        ++result.lapses;
    result.state = CardState::Review;
    return result;
}

quint64 Fsrs::fuzzSeedOf(qint64 cardId, qint64 reviewMs) {
    quint64 z = quint64(cardId) * 0x9e3779b97f4a7c15ULL ^ quint64(reviewMs);
    z = (z ^ (z >> 33)) * 0xff51afd7ed558ccdULL;
    return z ^ (z >> 33);
}

double Fsrs::retrievability(const FsrsCard& card, qint64 nowMs) const {
    if (card.state == CardState::New)
        return 1.0;
    const qint64 elapsed = std::max<qint64>(0, floorDiv(nowMs - card.lastReviewMs, MsPerDay));
    return forgettingCurve(double(elapsed), round8(card.stability));
}

} // namespace review
