/*
 * Reads the operator rows of baseinfo and makes each change an administrator asks for. Every
 * change opens a Transaction, reads the whole roster with operators() and checks the request
 * against that snapshot. When a check fails it returns the refusal text before commit() is
 * reached. Before any write, markUnmarked() gives an unmarked database its administrator marks,
 * and the write then goes through OperatorRoles when the server manages operators as roles, or
 * else straight into the row's name, expand1, expand2 or expand3.
 */
#include "data/OperatorRoster.h"

#include "data/DataModule.h"
#include "data/OperatorPassword.h"
#include "data/OperatorRoles.h"
#include "data/connection/Connection.h"
#include "data/connection/StatementRows.h"
#include "data/dataset/Transaction.h"
#include "data/engine/DatabaseError.h"

#include <algorithm>

namespace OperatorMarks {

// The exact texts written to expand2 and expand3; reading trims the stored text before comparing.
const QString administrator = QStringLiteral("管理员");
const QString clerk = QStringLiteral("操作员");
const QString disabled = QStringLiteral("停用");

// Any other text, empty or null included, means enabled.
bool isDisabled(const QString& state)
{
    return state.trimmed() == disabled;
}

// Example: in an unmarked database a row with an empty expand2 is an administrator; once the
// database is marked, that same row is a clerk.
bool isAdministrator(const QString& role, bool databaseMarked)
{
    // Unmarked, everybody keeps what they could do before; marked, only the mark makes one.
    return !databaseMarked || role.trimmed() == administrator;
}

// One row carrying either mark is enough; any other text in expand2 does not count.
bool databaseMarked(Connection& connection)
{
    return connection.hasRow(
        QStringLiteral("SELECT 1 FROM baseinfo WHERE flag = 9 AND trim(expand2) IN (?1, ?2) LIMIT 1"),
        {administrator, clerk});
}

} // namespace OperatorMarks

namespace {

// Joined with a sentence telling the administrator what to do, which differs for each refusal.
const QString kNoAdministratorLeft = QStringLiteral("系统中至少要有一个可以登录的管理员，");
// On a server an operator logs in as a role of their own, which needs a password.
const QString kServerPasswordNeeded = QStringLiteral("服务器上的操作员必须有密码，请输入密码！");

} // namespace

QList<OperatorEntry> OperatorRoster::operators() const
{
    const bool marked = OperatorMarks::databaseMarked(m_connection);
    // Ordered by code, then by the row key, so rows sharing a code keep a fixed order; the row key
    // is what entries carry as rowid.
    StatementRows rows(m_connection,
                       QStringLiteral("SELECT %1, code, name, expand2, expand3 FROM baseinfo WHERE flag = 9"
                                      " ORDER BY code, %1")
                           .arg(m_connection.rowKey()));
    QList<OperatorEntry> result;
    while (rows.next()) {
        OperatorEntry entry;
        entry.rowid = rows.integer(0);
        entry.code = rows.text(1);
        entry.name = rows.text(2);
        entry.administrator = OperatorMarks::isAdministrator(rows.text(3), marked);
        entry.disabled = OperatorMarks::isDisabled(rows.text(4));
        result << entry;
    }
    return result;
}

// Does nothing once any row carries a mark; otherwise every operator row gets the administrator
// mark, whatever expand2 held.
void OperatorRoster::markUnmarked()
{
    if (!OperatorMarks::databaseMarked(m_connection))
        m_connection.run(QStringLiteral("UPDATE baseinfo SET expand2 = ?1 WHERE flag = 9"),
                         {OperatorMarks::administrator});
}

// Kept means at least one entry is an administrator and not disabled, so an empty list is refused.
QString OperatorRoster::keepsAnAdministrator(const QList<OperatorEntry>& after, const QString& refusal)
{
    const bool kept =
        std::any_of(after.begin(), after.end(), [](const OperatorEntry& e) { return e.administrator && !e.disabled; });
    return kept ? QString() : refusal;
}

QString OperatorRoster::add(const QString& code, const QString& name, const QString& password, bool administrator)
{
    const QString newCode = code.trimmed();
    const QString newName = name.trimmed();
    if (newCode.isEmpty())
        return QStringLiteral("操作员编号不能为空！");
    if (newName.isEmpty())
        return QStringLiteral("姓名不能为空！");
    Transaction writes(m_connection);
    // Codes and the last enabled administrator are checked under the roster's lock: two
    // administrators changing it at once take turns.
    m_connection.lockKey(QStringLiteral("operators"));
    QList<OperatorEntry> after = operators();
    // Codes compare as the login compares them: without regard to letter case.
    if (m_connection.hasRow(QStringLiteral("SELECT 1 FROM baseinfo WHERE flag = 9 AND code = ?1"), {newCode}))
        return QStringLiteral("此操作员编号已经存在，请输入其他操作员编号！");
    // The new operator enters the check enabled and with rowid 0: adding a clerk to a roster with
    // no enabled administrator is refused, while adding an administrator is accepted.
    after << OperatorEntry{0, newCode, newName, administrator, false};
    if (QString refused =
            keepsAnAdministrator(after, kNoAdministratorLeft + QStringLiteral("请把此操作员设为管理员！"));
        !refused.isEmpty())
        return refused;
    // The password is demanded only on a server, and only after the roster checks have passed.
    const bool roles = OperatorRoles::managedByServer(m_connection);
    if (roles && password.isEmpty())
        return kServerPasswordNeeded;
    // Must run before the new row is written: once any row carries a mark, markUnmarked() does
    // nothing, and the older unmarked rows would then read as clerks.
    markUnmarked();
    const qint64 id = DataModule::allocateIds(m_connection, QStringLiteral("baseinfo"), 1);
    if (roles)
        OperatorRoles::add(m_connection, id, newCode, newName, password, administrator);
    else
        m_connection.run(QStringLiteral("INSERT INTO baseinfo(id, flag, code, name, expand1, expand2) VALUES (?1, 9, "
                                        "?2, ?3, ?4, ?5)"),
                         {id, newCode, newName, OperatorPassword::stored(password),
                          administrator ? OperatorMarks::administrator : OperatorMarks::clerk});
    writes.commit();
    return {};
}

namespace {

const QString kGone = QStringLiteral("该操作员已不存在，请刷新后再试！");

// The pointer points into the given list and holds only while that list is not changed.
OperatorEntry* find(QList<OperatorEntry>& roster, qint64 rowid)
{
    auto it = std::find_if(roster.begin(), roster.end(), [rowid](const OperatorEntry& e) { return e.rowid == rowid; });
    return it == roster.end() ? nullptr : &*it;
}

} // namespace

QString OperatorRoster::rename(qint64 rowid, const QString& name)
{
    const QString newName = name.trimmed();
    if (newName.isEmpty())
        return QStringLiteral("姓名不能为空！");
    // No roster lock and no administrator check, since a name does not change who may administer.
    Transaction writes(m_connection);
    QList<OperatorEntry> roster = operators();
    const OperatorEntry* entry = find(roster, rowid);
    if (!entry)
        return kGone;
    markUnmarked();
    // The server path names the operator by code, the file path by row key; both come from the
    // entry found in this transaction.
    if (OperatorRoles::managedByServer(m_connection))
        OperatorRoles::rename(m_connection, entry->code, newName);
    else
        m_connection.run(
            QStringLiteral("UPDATE baseinfo SET name = ?1 WHERE %1 = ?2 AND flag = 9").arg(m_connection.rowKey()),
            {newName, rowid});
    writes.commit();
    return {};
}

QString OperatorRoster::setDisabled(qint64 rowid, bool disabled)
{
    Transaction writes(m_connection);
    // Codes and the last enabled administrator are checked under the roster's lock: two
    // administrators changing it at once take turns.
    m_connection.lockKey(QStringLiteral("operators"));
    QList<OperatorEntry> after = operators();
    OperatorEntry* entry = find(after, rowid);
    if (!entry)
        return kGone;
    // Only disabling an enabled administrator is checked; disabling a clerk, or enabling anyone,
    // is written without the check.
    const bool wasNeeded = entry->administrator && !entry->disabled;
    // Changed in the snapshot so keepsAnAdministrator() sees the roster as it would be after the
    // change.
    entry->disabled = disabled;
    if (wasNeeded && disabled) {
        if (QString refused =
                keepsAnAdministrator(after, QStringLiteral("不能停用最后一个管理员：") + kNoAdministratorLeft +
                                                QStringLiteral("请先把另一个操作员设为管理员！"));
            !refused.isEmpty())
            return refused;
    }
    markUnmarked();
    // On a file database, enabling writes null into expand3, which isDisabled() reads as enabled.
    if (OperatorRoles::managedByServer(m_connection))
        OperatorRoles::setDisabled(m_connection, entry->code, disabled);
    else
        m_connection.run(
            QStringLiteral("UPDATE baseinfo SET expand3 = ?1 WHERE %1 = ?2 AND flag = 9").arg(m_connection.rowKey()),
            {disabled ? QVariant(OperatorMarks::disabled) : QVariant(), rowid});
    writes.commit();
    return {};
}

QString OperatorRoster::setAdministrator(qint64 rowid, bool administrator)
{
    Transaction writes(m_connection);
    // Codes and the last enabled administrator are checked under the roster's lock: two
    // administrators changing it at once take turns.
    m_connection.lockKey(QStringLiteral("operators"));
    QList<OperatorEntry> after = operators();
    OperatorEntry* entry = find(after, rowid);
    if (!entry)
        return kGone;
    // Only demoting an enabled administrator is checked; demoting a disabled one, or promoting
    // anyone, is not.
    const bool wasNeeded = entry->administrator && !entry->disabled;
    entry->administrator = administrator;
    if (wasNeeded && !administrator) {
        if (QString refused =
                keepsAnAdministrator(after, QStringLiteral("不能取消最后一个管理员：") + kNoAdministratorLeft +
                                                QStringLiteral("请先把另一个操作员设为管理员！"));
            !refused.isEmpty())
            return refused;
    }
    markUnmarked();
    if (OperatorRoles::managedByServer(m_connection))
        OperatorRoles::setAdministrator(m_connection, entry->code, administrator);
    else
        m_connection.run(
            QStringLiteral("UPDATE baseinfo SET expand2 = ?1 WHERE %1 = ?2 AND flag = 9").arg(m_connection.rowKey()),
            {administrator ? OperatorMarks::administrator : OperatorMarks::clerk, rowid});
    writes.commit();
    return {};
}

QString OperatorRoster::resetPassword(qint64 rowid, const QString& password)
{
    // No roster lock: a password does not change who is an administrator.
    Transaction writes(m_connection);
    QList<OperatorEntry> roster = operators();
    const OperatorEntry* entry = find(roster, rowid);
    if (!entry)
        return kGone;
    // The server path skips markUnmarked() and writes nothing to the row, as the role's verifier
    // goes to the server.
    if (OperatorRoles::managedByServer(m_connection)) {
        if (password.isEmpty())
            return kServerPasswordNeeded;
        OperatorRoles::setPassword(m_connection, entry->code, password);
        writes.commit();
        return {};
    }
    markUnmarked();
    // On a file database an empty password is accepted and kept as OperatorPassword::stored()
    // makes it.
    m_connection.run(
        QStringLiteral("UPDATE baseinfo SET expand1 = ?1 WHERE %1 = ?2 AND flag = 9").arg(m_connection.rowKey()),
        {OperatorPassword::stored(password), rowid});
    writes.commit();
    return {};
}
