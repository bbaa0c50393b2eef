#pragma once

#include "speech/Speaker.h"

#include <QString>
#include <QStringList>

class QThread;

namespace speech {

class SpeechWorker;

// The desktop's speech engine through Qt's text to speech with the given engine (the speech
// dispatcher by default). Nothing is created until prepare() or the first say(): the engine
// then starts on a thread of its own, since connecting to the dispatcher and listing its
// voices can take seconds, so the caller's thread never waits. Texts said meanwhile are
// spoken once it is there.
class QtSpeaker final : public Speaker {
    Q_OBJECT

public:
    explicit QtSpeaker(QString engine = QStringLiteral("speechd"), QObject* parent = nullptr);
    // Stops speaking and ends the engine's thread. A thread still waiting for the engine
    // after a few seconds is left to the end of the process rather than waited for.
    ~QtSpeaker() override;

    void prepare() override;
    void say(const QString& text, const QString& language, double rate) override;
    void stop() override;
    QStringList languages() const override { return languages_; }
    SpeakerState state() const override { return state_; }
    QString reason() const override { return reason_; }

private:
    void onReport(int state, const QStringList& languages, const QString& reason);

    QString engine_;
    QThread* thread_ = nullptr;
    SpeechWorker* worker_ = nullptr;
    SpeakerState state_ = SpeakerState::Starting;
    QStringList languages_;
    QString reason_;
};

} // namespace speech
