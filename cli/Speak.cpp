/*
 * Speaks text on the command line, or lists the available voice languages, through a
 * speech::Speaker. Arguments are parsed by hand and misuse returns 2, a speaker failure returns 1,
 * and success returns 0. The speaker is prepared and waited for until it leaves Starting, then the
 * texts are queued and the event loop runs until speech has started and returned to Ready. Both
 * waits share one deadline, so the timeout covers the whole command.
 */
#include "cli/Speak.h"

#include "speech/Languages.h"
#include "speech/QtSpeaker.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTextStream>
#include <QTimer>

namespace {

// Connecting to the speech dispatcher and listing its voices can take many seconds on a
// busy machine; speaking a sentence takes a few.
constexpr int SpeakTimeoutMs = 120000;

// Exit code 2 marks a mistake on the command line, after the message and the usage text.
int usageError(QTextStream& err, const QString& message) {
    err << "vemba-cli: " << message << "\n\n"
        << "Usage: vemba-cli speak [--language LANG] [--rate R] TEXT...\n"
        << "       vemba-cli speak --voices\n";
    err.flush();
    return 2;
}

// Exit code 1 marks a speaker that could not do the work.
int failure(QTextStream& err, const QString& message) {
    err << "vemba-cli: " << message << '\n';
    err.flush();
    return 1;
}

// Runs the event loop until the condition holds after a state change, or the deadline.
template <typename Condition>
bool waitFor(speech::Speaker& speaker, Condition condition, QDeadlineTimer deadline) {
    // The state may already satisfy the condition, in which case no further stateChanged would
    // come to end the loop.
    if (condition())
        return true;
    QEventLoop loop;
    QObject::connect(&speaker, &speech::Speaker::stateChanged, &loop, [&] {
        if (condition())
            loop.quit();
    });
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // A deadline already past gives zero, so the timer fires at once and the loop only checks the
    // condition again.
    timer.start(std::max<qint64>(0, deadline.remainingTime()));
    loop.exec();
    // The loop ends by either the condition or the timer, so the result is decided by checking
    // again.
    return condition();
}

} // namespace

// Uses the real speaker with the long timeout; the other overload takes any speaker and timeout.
int runSpeak(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    speech::QtSpeaker speaker;
    return runSpeak(arguments, speaker, out, err, SpeakTimeoutMs);
}

int runSpeak(const QStringList& arguments, speech::Speaker& speaker, QTextStream& out,
             QTextStream& err, int timeoutMs) {
    QString language;
    double rate = 0;
    bool voices = false;
    QStringList texts;
    // After "--" every argument is text, even one that starts with "--".
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QStringLiteral("--voices")) {
            voices = true;
        } else if (argument == QStringLiteral("--language") ||
                   argument == QStringLiteral("--rate")) {
            if (i + 1 >= arguments.size())
                return usageError(err, argument + QStringLiteral(" takes a value"));
            const QString value = arguments[++i];
            if (argument == QStringLiteral("--language")) {
                // The language code is trimmed and lowercased before any lookup.
                language = value.trimmed().toLower();
            } else {
                bool ok = false;
                rate = value.toDouble(&ok);
                if (!ok || rate < -1 || rate > 1)
                    return usageError(err, QStringLiteral("--rate takes a number from -1 to 1: ") +
                                               value);
            }
        } else if (argument == QStringLiteral("--")) {
            texts += arguments.mid(i + 1);
            break;
        } else if (argument.startsWith(QStringLiteral("--"))) {
            return usageError(err, QStringLiteral("unknown option: ") + argument);
        } else {
            texts.append(argument);
        }
    }
    // --voices refuses texts and --language, but a --rate is accepted and ignored.
    if (voices && (!texts.isEmpty() || !language.isEmpty()))
        return usageError(err, QStringLiteral("--voices takes nothing else"));
    if (!voices && texts.isEmpty())
        return usageError(err, QStringLiteral("speak takes a TEXT"));

    // One deadline for preparing and for speaking; time spent starting is taken from the time to
    // speak.
    const QDeadlineTimer deadline(timeoutMs);
    speaker.prepare();
    waitFor(
        speaker, [&] { return speaker.state() != speech::SpeakerState::Starting; }, deadline);
    if (speaker.state() == speech::SpeakerState::Starting)
        return failure(err, QString::fromUtf8("A felolvasó nem indult el időben"));
    if (speaker.state() == speech::SpeakerState::Unavailable)
        return failure(err, speaker.reason());
    if (voices) {
        for (const QString& code : speaker.languages())
            out << code << '\n';
        out.flush();
        return 0;
    }
    // Without --language the language is guessed from the texts, and Hungarian is the last resort.
    if (language.isEmpty())
        language = speech::guessLanguage(texts);
    if (language.isEmpty())
        language = QStringLiteral("hu");
    if (!speaker.hasVoice(language))
        return failure(err, speech::noVoiceReason(language));

    bool spoken = false;
    bool started = false;
    // Ready only counts after Speaking has been seen, so the Ready state before say() does not
    // pass as finished speech.
    QObject::connect(&speaker, &speech::Speaker::stateChanged, &speaker, [&] {
        if (speaker.state() == speech::SpeakerState::Speaking)
            started = true;
        else if (started && speaker.state() == speech::SpeakerState::Ready)
            spoken = true;
    });
    bool anything = false;
    for (const QString& text : texts) {
        // Blank texts are skipped; if all are blank, the command succeeds without speaking.
        if (text.trimmed().isEmpty())
            continue;
        speaker.say(text, language, rate);
        anything = true;
    }
    if (!anything)
        return 0;
    waitFor(
        speaker, [&] { return spoken || speaker.state() == speech::SpeakerState::Unavailable; },
        deadline);
    if (speaker.state() == speech::SpeakerState::Unavailable)
        return failure(err, speaker.reason());
    // Still not spoken at the deadline: speech started late, never ended, or never started at all.
    if (!spoken)
        return failure(err, QString::fromUtf8("A felolvasás nem fejeződött be időben"));
    return 0;
}
