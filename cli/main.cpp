#include "app/Config.h"
#include "cli/Cli.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHashSeed>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>
#include <ctime>
#include <memory>

namespace {

// Only the printed word list needs fonts and painting; the other commands start without a
// window system. The printed list needs no display either: unless told otherwise, it runs on
// the offscreen platform.
std::unique_ptr<QCoreApplication> makeApplication(int& argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (!needsGuiApplication(arguments))
        return std::make_unique<QCoreApplication>(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QGuiApplication>(argc, argv);
}

// The platform plug-in asks for the session's runtime folder; run outside a session (a
// terminal over ssh, a service) there is none, and Qt warns and falls back to a shared folder
// in /tmp. A private folder for this run, removed at the end, keeps it quiet.
std::unique_ptr<QTemporaryDir> provideRuntimeFolder() {
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return nullptr;
    auto folder = std::make_unique<QTemporaryDir>(QDir::tempPath() +
                                                  QStringLiteral("/vemba-cli-runtime-XXXXXX"));
    if (!folder->isValid())
        return nullptr;
    QFile::setPermissions(folder->path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder->path()));
    return folder;
}

} // namespace

int main(int argc, char** argv) {
    // A fixed moment asks for outputs that are the same on every run and in every time zone.
    // Qt's PDF writer orders its fonts by hash and writes its date's zone in a text whose
    // length depends on the zone, so the hashes are fixed and the zone is UTC.
    if (qEnvironmentVariableIsSet("SOURCE_DATE_EPOCH")) {
        QHashSeed::setDeterministicGlobalSeed();
        qputenv("TZ", "UTC");
        tzset();
    }
    const std::unique_ptr<QTemporaryDir> runtimeFolder = provideRuntimeFolder();
    const std::unique_ptr<QCoreApplication> app = makeApplication(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vemba-cli"));
    // The data folder and the settings file are found as the program finds them.
    initConfig(QCoreApplication::applicationFilePath(), TRect{});
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    return runCli(arguments, out, err);
}
