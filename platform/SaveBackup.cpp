/*
 * Keeps a synced copy of a file during an in-place save, with a note file beside it that holds the
 * target's absolute path. make writes the copy first and the note second; discard removes the note
 * first and the copy second, so a note always has a whole copy beside it. At start,
 * interruptedSaves lists every note whose copy still exists, and forgetInterruptedSave removes
 * only the note. The folder sits under a data folder set for the whole process, or under the
 * temporary folder when none is set.
 */
#include "platform/SaveBackup.h"

#include "platform/TableText.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr const char* NoteSuffix = ".hova";

QString& dataFolderSetting() {
    // A function-local static, so every caller shares one setting, and it exists before any other
    // static needs it.
    static QString folder;
    return folder;
}

QString backupFolderOf(const QString& dataFolder) {
    return dataFolder + QLatin1Char('/') + QLatin1String(SaveBackupFolderName);
}

// Writes the whole content to a new file and syncs it; 0 or the system's error number.
int writeSynced(const QString& path, const char* data, qint64 size) {
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    int error = 0;
    for (qint64 done = 0; done < size && error == 0;) {
        const ssize_t n = ::write(fd, data + done, std::size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            error = n < 0 ? errno : EIO;
        else
            done += n;
    }
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    return error;
}

// Copies the file through a buffer of 1 MiB; 0 or the system's error number.
int copySynced(const QString& from, const QString& to) {
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return EACCES;
    const int fd =
        ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    int error = 0;
    QByteArray piece(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 got = source.read(piece.data(), piece.size());
        if (got < 0) {
            error = EIO;
            break;
        }
        if (got == 0)
            break;
        for (qint64 done = 0; done < got && error == 0;) {
            const ssize_t n = ::write(fd, piece.constData() + done, std::size_t(got - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                error = n < 0 ? errno : EIO;
            else
                done += n;
        }
        if (error != 0)
            break;
    }
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    return error;
}

void syncFolder(const QString& folder) {
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Syncing the folder makes the new or removed entries themselves durable. A folder that cannot
    // be opened is skipped without an error.
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// A name no other copy has: the file's name, the moment and a counter.
QString freeName(const QString& folder, const QString& fileName) {
    // The stamp has second precision, so two saves of the same file in one second are kept apart
    // by the counter, and the second gets "-2". A name counts as taken when either it or its note
    // exists.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int n = 1;; ++n) {
        const QString name = folder + QLatin1Char('/') + fileName + QLatin1Char('.') + stamp +
                             (n > 1 ? QStringLiteral("-%1").arg(n) : QString());
        if (!QFileInfo::exists(name) && !QFileInfo::exists(name + QLatin1String(NoteSuffix)))
            return name;
    }
}

} // namespace

void setSaveBackupDataFolder(const QString& dataFolder) {
    dataFolderSetting() = dataFolder;
}

QString saveBackupFolder() {
    const QString& dataFolder = dataFolderSetting();
    return backupFolderOf(dataFolder.isEmpty() ? QDir::tempPath() : dataFolder);
}

std::optional<SaveBackup> SaveBackup::make(const QString& path, QString* error) {
    const QString folder = saveBackupFolder();
    // error must not be null, since every failure writes its reason there. A folder that cannot be
    // made is reported as EACCES.
    if (!QDir().mkpath(folder)) {
        *error = qt_error_string(EACCES);
        return std::nullopt;
    }
    SaveBackup backup;
    backup.copy_ = freeName(folder, QFileInfo(path).fileName());
    backup.note_ = backup.copy_ + QLatin1String(NoteSuffix);
    // The copy is complete on disk before its note exists, so a note always has a whole copy.
    int failure = copySynced(path, backup.copy_);
    if (failure == 0) {
        // The note holds the target's absolute path in the file-name encoding, and
        // interruptedSaves decodes it back.
        const QByteArray target = QFile::encodeName(QFileInfo(path).absoluteFilePath());
        failure = writeSynced(backup.note_, target.constData(), target.size());
    }
    if (failure != 0) {
        QFile::remove(backup.note_);
        QFile::remove(backup.copy_);
        *error = qt_error_string(failure);
        return std::nullopt;
    }
    syncFolder(folder);
    return backup;
}

void SaveBackup::discard() {
    // The note first: a copy without a note is never reported.
    QFile::remove(note_);
    QFile::remove(copy_);
    syncFolder(QFileInfo(copy_).absolutePath());
}

std::vector<InterruptedSave> interruptedSaves(const QString& dataFolder) {
    std::vector<InterruptedSave> found;
    const QDir folder(backupFolderOf(dataFolder));
    const QStringList notes = folder.entryList({QStringLiteral("*") + QLatin1String(NoteSuffix)},
                                               QDir::Files, QDir::Name);
    for (const QString& name : notes) {
        QFile note(folder.filePath(name));
        // Notes over 64 KiB and unreadable notes are skipped, as is any note whose copy is gone or
        // is not a regular file.
        if (note.size() > 64 * 1024 || !note.open(QIODevice::ReadOnly))
            continue;
        const QString copy = folder.filePath(name.chopped(int(qstrlen(NoteSuffix))));
        if (!QFileInfo(copy).isFile())
            continue;
        found.push_back({QFile::decodeName(note.readAll()), copy});
    }
    return found;
}

std::string interruptedSaveMessage(const InterruptedSave& save) {
    return "Egy mentés megszakadt; az előző változat: " +
           toTableText(QDir::toNativeSeparators(save.copy)) + "\n" +
           toTableText(QDir::toNativeSeparators(save.target));
}

void forgetInterruptedSave(const InterruptedSave& save) {
    // Only the note is removed. The copy stays in the folder but, having no note, is never listed
    // again.
    QFile::remove(save.copy + QLatin1String(NoteSuffix));
}
