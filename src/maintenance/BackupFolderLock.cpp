/*
 * Guards a backup folder with a lock file through QLockFile. acquire tries the lock in 100 ms
 * steps and removes a lock it judges abandoned on another computer. It gives up on a stop request
 * or once waitMs has passed. Once the lock is held, a Renewal thread sets the file's modification
 * time every renewalMs, so other computers can see the holder is still there. The destructor ends
 * the renewal before unlocking, so the thread never touches a released lock.
 */
#include "maintenance/BackupFolderLock.h"

#include "support/LongWork.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// Five minutes against a one-minute renewal leaves room for several missed renewals before another
// computer takes the lock over.
int BackupFolderLock::foreignStaleMs = 5 * 60 * 1000;
int BackupFolderLock::renewalMs = 60 * 1000;

namespace {

const QString kLockName = QStringLiteral(".ss-autobackup.lock");

} // namespace

// Touches the lock file at every renewal period until it goes.
class BackupFolderLock::Renewal {
public:
    explicit Renewal(const QString& path)
        : m_thread([this, path] {
              std::unique_lock<std::mutex> lock(m_mutex);
              // When the period passes and m_end is still false, wait_for with a predicate returns
              // false. So the loop touches the file once per period and ends as soon as the
              // destructor sets m_end.
              while (!m_done.wait_for(lock, std::chrono::milliseconds(renewalMs), [this] { return m_end; })) {
                  QFile file(path);
                  // The file is opened only so that its time can be set. When it cannot be opened,
                  // that period's renewal is skipped.
                  if (file.open(QIODevice::ReadOnly))
                      file.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime);
              }
          })
    {
    }
    ~Renewal()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_end = true;
        }
        m_done.notify_all();
        // join waits for the thread to leave its loop, so no touch can follow the Renewal's end.
        m_thread.join();
    }
    Renewal(const Renewal&) = delete;
    Renewal& operator=(const Renewal&) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_end = false;
    std::thread m_thread; // last: starts once the members it uses are made
};

BackupFolderLock::BackupFolderLock(const QString& folder)
    : m_path(folder.endsWith(u'/') ? folder + kLockName : folder + u'/' + kLockName), m_lock(m_path)
{
    // A stale time of 0 keeps QLockFile from judging a lock stale by its age. The age of a foreign
    // lock is judged instead by isAbandonedElsewhere, against foreignStaleMs.
    m_lock.setStaleLockTime(0);
}

BackupFolderLock::~BackupFolderLock()
{
    m_renewal.reset();
    m_lock.unlock();
}

BackupFolderLock::Result BackupFolderLock::acquire(int waitMs, const WorkControl& control)
{
    QElapsedTimer waiting;
    waiting.start();
    while (!m_lock.tryLock(100)) {
        // Any error other than another holder's lock means the file cannot be made here, and
        // waiting would not help.
        if (m_lock.error() != QLockFile::LockFailedError)
            return Result::Unwritable;
        if (isAbandonedElsewhere()) {
            m_lock.removeStaleLockFile();
            // Retries at once, without the stop and deadline checks.
            continue;
        }
        if (control.stopRequested())
            return Result::Stopped;
        if (waiting.hasExpired(waitMs))
            return Result::Busy;
    }
    // Renewal starts only once the lock is held.
    m_renewal = std::make_unique<Renewal>(m_path);
    return Result::Held;
}

// A lock of another computer's program (or one that cannot be read) not renewed for longer than
// such a program renews it.
bool BackupFolderLock::isAbandonedElsewhere() const
{
    qint64 pid = 0;
    QString host;
    QString application;
    const bool known = m_lock.getLockInfo(&pid, &host, &application);
    // A lock of this computer, or one naming no host, is never taken over here. A lock whose info
    // cannot be read falls through to the age test.
    if (known && (host.isEmpty() || host == QSysInfo::machineHostName()))
        return false;
    const QDateTime renewed = QFileInfo(m_path).lastModified();
    // qAbs also counts a time far ahead, such as from another computer's clock, as stale. A file
    // gone meanwhile gives an invalid time and false, and tryLock runs again. Renewed 6 minutes
    // ago: 360000 > 300000, so abandoned.
    return renewed.isValid() && qAbs(renewed.msecsTo(QDateTime::currentDateTime())) > foreignStaleMs;
}
