#pragma once

#include "platform/Rect.h"

#include <QString>
#include <cstdint>

// What a window takes from the program's settings. The window that opens another hands it
// these values, so no window below the program reads the settings record or the
// configuration itself.
struct WindowSettings {
    std::int32_t FontSize = 9; // the font size of the windows, in points
    QString SettingsFile;      // the settings file that keeps the windows' placement
    // The colour of a grid's sorted column, 0x00BBGGRR (pale yellow).
    std::uint32_t HighlightColour = 0xB9FFFF;
    TRect WorkArea; // the screen's work area, which a restored placement must fit
};
