/*
 * Loads the reference schedule fixtures: every schedule-*.tsv in the source tree's
 * tests/review/fixtures folder becomes a ScheduleFixture. Its retention and maximum interval come
 * from the file name, and its rows come from the tab-separated lines. A malformed name, an
 * unreadable file or a line without seven fields throws std::runtime_error, so a broken fixture
 * stops the test instead of being skipped.
 */
#include "ScheduleFixtures.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>
#include <stdexcept>

namespace {

ScheduleFixture readFixture(const QString& path) {
    // The pattern is anchored at both ends. A name such as schedule-r0.9-m365.tsv gives retention
    // "0.9" and maximum interval "365", and any extra text before or after the name makes the
    // match fail.
    static const QRegularExpression NamePattern(
        QStringLiteral("^schedule-r([0-9.]+)-m([0-9]+)\\.tsv$"));
    ScheduleFixture fixture;
    fixture.name = QFileInfo(path).fileName();
    const QRegularExpressionMatch match = NamePattern.match(fixture.name);
    if (!match.hasMatch())
        throw std::runtime_error("unexpected fixture name " + fixture.name.toStdString());
    fixture.retention = match.captured(1).toDouble();
    fixture.maximumInterval = match.captured(2).toInt();

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error("cannot read " + path.toStdString());
    QTextStream in(&file);
    // Starts true so the file's first row begins a card. An empty line sets it again, so the next
    // non-empty row is a card's first review; several empty lines in a row still mark only one
    // start.
    bool newCard = true;
    QString text;
    // line counts every physical line, empty ones included, so ScheduleRow::line and the error
    // message point at the file's own line number.
    for (int line = 1; in.readLineInto(&text); ++line) {
        if (text.isEmpty()) {
            newCard = true;
            continue;
        }
        const QStringList f = text.split(QLatin1Char('\t'));
        if (f.size() != 7)
            throw std::runtime_error(fixture.name.toStdString() + ":" + std::to_string(line) +
                                     ": expected 7 fields");
        fixture.rows.push_back({line, f[0], f[1].toInt(), f[2], f[3].toInt(), f[4].toDouble(),
                                f[5].toDouble(), f[6].toInt(), newCard});
        newCard = false;
    }
    return fixture;
}

} // namespace

std::vector<ScheduleFixture> scheduleFixtures() {
    // VEMBA_SOURCE_DIR is pasted into the literal, so the fixtures are read from the source tree,
    // not the build folder.
    const QDir dir(QStringLiteral(VEMBA_SOURCE_DIR "/tests/review/fixtures"));
    std::vector<ScheduleFixture> fixtures;
    // This wildcard is looser than readFixture's pattern, so any other schedule-*.tsv file in the
    // folder makes the whole call throw.
    for (const QString& name : dir.entryList({QStringLiteral("schedule-*.tsv")}, QDir::Files))
        fixtures.push_back(readFixture(dir.filePath(name)));
    return fixtures;
}
