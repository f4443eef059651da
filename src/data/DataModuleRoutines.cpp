// The data-access routines of the data module that the windows share.
#include "data/DataModule.h"

#include "data/DatabaseError.h"
#include "data/OperatorPassword.h"
#include "data/OperatorRoster.h"
#include "data/SqlQuote.h"
#include "data/TclassDataType.h"
#include "data/Transaction.h"
#include "data/ValueConversion.h"
#include "support/TclassAllClass.h"

#include <QDate>
#include <QDateTime>

namespace {

TclassDataType& helper()
{
    return TclassAllClass::get<TclassDataType>();
}

// A number the program passes as text goes in as a number; anything else as a quoted text,
// so that it can never change the statement.
QString numberOrQuoted(const QString& text)
{
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    return ok ? QString::number(value) : quoted(text);
}

} // namespace

int TDM::AllocateId(const QString& tableName)
{
    return static_cast<int>(AllocateIds(ADO, tableName, 1));
}

qint64 TDM::AllocateIds(Connection& connection, const QString& tableName, int count)
{
    if (!connection.connected())
        throw DatabaseError(QStringLiteral("没有连接数据库"));
    // The name is trimmed for the lookup as for the insert: a name with blanks must not start
    // a second series of identifiers that repeats the first.
    const QString table = tableName.trimmed();
    // Read and written under the lock, so that two clerks saving at once never get the same.
    Transaction together(connection);
    connection.engine().lockForWriting(QStringLiteral("maxvalue"));
    const QVariant last =
        connection.firstValue(QStringLiteral("SELECT max(id) FROM maxvalue WHERE tablename = ?1"), {table});
    const qint64 first = last.isNull() ? 1 : last.toLongLong() + 1;
    for (qint64 id = first; id < first + count; ++id)
        connection.run(QStringLiteral("INSERT INTO maxvalue(tablename, id) VALUES(?1, ?2)"), {table, id});
    together.commit();
    return first;
}

void TDM::WriteOperationLog(const QString& operatorName, const QString& event)
{
    if (!ADO.connected())
        return;
    if (cdsOprlog.active() && cdsOprlog.state() == DatasetState::Browse) {
        // Appending to the open log object reads none of its rows.
        cdsOprlog.insert();
        cdsOprlog.fieldByName(QStringLiteral("code")).setAsString(operatorName);
        cdsOprlog.fieldByName(QStringLiteral("gn")).setAsString(event);
        cdsOprlog.fieldByName(QStringLiteral("oprdate")).setAsDateTime(QDateTime::currentDateTime());
        try {
            cdsOprlog.post();
        } catch (const DatabaseError&) {
            cdsOprlog.cancel();
            throw;
        }
        return;
    }
    Dataset statement(ADO, QStringLiteral("log"));
    statement.setSql(QStringLiteral("insert into log(code, gn, oprdate) values(") + quoted(operatorName) + ',' +
                     quoted(event) + ',' + quoted(ValueConversion::dateTimeToStorage(QDateTime::currentDateTime())) +
                     ')');
    statement.execute();
}

bool TDM::IsCodeFree(FlagKind flag, const QString& code)
{
    return !helper().QueryHasRows(QStringLiteral("select * from baseinfo where flag = ") + flagText(flag) +
                                      QStringLiteral(" and code = ") + quoted(code),
                                  cdsPublic);
}

bool TDM::IsCodeFreeExcept(FlagKind flag, const QString& newCode, const QString& oldCode)
{
    return !helper().QueryHasRows(QStringLiteral("select * from baseinfo where flag = ") + flagText(flag) +
                                      QStringLiteral(" and code = ") + quoted(newCode) +
                                      QStringLiteral(" and code <> ") + quoted(oldCode),
                                  cdsPublic);
}

bool TDM::HasNoChildNodes(const QString& nodeId, const QString& flag)
{
    return !helper().QueryHasRows(QStringLiteral("select * from baseinfo where flag = ") + numberOrQuoted(flag) +
                                      QStringLiteral(" and main_tree = ") + numberOrQuoted(nodeId),
                                  cdsPublic);
}

void TDM::SaveTreeNode(int id, const QString& code, const QString& name, const QString& level, int parentId,
                       FlagKind flag, int mode, int bmId)
{
    if (mode == 1) {
        helper().ExecQuery(QStringLiteral("update baseinfo set code = ") + quoted(code.trimmed()) +
                               QStringLiteral(",name = ") + quoted(name.trimmed()) + QStringLiteral(" where flag = ") +
                               flagText(flag) + QStringLiteral(" and id = ") + QString::number(id),
                           cdsPublic);
    } else if (mode == 0) {
        helper().ExecQuery(QStringLiteral("insert into baseinfo(id,code,name,expand1,flag,main_tree,bm_id) values(") +
                               QString::number(id) + ',' + quoted(code.trimmed()) + ',' + quoted(name.trimmed()) + ',' +
                               quoted(level) + ',' + flagText(flag) + ',' + QString::number(parentId) + ',' +
                               QString::number(bmId) + ')',
                           cdsPublic);
    }
}

bool TDM::FindOperatorRow(const QString& code, const QString& password)
{
    // The rows are read by code alone: a hashed password can only be checked here, not in SQL.
    if (!helper().QueryHasRows(QStringLiteral("select * from baseinfo where flag = ") + flagText(FlagKind::Operator) +
                                   QStringLiteral(" and code = ") + quoted(code),
                               cdsPublic))
        return false;
    for (cdsPublic.first(); !cdsPublic.eof(); cdsPublic.next()) {
        if (OperatorPassword::matches(cdsPublic.fieldByName(QStringLiteral("expand1")).asString(), password))
            return true;
    }
    return false;
}

void TDM::FindOperator(const QString& code, const QString& password, QString& foundDate, QString& name, int& id)
{
    if (!FindOperatorRow(code, password)) {
        foundDate.clear();
        return;
    }
    foundDate = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    id = static_cast<int>(cdsPublic.fieldByName(QStringLiteral("id")).asInteger());
    name = cdsPublic.fieldByName(QStringLiteral("name")).asString();
    KeepPasswordHashed(code, password);
}

void TDM::KeepPasswordHashed(const QString& code, const QString& password)
{
    const QString storedValue = cdsPublic.fieldByName(QStringLiteral("expand1")).asString();
    if (!storedValue.isEmpty() && !OperatorPassword::isHashed(storedValue)) {
        // A plain password of an older or restored database is kept hashed from now on.
        helper().ExecQuery(QStringLiteral("update baseinfo set expand1 = ") +
                               quoted(OperatorPassword::stored(password)) + QStringLiteral(" where flag = ") +
                               flagText(FlagKind::Operator) + QStringLiteral(" and code = ") + quoted(code) +
                               QStringLiteral(" and expand1 = ") + quoted(storedValue),
                           cdsTemp);
    }
}

TDM::LoginCheck TDM::CheckLogin(const QString& code, const QString& password)
{
    LoginCheck check;
    if (!FindOperatorRow(code, password))
        return check;
    if (OperatorMarks::isDisabled(cdsPublic.fieldByName(QStringLiteral("expand3")).asString())) {
        check.outcome = LoginCheck::Outcome::Disabled;
        return check;
    }
    check.outcome = LoginCheck::Outcome::Found;
    check.name = cdsPublic.fieldByName(QStringLiteral("name")).asString();
    check.administrator = OperatorMarks::isAdministrator(cdsPublic.fieldByName(QStringLiteral("expand2")).asString(),
                                                         OperatorMarks::databaseMarked(ADO));
    KeepPasswordHashed(code, password);
    return check;
}

bool TDM::ChangeOperatorPassword(const QString& code, const QString& newPassword, const QString& oldPassword)
{
    if (!FindOperatorRow(code, oldPassword))
        return true;
    // A refused update must not be reported as a changed password.
    cdsTemp.close();
    cdsTemp.setSql(QStringLiteral("update baseinfo set expand1 = ") + quoted(OperatorPassword::stored(newPassword)) +
                   QStringLiteral(" where flag = ") + flagText(FlagKind::Operator) + QStringLiteral(" and code = ") +
                   quoted(code));
    try {
        cdsTemp.execute();
    } catch (const DatabaseError& error) {
        throw DatabaseError(QStringLiteral("密码修改失败：") + error.message());
    }
    return false;
}

void TDM::CancelSharedEdits()
{
    for (Dataset* dataset : m_datasets) {
        if (dataset->tag() != 0 || !dataset->isEditing())
            continue;
        try {
            dataset->cancel();
        } catch (...) {
        }
    }
}

void TDM::ReopenSharedDatasets()
{
    for (Dataset* dataset : m_datasets) {
        if (!dataset->active())
            continue;
        if (dataset->isEditing())
            dataset->cancel();
        dataset->close();
        dataset->open();
    }
}
