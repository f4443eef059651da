/*
 * Turns a failure reported by libpq into a message for the user: a fixed phrase chosen by the
 * SQLSTATE, with the server's or libpq's own words in full-width brackets after it. The code-based
 * overload checks exact codes before the two-character classes they belong to. The result-based
 * overload takes the state, the primary message and the detail from a failed result, and treats a
 * missing state or a bad connection as a connection loss. The opening functions have only the
 * connection's error text, so they look for the state inside that text.
 */
#include "data/postgres/PostgresReason.h"

#include <QRegularExpression>
#include <libpq-fe.h>

namespace {

// Joins as "phrase（words）"; empty words still leave the empty brackets.
QString told(const char* what, const QString& words)
{
    return QStringLiteral("%1（%2）").arg(QString::fromUtf8(what), words);
}

// libpq's message on several lines made one: the lines trimmed, the server's source location
// (given in the verbose form) left out.
QString oneLine(const QString& message)
{
    QStringList lines;
    for (const QString& line : message.split('\n')) {
        const QString trimmed = line.trimmed();
        // Blank lines are dropped, so "ERROR:  dup\nDETAIL:  Key x.\n" becomes "ERROR:  dup
        // DETAIL:  Key x.", with the inner double spaces kept.
        if (!trimmed.isEmpty() && !trimmed.startsWith(QLatin1String("LOCATION:")))
            lines << trimmed;
    }
    return lines.join(' ');
}

} // namespace

QString postgresReason(const QByteArray& sqlState, const QString& words)
{
    // The class is the first two characters; a shorter or empty state matches no class and ends at
    // the last, general message.
    const QByteArray kind = sqlState.left(2);
    // Exact codes must come before their class: were "23" tested first, 23505 would get the
    // class's general message.
    if (sqlState == "23505")
        return told("与已有的记录重复", words);
    if (sqlState == "23502")
        return told("有必须填写的数据没有填写", words);
    if (sqlState == "23503")
        return told("数据与其他记录的关联不符", words);
    if (kind == "23")
        return told("数据不符合数据库的要求", words);
    if (sqlState == "40001" || sqlState == "40P01")
        return told("另一位操作员同时在修改相同的记录，这次操作没有完成，请再试一次", words);
    if (sqlState == "55P03")
        return told("记录正被另一位操作员修改，等待超时，请稍后再试", words);
    if (sqlState == "57014")
        return told("操作用时太长，已被数据库服务器中止", words);
    if (sqlState == "42P01")
        return told("数据库中没有这个表", words);
    if (sqlState == "42703")
        return told("数据库中没有这一列", words);
    if (sqlState == "42501")
        return told("当前用户没有这样操作的权限", words);
    if (sqlState == "25006")
        return told("数据库服务器现在只能读取，不能写入", words);
    if (sqlState == "53100")
        return told("数据库服务器的磁盘已满", words);
    if (kind == "53")
        return told("数据库服务器的资源不足", words);
    // The result-based overload passes "08000" on its connection-loss path, so that path always
    // lands here.
    if (kind == "08" || sqlState == "57P01" || sqlState == "57P02" || sqlState == "57P03")
        return told("与数据库服务器的连接断开了", words);
    if (kind == "28")
        return told("数据库服务器拒绝了登录", words);
    if (kind == "22")
        return told("数据的格式或大小不对", words);
    if (kind == "42")
        return told("语句执行出错", words);
    return told("数据库出错", words);
}

QString postgresReason(pg_conn* connection, const pg_result* result)
{
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    // A bad connection status wins even when the result carries a state.
    if (!state || PQstatus(connection) == CONNECTION_BAD) {
        // The result's message comes first; when it is empty (or there is no result), the
        // connection's error message is used.
        const QString words = oneLine(QString::fromUtf8(result ? PQresultErrorMessage(result) : ""));
        return postgresReason("08000",
                              words.isEmpty() ? oneLine(QString::fromUtf8(PQerrorMessage(connection))) : words);
    }
    // Only the primary message and the detail are told, joined by a space.
    QString words = QString::fromUtf8(PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY));
    if (const char* detail = PQresultErrorField(result, PG_DIAG_MESSAGE_DETAIL))
        words += ' ' + QString::fromUtf8(detail);
    return postgresReason(state, words);
}

DatabaseError::Kind postgresOpeningKind(pg_conn* connection)
{
    // A null connection gives an empty text and so Refused; the codes are found only when the text
    // names them, anywhere in it.
    const QString message = connection ? QString::fromUtf8(PQerrorMessage(connection)) : QString();
    if (message.contains(QLatin1String("28P01")))
        return DatabaseError::Kind::WrongPassword;
    if (message.contains(QLatin1String("28000")) && message.contains(QLatin1String("not permitted to log in")))
        return DatabaseError::Kind::LoginDisabled;
    return DatabaseError::Kind::Refused;
}

QString postgresOpeningReason(pg_conn* connection)
{
    if (!connection)
        return QStringLiteral("内存不足，无法连接数据库服务器");
    QString message = QString::fromUtf8(PQerrorMessage(connection));
    // The verbose form names the server's SQLSTATE after the severity: "FATAL:  3D000: ...".
    static const QRegularExpression stated(QStringLiteral(":\\s+((?=[0-9A-Z]*[0-9])[0-9A-Z]{5}):\\s+"));
    const QRegularExpressionMatch match = stated.match(message);
    const QByteArray state = match.hasMatch() ? match.captured(1).toLatin1() : QByteArray();
    // With a state, everything up to it and its colon is cut off; without one, only libpq's
    // leading "connection to server ... failed: " goes, leaving the cause.
    if (match.hasMatch())
        message = message.mid(match.capturedEnd());
    else
        message.remove(QRegularExpression(QStringLiteral("^connection to server .*? failed: ")));
    const QString words = oneLine(message);
    if (state == "3D000")
        return told("数据库服务器上没有这个数据库", words);
    // The password check also covers a refusal whose text names no state.
    if (state.startsWith("28") || PQconnectionNeedsPassword(connection))
        return told("数据库服务器拒绝了登录：用户名或密码不对，或这个用户不能登录", words);
    if (state == "53300")
        return told("数据库服务器的连接数已满，请稍后再试", words);
    if (state == "57P03")
        return told("数据库服务器正在启动或关闭，请稍后再试", words);
    // No state in the text: the failure is told as a server that could not be reached.
    if (state.isEmpty())
        return told("连接不上数据库服务器：服务器没有运行，或地址不对，或网络不通", words);
    return postgresReason(state, words);
}
