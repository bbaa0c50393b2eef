#pragma once

#include "speech/Speaker.h"

#include <QList>

namespace speech {

// A speaker that only records: what was said, in which language and how fast, and how often
// it was stopped. Its languages, state and reason are set by the test. Nothing it records is
// ever "spoken": the state stays what the test set.
class RecordingSpeaker final : public Speaker {
public:
    struct Said {
        QString text;
        QString language;
        double rate = 0;
        friend bool operator==(const Said&, const Said&) = default;
    };

    explicit RecordingSpeaker(QStringList languages = {QStringLiteral("de"), QStringLiteral("en"),
                                                       QStringLiteral("hu"), QStringLiteral("ru")},
                              QObject* parent = nullptr)
        : Speaker(parent)
        , languages_(std::move(languages)) {}

    void prepare() override { ++prepares; }
    void say(const QString& text, const QString& language, double rate) override {
        said.append({text, language, rate});
    }
    void stop() override { ++stops; }
    QStringList languages() const override { return languages_; }
    SpeakerState state() const override { return state_; }
    QString reason() const override { return reason_; }

    void setState(SpeakerState state, QString reason = {}) {
        state_ = state;
        reason_ = std::move(reason);
        Q_EMIT stateChanged();
    }
    void setLanguages(QStringList languages) {
        languages_ = std::move(languages);
        Q_EMIT stateChanged();
    }

    QList<Said> said;
    int stops = 0;
    int prepares = 0;

private:
    QStringList languages_;
    SpeakerState state_ = SpeakerState::Ready;
    QString reason_;
};

} // namespace speech
