/*
 * Tests runSpeak, the speak command, against SimulatedSpeaker, a speech::Speaker whose state
 * changes arrive on short Qt timers. runSpeak therefore has to wait in an event loop for the
 * engine to start after prepare() and for Ready after each say(). The speak() helper captures
 * stdout and stderr into strings and returns them with the status as a CliRun. The cases cover the
 * spoken texts with their language and rate, the voice listing, errors for an unknown language, an
 * unavailable engine and a speaker that never finishes, and usage errors that must speak nothing.
 */
#include "CliRun.h"
#include "cli/Speak.h"
#include "speech/Languages.h"
#include "speech/Speaker.h"

#include <QTextStream>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using speech::SpeakerState;

// A speaker that behaves as the engine does, on timers: it starts a moment after prepare()
// and speaks each text for a moment, or never finishes when told so.
class SimulatedSpeaker final : public speech::Speaker {
public:
    // startsAs is the state prepare() moves to after its timer; reason is reported only while the
    // state is Unavailable.
    SimulatedSpeaker(SpeakerState startsAs = SpeakerState::Ready, QString reason = {})
        : startsAs_(startsAs)
        , reason_(std::move(reason)) {}

    void prepare() override {
        // The state stays Starting for 5 ms, and languages() is empty until then, so runSpeak must
        // wait for stateChanged before it can check a voice.
        QTimer::singleShot(5, this, [this] { setState(startsAs_); });
    }
    void say(const QString& text, const QString& language, double rate) override {
        // Records text, language and rate joined by '/', for example "kő/hu/-0.5"; QString::number
        // gives "0" for a zero rate.
        said.append(text + QLatin1Char('/') + language + QLatin1Char('/') + QString::number(rate));
        // pending_ counts texts whose 10 ms timer has not fired; Ready is set only when the last
        // of them ends.
        ++pending_;
        QTimer::singleShot(5, this, [this] { setState(SpeakerState::Speaking); });
        // With hangs set, no end is scheduled, the state stays Speaking, and only runSpeak's
        // timeout ends the wait.
        if (!hangs)
            QTimer::singleShot(10, this, [this] {
                if (--pending_ == 0)
                    setState(SpeakerState::Ready);
            });
    }
    void stop() override {}
    // Empty while Starting or Unavailable, otherwise en and hu; the xx case relies on xx not being
    // listed.
    QStringList languages() const override {
        return state_ == SpeakerState::Starting || state_ == SpeakerState::Unavailable
                   ? QStringList()
                   : QStringList{QStringLiteral("en"), QStringLiteral("hu")};
    }
    SpeakerState state() const override { return state_; }
    QString reason() const override {
        return state_ == SpeakerState::Unavailable ? reason_ : QString();
    }

    QStringList said;
    bool hangs = false;

private:
    // Emits stateChanged on every call, even when the state does not change.
    void setState(SpeakerState state) {
        state_ = state;
        Q_EMIT stateChanged();
    }

    SpeakerState startsAs_;
    QString reason_;
    SpeakerState state_ = SpeakerState::Starting;
    int pending_ = 0;
};

// timeoutMs is passed straight to runSpeak: 5000 by default, and 200 in the hanging case to keep
// that test short.
CliRun speak(const QStringList& arguments, speech::Speaker& speaker, int timeoutMs = 5000) {
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    const int status = runSpeak(arguments, speaker, outStream, errStream, timeoutMs);
    return {status, out, err};
}

TEST(CliSpeak, SpeaksEachTextInTheLanguageAndWaitsUntilSpoken) {
    SimulatedSpeaker speaker;
    // The blank "  " argument is skipped, so said holds only the two real texts, each with
    // language hu and rate -0.5 as given.
    const CliRun r = speak({QStringLiteral("--language"), QStringLiteral("hu"),
                            QStringLiteral("--rate"), QStringLiteral("-0.5"),
                            QString::fromUtf8("kő"), QStringLiteral("  "), QStringLiteral("víz")},
                           speaker);
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(speaker.said,
              QStringList({QString::fromUtf8("kő/hu/-0.5"), QString::fromUtf8("víz/hu/-0.5")}));
    EXPECT_EQ(speaker.state(), SpeakerState::Ready); // returned after the end, not before
}

TEST(CliSpeak, WithoutALanguageTheTextsTellIt) {
    SimulatedSpeaker speaker;
    // With no --language the text's language is used, en here, and the rate defaults to 0.
    EXPECT_EQ(speak({QStringLiteral("the dog")}, speaker).status, 0);
    EXPECT_EQ(speaker.said, QStringList{QStringLiteral("the dog/en/0")});
}

TEST(CliSpeak, ListsTheLanguagesWithVoices) {
    SimulatedSpeaker speaker;
    const CliRun r = speak({QStringLiteral("--voices")}, speaker);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, QStringLiteral("en\nhu\n"));
}

TEST(CliSpeak, NoEngineNoVoiceOrNoEndExitWithTheReason) {
    {
        SimulatedSpeaker speaker;
        const CliRun r = speak(
            {QStringLiteral("--language"), QStringLiteral("xx"), QStringLiteral("szia")}, speaker);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, QString::fromUtf8("vemba-cli: Nincs hang ehhez a nyelvhez: xx\n"));
        EXPECT_TRUE(speaker.said.isEmpty());
    }
    {
        // Both speaking and --voices report the engine's reason after "vemba-cli: " and print
        // nothing on stdout.
        SimulatedSpeaker speaker(SpeakerState::Unavailable, speech::noEngineReason());
        for (const QStringList& arguments :
             {QStringList{QStringLiteral("szia")}, QStringList{QStringLiteral("--voices")}}) {
            const CliRun r = speak(arguments, speaker);
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err,
                      QStringLiteral("vemba-cli: ") + speech::noEngineReason() + QLatin1Char('\n'));
            EXPECT_TRUE(r.out.isEmpty());
        }
    }
    {
        SimulatedSpeaker speaker;
        speaker.hangs = true;
        // A 200 ms timeout. Only a fragment of the message is checked, because the rest of its
        // wording may vary.
        const CliRun r = speak({QStringLiteral("szia")}, speaker, 200);
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8("nem fejeződött be"))) << r.err.toStdString();
    }
}

TEST(CliSpeak, CommandLineMistakesAreUsageErrors) {
    // An empty command line, --language without a value, a rate of 2 (refused, while -0.5 was
    // accepted above), a non-numeric rate, an unknown option, and --voices with a text.
    const QStringList cases[] = {
        {},
        {QStringLiteral("--language")},
        {QStringLiteral("--rate"), QStringLiteral("2"), QStringLiteral("szia")},
        {QStringLiteral("--rate"), QStringLiteral("fast"), QStringLiteral("szia")},
        {QStringLiteral("--loud"), QStringLiteral("szia")},
        {QStringLiteral("--voices"), QStringLiteral("szia")},
    };
    for (const QStringList& arguments : cases) {
        SimulatedSpeaker speaker;
        const CliRun r = speak(arguments, speaker);
        EXPECT_EQ(r.status, 2) << arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("Usage: vemba-cli speak")));
        EXPECT_TRUE(speaker.said.isEmpty());
    }
    // Through the program's own dispatch, before any engine is made.
    const CliRun r = run({QStringLiteral("speak")});
    // A usage error still exits 2 when it goes through run's dispatch.
    EXPECT_EQ(r.status, 2);
    // --help must list the speak synopsis with its options.
    EXPECT_TRUE(
        run({QStringLiteral("--help")})
            .out.contains(QStringLiteral("vemba-cli speak [--language LANG] [--rate R] TEXT...")));
}

} // namespace
