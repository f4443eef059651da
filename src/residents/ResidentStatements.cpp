#include "residents/ResidentStatements.h"

#include "data/SqlQuote.h"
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

} // namespace ResidentStatements
