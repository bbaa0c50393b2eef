// Reading aloud. Two figures:
//  1. The program's start with and without a speech engine: vemba runs offscreen with
//     VEMBA_QUIT_AFTER_SHOW and a small test, once where speech-dispatcher can start (its own
//     PulseAudio null sink and dispatcher, as the engine test sets them up) and once where it
//     cannot (no speech-dispatcher on PATH, an empty runtime folder); the runs alternate.
//     The engine is made only after the window is shown, so both should be the same (±10 %).
//     The dispatcher's eSpeak NG sees its data without the voice variants, as in the engine
//     test, so that it starts in a second on a busy machine.
//  2. From "Felolvas" (DrillSpeech::aFelolvasExecute on a drill with a Hungarian test) to the
//     engine's speaking state, through the real engine: median target <= 100 ms.
//
//   bench_speech

#include "app/Drill.h"
#include "app/DrillSpeech.h"
#include "app/Startup.h"
#include "bench/BenchSupport.h"
#include "data/FieldSets.h"
#include "data/MemTable.h"
#include "platform/TableText.h"
#include "speech/QtSpeaker.h"
#include "speech/TestLanguages.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Each run starts vemba twice, once with the engine and once without, so 9 runs make 18 timed
// starts after the warm-up; an odd count gives the median a single middle value.
constexpr int StartRuns = 9;
// Fifteen readings of the time from "Felolvas" to speaking; the median is the eighth value once
// sorted.
constexpr int SpeakRuns = 15;
constexpr double SpeakTargetMs = 100.0;
// A relative limit on the difference between the two start medians: 330 ms with the engine against
// 300 ms without is +10 % and still counts as met.
constexpr double StartTolerance = 0.10;

// The value is subtracted from the nanosecond count vemba prints as "steady clock N ns", so the
// difference only means something while both processes read the same steady clock.
long long steadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Polls every 20 ms and returns true as soon as the path exists, or false once the deadline
// passes; it only sees that the file exists, not that anything listens on it.
bool waitForFile(const QString& path, int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        if (QFile::exists(path))
            return true;
        QThread::msleep(20);
    }
    return false;
}

// The system's eSpeak NG data seen through a folder of links without the voice variants, as
// the engine test sees it: the dispatcher then starts and lists its voices in a second instead
// of many on a busy machine. Empty when there is no data folder.
QString espeakDataWithoutVariants(const QString& scratch) {
    // The first of these folders that exists is used and the rest are not looked at.
    for (const QString& source : {QStringLiteral("/usr/lib/x86_64-linux-gnu/espeak-ng-data"),
                                  QStringLiteral("/usr/lib/aarch64-linux-gnu/espeak-ng-data"),
                                  QStringLiteral("/usr/share/espeak-ng-data")}) {
        const QDir from(source);
        if (!from.exists())
            continue;
        const QString data = scratch + QStringLiteral("/espeak/espeak-ng-data");
        // The voices folder is built by hand with an empty "!v" in it, so the variants folder is
        // there but holds nothing; every other top-level entry is linked as it is.
        QDir().mkpath(data + QStringLiteral("/voices/!v"));
        for (const QString& name : from.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
            if (name != QStringLiteral("voices"))
                QFile::link(from.filePath(name), data + QLatin1Char('/') + name);
        }
        const QDir voices(from.filePath(QStringLiteral("voices")));
        for (const QString& name : voices.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
            if (name != QStringLiteral("!v"))
                QFile::link(voices.filePath(name), data + QStringLiteral("/voices/") + name);
        }
        // The parent of espeak-ng-data is returned, as that is the folder ESPEAK_DATA_PATH is
        // given.
        return scratch + QStringLiteral("/espeak");
    }
    return {};
}

// PulseAudio with a null sink and speech-dispatcher, each in the runtime folder given.
class Engine {
public:
    // All setup happens here; ok_ stays false when the PulseAudio socket does not appear within 20
    // s or the dispatcher's socket within 180 s, and the children still running are stopped by the
    // destructor.
    explicit Engine(const QString& runtime)
        : runtime_(runtime) {
        QDir().mkpath(runtime + QStringLiteral("/speech-dispatcher"));
        // Owner-only permissions, as the XDG base directory rules require of a runtime folder.
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        environment_ = QProcessEnvironment::systemEnvironment();
        // The system environment with these overrides is used for both daemons, for each vemba
        // start with the engine, and later for this process's own speaker.
        environment_.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        environment_.insert(QStringLiteral("PULSE_RUNTIME_PATH"),
                            runtime + QStringLiteral("/pulse"));
        environment_.insert(QStringLiteral("PULSE_SERVER"),
                            QStringLiteral("unix:") + runtime + QStringLiteral("/pulse/native"));
        const QString espeak = espeakDataWithoutVariants(runtime);
        if (!espeak.isEmpty())
            environment_.insert(QStringLiteral("ESPEAK_DATA_PATH"), espeak);
        pulse_.setProcessEnvironment(environment_);
        // "-n" skips the default configuration, so the only modules loaded are the null sink and
        // the unix socket protocol; an exit idle time of -1 keeps the server from quitting between
        // runs.
        pulse_.start(QStringLiteral("pulseaudio"),
                     {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                      QStringLiteral("--load=module-null-sink"),
                      QStringLiteral("--load=module-native-protocol-unix"),
                      QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=no")});
        // The native socket appearing is taken as PulseAudio being ready; on failure its error
        // output is printed and the dispatcher is never started.
        if (!waitForFile(runtime + QStringLiteral("/pulse/native"), 20000)) {
            std::fprintf(stderr, "%s\n", pulse_.readAllStandardError().constData());
            return;
        }
        const QString socket = runtime + QStringLiteral("/speech-dispatcher/speechd.sock");
        dispatcher_.setProcessEnvironment(environment_);
        // The socket path is given explicitly so that its appearance can serve as the readiness
        // signal below.
        dispatcher_.start(QStringLiteral("speech-dispatcher"),
                          {QStringLiteral("--run-single"), QStringLiteral("--timeout"),
                           QStringLiteral("0"), QStringLiteral("--communication-method"),
                           QStringLiteral("unix_socket"), QStringLiteral("--socket-path"), socket,
                           QStringLiteral("--log-dir"), runtime + QStringLiteral("/log")});
        // The wait is long because the dispatcher lists its voices before the socket appears.
        ok_ = waitForFile(socket, 180000);
        if (!ok_)
            std::fprintf(stderr, "speech-dispatcher: %s %s\n",
                         dispatcher_.readAllStandardError().constData(),
                         dispatcher_.readAllStandardOutput().constData());
    }
    // The dispatcher is stopped before PulseAudio; each process gets 5 s to end after terminate,
    // then is killed and given 2 s more.
    ~Engine() {
        for (QProcess* process : {&dispatcher_, &pulse_}) {
            process->terminate();
            if (!process->waitForFinished(5000))
                process->kill();
            process->waitForFinished(2000);
        }
    }
    bool ok() const { return ok_; }
    const QProcessEnvironment& environment() const { return environment_; }

private:
    QString runtime_;
    QProcessEnvironment environment_;
    QProcess pulse_;
    QProcess dispatcher_;
    bool ok_ = false;
};

// The environment is taken by value, so these inserts leave the caller's copy alone. The result
// runs from just before the start to the moment vemba reports in its error output: with started at
// 1,000,000,000 ns and "steady clock 1250000000 ns" printed, it is 250.0 ms. It is empty on a 60 s
// timeout, a nonzero exit or a missing line.
std::optional<double> startOnce(const QString& test, QProcessEnvironment environment,
                                const QString& home) {
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QString::fromLatin1(QuitAfterShowVariable), QStringLiteral("1"));
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    QProcess process;
    process.setProcessEnvironment(environment);
    const long long started = steadyNanoseconds();
    process.start(QStringLiteral(VEMBA_EXECUTABLE), {test});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return std::nullopt;
    const QRegularExpressionMatch shown =
        QRegularExpression(QStringLiteral("steady clock (\\d+) ns"))
            .match(QString::fromLocal8Bit(process.readAllStandardError()));
    if (!shown.hasMatch())
        return std::nullopt;
    return static_cast<double>(shown.captured(1).toLongLong() - started) / 1e6;
}

// Writes four Hungarian and English pairs as a drill test, the Hungarian side in nyelv1, and
// returns the same path.
QString writeHungarianTest(const QString& path) {
    TMemTable table("Tbl");
    DefineDrillFields(table);
    table.Open();
    const std::pair<const char*, const char*> pairs[] = {
        {"kő", "the stone"}, {"tűz", "the fire"}, {"víz", "the water"}, {"fa", "the tree"}};
    for (const auto& [first, second] : pairs) {
        table.Append();
        table.SetFieldValue("nyelv1", std::string(first));
        table.SetFieldValue("nyelv2", std::string(second));
        table.Post();
    }
    table.SaveToFile(path);
    return path;
}

// Runs an event loop until a stateChanged finds the condition true or the time runs out. The
// condition is checked first, so no loop runs when it already holds, and the result is checked
// again at the end, so a timeout that comes after the condition was met still returns true.
template <typename Condition>
bool runUntil(speech::Speaker& speaker, Condition condition, int ms) {
    QEventLoop loop;
    QObject::connect(&speaker, &speech::Speaker::stateChanged, &loop, [&] {
        if (condition())
            loop.quit();
    });
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    if (!condition())
        loop.exec();
    return condition();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Home, test file, runtime folder and empty folder all sit in this folder, which is removed
    // when main returns.
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString home = dir.filePath(QStringLiteral("home"));
    QDir().mkpath(home);
    const QString test = writeHungarianTest(dir.filePath(QStringLiteral("szavak.ask")));

    Engine engine(dir.filePath(QStringLiteral("run")));
    if (!engine.ok()) {
        std::fprintf(stderr, "bench_speech: PulseAudio or speech-dispatcher did not start\n");
        return 1;
    }
    // PATH pointing at an empty folder keeps speech-dispatcher from being found, and an empty
    // runtime folder holds no socket of the running dispatcher.
    QProcessEnvironment without = QProcessEnvironment::systemEnvironment();
    const QString empty = dir.filePath(QStringLiteral("empty"));
    QDir().mkpath(empty);
    without.insert(QStringLiteral("PATH"), empty);
    without.insert(QStringLiteral("XDG_RUNTIME_DIR"), empty);

    std::printf("vemba start to shown window, %d runs each, alternating (after a warm-up)\n",
                StartRuns);
    // The warm-up start's result is thrown away, so whatever only the first start costs is not
    // counted.
    startOnce(test, engine.environment(), home);
    std::vector<double> withEngine, withoutEngine;
    for (int i = 0; i < StartRuns; ++i) {
        // The two kinds of start alternate inside each run, so changes in machine load over time
        // fall on both series alike.
        const auto a = startOnce(test, engine.environment(), home);
        const auto b = startOnce(test, without, home);
        if (!a || !b) {
            std::fprintf(stderr, "bench_speech: vemba did not run\n");
            return 1;
        }
        withEngine.push_back(*a);
        withoutEngine.push_back(*b);
    }
    const double a = median(withEngine), b = median(withoutEngine);
    // Relative to the start without an engine: 320 ms against 300 ms gives +6.7 %.
    const double difference = (a - b) / b;
    std::printf("median with an engine %.1f ms, without %.1f ms: %+.1f %% (target within "
                "+-%.0f %%): %s\n",
                a, b, 100 * difference, 100 * StartTolerance,
                std::abs(difference) <= StartTolerance ? "met" : "MISSED");

    // "Felolvas" in this process, through the engine started above.
    qputenv("XDG_RUNTIME_DIR",
            engine.environment().value(QStringLiteral("XDG_RUNTIME_DIR")).toLocal8Bit());
    qputenv("PULSE_SERVER",
            engine.environment().value(QStringLiteral("PULSE_SERVER")).toLocal8Bit());
    // These objects are made after the environment is set, so the speaker reaches the PulseAudio
    // and dispatcher started above.
    TBeall beall;
    Drill drill(beall);
    speech::QtSpeaker speaker;
    speech::MemoryTestLanguages store;
    DrillSpeech speech(drill, speaker, store);
    QElapsedTimer engineStart;
    engineStart.start();
    // Waits for the speaker to leave Starting, then only Ready counts as success; any other state
    // ends the program with the speaker's reason.
    speaker.prepare();
    if (!runUntil(
            speaker, [&] { return speaker.state() != speech::SpeakerState::Starting; }, 120000) ||
        speaker.state() != speech::SpeakerState::Ready) {
        std::fprintf(stderr, "bench_speech: no engine: %s\n", qPrintable(speaker.reason()));
        return 1;
    }
    std::printf("engine ready %lld ms after it was asked for (%lld languages)\n",
                static_cast<long long>(engineStart.elapsed()),
                static_cast<long long>(speaker.languages().size()));
    // The test is opened after the engine is ready, so opening it is not part of any reading.
    drill.TesztMegnyitas(test, false);
    std::vector<double> toSpeaking;
    for (int i = 0; i < SpeakRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        // The timer starts before the call, so each reading covers both DrillSpeech's own path to
        // the engine and the engine's wait before it reports Speaking.
        speech.aFelolvasExecute();
        if (!runUntil(
                speaker, [&] { return speaker.state() == speech::SpeakerState::Speaking; },
                10000)) {
            std::fprintf(stderr, "bench_speech: the engine did not start speaking\n");
            return 1;
        }
        toSpeaking.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        // Waiting for Ready again before the next word makes each reading start from an idle
        // engine; if the word is not done within 10 s, the line is printed and the program fails.
        const bool spoken = runUntil(
            speaker, [&] { return speaker.state() == speech::SpeakerState::Ready; }, 10000);
        std::printf("  %-10s speaking after %5.1f ms, %s after %6.1f ms\n",
                    qPrintable(fromTableText(drill.DBText1Text())), toSpeaking.back(),
                    spoken ? "spoken" : "STILL SPEAKING",
                    static_cast<double>(timer.nsecsElapsed()) / 1e6);
        if (!spoken)
            return 1;
        // Runs between readings; the printed word comes from DBText1Text.
        drill.aJohetaKovetkezoExecute();
    }
    // Only the median is held to the target; the slowest value is only printed.
    const double m = median(toSpeaking);
    std::printf("Felolvas to speaking: median %.1f ms over %d words, slowest %.1f ms (target "
                "<= %.0f ms): %s\n",
                m, SpeakRuns, *std::max_element(toSpeaking.begin(), toSpeaking.end()),
                SpeakTargetMs, m <= SpeakTargetMs ? "met" : "MISSED");
    return 0;
}
