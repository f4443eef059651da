// Long work on a worker thread: events keep flowing while it runs, progress reaches the
// starting thread, and nothing is called back once the window that asked is gone.
#include "support/LongWork.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>
#include <QtTest>
#include <atomic>
#include <memory>

namespace {

// Waits on the worker until the condition holds; false after five seconds (a hung test fails).
template <class Condition> bool waitOn(Condition condition)
{
    const QDeadlineTimer deadline(5000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::yieldCurrentThread();
    }
    return true;
}

} // namespace

class LongWorkTest : public QObject {
    Q_OBJECT

private slots:
    void runKeepsEventsFlowingAndReportsProgress()
    {
        QObject window;
        std::atomic<int> ticks{0};
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start(0);
        QThread* workThread = nullptr;
        bool eventsFlowed = false;
        QList<int> seen;
        QList<QThread*> progressThreads;

        const bool stayed = LongWork::run(
            &window,
            [&](WorkControl& control) {
                workThread = QThread::currentThread();
                // The user-interface thread's timer ticks while the work is under way.
                eventsFlowed = waitOn([&] { return ticks.load() >= 3; });
                for (int done = 1; done <= 1000; ++done)
                    control.report(done);
            },
            [&](int done) {
                seen << done;
                progressThreads << QThread::currentThread();
            });

        QVERIFY(stayed);
        QVERIFY(eventsFlowed);
        QVERIFY(workThread && workThread != QThread::currentThread());
        // Reports faster than the thread can take them are merged; the last one always arrives.
        QVERIFY(!seen.isEmpty());
        QVERIFY(seen.size() <= 1000);
        QCOMPARE(seen.last(), 1000);
        QVERIFY(std::is_sorted(seen.begin(), seen.end()));
        for (QThread* thread : progressThreads)
            QCOMPARE(thread, QThread::currentThread());
    }

    void runWithoutContextIsNeverGone()
    {
        int result = 0;
        QVERIFY(LongWork::run(nullptr, [&result](WorkControl&) { result = 42; }));
        QCOMPARE(result, 42);
    }

    void runTellsWhenTheWindowWentMeanwhile()
    {
        auto window = std::make_unique<QObject>();
        std::atomic<bool> stopSeen{false};
        std::atomic<bool> reported{false};
        int reportsAfterClose = 0;
        bool closed = false;
        // The window closes as soon as the first report reaches it.
        const bool stayed = LongWork::run(
            window.get(),
            [&](WorkControl& control) {
                control.report(1);
                reported = true;
                stopSeen = waitOn([&] { return control.stopRequested(); });
                control.report(2); // after the window went: not delivered
            },
            [&](int) {
                if (closed)
                    ++reportsAfterClose;
                window.reset();
                closed = true;
            });

        QVERIFY(!stayed);
        QVERIFY(reported);
        QVERIFY(stopSeen);
        QCOMPARE(reportsAfterClose, 0);
    }

    void startCallsBackWhenDone()
    {
        QObject window;
        bool done = false;
        QThread* doneThread = nullptr;
        int last = 0;
        LongWork::start(
            &window,
            [](WorkControl& control) {
                for (int step = 1; step <= 5; ++step)
                    control.report(step);
            },
            [&last](int step) { last = step; },
            [&] {
                done = true;
                doneThread = QThread::currentThread();
            });
        QVERIFY(!done); // returns at once; the end arrives through the event loop
        QTRY_VERIFY(done);
        QCOMPARE(doneThread, QThread::currentThread());
        QCOMPARE(last, 5);
    }

    void startSkipsTheCallbackWhenTheWindowIsGone()
    {
        auto window = std::make_unique<QObject>();
        std::atomic<bool> release{false};
        std::atomic<bool> stopSeen{false};
        std::atomic<bool> ended{false};
        bool called = false;
        // The end callback is dropped once the end was handled (after every report).
        auto handled = std::make_shared<int>();
        const std::weak_ptr<int> watch = handled;
        LongWork::start(
            window.get(),
            [&](WorkControl& control) {
                waitOn([&] { return release.load(); });
                stopSeen = control.stopRequested();
                control.report(1);
                ended = true;
            },
            [&called](int) { called = true; }, [&called, handled] { called = true; });
        handled.reset();
        window.reset();
        release = true;
        QTRY_VERIFY(watch.expired());
        QVERIFY(ended);
        QVERIFY(stopSeen);
        QVERIFY(!called);
    }
};

QTEST_GUILESS_MAIN(LongWorkTest)
#include "tst_longwork.moc"
