#pragma once

#include "review/AnswerCheck.h"

#include <QString>

// The answer mode and the switches of the check, kept in the settings file's [Answer]
// section: Mode (0 "Kártya", 1 "Begépelés", 2 "Választás"), CaseSensitive, IgnoreAccents and
// KeepPunctuation (0 or 1).
struct AnswerSettings {
    int mode = 0;
    review::CheckOptions options;
};

// Missing or unreadable values keep their defaults (the card, every switch off).
AnswerSettings loadAnswerSettings(const QString& settingsFile);

// Throws VembaError when the settings file cannot be written.
void saveAnswerSettings(const AnswerSettings& settings, const QString& settingsFile);
