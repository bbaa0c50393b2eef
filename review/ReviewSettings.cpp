/*
 * Reads and writes the review settings as keys of one profile section, and turns them into the
 * scheduler's parameters. Reading starts from the struct's defaults and replaces a value only when
 * the file holds a usable one.
 */
#include "review/ReviewSettings.h"

#include "platform/PrivateProfile.h"

namespace review {

namespace {

constexpr const char* Section = "Ismetles";

} // namespace

FsrsParameters ReviewSettings::parameters() const {
    FsrsParameters parameters;
    parameters.requestRetention = retention;
    parameters.maximumInterval = maximumInterval;
    // Fuzz is always on, whatever the file says.
    parameters.fuzz = true;
    return parameters;
}

ReviewSettings readReviewSettings(const QString& settingsFile) {
    ReviewSettings settings;
    if (const auto text = readProfileValue(settingsFile, Section, "Retention")) {
        bool ok = false;
        const double value = QString::fromLatin1(text->c_str()).trimmed().toDouble(&ok);
        if (ok && value >= ReviewSettings::MinimumRetention &&
            value <= ReviewSettings::MaximumRetention)
            settings.retention = value;
    }
    // The current value is the fallback, so a missing key keeps 36500, and a zero or negative one
    // is ignored below.
    const int interval =
        readProfileInteger(settingsFile, Section, "MaximumInterval", settings.maximumInterval);
    if (interval >= 1)
        settings.maximumInterval = interval;
    settings.recording = readProfileInteger(settingsFile, Section, "Naplo", 1) != 0;
    return settings;
}

void writeReviewSettings(const ReviewSettings& settings, const QString& settingsFile) {
    writeProfileString(settingsFile, Section, "Retention",
                       QString::number(settings.retention, 'g', 4).toStdString());
    writeProfileInteger(settingsFile, Section, "MaximumInterval", settings.maximumInterval);
    writeProfileInteger(settingsFile, Section, "Naplo", settings.recording ? 1 : 0);
}

} // namespace review
