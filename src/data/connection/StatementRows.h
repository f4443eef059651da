#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <memory>

class Connection;
class EngineStatement;

// The rows of one select with bound values (?1, ?2, ...), read one at a time, their columns as
// numbers or text without a Dataset in between: for code that counts, sums or lists many rows.
// Each object prepares its own statement, so several may be open on one connection at once.
//
//     StatementRows rows(connection, "SELECT code, expand12 FROM baseinfo WHERE flag = ?1", {4});
//     while (rows.next())
//         total += rows.real(1);
class StatementRows {
public:
    enum class Kind { Null, Integer, Real, Text };

    // Throws DatabaseError (the statement, then the database's reason) when it cannot be prepared.
    StatementRows(Connection& connection, const QString& sql, const QVariantList& values = {});
    ~StatementRows();
    StatementRows(const StatementRows&) = delete;
    StatementRows& operator=(const StatementRows&) = delete;

    // The next row; false after the last. A failed read throws DatabaseError.
    bool next();

    int columnCount() const;
    // The kind of the current row's value in the column.
    Kind kind(int column) const;
    bool isNull(int column) const { return kind(column) == Kind::Null; }
    qint64 integer(int column) const;
    double real(int column) const;
    // The text of the value (empty for null), decoded or as its UTF-8 bytes.
    QString text(int column) const;
    QByteArray utf8(int column) const;

private:
    std::unique_ptr<EngineStatement> m_statement;
};
