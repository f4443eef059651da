#include "stays/ResidentStatements.h"

#include "data/connection/Connection.h"
#include "data/engine/DatabaseError.h"
#include "data/engine/SqlQuote.h"
#include "data/sql/TextCompare.h"
#include "support/FunctionCodes.h"

namespace ResidentStatements {

namespace {

// A column that may be null, compared as text.
QString contains(const QString& column, const QString& text)
{
    return QStringLiteral(" and iif(isnull(%1),'',%1) like ").arg(column) + quotedContains(text);
}

QString bedsOfNumber(const QString& bedNumber)
{
    return QStringLiteral(" where flag=") + flagText(FlagKind::Bed) + QStringLiteral(" and code=") + quoted(bedNumber);
}

} // namespace

QString allCurrent()
{
    return QStringLiteral("select * from client_into where istrue=true");
}

QString quickFind(const QString& bedNumber, const QString& name, const QString& staffNumber, const QString& unit)
{
    return allCurrent() + contains(QStringLiteral("fwcode"), bedNumber) + contains(QStringLiteral("xm"), name) +
           contains(QStringLiteral("cph"), staffNumber) + contains(QStringLiteral("dw"), unit);
}

QString bedByNumber(const QString& bedNumber)
{
    return QStringLiteral("select * from baseinfo") + bedsOfNumber(bedNumber);
}

QString markBed(const QString& bedNumber, bool occupied)
{
    return QStringLiteral("update baseinfo set expand10=") +
           (occupied ? QStringLiteral("true") : QStringLiteral("false")) + bedsOfNumber(bedNumber);
}

QString otherResidentsOnBed(const QString& bedNumber, qint64 exceptId)
{
    return allCurrent() + QStringLiteral(" and fwcode=") + quoted(bedNumber) + QStringLiteral(" and id<>") +
           QString::number(exceptId);
}

bool bedExists(Connection& connection, const QString& bedNumber)
{
    return connection.hasRow(QStringLiteral("SELECT 1 FROM baseinfo WHERE flag = ?1 AND code = ?2"),
                             {toInt(FlagKind::Bed), bedNumber});
}

void setBedMark(Connection& connection, const QString& bedNumber, bool occupied)
{
    connection.runWithNext(QStringLiteral("UPDATE baseinfo SET expand10 = ?1 WHERE flag = ?2 AND code = ?3"),
                           {occupied ? 1 : 0, toInt(FlagKind::Bed), bedNumber});
}

void markBedByResidents(Connection& connection, const QString& bedNumber)
{
    connection.runWithNext(QStringLiteral("UPDATE baseinfo SET expand10 = CASE WHEN EXISTS (SELECT 1 FROM client_into"
                                          " WHERE fwcode = ?2 AND istrue <> 0) THEN 1 ELSE 0 END"
                                          " WHERE flag = ?1 AND code = ?2"),
                           {toInt(FlagKind::Bed), bedNumber});
}

bool endStay(Connection& connection, qint64 residentId)
{
    return connection.run(QStringLiteral("UPDATE client_into SET istrue = 0 WHERE id = ?1 AND istrue <> 0"),
                          {residentId}) > 0;
}

void lockBed(Connection& connection, const QString& bedNumber)
{
    // By the number as the database compares it: "a101" and "A101" are one bed.
    connection.lockKey(QStringLiteral("bed ") + foldedAsDatabase(bedNumber.trimmed()));
}

void lockResident(Connection& connection, qint64 residentId)
{
    connection.lockKey(QStringLiteral("resident ") + QString::number(residentId));
}

bool bedHeldByOther(Connection& connection, const QString& bedNumber, qint64 exceptId)
{
    // "istrue <> 0" is the condition of the partial index of the current residents by bed,
    // which finds them.
    return connection.hasRow(QStringLiteral("SELECT 1 FROM client_into WHERE fwcode = ?1 AND id <> ?2 AND istrue <> 0"),
                             {bedNumber, exceptId});
}

QString nextSlipNumber(Connection& connection, const QDate& day)
{
    const QString prefix = day.toString(QStringLiteral("yyyyMMdd")) + u'-';
    // Two clerks checking out at once would read the same highest number: the day's numbers are
    // given one check-out at a time, until the one that took it is kept or undone.
    connection.lockKey(QStringLiteral("slip numbers ") + prefix);
    // The numbers given on the day are found by their prefix (the index on the number), not by
    // the check-out date, which 修改退房 may have moved since; they are compared as numbers, so
    // that 1000 follows 999. "." is the character after "-": the range holds the prefix's numbers.
    // A number with other characters in it is not one this program gave (and no number to a
    // server, which refuses to read it as one).
    const qint64 highest =
        connection
            .firstValue(QStringLiteral("SELECT max(CAST(substr(jsdh, 10) AS BIGINT)) FROM tf1"
                                       " WHERE jsdh >= ?1 AND jsdh < ?2"
                                       " AND length(jsdh) > 9 AND trim(substr(jsdh, 10), '0123456789') = ''"),
                        {prefix, day.toString(QStringLiteral("yyyyMMdd")) + u'.'})
            .toLongLong();
    return prefix + QStringLiteral("%1").arg(highest + 1, 3, 10, QLatin1Char('0'));
}

} // namespace ResidentStatements
