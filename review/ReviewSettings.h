#pragma once

#include "review/Fsrs.h"

#include <QString>

namespace review {

// The settings of the review log, in the settings file's section [Ismetles].
struct ReviewSettings {
    double retention = 0.9;      // Retention: the share of cards to be remembered when due
    int maximumInterval = 36500; // MaximumInterval: the longest interval, in days
    bool recording = true;       // Naplo: 0 turns the log off

    static constexpr double MinimumRetention = 0.5;
    static constexpr double MaximumRetention = 0.99;

    FsrsParameters parameters() const;
};

// Reads the section; a value that is missing, not a number or out of range gives its default.
ReviewSettings readReviewSettings(const QString& settingsFile);
// Writes the three keys; throws VembaError when the file cannot be written.
void writeReviewSettings(const ReviewSettings& settings, const QString& settingsFile);

} // namespace review
