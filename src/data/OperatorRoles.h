#pragma once

#include <QString>

class Connection;

// Operators who log in to a server as roles of their own (the groups and functions of
// Schema::serverRoleStatements()): their roles' names, and the changes to an operator that the
// server's functions make to the role and its row together. Every change is checked by the
// server: only an administrator (or the tables' owner) may make it, and a password reaches the
// server only as a verifier made here.
namespace OperatorRoles {

// The role an operator's code logs in as: the code with A-Z in lower case, as codes compare.
QString roleName(const QString& code);

// Whether the connection manages operators as roles (Connection::operatorsAsRoles()).
bool managedByServer(Connection& connection);
// Whether the connection's database has the operators' groups (a server whose tables' owner
// may make roles). Throws DatabaseError.
bool groupsExist(Connection& connection);

// What the logged-in role is to the database, read at the login.
struct Session {
    QString role;
    bool isOperator = false;    // a member of the database's clerks' group
    bool administrator = false; // a member of its administrators' group
    QString name;               // the operator's name (the role's name where no row names it)
};
Session session(Connection& connection);

// Each throws DatabaseError with the server's refusal in Chinese. An empty password gives a
// role that cannot log in until it gets one.
void add(Connection& connection, qint64 id, const QString& code, const QString& name, const QString& password,
         bool administrator);
void setPassword(Connection& connection, const QString& code, const QString& password);
void setDisabled(Connection& connection, const QString& code, bool disabled);
void setAdministrator(Connection& connection, const QString& code, bool administrator);
void rename(Connection& connection, const QString& code, const QString& name);
// A role for an operator's row that has none (a copied database's), in the group its mark says;
// it cannot log in until it is given a password, and the row's password is cleared.
void adopt(Connection& connection, const QString& code);
// After a database was copied onto a server (or made there): a role for each operator, as
// adopt(), and no operator's password left in the rows; a line per operator telling what was
// done. Nothing on a database without the operators' groups.
QStringList adoptAll(Connection& connection);

} // namespace OperatorRoles
