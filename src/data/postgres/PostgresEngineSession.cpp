// PostgresEngine's session: opening one, losing it, a new one in its place, and a commit cut
// off with a session, found out on the next. The exchanges over the session are in
// PostgresEngine.cpp.
#include "data/postgres/PostgresEngine.h"

#include "data/engine/DatabaseError.h"
#include "data/engine/SqlQuote.h"
#include "data/engine/WorkingOperator.h"
#include "data/postgres/PostgresReason.h"
#include "data/schema/Schema.h"

#include <QDeadlineTimer>
#include <QThread>
#include <cerrno>
#include <libpq-fe.h>
#include <poll.h>

namespace {

// Set on every session: the text forms the data layer reads and writes (UTF-8, dates as
// "yyyy-MM-dd hh:mm:ss", backslashes in quoted texts as plain characters, which the program's
// quoting relies on), and limits that keep a window from waiting long on another clerk's lock
// or on a statement that runs away.
// A transaction whose client went silent is ended by the server within a minute, and its
// locks (the identifiers' among them) released.
constexpr const char* sessionSettings = "SET DateStyle = 'ISO, YMD'; SET IntervalStyle = 'postgres';"
                                        "SET standard_conforming_strings = on; SET lock_timeout = '8s';"
                                        "SET idle_in_transaction_session_timeout = '60s';"
                                        "SET application_name = 'qitang'";

// How long finding out a cut-off commit may wait for a new session and for the old one's end.
constexpr int settleConnectSeconds = 3;
constexpr int settleWaitMs = 3000;

const QString commitKeptNews =
    QStringLiteral("连接中断时的那次保存已经保存在服务器上，不需要再保存；窗口中还没关闭的那条记录请取消。");

// The end of the words of a lost connection: what the clerk may do.
const QString lostTail =
    QStringLiteral("，这次的操作没有完成。程序正在重新连接；窗口中输入的内容仍在，连接恢复后可以再保存。");

void ignoreNotice(void*, const char*) {}

// Waits for the connection to be made, up to the deadline.
void completeConnection(PGconn* connection, const QDeadlineTimer& deadline)
{
    PostgresPollingStatusType state = PGRES_POLLING_WRITING;
    while (state != PGRES_POLLING_OK && state != PGRES_POLLING_FAILED) {
        pollfd wait{PQsocket(connection), short(state == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        const int ready = poll(&wait, 1, int(std::min<qint64>(deadline.remainingTime(), 1000)));
        if (ready < 0 && errno != EINTR)
            return;
        if (ready == 0 && deadline.hasExpired())
            return;
        if (ready > 0)
            state = PQconnectPoll(connection);
    }
}

} // namespace

bool PostgresEngine::namesUser(const QString& uri)
{
    PQconninfoOption* options = PQconninfoParse(uri.toUtf8().constData(), nullptr);
    bool named = false;
    for (PQconninfoOption* option = options; option && option->keyword; ++option)
        if (qstrcmp(option->keyword, "user") == 0 && option->val && *option->val)
            named = true;
    PQconninfoFree(options);
    return named;
}

QString PostgresEngine::passwordVerifier(const QString& role, const QString& password)
{
    requireSession(QStringLiteral("ALTER ROLE"));
    char* made =
        PQencryptPasswordConn(m_connection, password.toUtf8().constData(), role.toUtf8().constData(), "scram-sha-256");
    if (!made)
        throw DatabaseError(QStringLiteral("无法加密密码：%1").arg(QString::fromUtf8(PQerrorMessage(m_connection))));
    const QString verifier = QString::fromUtf8(made);
    PQfreemem(made);
    return verifier;
}

PostgresSession PostgresEngine::openSession(const PostgresLogin& login, int statementMs, int connectSeconds)
{
    const QByteArray target = login.uri.toUtf8();
    const QByteArray user = login.user.toUtf8();
    const QByteArray password = login.password.toUtf8();
    const QByteArray timeout = QByteArray::number(connectSeconds);
    // The defaults come first so that the URI may change them; the encoding comes after it. A
    // peer that goes silent is found by keepalives on an idle link and by the user timeout on
    // data sent and never acknowledged, each within about ten seconds.
    const char* const keys[] = {"connect_timeout", "keepalives", "keepalives_idle", "keepalives_interval",
                                "keepalives_count", "tcp_user_timeout", "dbname", "client_encoding",
                                // An operator's own role, over the URI's user; none: the URI's.
                                login.user.isEmpty() ? nullptr : "user", "password", nullptr};
    const char* const values[] = {
        timeout.constData(),  "1",    "5", "2", "3", "10000", target.constData(), "UTF8", user.constData(),
        password.constData(), nullptr};
    PostgresSession connection(PQconnectStartParams(keys, values, 1));
    if (connection && PQstatus(connection.get()) != CONNECTION_BAD) {
        // The verbose form names the server's SQLSTATE, which tells a refused login from a
        // missing database.
        PQsetErrorVerbosity(connection.get(), PQERRORS_VERBOSE);
        QByteArray wait;
        PQconninfoOption* options = PQconninfo(connection.get());
        for (PQconninfoOption* option = options; option && option->keyword; ++option)
            if (qstrcmp(option->keyword, "connect_timeout") == 0)
                wait = option->val;
        PQconninfoFree(options);
        const int seconds = wait.isNull() ? connectSeconds : std::max(2, wait.toInt());
        completeConnection(connection.get(), QDeadlineTimer(seconds * 1000));
    }
    if (!connection || PQstatus(connection.get()) != CONNECTION_OK) {
        QString reason = postgresOpeningReason(connection.get());
        if (connection && PQstatus(connection.get()) != CONNECTION_BAD)
            reason = QStringLiteral("连接数据库服务器超时：服务器没有应答");
        throw DatabaseError(reason, {}, postgresOpeningKind(connection.get()));
    }
    PQsetErrorVerbosity(connection.get(), PQERRORS_DEFAULT);
    PQsetNoticeProcessor(connection.get(), ignoreNotice, nullptr);
    // Listening for the tables other clerks write, which the schema's triggers name.
    // The computer's name goes into the record of changes beside the address the server sees.
    const QByteArray listen = QByteArray(sessionSettings) +
                              "; SET statement_timeout = " + QByteArray::number(std::max(0, statementMs)) +
                              "; SET qitang.computer = " + quoted(WorkingOperator::computer()).toUtf8() + "; LISTEN " +
                              Schema::changeChannel().toUtf8();
    const PostgresResult settings(PQexec(connection.get(), listen.constData()));
    if (PQresultStatus(settings.get()) != PGRES_COMMAND_OK)
        throw DatabaseError(
            QStringLiteral("无法设置与数据库服务器的会话：%1").arg(postgresReason(connection.get(), settings.get())));
    return connection;
}

void PostgresEngine::resume(PostgresSession session)
{
    dropSession();
    m_connection = session.release();
    m_missedNotices = true;
    m_tableColumns.clear(); // the lost session's temporary tables went with it
}

void PostgresEngine::dropSession()
{
    // A transaction open when the session went is gone with it: its caller must end it (its
    // rollback) before anything runs on a new session, or the rest of its writes would be kept
    // without the first.
    if (m_connection && (m_beginHeld || m_transactionId != 0))
        m_lostInTransaction = true;
    PQfinish(m_connection);
    m_connection = nullptr;
    m_beginHeld = false;
    m_held.clear();
    m_prepared.clear();
    m_transactionId = 0;
}

void PostgresEngine::lose(const QString& shown, const QString& why)
{
    dropSession();
    // A write outside a transaction may have reached the server before the link went: it may
    // be done. Inside one, the server undoes it with the session.
    const QString tail =
        m_writeOutsideTransaction
            ? QStringLiteral("，不能确定这次的修改是否已经保存。程序正在重新连接；连接恢复后请先查看记录，"
                             "再决定是否重新保存。")
            : lostTail;
    // The reason alone: the statement cut off means nothing to the clerk.
    throw DatabaseError(why + tail, shown, DatabaseError::Kind::ConnectionLost);
}

void PostgresEngine::requireSession(const QString& shown) const
{
    if (!m_connection || m_lostInTransaction)
        throw DatabaseError(
            QStringLiteral("与数据库服务器的连接已经断开，正在重新连接，请稍后再试；窗口中输入的内容仍在。"), shown,
            DatabaseError::Kind::ConnectionLost);
}

void PostgresEngine::refuseWhileCommitUnsettled(const QString& shown)
{
    // A commit cut off before is found out first: this one could save the same entry again.
    if (m_unsettledCommit == 0 || !m_connection)
        return;
    const QString news = takeCommitNews();
    if (m_unsettledCommit != 0) {
        rollback();
        throw DatabaseError(QStringLiteral("连接中断前的那次保存还没有结果，这次没有保存，请稍后再试。"), shown,
                            DatabaseError::Kind::ConnectionLost);
    }
    if (news == commitKeptNews) {
        rollback();
        throw DatabaseError(news + QStringLiteral("这次没有再保存。"), shown, DatabaseError::Kind::ConnectionLost);
    }
}

void PostgresEngine::settleCutOffCommit(qint64 transaction, const QString& shown)
{
    // The server knows what became of it: a new session asks.
    QString status;
    try {
        resume(openSession(m_login, statementLimitMs(), settleConnectSeconds));
        status = transactionStatus(transaction, settleWaitMs);
    } catch (const DatabaseError&) {
        dropSession();
    }
    if (status == QLatin1String("committed"))
        return; // kept: the save is done
    if (status == QLatin1String("aborted"))
        throw DatabaseError(QStringLiteral("与数据库服务器的连接断开了，这次的修改没有保存。程序正在重新连接；窗"
                                           "口中输入的内容仍在，连接恢复后可以再保存。"),
                            shown, DatabaseError::Kind::ConnectionLost);
    m_unsettledCommit = transaction;
    throw DatabaseError(QStringLiteral("与数据库服务器的连接断开了，还不能确定这次的修改是否已经保存。"
                                       "连接恢复后程序会告诉您结果，在那之前请不要重新保存。"),
                        shown, DatabaseError::Kind::ConnectionLost);
}

QString PostgresEngine::transactionStatus(qint64 transaction, int waitMs)
{
    const QDeadlineTimer deadline(waitMs);
    for (;;) {
        const std::vector<QStringList> rows =
            catalog("SELECT coalesce(txid_status($1::bigint), '')", {QString::number(transaction)});
        const QString status = rows.empty() ? QString() : rows.front().value(0);
        if (status != QLatin1String("in progress") || deadline.hasExpired())
            return status;
        QThread::msleep(100);
    }
}

QString PostgresEngine::takeCommitNews()
{
    if (m_unsettledCommit == 0 || !m_connection)
        return {};
    const QString status = transactionStatus(m_unsettledCommit, 0);
    if (status == QLatin1String("in progress"))
        return {};
    m_unsettledCommit = 0;
    if (status == QLatin1String("committed"))
        return commitKeptNews;
    if (status == QLatin1String("aborted"))
        return QStringLiteral("连接中断时的那次保存没有保存，窗口中输入的内容可以再保存一次。");
    return QStringLiteral("不能确定连接中断时的那次保存是否已经保存，请查看记录后再决定是否重新保存。");
}
