#include "support/LongWork.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <memory>

namespace {

// Lives on the starting thread for as long as the worker runs: the worker posts its reports
// to it, and it cleans up once the worker has finished.
class Relay : public QObject {
public:
    Relay(QObject* watchedContext, LongWork::Progress onProgress, std::function<void(bool)> onEnded)
        : context(watchedContext), watched(watchedContext != nullptr), progress(std::move(onProgress)),
          ended(std::move(onEnded))
    {
    }

    // On the worker: keeps the latest value and posts one delivery for any number of reports.
    void post(int done)
    {
        latest.store(done);
        if (reportPending.exchange(true))
            return; // the delivery on its way carries this value too
        QMetaObject::invokeMethod(
            this,
            [this] {
                reportPending.store(false);
                if (progress && contextAlive())
                    progress(latest.load());
            },
            Qt::QueuedConnection);
    }

    bool contextAlive() const { return !watched || context; }

    QPointer<QObject> context;
    const bool watched;
    LongWork::Progress progress;
    std::function<void(bool contextAlive)> ended;
    std::atomic<int> latest{0};
    std::atomic<bool> reportPending{false};
    WorkControl control{[this](int done) { post(done); }};
};

std::atomic<int> abandonedWork{0};

Relay* launch(QObject* context, LongWork::Work work, LongWork::Progress progress,
              std::function<void(bool contextAlive)> ended)
{
    auto* relay = new Relay(context, std::move(progress), std::move(ended));
    if (context)
        QObject::connect(context, &QObject::destroyed, relay, [relay] { relay->control.stop(); });
    QThread* worker = QThread::create([relay, work = std::move(work)] { work(relay->control); });
    // Delivered on the starting thread after every report the worker posted.
    QObject::connect(
        worker, &QThread::finished, relay,
        [relay, worker] {
            worker->wait();
            delete worker;
            const auto ended = std::move(relay->ended);
            const bool alive = relay->contextAlive();
            relay->deleteLater();
            ended(alive);
        },
        Qt::QueuedConnection);
    worker->start();
    return relay;
}

// Waits in an event loop until the work has ended (or `giveUp` says to stop waiting, asked a
// few times a second).
struct Waiting {
    QEventLoop loop;
    bool ended = false;
    bool alive = true;
};

void wait(Waiting& waiting, const std::function<bool()>& giveUp = {})
{
    QTimer poll;
    if (giveUp) {
        QObject::connect(&poll, &QTimer::timeout, &waiting.loop, [&waiting, &giveUp] {
            if (giveUp())
                waiting.loop.quit();
        });
        poll.start(50);
    }
    while (!waiting.ended && !(giveUp && giveUp())) {
        // A loop returns at once while the application is quitting; the work still holds the
        // caller's values, so wait for it all the same.
        if (waiting.loop.exec() != 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

} // namespace

void WorkControl::report(int done)
{
    m_post(done);
}

void LongWork::start(QObject* context, Work work, Progress progress, std::function<void()> done)
{
    launch(context, std::move(work), std::move(progress), [done = std::move(done)](bool alive) {
        if (alive && done)
            done();
    });
}

bool LongWork::run(QObject* context, Work work, Progress progress)
{
    // Shared with the end callback, which runs inside the loop below (or a loop nested in it).
    auto waiting = std::make_shared<Waiting>();
    launch(context, std::move(work), std::move(progress), [waiting](bool alive) {
        waiting->ended = true;
        waiting->alive = alive;
        waiting->loop.quit();
    });
    wait(*waiting);
    return waiting->alive;
}

LongWork::Ended LongWork::runUnlessStuck(Work work, Progress progress, int graceMs)
{
    auto waiting = std::make_shared<Waiting>();
    auto left = std::make_shared<bool>(false);
    const QPointer<Relay> relay = launch(nullptr, std::move(work), std::move(progress), [waiting, left](bool) {
        waiting->ended = true;
        waiting->loop.quit();
        if (*left)
            --abandonedWork;
    });
    QElapsedTimer sinceStop;
    wait(*waiting, [&] {
        if (waiting->ended || !relay || !relay->control.stopRequested())
            return false;
        if (!sinceStop.isValid())
            sinceStop.start();
        return sinceStop.hasExpired(graceMs);
    });
    if (waiting->ended)
        return Ended::Done;
    *left = true;
    ++abandonedWork;
    relay->progress = {};
    return Ended::Abandoned;
}

int LongWork::abandoned()
{
    return abandonedWork.load();
}
