/*
 * Reads and writes the answer mode and the three check switches as integers in the settings file's
 * [Answer] section, using the same keys for load and save, so a saved record loads back unchanged.
 */
#include "app/AnswerSettings.h"

#include "platform/PrivateProfile.h"

namespace {

constexpr const char* Section = "Answer";

bool readSwitch(const QString& file, const char* key) {
    // Any nonzero integer counts as on, so 1 and 5 both read as true.
    return readProfileInteger(file, Section, key, 0) != 0;
}

} // namespace

AnswerSettings loadAnswerSettings(const QString& settingsFile) {
    AnswerSettings settings;
    const int mode = readProfileInteger(settingsFile, Section, "Mode", 0);
    // A mode outside 0 to 2, such as 3 or -1, falls back to 0, so a loaded mode is always 0, 1 or
    // 2.
    settings.mode = mode >= 0 && mode <= 2 ? mode : 0;
    settings.options.caseSensitive = readSwitch(settingsFile, "CaseSensitive");
    settings.options.ignoreAccents = readSwitch(settingsFile, "IgnoreAccents");
    settings.options.keepPunctuation = readSwitch(settingsFile, "KeepPunctuation");
    return settings;
}

void saveAnswerSettings(const AnswerSettings& settings, const QString& settingsFile) {
    writeProfileInteger(settingsFile, Section, "Mode", settings.mode);
    writeProfileInteger(settingsFile, Section, "CaseSensitive", settings.options.caseSensitive);
    writeProfileInteger(settingsFile, Section, "IgnoreAccents", settings.options.ignoreAccents);
    writeProfileInteger(settingsFile, Section, "KeepPunctuation", settings.options.keepPunctuation);
}
