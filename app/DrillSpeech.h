#pragma once

#include "speech/Speaker.h"
#include "speech/TestLanguages.h"

#include <QObject>
#include <QString>
#include <optional>
#include <tuple>

class Drill;

// What the learner set for reading aloud, kept in the settings file's [Speech] section.
struct SpeechSettings {
    static constexpr int MinSpeed = -10;
    static constexpr int MaxSpeed = 10;
    bool automatic = false; // "Automatikus felolvasás"
    int speed = 0;          // "Sebesség", MinSpeed to MaxSpeed; 0 is the engine's normal rate
};
SpeechSettings readSpeechSettings(const QString& settingsFile);
// Throws VembaError when the settings file cannot be written.
void writeSpeechSettings(const SpeechSettings& settings, const QString& settingsFile);

// Reading the drill's card aloud, without widgets: the languages of the open test's sides
// (stored, guessed from the test's texts or taken from the catalogue), "Felolvas", the
// automatic reading of a card as it appears and of the answer as it is revealed, and why
// nothing can be read. The window calls cardShown() whenever it has drawn the card.
class DrillSpeech : public QObject {
    Q_OBJECT

public:
    // All three must outlive this object.
    DrillSpeech(Drill& drill, speech::Speaker& speaker, speech::TestLanguages& store,
                QObject* parent = nullptr);

    const SpeechSettings& settings() const { return settings_; }
    void setSettings(const SpeechSettings& settings);
    void setAutomatic(bool automatic);
    void setSpeed(int speed);
    double rate() const { return settings_.speed / double(SpeechSettings::MaxSpeed); }

    // The card as the window shows it now: a new card stops what is being read and, with
    // "Automatikus felolvasás", reads its question (and the answer when it shows); a revealed
    // answer is read then.
    void cardShown();

    // "Felolvas": the question, and the answer too when it shows. Does nothing while disabled.
    void aFelolvasExecute();
    bool aFelolvasEnabled() const;
    // Why "Felolvas" is disabled; empty while it is enabled or no test is open.
    QString aFelolvasReason() const;

    // Reads the expected answer, as a typed answer's check does once it is graded.
    void speakAnswer();
    void stop();

    // The test downloaded to this path came from the catalogue line with this "nyelv": its
    // languages are taken from there when the drill opens it (unless the learner chose them).
    void expectDownload(const QString& path, const QString& catalogueLanguage);

    // The language of side 1 (nyelv1) or 2 (nyelv2): std::nullopt unknown, "" "Nincs".
    std::optional<QString> language(int side) const;
    // The learner's choice ("" for "Nincs"), stored beside the test.
    void setLanguage(int side, const QString& code);
    // What the settings page says under a side: why it cannot be read, or nothing.
    QString sideReason(int side) const;

    const QString& testPath() const { return testPath_; }
    speech::Speaker& speaker() { return speaker_; }

Q_SIGNALS:
    // The command's state, the languages or the settings changed.
    void changed();

private:
    void onTestChanged();
    void loadLanguages();
    speech::TestLanguage guessLanguages() const;
    void save();
    int questionSide() const;
    bool speakable(int side) const;
    void speakSide(int side);
    QString sideText(int side) const;

    Drill& drill_;
    speech::Speaker& speaker_;
    speech::TestLanguages& store_;
    SpeechSettings settings_;
    QString testPath_;
    speech::TestLanguage languages_;
    QString pendingPath_;
    QString pendingCatalogue_;

    using CardKey = std::tuple<QString, std::string, std::string, std::string, int, int>;
    CardKey lastCard_;
    bool lastAnswerVisible_ = false;
};
