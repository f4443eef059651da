#pragma once

#include "changes/ChangeTexts.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>

class Connection;
class Dataset;

// One row of the record of changes as 操作记录 shows it.
struct ChangeRow {
    QDateTime changed;
    QString operatorCode;
    QString computer;
    QString table; // empty for an event
    int flag = -1; // baseinfo's kind of row, -1 for none
    qint64 recordId = -1;
    qint64 rowKey = -1;
    QString kind;     // INSERT, UPDATE, DELETE, or the event's
    QString detail;   // the changed columns as JSON, or the event's description
    QString category; // 类别
    QString action;   // 操作
    QList<ChangeTexts::Item> items;
    QString record;  // the row's main value, else its identifier
    QString summary; // the changed columns on one line
};

// The record's rows of a dataset over the table changes, made into texts as they are asked
// for (the rows a grid paints, or every row of an export), each once until the rows change.
// A row whose write did not touch its main value (an update of a resident's deposit) is named
// by the row as it is now, looked up by its identifier or key; a row gone since by its
// identifier.
class ChangeRows : public QObject {
    Q_OBJECT
public:
    ChangeRows(Connection& connection, Dataset& rows);
    ~ChangeRows() override;

    // The row at that index of the dataset; an empty row when there is none.
    const ChangeRow& row(int index);
    // Reads the departments' names again (a resident's department is stored as its identifier).
    void readNames();

private:
    ChangeRow read(int index);
    QString currentMainValue(const ChangeRow& row);
    void forgetAll() { m_rows.clear(); }

    Connection& m_connection;
    QPointer<Dataset> m_dataset;
    ChangeTexts::Names m_names;
    QHash<int, ChangeRow> m_rows;
    QHash<QString, QString> m_mainValues; // by table, flag and identifier or key
    ChangeRow m_none;
};
