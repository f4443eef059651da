// The data-access routines of the data module that the windows share.
#include "data/DataModule.h"

#include "data/OperatorPassword.h"
#include "data/OperatorRoles.h"
#include "data/OperatorRoster.h"
#include "data/QueryRunner.h"
#include "data/connection/RowInserts.h"
#include "data/connection/StatementRows.h"
#include "data/dataset/Transaction.h"
#include "data/engine/DatabaseError.h"
#include "data/engine/SqlQuote.h"
#include "data/engine/ValueConversion.h"
#include "data/postgres/PostgresEngine.h"
#include "data/sql/TextCompare.h"
#include "support/SharedHelpers.h"

#include <QDate>
#include <QDateTime>

namespace {

// Runs statements into a query object that the caller passes in, usually lookups or scratch.
QueryRunner& helper()
{
    return SharedHelpers::get<QueryRunner>();
}

// A number the program passes as text goes in as a number; anything else as a quoted text,
// so that it can never change the statement.
QString numberOrQuoted(const QString& text)
{
    // " 12 " becomes 12 and "-3" becomes -3, but "12a" and "" are quoted as text.
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    return ok ? QString::number(value) : quoted(text);
}

} // namespace

int DataModule::allocateId(const QString& tableName)
{
    // The first identifier of a series that has passed the int range would be truncated here.
    return static_cast<int>(allocateIds(connection, tableName, 1));
}

qint64 DataModule::allocateIds(Connection& connection, const QString& tableName, int count)
{
    if (!connection.connected())
        throw DatabaseError(QStringLiteral("没有连接数据库"));
    // The name is trimmed for the lookup as for the insert: a name with blanks must not start
    // a second series of identifiers that repeats the first.
    const QString table = tableName.trimmed();
    // Read and written under the lock, so that two clerks saving at once never get the same.
    Transaction together(connection);
    // The table is locked before the max is read, so a second caller waits and then sees this
    // caller's rows.
    connection.engine().lockForWriting(QStringLiteral("maxvalue"));
    const QVariant last =
        connection.firstValue(QStringLiteral("SELECT max(id) FROM maxvalue WHERE tablename = ?1"), {table});
    // With no row for the table yet, the series starts at 1. If the last id is 41 and count is 3,
    // first is 42 and rows 42, 43 and 44 are inserted.
    const qint64 first = last.isNull() ? 1 : last.toLongLong() + 1;
    // One statement for any count: a batch of beds asks the server once, not once per bed.
    if (count > 0)
        connection.run(QStringLiteral("WITH RECURSIVE given(id) AS (SELECT CAST(?2 AS BIGINT) UNION ALL SELECT id + 1"
                                      " FROM given WHERE id < CAST(?3 AS BIGINT))"
                                      " INSERT INTO maxvalue(tablename, id) SELECT ?1, id FROM given"),
                       {table, first, first + count - 1});
    together.commit();
    return first;
}

QSet<QString> DataModule::takenCodes(Connection& connection, FlagKind flag, const QStringList& codes)
{
    QSet<QString> taken;
    // Five thousand codes to a question: within the limits on a statement's values (RowInserts).
    constexpr qsizetype perStatement = 5000;
    // 12000 codes give three statements of 5000, 5000 and 2000 codes. An empty list asks nothing
    // and returns an empty set.
    for (qsizetype at = 0; at < codes.size(); at += perStatement) {
        const QStringList part = codes.mid(at, perStatement);
        // ?1 is the flag, so the codes are numbered from ?2 on.
        QVariantList values{toInt(flag)};
        for (const QString& code : part)
            values << code;
        StatementRows rows(connection,
                           QStringLiteral("SELECT code FROM baseinfo WHERE flag = ?1 AND code IN (%1)")
                               .arg(numberedParameters(2, part.size())),
                           values);
        while (rows.next())
            taken.insert(foldedAsDatabase(rows.text(0)));
    }
    return taken;
}

void DataModule::giveBackIds(Connection& connection, const QString& tableName, qint64 first, qint64 last)
{
    const QString table = tableName.trimmed();
    Transaction together(connection);
    connection.engine().lockForWriting(QStringLiteral("maxvalue"));
    // Suppose 42–44 were handed out and another caller has since taken 45: nothing is deleted.
    // Otherwise the rows go, and the next allocateIds hands out 42 again.
    connection.run(QStringLiteral("DELETE FROM maxvalue WHERE tablename = ?1 AND id >= ?2 AND id <= ?3 AND NOT EXISTS"
                                  " (SELECT 1 FROM maxvalue WHERE tablename = ?1 AND id > ?3)"),
                   {table, first, last});
    together.commit();
}

void DataModule::writeOperationLog(const QString& operatorName, const QString& event)
{
    // Without a connection the entry is dropped silently.
    if (!connection.connected())
        return;
    // The open log object is used only when it is idle. Otherwise a separate statement does the
    // insert, so a pending edit on the log is never disturbed.
    if (operationLog.active() && operationLog.state() == DatasetState::Browse) {
        // Appending to the open log object reads none of its rows.
        operationLog.insert();
        operationLog.fieldByName(QStringLiteral("code")).setAsString(operatorName);
        operationLog.fieldByName(QStringLiteral("gn")).setAsString(event);
        operationLog.fieldByName(QStringLiteral("oprdate")).setAsDateTime(QDateTime::currentDateTime());
        try {
            operationLog.post();
        } catch (const DatabaseError&) {
            // Cancelled so the log object is not left halfway through an insert, then the error
            // goes on to the caller.
            operationLog.cancel();
            throw;
        }
        return;
    }
    Dataset statement(connection, QStringLiteral("log"));
    statement.setSql(QStringLiteral("insert into log(code, gn, oprdate) values(") + quoted(operatorName) + ',' +
                     quoted(event) + ',' + quoted(ValueConversion::dateTimeToStorage(QDateTime::currentDateTime())) +
                     ')');
    statement.execute();
}

bool DataModule::isCodeFree(FlagKind flag, const QString& code)
{
    // The rows land in lookups and replace whatever it held before.
    return !helper().queryHasRows(QStringLiteral("select * from baseinfo where flag = ") + flagText(flag) +
                                      QStringLiteral(" and code = ") + quoted(code),
                                  lookups);
}

bool DataModule::isCodeFreeExcept(FlagKind flag, const QString& newCode, const QString& oldCode)
{
    // If newCode equals oldCode, the two tests exclude each other and the result is always true.
    return !helper().queryHasRows(QStringLiteral("select * from baseinfo where flag = ") + flagText(flag) +
                                      QStringLiteral(" and code = ") + quoted(newCode) +
                                      QStringLiteral(" and code <> ") + quoted(oldCode),
                                  lookups);
}

bool DataModule::hasNoChildNodes(const QString& nodeId, const QString& flag)
{
    // The flag comes in as text, so it goes through numberOrQuoted like the node id.
    return !helper().queryHasRows(QStringLiteral("select * from baseinfo where flag = ") + numberOrQuoted(flag) +
                                      QStringLiteral(" and main_tree = ") + numberOrQuoted(nodeId),
                                  lookups);
}

void DataModule::saveTreeNode(int id, const QString& code, const QString& name, const QString& level, int parentId,
                              FlagKind flag, int mode, int bmId)
{
    // A mode other than 0 or 1 does nothing. Code and name are trimmed, but level (stored in
    // expand1) is not.
    if (mode == 1) {
        helper().execQuery(QStringLiteral("update baseinfo set code = ") + quoted(code.trimmed()) +
                               QStringLiteral(",name = ") + quoted(name.trimmed()) + QStringLiteral(" where flag = ") +
                               flagText(flag) + QStringLiteral(" and id = ") + QString::number(id),
                           lookups);
    } else if (mode == 0) {
        helper().execQuery(QStringLiteral("insert into baseinfo(id,code,name,expand1,flag,main_tree,bm_id) values(") +
                               QString::number(id) + ',' + quoted(code.trimmed()) + ',' + quoted(name.trimmed()) + ',' +
                               quoted(level) + ',' + flagText(flag) + ',' + QString::number(parentId) + ',' +
                               QString::number(bmId) + ')',
                           lookups);
    }
}

bool DataModule::findOperatorRow(const QString& code, const QString& password)
{
    // The rows are read by code alone: a hashed password can only be checked here, not in SQL.
    if (!helper().queryHasRows(QStringLiteral("select * from baseinfo where flag = ") + flagText(FlagKind::Operator) +
                                   QStringLiteral(" and code = ") + quoted(code),
                               lookups))
        return false;
    // The loop stops at the first row whose stored password matches, leaving lookups on that row
    // for the caller to read.
    for (lookups.first(); !lookups.eof(); lookups.next()) {
        if (OperatorPassword::matches(lookups.fieldByName(QStringLiteral("expand1")).asString(), password))
            return true;
    }
    return false;
}

void DataModule::findOperator(const QString& code, const QString& password, QString& foundDate, QString& name, int& id)
{
    // On failure only foundDate changes; name and id keep whatever they held.
    if (!findOperatorRow(code, password)) {
        foundDate.clear();
        return;
    }
    foundDate = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    id = static_cast<int>(lookups.fieldByName(QStringLiteral("id")).asInteger());
    name = lookups.fieldByName(QStringLiteral("name")).asString();
    // Called after the fields are read. It writes through scratch, so lookups stays on the found
    // row.
    keepPasswordHashed(code, password);
}

void DataModule::keepPasswordHashed(const QString& code, const QString& password)
{
    const QString storedValue = lookups.fieldByName(QStringLiteral("expand1")).asString();
    // An empty stored value is never replaced. The update's extra condition expand1 = storedValue
    // limits it to rows still holding that same plain text.
    if (!storedValue.isEmpty() && !OperatorPassword::isHashed(storedValue)) {
        // A plain password of an older or restored database is kept hashed from now on.
        helper().execQuery(QStringLiteral("update baseinfo set expand1 = ") +
                               quoted(OperatorPassword::stored(password)) + QStringLiteral(" where flag = ") +
                               flagText(FlagKind::Operator) + QStringLiteral(" and code = ") + quoted(code) +
                               QStringLiteral(" and expand1 = ") + quoted(storedValue),
                           scratch);
    }
}

DataModule::LoginCheck DataModule::checkLogin(const QString& code, const QString& password)
{
    // The default outcome is WrongPassword, so an unknown code and a wrong password come back the
    // same.
    LoginCheck check;
    if (!findOperatorRow(code, password))
        return check;
    // Checked before keepPasswordHashed, so a disabled operator's plain password stays as it is.
    if (OperatorMarks::isDisabled(lookups.fieldByName(QStringLiteral("expand3")).asString())) {
        check.outcome = LoginCheck::Outcome::Disabled;
        return check;
    }
    check.outcome = LoginCheck::Outcome::Found;
    check.name = lookups.fieldByName(QStringLiteral("name")).asString();
    check.administrator = OperatorMarks::isAdministrator(lookups.fieldByName(QStringLiteral("expand2")).asString(),
                                                         OperatorMarks::databaseMarked(connection));
    keepPasswordHashed(code, password);
    return check;
}

bool DataModule::changeOperatorPassword(const QString& code, const QString& newPassword, const QString& oldPassword)
{
    // A non-empty server user means the operator logs in as a role of their own. There, the server
    // checks the password, not baseinfo.
    if (!connection.serverUser().isEmpty()) {
        // The operator's own role: the old password is proved by a login with it, and the
        // server keeps the new one's verifier; the sessions that replace a lost one use it.
        auto* server = dynamic_cast<PostgresEngine*>(&connection.engine());
        try {
            // Only a login with the old password is tried here. The engine is discarded when the
            // try block ends.
            PostgresEngine proof(PostgresLogin{server->uri(), connection.serverUser(), oldPassword});
        } catch (const DatabaseError& error) {
            // A wrong old password returns true. Any other failure is reported as a failed change.
            if (error.kind() == DatabaseError::Kind::WrongPassword)
                return true;
            throw DatabaseError(QStringLiteral("密码修改失败：") + error.reason());
        }
        try {
            OperatorRoles::setPassword(connection, connection.serverUser(), newPassword);
        } catch (const DatabaseError& error) {
            throw DatabaseError(QStringLiteral("密码修改失败：") + error.reason());
        }
        // Both the connection's login and the engine's password are updated, so later logins with
        // this session use the new password.
        connection.setServerLogin(connection.serverUser(), newPassword);
        server->setLoginPassword(newPassword);
        return false;
    }
    // The old password is checked against baseinfo, like a login.
    if (!findOperatorRow(code, oldPassword))
        return true;
    // A refused update must not be reported as a changed password.
    scratch.close();
    // The update targets every operator row of the code, whatever password each row holds.
    scratch.setSql(QStringLiteral("update baseinfo set expand1 = ") + quoted(OperatorPassword::stored(newPassword)) +
                   QStringLiteral(" where flag = ") + flagText(FlagKind::Operator) + QStringLiteral(" and code = ") +
                   quoted(code));
    try {
        scratch.execute();
    } catch (const DatabaseError& error) {
        throw DatabaseError(QStringLiteral("密码修改失败：") + error.message());
    }
    return false;
}

void DataModule::cancelSharedEdits()
{
    for (Dataset* dataset : m_datasets) {
        if (dataset->tag() != 0 || !dataset->isEditing())
            continue;
        // Errors are swallowed, so one failing cancel does not keep the remaining objects from
        // being cancelled.
        try {
            dataset->cancel();
        } catch (...) {
        }
    }
}

void DataModule::reopenSharedDatasets()
{
    for (Dataset* dataset : m_datasets) {
        // Objects of any tag are reopened, but only those already open. Closed ones stay closed.
        if (!dataset->active())
            continue;
        if (dataset->isEditing())
            dataset->cancel();
        dataset->close();
        // An error from open propagates and stops the loop. The failing object stays closed, and
        // the objects after it are not reopened.
        dataset->open();
    }
}
