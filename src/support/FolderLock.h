#pragma once

#include <QLockFile>
#include <QString>
#include <memory>
#include <optional>

class WorkControl;

// A lock file in a folder that one program at a time holds: the data folder for the program's
// whole run, a backup folder while a backup is written into it. Another holder is waited for,
// but not for ever. A lock left by a program of this computer that ended is taken over; one held
// by a running program never is. Whether a program of another computer (the folder on a shared
// drive) still runs cannot be asked: its lock is taken over once it has not been renewed for a
// few minutes, and a holder renews its own meanwhile.
class FolderLock {
public:
    enum class Result { Held, Busy, Unwritable, Stopped };

    // `name`: the lock file's name in the folder.
    FolderLock(const QString& folder, const QString& name);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Takes the lock, waiting at most `waitMs` for another holder; Stopped when the work was
    // asked to stop meanwhile.
    Result acquire(int waitMs, const WorkControl& control);
    Result acquire(int waitMs);

    // Another program holds the lock in the folder: a live process of this computer, or one of
    // another computer that renews it. Its computer's name, else empty.
    static std::optional<QString> heldElsewhere(const QString& folder, const QString& name);

    // A lock of another computer not renewed for this long is taken over; a holder renews its
    // own at every renewalMs.
    static int foreignStaleMs;
    static int renewalMs;

private:
    class Renewal;

    static bool isAbandonedElsewhere(const QLockFile& lock, const QString& path);

    QString m_path;
    QLockFile m_lock;
    std::unique_ptr<Renewal> m_renewal;
};
