/*
 * Runs Qt's text to speech on a thread of its own behind the Speaker interface. On the first
 * prepare() or say(), QtSpeaker creates that thread and a SpeechWorker, then forwards calls to the
 * worker as queued invocations. The worker owns the engine, keeps a queue of texts and hands them
 * over one at a time. It sends its state, voice languages and reason back through reported(),
 * which onReport() stores and announces with stateChanged(). After a failure the worker ignores
 * further calls, and the speaker stops forwarding says once it has seen Unavailable.
 */
#include "speech/QtSpeaker.h"

#include "speech/Languages.h"

#include <QHash>
#include <QLocale>
#include <QMetaObject>
#include <QTextToSpeech>
#include <QThread>
#include <algorithm>
#include <deque>

namespace speech {

QString noEngineReason() {
    return QString::fromUtf8(
        "Nincs felolvasó: telepítse a speech-dispatcher és espeak-ng csomagot");
}

QString noVoiceReason(const QString& language) {
    const QString name = languageName(language);
    // Example: "en" shows "angol (en)", a code without a name such as "xx" shows just "xx", and an
    // empty code shows "ismeretlen".
    const QString shown = language.isEmpty() || name == language
                              ? name
                              : QStringLiteral("%1 (%2)").arg(name, language);
    return QString::fromUtf8("Nincs hang ehhez a nyelvhez: ") + shown;
}

// Lives on the speaker's thread and owns the engine there. Texts wait in a queue and go to
// the engine one at a time; each report tells the speaker the state, the languages and the
// reason.
class SpeechWorker : public QObject {
    Q_OBJECT

public:
    explicit SpeechWorker(QString engine)
        : engine_(std::move(engine)) {}

    void start() {
        // Works once: a created engine or an earlier failure makes later calls return at once.
        if (tts_ != nullptr || unavailable_)
            return;
        if (!QTextToSpeech::availableEngines().contains(engine_)) {
            fail();
            return;
        }
        tts_ = new QTextToSpeech(engine_, this);
        if (tts_->state() == QTextToSpeech::Error) {
            fail();
            return;
        }
        for (const QLocale& locale : tts_->availableLocales()) {
            // A voice of no language names the "C" locale.
            if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage)
                continue;
            const QString code = languageCodeOfLocale(locale.name());
            // The language's own country first ("hu_HU", "en_US"), as QLocale(code) names it.
            if (!locales_.contains(code) || QLocale(code) == locale)
                locales_.insert(code, locale);
        }
        if (locales_.isEmpty()) {
            fail();
            return;
        }
        languages_ = locales_.keys();
        std::sort(languages_.begin(), languages_.end());
        // From here on the engine's Ready states drive the queue, each handing over the next text.
        connect(tts_, &QTextToSpeech::stateChanged, this, &SpeechWorker::onEngineState);
        report(SpeakerState::Ready);
        // Texts said while the engine was starting are spoken now.
        next();
    }

    void say(const QString& text, const QString& language, double rate) {
        if (unavailable_)
            return;
        queue_.push_back({text, language, rate});
        // Starting the engine also speaks the queue. While a text is being spoken, a new one waits
        // for that text's Ready.
        if (tts_ == nullptr)
            start();
        else if (!active_)
            next();
    }

    void stop() {
        queue_.clear();
        if (tts_ == nullptr)
            return;
        if (tts_->state() == QTextToSpeech::Speaking)
            ++staleReadies_; // the cancelled text's end is still to come
        if (active_ || tts_->state() == QTextToSpeech::Speaking)
            tts_->stop();
        active_ = false;
        report(SpeakerState::Ready);
    }

Q_SIGNALS:
    void reported(int state, const QStringList& languages, const QString& reason);

private:
    struct Item {
        QString text;
        QString language;
        double rate;
    };

    void fail() {
        unavailable_ = true;
        queue_.clear();
        active_ = false;
        delete tts_;
        tts_ = nullptr;
        Q_EMIT reported(static_cast<int>(SpeakerState::Unavailable), {}, noEngineReason());
    }

    void report(SpeakerState state) {
        Q_EMIT reported(static_cast<int>(state), languages_, QString());
    }

    // Hands the next text that has a voice to the engine, or reports that all is said.
    void next() {
        while (!queue_.empty()) {
            const Item item = queue_.front();
            queue_.pop_front();
            const auto locale = locales_.constFind(item.language);
            // Blank texts and texts in a language without a voice are dropped silently, and the
            // loop goes on with the next.
            if (item.text.trimmed().isEmpty() || locale == locales_.constEnd())
                continue;
            if (tts_->locale() != *locale)
                tts_->setLocale(*locale);
            // Example: a rate of 1.5 becomes 1.0.
            tts_->setRate(std::clamp(item.rate, -1.0, 1.0));
            active_ = true;
            tts_->say(item.text);
            return;
        }
        active_ = false;
        report(SpeakerState::Ready);
    }

    void onEngineState(QTextToSpeech::State state) {
        switch (state) {
        case QTextToSpeech::Speaking:
            // Speaking that this worker did not start is not reported.
            if (active_)
                report(SpeakerState::Speaking);
            break;
        case QTextToSpeech::Ready:
            if (staleReadies_ > 0)
                --staleReadies_;
            else if (active_)
                next();
            break;
        case QTextToSpeech::Error:
            fail();
            break;
        default:
            break;
        }
    }

    QString engine_;
    QTextToSpeech* tts_ = nullptr;
    QHash<QString, QLocale> locales_;
    QStringList languages_;
    std::deque<Item> queue_;
    bool active_ = false;
    bool unavailable_ = false;
    int staleReadies_ = 0;
};

QtSpeaker::QtSpeaker(QString engine, QObject* parent)
    : Speaker(parent)
    , engine_(std::move(engine)) {}

QtSpeaker::~QtSpeaker() {
    if (thread_ == nullptr)
        return;
    // Queued, so stop runs on the worker's own thread.
    QMetaObject::invokeMethod(worker_, &SpeechWorker::stop);
    thread_->quit();
    if (!thread_->wait(3000)) {
        // Still connecting: the process's end takes the thread with it.
        thread_->setParent(nullptr);
        worker_ = nullptr;
        thread_ = nullptr;
    }
}

void QtSpeaker::prepare() {
    if (thread_ != nullptr)
        return;
    thread_ = new QThread(this);
    thread_->setObjectName(QStringLiteral("speech"));
    // The worker has no parent so it can move to the thread, and deleteLater on finished deletes
    // it there.
    worker_ = new SpeechWorker(engine_);
    worker_->moveToThread(thread_);
    connect(thread_, &QThread::finished, worker_, &QObject::deleteLater);
    connect(worker_, &SpeechWorker::reported, this, &QtSpeaker::onReport);
    thread_->start();
    // Queued, since the worker now lives on the other thread. It runs once that thread's event
    // loop is up.
    QMetaObject::invokeMethod(worker_, &SpeechWorker::start);
}

void QtSpeaker::say(const QString& text, const QString& language, double rate) {
    if (state_ == SpeakerState::Unavailable)
        return;
    prepare();
    QMetaObject::invokeMethod(
        worker_, [worker = worker_, text, language, rate] { worker->say(text, language, rate); });
}

void QtSpeaker::stop() {
    if (worker_ != nullptr)
        QMetaObject::invokeMethod(worker_, &SpeechWorker::stop);
}

void QtSpeaker::onReport(int state, const QStringList& languages, const QString& reason) {
    const auto newState = static_cast<SpeakerState>(state);
    // A report equal to the last one, such as Ready after Ready, emits nothing.
    if (newState == state_ && languages == languages_ && reason == reason_)
        return;
    state_ = newState;
    languages_ = languages;
    reason_ = reason;
    Q_EMIT stateChanged();
}

} // namespace speech

#include "QtSpeaker.moc"
