#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

class WorkControl;

// The lock a program holds on a backup folder while it writes a backup into it and thins it
// out. Another program on the same records (or another office's, the folder on a shared drive)
// is waited for, but not for ever. A lock left by a program of this computer that ended is taken
// over; one held by a running program never is. Whether a program of another computer still
// runs cannot be asked: its lock is taken over once it has not been renewed for a few minutes,
// and a holder renews its own meanwhile.
class BackupFolderLock {
public:
    enum class Result { Held, Busy, Unwritable, Stopped };

    explicit BackupFolderLock(const QString& folder);
    ~BackupFolderLock();
    BackupFolderLock(const BackupFolderLock&) = delete;
    BackupFolderLock& operator=(const BackupFolderLock&) = delete;

    // Takes the lock, waiting at most `waitMs` for another holder; Stopped when the work was
    // asked to stop meanwhile.
    Result acquire(int waitMs, const WorkControl& control);

    // A lock of another computer not renewed for this long is taken over; a holder renews its
    // own at every renewalMs.
    static int foreignStaleMs;
    static int renewalMs;

private:
    class Renewal;

    bool isAbandonedElsewhere() const;

    QString m_path;
    QLockFile m_lock;
    std::unique_ptr<Renewal> m_renewal;
};
