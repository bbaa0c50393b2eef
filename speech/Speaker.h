#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// Pronunciation: what reads a text aloud. The program, vemba-cli and the tests share this
// interface; the real speaker talks to the desktop's speech engine, tests record.
namespace speech {

enum class SpeakerState {
    Starting,    // the engine is being created; what is said now is spoken once it is there
    Ready,       // nothing is being spoken
    Speaking,    // a text, or a queue of them, is being spoken
    Unavailable, // no engine: reason() says why
};

class Speaker : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Creates the engine when it is not there yet, without waiting for it. Saying something
    // does it too.
    virtual void prepare() {}

    // Speaks the text in the language (a code such as "hu", "en") after what is being
    // spoken or waits to be. The rate runs from -1 (slowest) through 0 (normal) to 1.
    virtual void say(const QString& text, const QString& language, double rate) = 0;
    // Stops what is being spoken and drops what waits.
    virtual void stop() = 0;

    // The language codes the engine has a voice for, sorted; empty until the engine is there.
    virtual QStringList languages() const = 0;
    virtual SpeakerState state() const = 0;
    // Why the speaker is unavailable, in Hungarian; empty otherwise.
    virtual QString reason() const = 0;

    bool hasVoice(const QString& language) const {
        return !language.isEmpty() && languages().contains(language);
    }

Q_SIGNALS:
    // The state, the languages or the reason changed.
    void stateChanged();
};

// The reasons shown when a text cannot be spoken.
QString noEngineReason();
QString noVoiceReason(const QString& language);

} // namespace speech
