#pragma once

#include <QString>
#include <QtGlobal>
#include <vector>

// The reference schedules under fixtures/: one file per retention and maximum interval
// (schedule-rRETENTION-mDAYS.tsv), cards separated by empty lines, one review a line:
// time, grade, then the expected due moment, interval, stability, difficulty and lapses.
struct ScheduleRow {
    int line = 0;
    QString time;
    int grade = 0;
    QString due;
    int interval = 0;
    double stability = 0;
    double difficulty = 0;
    int lapses = 0;
    bool newCard = false; // the first review of a card
};

struct ScheduleFixture {
    QString name;
    double retention = 0;
    int maximumInterval = 0;
    std::vector<ScheduleRow> rows;
};

std::vector<ScheduleFixture> scheduleFixtures();
