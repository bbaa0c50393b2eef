#pragma once

#include "review/Answer.h"

#include <QtGlobal>
#include <array>

// The spaced-repetition scheduler (FSRS-6, long-term mode): from a card's memory state and a
// graded review it computes the next state and due moment. Widget-free and stateless apart
// from its parameters, so a replay of the log gives the same states.
namespace review {

enum class CardState : int { New = 0, Learning = 1, Review = 2, Relearning = 3 };

struct FsrsCard {
    double stability = 0;
    double difficulty = 0;
    qint64 dueMs = 0;        // ms since the epoch, UTC
    qint64 lastReviewMs = 0; // 0 while never reviewed
    int scheduledDays = 0;   // the interval given at the last review
    int reps = 0;
    int lapses = 0;
    CardState state = CardState::New;
};

struct FsrsParameters {
    static const std::array<double, 21> DefaultWeights;
    std::array<double, 21> w = DefaultWeights;
    double requestRetention = 0.9;
    int maximumInterval = 36500;
    bool fuzz = false; // the program fuzzes intervals of 3 days and more; `schedule` does not
};

class Fsrs {
public:
    // A retention outside (0, 1] or a maximum interval below 1 day falls back to the default.
    explicit Fsrs(FsrsParameters parameters = {});

    const FsrsParameters& parameters() const { return p_; }

    // The state after a review at nowMs. fuzzSeed makes the fuzz repeatable (the program
    // derives it from the card and the review, so a replay gives the same dates).
    FsrsCard next(const FsrsCard& card, qint64 nowMs, Rating rating, quint64 fuzzSeed = 0) const;

    // A fuzz seed for the review of a card at a moment: the same card and moment always give
    // the same seed, so a replay of the log fuzzes as the review did.
    static quint64 fuzzSeedOf(qint64 cardId, qint64 reviewMs);

    // The probability of recall at nowMs (1 for a new card).
    double retrievability(const FsrsCard& card, qint64 nowMs) const;

private:
    double forgettingCurve(double elapsedDays, double stability) const;
    double initialDifficulty(int grade) const;

    FsrsParameters p_;
    double factor_ = 0;           // of the forgetting curve, from the decay w[20]
    double intervalModifier_ = 0; // days of interval per day of stability at the retention
    double expW8_ = 0;
    double easyDifficulty_ = 0; // the initial difficulty of Easy, where difficulty reverts to
};

} // namespace review
