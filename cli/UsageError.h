#pragma once

#include <QString>

// A mistake in the command line itself: vemba-cli reports it with the usage text, exit
// status 2.
struct UsageError {
    QString message;
};
