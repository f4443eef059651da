#pragma once

#include <QObject>
#include <atomic>
#include <functional>

// Long work (writing a workbook, a backup, a restore) runs on a worker thread so that the
// window keeps painting and its buttons keep answering. The work gets a WorkControl to report
// how far it is and to learn whether it should stop; the callbacks run on the thread that
// started the work (the user-interface thread), and not at all once the context is destroyed.
//
// The work must not touch widgets or objects the user-interface thread uses meanwhile (a
// dataset, its connection): hand it plain values and files.
class WorkControl {
public:
    explicit WorkControl(std::function<void(int)> post) : m_post(std::move(post)) {}

    // Reports progress (any count the caller understands: records, bytes). Safe on the worker;
    // the context's thread sees the latest value, reports that come faster are merged.
    void report(int done);
    // True once the context is gone or stop() was called: the work should end soon. It still
    // runs to its end if it never asks.
    bool stopRequested() const { return m_stop.load(); }
    void stop() { m_stop.store(true); }

private:
    std::function<void(int)> m_post;
    std::atomic<bool> m_stop{false};
};

class LongWork {
public:
    using Work = std::function<void(WorkControl&)>;
    using Progress = std::function<void(int)>;

    // Starts the work and returns at once. `progress` receives reports and `done` runs when
    // the work has ended, both on this thread and only while the context exists
    // (its destruction also asks the work to stop). The application must outlive the work.
    static void start(QObject* context, Work work, Progress progress, std::function<void()> done);

    // Runs the work and returns when it has ended; meanwhile the calling thread keeps handling
    // events (painting, a progress dialog's cancel button). `progress` as above. Returns false
    // when the context was destroyed meanwhile: the caller's window is gone and it should
    // return without touching it. A null context is never gone.
    static bool run(QObject* context, Work work, Progress progress = {});

    enum class Ended { Done, Abandoned };
    // Like run() with no context, but once the work was asked to stop (WorkControl::stop) this
    // waits at most `graceMs` more: work that cannot ask (stuck in a call into a network share
    // that hangs) is left to end by itself, and the caller goes on. Such work must own
    // everything it touches (shared pointers, values); its later reports go nowhere.
    static Ended runUnlessStuck(Work work, Progress progress, int graceMs);
    // Work left running by runUnlessStuck() that has not ended yet.
    static int abandoned();
};
