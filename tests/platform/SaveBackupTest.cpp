/*
 * Tests the safe-save path. saveFileSafely is run on a file whose folder takes no new files, so
 * the target is rewritten in place after its old content is copied into the data folder's Mentes
 * folder with a .hova note. interruptedSaves lists the copies whose note remains. The fixture
 * points the backup code at a fresh temporary data folder before each test and clears it
 * afterwards. Fault helpers give a read-only folder, a file size limit, a full small disk, and a
 * SIGKILL of a helper process in the middle of an export.
 */
#include "platform/SaveBackup.h"

#include "platform/SafeSave.h"
#include "support/Faults.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <cerrno>
#include <gtest/gtest.h>
#include <signal.h>

namespace {

class SaveBackupTest : public ::testing::Test {
protected:
    // setSaveBackupDataFolder must run before any save, so copies and notes land under this test's
    // temporary folder.
    void SetUp() override {
        data = dir.filePath(QStringLiteral("Vemba"));
        files = dir.filePath(QStringLiteral("tesztek"));
        QDir().mkpath(data);
        QDir().mkpath(files);
        setSaveBackupDataFolder(data);
    }
    void TearDown() override {
        // Owner rights are restored because a killed helper can leave the folder read-only, and
        // its files could then not be removed.
        QFile::setPermissions(files, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                         QFileDevice::ExeOwner);
        setSaveBackupDataFolder(QString());
    }
    QString target() const { return files + QStringLiteral("/lista.csv"); }
    QStringList backups() const {
        // Copies and notes both live in Mentes; only plain files are listed.
        return QDir(data + QStringLiteral("/Mentes")).entryList(QDir::Files);
    }

    QTemporaryDir dir;
    QString data;
    QString files;
};

TEST_F(SaveBackupTest, AnInPlaceSaveLeavesNoCopyBehind) {
    writeAll(target(), "old");
    // With the folder read-only, no temporary file can be made beside the target, which forces an
    // in-place rewrite; the test is skipped where that cannot be set up.
    ReadOnlyFolder readOnly(files);
    if (!readOnly.failure().empty())
        GTEST_SKIP() << readOnly.failure();

    EXPECT_EQ(saveFileSafely(target(), [](QIODevice& d) { return d.write("new") == 3; }),
              std::nullopt);
    EXPECT_EQ(readAll(target()), "new");
    // A finished in-place save removes its copy, so an empty folder shows the cleanup happened.
    EXPECT_TRUE(backups().isEmpty()) << backups().join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(interruptedSaves(data).empty());
}

TEST_F(SaveBackupTest, AnInPlaceSaveWithoutRoomForTheCopyChangesNothing) {
    writeAll(target(), QByteArray(64 * 1024, 'o'));
    ReadOnlyFolder readOnly(files);
    if (!readOnly.failure().empty())
        GTEST_SKIP() << readOnly.failure();
    std::optional<QString> failure;
    {
        // The copy is a new file of 64 KiB; the target itself keeps its size.
        FileSizeLimit full(32 * 1024);
        failure = saveFileSafely(target(), [](QIODevice& d) { return d.write("new") == 3; });
    }
    ASSERT_NE(failure, std::nullopt);
    // The failure is the limit's own reason, and the target still holds all 64 KiB, so a failing
    // copy stops the save before the target is touched.
    EXPECT_EQ(*failure, FileSizeLimit::reason());
    EXPECT_EQ(readAll(target()), QByteArray(64 * 1024, 'o'));
    EXPECT_TRUE(interruptedSaves(data).empty());
}

TEST_F(SaveBackupTest, ACopyWithItsNoteIsAnInterruptedSave) {
    writeAll(target(), "old");
    QString error;
    std::optional<SaveBackup> first = SaveBackup::make(target(), &error);
    // Two backups of one target get distinct copies; discarding the second leaves only the first
    // counted as interrupted.
    std::optional<SaveBackup> second = SaveBackup::make(target(), &error);
    ASSERT_TRUE(first && second) << error.toStdString();
    EXPECT_NE(first->copy(), second->copy());
    second->discard();

    const std::vector<InterruptedSave> found = interruptedSaves(data);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].target, QFileInfo(target()).absoluteFilePath());
    EXPECT_EQ(found[0].copy, first->copy());
    EXPECT_EQ(readAll(found[0].copy), "old");
    // The message names the copy's path, then the target's path on a line of its own.
    EXPECT_EQ(interruptedSaveMessage(found[0]),
              "Egy mentés megszakadt; az előző változat: " + first->copy().toStdString() + "\n" +
                  target().toStdString());

    forgetInterruptedSave(found[0]);
    EXPECT_TRUE(interruptedSaves(data).empty());
    EXPECT_EQ(readAll(first->copy()), "old") << "the copy stays for the user";
}

// A real full disk (a small tmpfs): the temporary file's writes fail, and the target keeps
// its old content whatever size the new one has.
TEST_F(SaveBackupTest, AFullDiskKeepsTheOldFileForSmallAndLargeContents) {
    const QString disk = dir.filePath(QStringLiteral("disk"));
    QDir().mkpath(disk);
    // After fill(), even the first and smallest size, 10 bytes, must fail with ENOSPC.
    SmallDisk small(disk, 128 * 1024);
    if (!small.failure().empty())
        GTEST_SKIP() << small.failure();
    const QString file = disk + QStringLiteral("/lecke.ask");
    writeAll(file, "old");
    small.fill();
    for (const int size : {10, 4000, 16 * 1024, 200 * 1024}) {
        SCOPED_TRACE(size);
        const QByteArray content(size, 'n');
        const std::optional<QString> failure = saveFileSafely(
            file, [&content](QIODevice& d) { return d.write(content) == content.size(); });
        ASSERT_NE(failure, std::nullopt);
        EXPECT_EQ(*failure, qt_error_string(ENOSPC));
        EXPECT_EQ(readAll(file), "old");
    }
}

// kill -9 at random moments of a large export written in place: the file holds its old or
// its new content, or the copy of the old content is there with its note.
TEST_F(SaveBackupTest, KillDuringAnInPlaceExportLeavesOldOrNewOrTheCopy) {
    // About 3 MiB of old content (3 << 20 bytes) makes the rewrite last long enough for kills to
    // land inside it.
    const QByteArray old = "sorszam;nyelv1;nyelv2;\r\n" + QByteArray(3 << 20, 'o');
    const QString helper = QStringLiteral(IN_PLACE_EXPORT_HELPER);
    // The helper takes the data folder, the target and a pair count; 200000 pairs make the new
    // content differ from the old.
    const QStringList arguments{data, target(), QStringLiteral("200000")};

    // One complete run gives the new content and how long a run takes.
    writeAll(target(), old);
    QProcess complete;
    complete.start(helper, arguments);
    // The helper prints its ready line once the table is built and the folder is read-only, so the
    // clock times the export alone.
    ASSERT_TRUE(complete.waitForReadyRead(60000));
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(complete.waitForFinished(120000));
    // Exit code 3 means the helper could not make the folder read-only.
    if (complete.exitCode() == 3)
        GTEST_SKIP() << complete.readAllStandardError().toStdString();
    ASSERT_EQ(complete.exitCode(), 0) << complete.readAllStandardError().toStdString();
    const qint64 runMs = clock.elapsed();
    // Restored here too, since the next rounds rewrite the target before each run.
    QFile::setPermissions(files,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray fresh = readAll(target());
    ASSERT_NE(fresh, old);
    ASSERT_TRUE(backups().isEmpty());

    // A fixed seed gives the same kill moments on every run.
    QRandomGenerator random(12);
    int interrupted = 0;
    // The kills fall inside the export, from its start to its end.
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        writeAll(target(), old);
        QProcess run;
        run.start(helper, arguments);
        ASSERT_TRUE(run.waitForReadyRead(60000));
        // Even rounds sleep a random time below the measured run length, with a floor of 20 ms; a
        // 1500 ms run gives a pause of 0 to 1499 ms.
        if (round % 2 == 0) {
            QThread::msleep(random.bounded(quint32(std::max<qint64>(runMs, 20))));
        } else {
            // The other half falls into the overwrite itself: from the moment the copy's note
            // exists, up to 12 ms on.
            const QDir notes(data + QStringLiteral("/Mentes"));
            QElapsedTimer waited;
            waited.start();
            // Busy-waits for the first .hova note, and stops if the helper ends first or 60 s
            // pass.
            while (notes.entryList({QStringLiteral("*.hova")}, QDir::Files).isEmpty() &&
                   run.state() == QProcess::Running && waited.elapsed() < 60000) {
            }
            QThread::usleep(random.bounded(12000u));
        }
        ::kill(pid_t(run.processId()), SIGKILL);
        run.waitForFinished(10000);
        QFile::setPermissions(files, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                         QFileDevice::ExeOwner);

        const QByteArray now = readAll(target());
        if (now == old || now == fresh) {
            // A note without the new content finished would have to name a whole copy.
            for (const InterruptedSave& save : interruptedSaves(data))
                EXPECT_EQ(readAll(save.copy), old);
        } else {
            // Any other content is a partly rewritten target, accepted only with exactly one note
            // whose copy holds the whole old file.
            const std::vector<InterruptedSave> found = interruptedSaves(data);
            ASSERT_EQ(found.size(), 1u) << "a broken file without its copy";
            EXPECT_EQ(found[0].target, target());
            EXPECT_EQ(readAll(found[0].copy), old);
            ++interrupted;
        }
        // Clearing the backups keeps each round's checks to its own kill.
        QDir(data + QStringLiteral("/Mentes")).removeRecursively();
    }
    // The number of rounds that hit the rewrite is recorded for the report, not asserted.
    RecordProperty("interrupted", interrupted);
}

} // namespace
