/*
 * Decides from stat alone whether a path must be refused as something other than a regular file,
 * and builds and throws the refusal message.
 */
#include "platform/RegularFile.h"

#include "platform/Error.h"
#include "platform/TableText.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>

bool isSpecialFile(const QString& path) {
    if (path.isEmpty())
        return false;
    struct stat status {};
    // A failed stat, as for a missing path, counts as not special.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return false;
    return !S_ISREG(status.st_mode);
}

std::string notRegularFileMessage(const QString& path) {
    return "Nem szabályos fájl: " + toTableText(QDir::toNativeSeparators(path));
}

void requireRegularFile(const QString& path) {
    if (isSpecialFile(path))
        throw VembaError(notRegularFileMessage(path));
}
