/*
 * Builds the resident register's SQL in two ways: as finished statement texts with the typed
 * values quoted inline, and as statements run at once on a Connection with ?N parameters bound in
 * list order. quickFind and otherResidentsOnBed append further "and" conditions to allCurrent's
 * text, so allCurrent has to keep ending in a where condition.
 */
#include "residents/ResidentStatements.h"

#include "data/Connection.h"
#include "data/SqlQuote.h"
#include "support/FunctionCodes.h"

namespace ResidentStatements {

namespace {

// A column that may be null, compared as text.
QString contains(const QString& column, const QString& text)
{
    // A null column is compared as '' so that a resident with no value in it is still matched the
    // way empty text would be, rather than the like test being null and dropping the row.
    return QStringLiteral(" and iif(isnull(%1),'',%1) like ").arg(column) + quotedContains(text);
}

QString bedsOfNumber(const QString& bedNumber)
{
    // Shared by bedByNumber and markBed, so the lookup and the mark pick out the same baseinfo
    // rows by flag and code.
    return QStringLiteral(" where flag=") + flagText(FlagKind::Bed) + QStringLiteral(" and code=") + quoted(bedNumber);
}

} // namespace

QString allCurrent()
{
    return QStringLiteral("select * from client_into where istrue=true");
}

QString quickFind(const QString& bedNumber, const QString& name, const QString& staffNumber, const QString& unit)
{
    // The four conditions are joined with and, so a resident must match every field the operator
    // typed.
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
    // The flag and the bed number are bound as parameters, so nothing typed is pasted into the
    // statement text.
    return connection.hasRow(QStringLiteral("SELECT 1 FROM baseinfo WHERE flag = ?1 AND code = ?2"),
                             {toInt(FlagKind::Bed), bedNumber});
}

void setBedMark(Connection& connection, const QString& bedNumber, bool occupied)
{
    connection.run(QStringLiteral("UPDATE baseinfo SET expand10 = ?1 WHERE flag = ?2 AND code = ?3"),
                   {occupied ? 1 : 0, toInt(FlagKind::Bed), bedNumber});
}

bool endStay(Connection& connection, qint64 residentId)
{
    // The istrue <> 0 test means only the call that really ends the stay changes a row and returns
    // true; a second call for the same resident changes nothing and returns false.
    return connection.run(QStringLiteral("UPDATE client_into SET istrue = 0 WHERE id = ?1 AND istrue <> 0"),
                          {residentId}) > 0;
}

bool bedHeldByOther(Connection& connection, const QString& bedNumber, qint64 exceptId)
{
    // "istrue <> 0" is the condition of the partial index of the current residents by bed,
    // which finds them.
    return connection.hasRow(QStringLiteral("SELECT 1 FROM client_into WHERE fwcode = ?1 AND id <> ?2 AND istrue <> 0"),
                             {bedNumber, exceptId});
}

} // namespace ResidentStatements
