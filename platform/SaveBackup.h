#pragma once

#include <QString>
#include <optional>
#include <string>
#include <vector>

// The copies that guard a file rewritten in place (platform/SafeSave.h). Before the old
// content is overwritten it is copied into the data folder's "Mentes" folder and synced, with
// a note naming the file it belongs to; both go once the new content is synced. A note found
// later belongs to a save that was interrupted, and its copy holds the file's previous content.

inline constexpr const char* SaveBackupFolderName = "Mentes";

// The data folder whose "Mentes" folder takes the copies; the programs set it at start.
// Until then the copies go into the system's temporary folder.
void setSaveBackupDataFolder(const QString& dataFolder);
QString saveBackupFolder();

// A copy of the file at path, synced to disk together with its note. Nothing of the file is
// changed. discard() removes both again once the new content is safe.
class SaveBackup {
public:
    // The copy, or nothing and the system's reason in *error.
    static std::optional<SaveBackup> make(const QString& path, QString* error);

    void discard();
    const QString& copy() const { return copy_; }

private:
    QString copy_;
    QString note_;
};

// A save that did not end: the file it rewrote and the copy of its previous content.
struct InterruptedSave {
    QString target;
    QString copy;
};

// The interrupted saves whose notes are in the data folder's "Mentes" folder.
std::vector<InterruptedSave> interruptedSaves(const QString& dataFolder);

// "Egy mentés megszakadt; az előző változat: COPY", and the file it belongs to on the next
// line.
std::string interruptedSaveMessage(const InterruptedSave& save);

// Forgets the note once it was reported; the copy stays for the user.
void forgetInterruptedSave(const InterruptedSave& save);
