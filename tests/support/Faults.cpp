/*
 * Sets up real file-system faults for tests as scoped guards: a per-process file size limit, a
 * folder the thread cannot create files in, and a small tmpfs that can be filled. Each constructor
 * changes process or thread state, and its destructor puts that state back. ReadOnlyFolder and
 * SmallDisk record in failure_ why the fault could not be set up instead of throwing, so the
 * caller can skip the test.
 */
#include "support/Faults.h"

#include <QFile>
#include <QFileDevice>
#include <QTemporaryFile>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <linux/capability.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <unistd.h>

FileSizeLimit::FileSizeLimit(std::uint64_t bytes) {
    // The whole old limit is kept so the destructor restores both the soft and the hard value.
    getrlimit(RLIMIT_FSIZE, &old_);
    // Without this the kernel ends the process with SIGXFSZ instead of failing the write.
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_;
    // Only the soft limit is lowered; the hard limit stays as it was.
    limit.rlim_cur = rlim_t(bytes);
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
}

// The system's message for EFBIG, as Qt formats errno values.
QString FileSizeLimit::reason() {
    return qt_error_string(EFBIG);
}

namespace {

// The capability's bit within its 32-bit word; capabilities 0-31 live in data[0] and higher ones
// in data[1].
constexpr std::uint32_t bit(int capability) {
    return std::uint32_t(1) << (capability % 32);
}

// Version 3 capability sets span two 32-bit words, hence the two-element array; pid 0 means the
// calling thread.
bool getCapabilities(__user_cap_data_struct (&data)[2]) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capget, &header, data) == 0;
}

bool setCapabilities(__user_cap_data_struct (&data)[2]) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capset, &header, data) == 0;
}

// All three capabilities are below 32, so only the first word changes.
constexpr std::uint32_t PermissionOverrides =
    bit(CAP_DAC_OVERRIDE) | bit(CAP_DAC_READ_SEARCH) | bit(CAP_FOWNER);

// If the probe file opens, new files can still be created; QTemporaryFile removes the probe when
// it goes out of scope.
bool folderTakesNewFiles(const QString& folder) {
    QTemporaryFile probe(folder + QStringLiteral("/probe-XXXXXX"));
    return probe.open();
}

} // namespace

ReadOnlyFolder::ReadOnlyFolder(const QString& folder)
    : folder_(folder) {
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                      QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                      QFileDevice::ReadOther | QFileDevice::ExeOther);
    // Only root needs this step; for any other user the permission bits alone block file creation.
    if (geteuid() == 0) {
        __user_cap_data_struct data[2] = {};
        if (!getCapabilities(data)) {
            failure_ = "cannot read this thread's capabilities";
            return;
        }
        // Both words are saved even though only the first changes, so the destructor can restore
        // the exact earlier set.
        oldEffective_[0] = data[0].effective;
        oldEffective_[1] = data[1].effective;
        data[0].effective &= ~PermissionOverrides;
        if (!setCapabilities(data)) {
            failure_ = "cannot give up the capabilities that let root write anywhere";
            return;
        }
        droppedCapabilities_ = true;
    }
    // Checked last, after any capability drop. If a probe can still be created, the guard cannot
    // produce the fault here.
    if (folderTakesNewFiles(folder))
        failure_ = "the file system ignores the folder's permissions";
}

ReadOnlyFolder::~ReadOnlyFolder() {
    if (droppedCapabilities_) {
        __user_cap_data_struct data[2] = {};
        getCapabilities(data);
        data[0].effective = oldEffective_[0];
        data[1].effective = oldEffective_[1];
        setCapabilities(data);
    }
    // The folder ends up owner-writable rather than with its earlier permissions, which were not
    // recorded.
    QFile::setPermissions(folder_,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

SmallDisk::SmallDisk(const QString& folder, std::uint64_t bytes)
    : folder_(folder) {
    const std::string options = "size=" + std::to_string(bytes);
    // The size= option caps the mount's total bytes. The mount hides the folder's existing
    // contents until the unmount.
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.c_str()) != 0) {
        failure_ = std::string("cannot mount a small tmpfs: ") + std::strerror(errno);
        return;
    }
    mounted_ = true;
}

SmallDisk::~SmallDisk() {
    if (mounted_)
        ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
}

void SmallDisk::fill() {
    QFile filler(folder_ + QStringLiteral("/filler"));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return;
    const QByteArray block(4096, 'x');
    // Whole pages are written until one falls short, then single bytes until none fit, leaving no
    // free space.
    while (filler.write(block) == block.size()) {
    }
    // The last pages of a tmpfs go byte by byte.
    while (filler.write("x", 1) == 1) {
    }
}
