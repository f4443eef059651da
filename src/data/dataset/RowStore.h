#pragma once

#include "data/connection/Connection.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <memory>
#include <utility>

// A column of an open row set: its name, its kind, and the table column it reads (empty for
// an expression, which cannot be written).
struct DatasetColumn {
    QString name;
    FieldType type = FieldType::Text;
    QString tableColumn;
};

// The rows of an open select. Two kinds: rows of one table addressed by rowid and read in
// pages when they are reached, and small results (aggregates, joins) read whole.
class RowStore {
public:
    virtual ~RowStore() = default;

    const QList<DatasetColumn>& columns() const { return m_columns; }
    const QString& table() const { return m_table; }
    bool modifiable() const { return !m_table.isEmpty(); }

    virtual int count() const = 0;
    virtual QVariant value(int row, int column) = 0;
    virtual qint64 rowid(int row) const = 0;
    // After the row was written: read it again.
    virtual void refresh(int row) = 0;
    // What an insert returns for the new row to join the set without reading it again: the
    // key first, then the row as the set reads it. Empty where the key alone serves.
    virtual QString returnedColumns() const { return {}; }
    // A row inserted into the table joins the set at the end, as the insert returned it
    // (returnedColumns(), or its key alone).
    virtual void append(const EngineStatement& inserted) = 0;
    virtual void remove(int row) = 0;
    virtual void sortBy(int column, bool ascending) = 0;
    // The row as the database holds it now (empty when it is gone), and its version where the
    // engine keeps one; the set's copy stays.
    virtual QVariantList readFromDatabase(int row, QVariant* version = nullptr) = 0;
    // The row's version as it was read with it (DatabaseEngine::rowVersionColumn), null where
    // the engine keeps none.
    virtual QVariant version(int /*row*/) { return {}; }

    // Rows found deleted (by another statement) since the set was fixed, by rowid; until they
    // are removed from the set they read as empty. Each is reported once.
    bool hasVanished() const { return !m_vanished.isEmpty(); }
    QList<qint64> takeVanished() { return std::exchange(m_vanished, {}); }

    // Opens the translated select; throws DatabaseError with the statement on failure.
    static std::unique_ptr<RowStore> open(Connection& connection, const QString& jetSql);

protected:
    QList<DatasetColumn> m_columns;
    QString m_table; // set when rows can be written back by rowid
    QList<qint64> m_vanished;
};
