#pragma once

#include <QList>
#include <QString>

class Connection;

// The operators (baseinfo rows of flag 9) with their roles and states, and the changes an
// administrator makes to them. The marks live in columns the operator rows used for nothing
// before: expand2 holds the role ("管理员" or "操作员"), expand3 "停用" for an operator who may
// not log in. A database in which no operator row carries a role yet is read as it always
// worked: every operator an administrator. The first change marks every existing operator an
// administrator in the same transaction, so that the change alone decides who is a clerk.
// Operators are never deleted: the log names them.
namespace OperatorMarks {
extern const QString administrator; // "管理员"
extern const QString clerk;         // "操作员"
extern const QString disabled;      // "停用"

// The stored state text means a disabled operator.
bool isDisabled(const QString& state);
// The role an operator row stands in, given whether the database carries roles at all.
bool isAdministrator(const QString& role, bool databaseMarked);
// Some operator row of the database carries a role.
bool databaseMarked(Connection& connection);
} // namespace OperatorMarks

struct OperatorEntry {
    qint64 rowid = 0; // the row's own key: old files may repeat an id

    QString code;
    QString name;
    bool administrator = false;
    bool disabled = false;
};

class OperatorRoster {
public:
    explicit OperatorRoster(Connection& connection) : m_connection(connection) {}

    // Every operator, by code.
    QList<OperatorEntry> operators() const;

    // Each change is one transaction. A refused change writes nothing and returns the message
    // that says why; an empty text means done. A failing statement throws DatabaseError.
    QString add(const QString& code, const QString& name, const QString& password, bool administrator);
    QString rename(qint64 rowid, const QString& name);
    QString setDisabled(qint64 rowid, bool disabled);
    QString setAdministrator(qint64 rowid, bool administrator);
    QString resetPassword(qint64 rowid, const QString& password);

private:
    // Marks every operator of an unmarked database an administrator (inside the caller's
    // transaction).
    void markUnmarked();
    // The message when the roster would be left without an enabled administrator, else empty.
    static QString keepsAnAdministrator(const QList<OperatorEntry>& after, const QString& refusal);

    Connection& m_connection;
};
