/*
 * Keeps a QLockFile in a folder, together with a background thread that refreshes the file's
 * change time so another computer can tell the holder still runs. acquire polls tryLock until the
 * lock is held, the wait ends, a stop is asked or the file is unwritable, and it removes foreign
 * locks judged abandoned along the way. Renewal starts only once the lock is held, and the
 * destructor stops it before unlocking. heldElsewhere probes a folder without keeping any lock.
 */
#include "support/FolderLock.h"

#include "support/AppPaths.h"
#include "support/LongWork.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// Five minutes against a one-minute renewal, so a holder misses four renewals before its lock can
// be taken over.
int FolderLock::foreignStaleMs = 5 * 60 * 1000;
int FolderLock::renewalMs = 60 * 1000;

// Touches the lock file at every renewal period until it goes.
class FolderLock::Renewal {
public:
    explicit Renewal(const QString& path)
        : m_thread([this, path] {
              std::unique_lock<std::mutex> lock(m_mutex);
              // wait_for with a predicate returns false on a timeout while m_end is false, so the
              // file is touched once per renewalMs. It returns true as soon as the destructor sets
              // m_end and notifies, so the thread ends without waiting out the period.
              while (!m_done.wait_for(lock, std::chrono::milliseconds(renewalMs), [this] { return m_end; })) {
                  QFile file(path);
                  // A read-only open is enough to set the time; if the file is gone, that touch is
                  // skipped.
                  if (file.open(QIODevice::ReadOnly))
                      file.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime);
              }
          })
    {
    }
    ~Renewal()
    {
        {
            // m_end is set under the mutex, so the thread cannot miss it between its check and its
            // wait.
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_end = true;
        }
        m_done.notify_all();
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

FolderLock::FolderLock(const QString& folder, const QString& name)
    : m_path(AppPaths::withTrailingSeparator(folder) + name), m_lock(m_path)
{
    // A stale time of 0 turns off QLockFile's takeover by age. Foreign locks are judged by
    // isAbandonedElsewhere instead.
    m_lock.setStaleLockTime(0);
}

FolderLock::~FolderLock()
{
    // The renewal thread is joined first, so it is not touching the file while unlock removes it.
    m_renewal.reset();
    m_lock.unlock();
}

FolderLock::Result FolderLock::acquire(int waitMs)
{
    const WorkControl never([](int) {});
    return acquire(waitMs, never);
}

FolderLock::Result FolderLock::acquire(int waitMs, const WorkControl& control)
{
    QElapsedTimer waiting;
    waiting.start();
    // Each tryLock waits up to 100 ms, so the stop and the deadline are checked about ten times a
    // second. With waitMs 0 there is still one attempt.
    while (!m_lock.tryLock(100)) {
        // Any error other than another holder ends the wait at once.
        if (m_lock.error() != QLockFile::LockFailedError)
            return Result::Unwritable;
        if (isAbandonedElsewhere(m_lock, m_path)) {
            // continue retries at once, before the deadline is checked, after removing the
            // abandoned file.
            m_lock.removeStaleLockFile();
            continue;
        }
        if (control.stopRequested())
            return Result::Stopped;
        if (waiting.hasExpired(waitMs))
            return Result::Busy;
    }
    m_renewal = std::make_unique<Renewal>(m_path);
    return Result::Held;
}

// A lock of another computer's program (or one that cannot be read) not renewed for longer than
// such a program renews it.
bool FolderLock::isAbandonedElsewhere(const QLockFile& lock, const QString& path)
{
    qint64 pid = 0;
    QString host;
    QString application;
    const bool known = lock.getLockInfo(&pid, &host, &application);
    // A readable lock naming this computer, or no computer, is never judged abandoned here. An
    // unreadable one falls through to the age test.
    if (known && (host.isEmpty() || host == QSysInfo::machineHostName()))
        return false;
    const QDateTime renewed = QFileInfo(path).lastModified();
    // A missing file gives an invalid time, which counts as not abandoned. qAbs treats a future
    // time like a past one: with 300000 ms, a change six minutes either way counts.
    return renewed.isValid() && qAbs(renewed.msecsTo(QDateTime::currentDateTime())) > foreignStaleMs;
}

std::optional<QString> FolderLock::heldElsewhere(const QString& folder, const QString& name)
{
    const QString path = AppPaths::withTrailingSeparator(folder) + name;
    if (!QFileInfo::exists(path))
        return std::nullopt;
    QLockFile probe(path);
    probe.setStaleLockTime(0);
    qint64 pid = 0;
    QString host;
    QString application;
    const bool known = probe.getLockInfo(&pid, &host, &application);
    // This program's own lock is no other's.
    if (known && pid == QCoreApplication::applicationPid() && (host.isEmpty() || host == QSysInfo::machineHostName()))
        return std::nullopt;
    // Success means nobody held the lock, so it is released at once and the probe keeps nothing.
    if (probe.tryLock(0)) {
        probe.unlock();
        return std::nullopt;
    }
    // Any other error, or a foreign lock past foreignStaleMs, counts as not held.
    if (probe.error() != QLockFile::LockFailedError || isAbandonedElsewhere(probe, path))
        return std::nullopt;
    // The host is empty when the lock info could not be read or named no computer.
    return host;
}
