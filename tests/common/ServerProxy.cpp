/*
 * Forwards bytes between clients and a local PostgreSQL socket on one background thread. The
 * constructor takes host and port from the server URI, listens on a socket of the same file name
 * in a temporary folder, and starts Loop::run. Each pass of the loop polls a wake pipe, the
 * listener and both sockets of every client/server pair, copies what it reads to the other side,
 * and closes a pair when either side ends, a write fails or the watched text appears. The test
 * thread's calls set flags under the mutex and nudge the pipe; the loop reads those flags at the
 * start of its next pass.
 */
#include "common/ServerProxy.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

QString parameter(const QString& uri, const QString& name)
{
    // The value of one query parameter: for "...?host=/tmp/pg&port=5433" and "port" it gives
    // "5433", and for a parameter the URI lacks it gives an empty string.
    const QRegularExpression pattern(QStringLiteral("[?&]%1=([^&]*)").arg(name));
    return pattern.match(uri).captured(1);
}

sockaddr_un addressOf(const QString& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = path.toLocal8Bit();
    // Copying at most one byte less than the buffer keeps the last byte of the zeroed struct as
    // the terminator, so an overlong path is cut short but still ends with a zero byte.
    std::strncpy(address.sun_path, bytes.constData(), sizeof(address.sun_path) - 1);
    return address;
}

// Writes everything, waiting while the other side's buffer is full; false when it is gone.
bool writeAll(int fd, const char* data, ssize_t size)
{
    while (size > 0) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a SIGPIPE
        // that would end the test program.
        const ssize_t written = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

} // namespace

// The loop thread alone owns the pairs and the sockets. silent, cutAll, cutAt and deliverCut pass
// requests from the test thread under the mutex, while made and ending are atomics read or set
// without it.
struct ServerProxy::Loop {
    QTemporaryDir folder;
    QString upstream; // the server's socket
    QString port;
    QString error;
    int listener = -1;
    int wake[2] = {-1, -1};
    std::mutex mutex;
    struct Pair {
        int client;
        int server;
    };
    std::vector<Pair> pairs;
    bool silent = false;
    bool cutAll = false;
    QByteArray cutAt;
    bool deliverCut = true;
    std::atomic<int> made{0};
    std::atomic<bool> ending{false};
    std::thread thread;

    // One byte in the pipe makes the loop's poll return at once. The result is ignored because
    // bytes already waiting in the pipe wake it just as well.
    void nudge() const
    {
        const char byte = 0;
        [[maybe_unused]] const ssize_t ignored = ::write(wake[1], &byte, 1);
    }

    static void closePair(const Pair& pair)
    {
        ::close(pair.client);
        ::close(pair.server);
    }

    void accept()
    {
        // Each client gets its own new connection to the server. When the server cannot be
        // reached, the client is closed at once, so it sees the server as gone, and the pair is
        // not counted in made.
        const int client = ::accept(listener, nullptr, nullptr);
        if (client < 0)
            return;
        const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const sockaddr_un address = addressOf(upstream);
        if (server < 0 || ::connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
            ::close(client);
            if (server >= 0)
                ::close(server);
            return;
        }
        pairs.push_back({client, server});
        ++made;
    }

    void run()
    {
        // Each pass copies the shared flags under the lock, so the poll and the forwarding run
        // without holding the mutex.
        while (!ending) {
            bool quiet = false;
            QByteArray watchFor;
            bool deliver = true;
            {
                const std::lock_guard<std::mutex> lock(mutex);
                // exchange clears the request, so one cutAll() closes the pairs that exist at that
                // moment, and it does so once.
                if (std::exchange(cutAll, false)) {
                    for (const Pair& pair : pairs)
                        closePair(pair);
                    pairs.clear();
                }
                quiet = silent;
                watchFor = cutAt;
                deliver = deliverCut;
            }
            std::vector<pollfd> watched{{wake[0], POLLIN, 0}, {listener, POLLIN, 0}};
            // While silent, the pairs' sockets are not polled, so nothing is read and their bytes
            // wait in the kernel buffers until silence ends.
            if (!quiet)
                for (const Pair& pair : pairs) {
                    watched.push_back({pair.client, POLLIN, 0});
                    watched.push_back({pair.server, POLLIN, 0});
                }
            // The one-second timeout lets the loop see ending and changed flags even with no
            // nudge, for example after cutWhenClientSends(). A timeout or an error just starts the
            // next pass.
            if (::poll(watched.data(), nfds_t(watched.size()), 1000) <= 0)
                continue;
            if (watched[0].revents) {
                char drain[64];
                [[maybe_unused]] const ssize_t ignored = ::read(wake[0], drain, sizeof drain);
            }
            if (watched[1].revents & POLLIN)
                accept();
            std::vector<std::size_t> closed;
            for (std::size_t i = 2; i < watched.size(); ++i) {
                if (!watched[i].revents)
                    continue;
                // After the first two entries, each pair adds its client socket and then its
                // server socket, so entry 5 is pair (5-2)/2 = 1, server side. accept() above only
                // appends pairs, so these indices still match.
                const std::size_t pairIndex = (i - 2) / 2;
                const bool fromClient = (i - 2) % 2 == 0;
                const Pair pair = pairs[pairIndex];
                char buffer[65536];
                const ssize_t got = ::read(watched[i].fd, buffer, sizeof buffer);
                // Only bytes from the client are searched, and the text must lie within the one
                // read that holds it.
                const bool watchedText = got > 0 && fromClient && !watchFor.isEmpty() &&
                                         QByteArray::fromRawData(buffer, int(got)).contains(watchFor);
                // When deliver is false, the chunk holding the text is dropped instead of
                // forwarded. A read of 0 (peer closed), a read error or a failed write marks the
                // pair dead.
                const bool alive = got > 0 && (!watchedText || deliver) &&
                                   writeAll(fromClient ? pair.server : pair.client, buffer, got);
                bool cut = !alive || watchedText;
                // Clearing the shared and the local copy makes the cut happen once, so a later
                // chunk in the same pass no longer matches.
                if (watchedText) {
                    const std::lock_guard<std::mutex> lock(mutex);
                    cutAt.clear();
                    watchFor.clear();
                }
                if (cut && std::find(closed.begin(), closed.end(), pairIndex) == closed.end())
                    closed.push_back(pairIndex);
            }
            // Pairs are erased from the highest index down, so each erase leaves the indices still
            // to come unchanged. The find above keeps a pair whose two sockets both reported from
            // being closed twice.
            std::sort(closed.rbegin(), closed.rend());
            for (const std::size_t index : closed) {
                closePair(pairs[index]);
                pairs.erase(pairs.begin() + std::ptrdiff_t(index));
            }
        }
        for (const Pair& pair : pairs)
            closePair(pair);
    }
};

ServerProxy::ServerProxy(const QString& serverUri) : m_loop(std::make_unique<Loop>())
{
    Loop& loop = *m_loop;
    // Without a port in the URI, 5432 is used. upstream becomes "<host>/.s.PGSQL.<port>", and the
    // proxy's socket gets the same file name in its own folder, so through() only has to change
    // host.
    loop.port = parameter(serverUri, QStringLiteral("port"));
    if (loop.port.isEmpty())
        loop.port = QStringLiteral("5432");
    loop.upstream = parameter(serverUri, QStringLiteral("host")) + QStringLiteral("/.s.PGSQL.") + loop.port;
    const sockaddr_un address = addressOf(loop.folder.filePath(QStringLiteral(".s.PGSQL.") + loop.port));
    loop.listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (!loop.folder.isValid() || loop.listener < 0 || ::pipe(loop.wake) != 0 ||
        ::bind(loop.listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(loop.listener, 64) != 0) {
        // Any failed step leaves the thread unstarted, so isListening() is false and error() holds
        // the text for the last errno.
        loop.error = QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    // The Loop lives on the heap behind m_loop, so its address stays fixed for the thread until
    // the destructor joins it.
    loop.thread = std::thread([&loop] { loop.run(); });
}

ServerProxy::~ServerProxy()
{
    Loop& loop = *m_loop;
    // Setting ending and then nudging makes the poll return at once instead of after its timeout.
    // The descriptors are closed only after the join, so the thread never polls a closed one.
    loop.ending = true;
    if (loop.thread.joinable()) {
        loop.nudge();
        loop.thread.join();
    }
    for (const int fd : {loop.listener, loop.wake[0], loop.wake[1]})
        if (fd >= 0)
            ::close(fd);
}

bool ServerProxy::isListening() const
{
    // The thread is started only after every setup step succeeded, so being joinable means
    // listening.
    return m_loop->thread.joinable();
}

QString ServerProxy::error() const
{
    return m_loop->error;
}

QString ServerProxy::through(const QString& serverUri) const
{
    QString uri = serverUri;
    const QString host = parameter(serverUri, QStringLiteral("host"));
    // Only "host=<server folder>" is replaced, by the proxy's folder. The port stays, which
    // matches the socket name the proxy took.
    return uri.replace(QStringLiteral("host=") + host, QStringLiteral("host=") + m_loop->folder.path());
}

void ServerProxy::setSilent(bool silent)
{
    {
        const std::lock_guard<std::mutex> lock(m_loop->mutex);
        m_loop->silent = silent;
    }
    m_loop->nudge();
}

void ServerProxy::cutAll()
{
    {
        const std::lock_guard<std::mutex> lock(m_loop->mutex);
        m_loop->cutAll = true;
    }
    m_loop->nudge();
}

void ServerProxy::cutWhenClientSends(const QByteArray& text, bool delivered)
{
    const std::lock_guard<std::mutex> lock(m_loop->mutex);
    m_loop->cutAt = text;
    // No nudge here: the loop picks the text up at its next pass, within the poll's one-second
    // timeout.
    m_loop->deliverCut = delivered;
}

int ServerProxy::connectionsMade() const
{
    return m_loop->made.load();
}
