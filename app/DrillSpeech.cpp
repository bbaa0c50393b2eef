/*
 * Handles reading the drill aloud: it stores the learner's reading settings in the settings file,
 * works out the languages of the open test's two sides, and decides what to speak and when. A
 * status change of the drill calls onTestChanged, which runs loadLanguages. That uses, in this
 * order, a choice the learner stored, a catalogue language noted by expectDownload, a complete
 * stored pair, or stored sides filled in from guessLanguages, and saves the result when it
 * changed. cardShown compares a key of the shown card with the last one to tell a new card from a
 * revealed answer. Every spoken side first passes speakable, which checks the side's language
 * against the speaker's state.
 */
#include "app/DrillSpeech.h"

#include "app/Drill.h"
#include "platform/PrivateProfile.h"
#include "platform/TableText.h"
#include "speech/Languages.h"

#include <QFileInfo>
#include <algorithm>
#include <exception>

namespace {

// Both settings are kept under this section of the settings file.
constexpr const char* Section = "Speech";
// How many pairs the guess reads: enough to meet the telling letters, quick for any test.
constexpr int GuessRows = 400;

// An empty path stays empty, so "no test open" compares equal to an empty testPath_.
QString absolute(const QString& path) {
    return path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
}

} // namespace

SpeechSettings readSpeechSettings(const QString& settingsFile) {
    SpeechSettings settings;
    settings.automatic = readProfileInteger(settingsFile, Section, "Auto", 0) != 0;
    // A stored speed outside the range is clamped: 25 reads as 10, and -30 reads as -10.
    settings.speed = std::clamp(readProfileInteger(settingsFile, Section, "Speed", 0),
                                SpeechSettings::MinSpeed, SpeechSettings::MaxSpeed);
    return settings;
}

void writeSpeechSettings(const SpeechSettings& settings, const QString& settingsFile) {
    writeProfileInteger(settingsFile, Section, "Auto", settings.automatic ? 1 : 0);
    writeProfileInteger(settingsFile, Section, "Speed", settings.speed);
}

DrillSpeech::DrillSpeech(Drill& drill, speech::Speaker& speaker, speech::TestLanguages& store,
                         QObject* parent)
    : QObject(parent)
    , drill_(drill)
    , speaker_(speaker)
    , store_(store) {
    // Opening or appending a test changes the status bar, and that change reloads the languages.
    connect(&drill_, &Drill::statusChanged, this, &DrillSpeech::onTestChanged);
    // Changes in the speaker's state re-emit changed, so the command's enabled state and the
    // reasons get refreshed.
    connect(&speaker_, &speech::Speaker::stateChanged, this, &DrillSpeech::changed);
}

void DrillSpeech::setSettings(const SpeechSettings& settings) {
    settings_ = settings;
    // setSpeed passes any integer, so the speed is clamped here: setSpeed(-15) stores -10, which
    // makes rate() -1.0.
    settings_.speed =
        std::clamp(settings_.speed, SpeechSettings::MinSpeed, SpeechSettings::MaxSpeed);
    Q_EMIT changed();
}

void DrillSpeech::setAutomatic(bool automatic) {
    SpeechSettings settings = settings_;
    settings.automatic = automatic;
    setSettings(settings);
}

void DrillSpeech::setSpeed(int speed) {
    SpeechSettings settings = settings_;
    settings.speed = speed;
    setSettings(settings);
}

// The languages.

void DrillSpeech::expectDownload(const QString& path, const QString& catalogueLanguage) {
    pendingPath_ = absolute(path);
    pendingCatalogue_ = catalogueLanguage;
}

// The status bar changes when a test is opened or appended: the last one names the languages.
void DrillSpeech::onTestChanged() {
    // Empty text in status panel 0 counts as no open test.
    const QString path =
        drill_.StatusPanelText(0).isEmpty() ? QString() : absolute(drill_.UtolsoFile());
    // The same test is skipped unless a download is pending for its path, so a catalogue language
    // still applies to a test that is already open.
    if (path == testPath_ && pendingPath_ != path)
        return;
    testPath_ = path;
    loadLanguages();
    Q_EMIT changed();
}

void DrillSpeech::loadLanguages() {
    languages_ = {};
    if (testPath_.isEmpty())
        return;
    std::optional<speech::TestLanguage> stored;
    try {
        stored = store_.load(testPath_);
    } catch (const std::exception&) {
        // An unreadable store only costs the remembered choice: the guess stands in.
    }
    // The pending catalogue language is used only for its own path, and clearing it means it is
    // applied once.
    const bool fromCatalogue = pendingPath_ == testPath_;
    const QString catalogue = fromCatalogue ? pendingCatalogue_ : QString();
    if (fromCatalogue) {
        pendingPath_.clear();
        pendingCatalogue_.clear();
    }
    // A language pair the learner chose wins over the catalogue and the guess.
    if (stored && stored->source == QLatin1String("user")) {
        languages_ = *stored;
        return;
    }
    const speech::TestLanguage guess = guessLanguages();
    if (!catalogue.isEmpty()) {
        // The guessed codes go along as hints for the catalogue's "nyelv" text.
        const speech::SideLanguages sides = speech::languagesFromCatalogue(
            catalogue, {guess.language1.value_or(QString()), guess.language2.value_or(QString())});
        if (!sides.language1.isEmpty() || !sides.language2.isEmpty()) {
            // An empty code from the catalogue means the side is unknown (nullopt), not "Nincs".
            const auto side = [](const QString& code) {
                return code.isEmpty() ? std::nullopt : std::optional<QString>(code);
            };
            languages_ = {side(sides.language1), side(sides.language2),
                          QStringLiteral("catalogue")};
            save();
            return;
        }
    }
    // A complete stored pair, whether guessed or from the catalogue, is kept without guessing
    // again.
    if (stored && stored->language1 && stored->language2) {
        languages_ = *stored;
        return;
    }
    // A side the store does not know is guessed again: the test may have changed.
    languages_ = stored.value_or(speech::TestLanguage{});
    if (!languages_.language1)
        languages_.language1 = guess.language1;
    if (!languages_.language2)
        languages_.language2 = guess.language2;
    if (languages_.source.isEmpty())
        languages_.source = QStringLiteral("guess");
    // The store is written only when the result differs from what it holds, so an unchanged test
    // causes no write.
    if (!stored || !(languages_ == *stored))
        save();
}

speech::TestLanguage DrillSpeech::guessLanguages() const {
    const TMemTable& table = drill_.Tbl();
    speech::TestLanguage guess;
    guess.source = QStringLiteral("guess");
    if (!table.Active())
        return guess;
    const std::pair<const char*, std::optional<QString>*> sides[] = {{"nyelv1", &guess.language1},
                                                                     {"nyelv2", &guess.language2}};
    // At most GuessRows rows are read from each side, even in a large test.
    const int rows = std::min(table.RecordCount(), GuessRows);
    for (const auto& [fieldName, language] : sides) {
        const TField* field = table.FindField(fieldName);
        if (field == nullptr)
            continue;
        QStringList texts;
        for (int row = 0; row < rows; ++row) {
            const TValue value = table.ValueAt(row, field->Index());
            // Null and non-text values are left out of the texts given to the guess.
            if (const auto* text = std::get_if<std::string>(&value))
                texts.append(fromTableText(*text));
        }
        const QString code = speech::guessLanguage(texts);
        // A side with no guess stays unknown (nullopt).
        if (!code.isEmpty())
            *language = code;
    }
    return guess;
}

void DrillSpeech::save() {
    try {
        store_.save(testPath_, languages_);
    } catch (const std::exception&) {
        // Not stored: the languages hold for this run and are guessed again next time.
    }
}

std::optional<QString> DrillSpeech::language(int side) const {
    return side == 1 ? languages_.language1 : languages_.language2;
}

void DrillSpeech::setLanguage(int side, const QString& code) {
    if (testPath_.isEmpty())
        return;
    (side == 1 ? languages_.language1 : languages_.language2) = code;
    languages_.source = QStringLiteral("user");
    save();
    Q_EMIT changed();
}

QString DrillSpeech::sideReason(int side) const {
    // An unavailable engine gives its own reason for every side.
    if (speaker_.state() == speech::SpeakerState::Unavailable)
        return speaker_.reason();
    const std::optional<QString> code = language(side);
    // With no test open, or with "Nincs" chosen, there is nothing to explain.
    if (testPath_.isEmpty() || (code && code->isEmpty()))
        return {};
    // While the engine is starting, its voices are not known yet, so a set language shows no
    // reason.
    if (speaker_.state() == speech::SpeakerState::Starting && code)
        return {};
    if (!code || !speaker_.hasVoice(*code))
        return speech::noVoiceReason(code.value_or(QString()));
    return {};
}

// Reading.

int DrillSpeech::questionSide() const {
    // The question is side 2 only when the question field is "nyelv2", otherwise side 1.
    return drill_.DBText1Field() == "nyelv2" ? 2 : 1;
}

QString DrillSpeech::sideText(int side) const {
    return fromTableText(side == questionSide() ? drill_.DBText1Text() : drill_.DBText2Text());
}

// A side with a language that has a voice; while the engine starts, any set language.
bool DrillSpeech::speakable(int side) const {
    const std::optional<QString> code = language(side);
    if (!code || code->isEmpty())
        return false;
    switch (speaker_.state()) {
    case speech::SpeakerState::Unavailable:
        return false;
    case speech::SpeakerState::Starting:
        return true;
    default:
        return speaker_.hasVoice(*code);
    }
}

void DrillSpeech::speakSide(int side) {
    if (!speakable(side))
        return;
    const QString text = sideText(side);
    // Text that is empty or only blanks is not sent to the speaker.
    if (!text.trimmed().isEmpty())
        speaker_.say(text, *language(side), rate());
}

bool DrillSpeech::aFelolvasEnabled() const {
    if (!drill_.CommandsEnabled())
        return false;
    const int question = questionSide();
    // 3 - question gives the other side (1 gives 2, 2 gives 1). The answer side only counts while
    // it is shown.
    return speakable(question) || (drill_.DBText2Visible() && speakable(3 - question));
}

QString DrillSpeech::aFelolvasReason() const {
    if (speaker_.state() == speech::SpeakerState::Unavailable)
        return speaker_.reason();
    if (!drill_.CommandsEnabled() || aFelolvasEnabled())
        return {};
    const std::optional<QString> code = language(questionSide());
    // A question side set to "Nincs" gets its own message instead of the missing-voice reason.
    if (code && code->isEmpty())
        return QString::fromUtf8("A kérdés nyelvének hangja: Nincs");
    return speech::noVoiceReason(code.value_or(QString()));
}

void DrillSpeech::aFelolvasExecute() {
    if (!aFelolvasEnabled())
        return;
    // Reading in progress is stopped, so the new reading does not queue behind it.
    speaker_.stop();
    const int question = questionSide();
    speakSide(question);
    if (drill_.DBText2Visible())
        speakSide(3 - question);
}

void DrillSpeech::speakAnswer() {
    if (!drill_.CommandsEnabled())
        return;
    speaker_.stop();
    // The answer is read even while it is hidden on the card.
    speakSide(3 - questionSide());
}

void DrillSpeech::stop() {
    speaker_.stop();
}

void DrillSpeech::cardShown() {
    const bool answerVisible = drill_.DBText2Visible();
    const TMemTable& table = drill_.Tbl();
    // The record number and the record count are part of the key, so equal texts at another
    // position, or after the table shrinks, count as a new card.
    CardKey card{testPath_,
                 drill_.DBText1Field(),
                 drill_.DBText1Text(),
                 drill_.DBText2Text(),
                 table.Active() ? table.RecNo() : 0,
                 table.Active() ? table.RecordCount() : 0};
    const bool newCard = card != lastCard_;
    // It counts as a reveal only when the card is the same and its answer went from hidden to
    // shown.
    const bool revealed = !newCard && answerVisible && !lastAnswerVisible_;
    lastCard_ = std::move(card);
    lastAnswerVisible_ = answerVisible;
    if (newCard) {
        // A new card stops any reading, even when automatic reading is off.
        speaker_.stop();
        if (settings_.automatic && drill_.CommandsEnabled()) {
            const int question = questionSide();
            speakSide(question);
            if (answerVisible)
                speakSide(3 - question);
        }
    } else if (revealed && settings_.automatic && drill_.CommandsEnabled()) {
        speakSide(3 - questionSide());
    }
    Q_EMIT changed();
}
