/*
 * Sends each change to an operator as one call of a server function, after turning the code into
 * its role name with roleName() and, where a password is given, into a verifier made by the
 * PostgresEngine. session() reads in one row who the logged-in role is and which of the program's
 * groups it belongs to. adoptAll() first reads every operator code and closes that reader, then
 * adopts each code in turn. It collects one line per operator, whether the role was made or the
 * server refused, and ends by emptying every operator row's expand1.
 */
#include "data/OperatorRoles.h"

#include "data/connection/Connection.h"
#include "data/connection/StatementRows.h"
#include "data/engine/DatabaseError.h"
#include "data/postgres/PostgresEngine.h"

namespace OperatorRoles {

namespace {

// The verifier the server keeps for the role's password; null for none.
QVariant verifierOf(Connection& connection, const QString& code, const QString& password)
{
    // An empty password goes to the server as null, so no verifier is kept for the role.
    if (password.isEmpty())
        return {};
    // Only a server engine makes verifiers; on a file database this throws before any function is
    // called.
    auto* server = dynamic_cast<PostgresEngine*>(&connection.engine());
    if (!server)
        throw DatabaseError(QStringLiteral("数据库文件没有数据库角色"));
    // The verifier is made for the role name, not the typed code, so codes that differ only in A-Z
    // case or outer spaces get it for the same role.
    return server->passwordVerifier(roleName(code), password);
}

// One of the server's operator functions, in a statement of its own.
void call(Connection& connection, const QString& function, const QVariantList& values)
{
    // One numbered placeholder per value: three values give "SELECT f(?1, ?2, ?3)".
    QStringList places;
    for (int i = 1; i <= values.size(); ++i)
        places << QStringLiteral("?%1").arg(i);
    // firstRow only steps the statement once; the function's result is dropped, and a refusal
    // arrives as the DatabaseError it throws.
    connection.firstRow(QStringLiteral("SELECT %1(%2)").arg(function, places.join(QStringLiteral(", "))), values);
}

} // namespace

// Trims, then folds only ASCII A-Z: " Ab1 " becomes "ab1", while every other letter stays as it
// is.
QString roleName(const QString& code)
{
    QString role = code.trimmed();
    for (QChar& c : role)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + ('a' - 'A'));
    return role;
}

bool managedByServer(Connection& connection)
{
    return connection.operatorsAsRoles();
}

// On a file database the query is never run and the answer is false.
bool groupsExist(Connection& connection)
{
    return connection.onServer() &&
           connection.hasRow(QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = qitang_group_name('clerk')"));
}

Session session(Connection& connection)
{
    // The last column takes the name of the operator row whose code equals the session's role
    // name.
    const QVariantList row = connection.firstRow(
        QStringLiteral("SELECT session_user::text,"
                       " EXISTS (SELECT 1 FROM pg_roles g WHERE g.rolname = qitang_group_name('clerk')"
                       " AND pg_has_role(session_user, g.oid, 'MEMBER')),"
                       " EXISTS (SELECT 1 FROM pg_roles g WHERE g.rolname = qitang_group_name('admin')"
                       " AND pg_has_role(session_user, g.oid, 'MEMBER')),"
                       " (SELECT name FROM baseinfo WHERE flag = 9 AND code = session_user::text LIMIT 1)"));
    Session found;
    found.role = row.value(0).toString();
    found.isOperator = row.value(1).toBool();
    found.administrator = row.value(2).toBool();
    // A missing row or an empty name falls back to the role name.
    found.name = row.value(3).toString().isEmpty() ? found.role : row.value(3).toString();
    return found;
}

void add(Connection& connection, qint64 id, const QString& code, const QString& name, const QString& password,
         bool administrator)
{
    call(connection, QStringLiteral("qitang_operator_add"),
         {id, roleName(code), name, verifierOf(connection, code, password), administrator});
}

void setPassword(Connection& connection, const QString& code, const QString& password)
{
    call(connection, QStringLiteral("qitang_operator_password"),
         {roleName(code), verifierOf(connection, code, password)});
}

void setDisabled(Connection& connection, const QString& code, bool disabled)
{
    call(connection, QStringLiteral("qitang_operator_state"), {roleName(code), disabled});
}

void setAdministrator(Connection& connection, const QString& code, bool administrator)
{
    call(connection, QStringLiteral("qitang_operator_group"), {roleName(code), administrator});
}

void rename(Connection& connection, const QString& code, const QString& name)
{
    call(connection, QStringLiteral("qitang_operator_rename"), {roleName(code), name});
}

void adopt(Connection& connection, const QString& code)
{
    call(connection, QStringLiteral("qitang_operator_adopt"), {roleName(code)});
}

QStringList adoptAll(Connection& connection)
{
    if (!groupsExist(connection))
        return {};
    QStringList codes;
    {
        // The reader lives in its own block so its statement is finished before adopt() runs
        // statements on the same connection.
        StatementRows rows(connection, QStringLiteral("SELECT code FROM baseinfo WHERE flag = 9 ORDER BY code"));
        while (rows.next())
            codes << rows.text(0);
    }
    QStringList told;
    for (const QString& code : codes) {
        // Each operator's refusal is caught on its own, so one failing role does not stop the rest
        // from being adopted.
        try {
            adopt(connection, code);
            told << QStringLiteral("操作员 %1：已建立数据库角色 %2，设置密码之前不能登录").arg(code, roleName(code));
        } catch (const DatabaseError& error) {
            told << QStringLiteral("操作员 %1：没有建立数据库角色（%2）").arg(code, error.reason());
        }
    }
    // The program's own hashes stay behind: on a server the role's password is the one.
    connection.run(QStringLiteral("UPDATE baseinfo SET expand1 = '' WHERE flag = 9"));
    return told;
}

} // namespace OperatorRoles
