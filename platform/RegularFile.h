#pragma once

#include <QString>
#include <string>

// Readers take regular files only: a FIFO would block the program and a device such as
// /dev/zero never ends. These checks look at the path without opening it.

// True when something exists at the path (symbolic links followed) and it is not a regular
// file: a folder, a FIFO, a socket, a device.
bool isSpecialFile(const QString& path);

// The message of a refused path: "Nem szabályos fájl: PATH".
std::string notRegularFileMessage(const QString& path);

// Throws VembaError "Nem szabályos fájl: PATH" when the path names something other than a
// regular file. A missing file passes: opening it fails with the system's own reason.
void requireRegularFile(const QString& path);
