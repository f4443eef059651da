#pragma once

#include "data/connection/Connection.h"
#include "data/dataset/Field.h"
#include "data/dataset/RowStore.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>
#include <memory>

enum class DatasetState { Inactive, Browse, Edit, Insert };

// A query object: an SQL text in the Jet dialect, a row set fixed when it is opened (a static
// cursor), a current record, typed fields by name, and the insert / edit / post / cancel /
// delete cycle written back to the table by rowid. Rows are read from the database as they are
// reached, so opening a large table costs little more than reading its row identifiers.
class Dataset : public QObject {
    Q_OBJECT
public:
    Dataset(Connection& connection, const QString& name, int tag = 1, QObject* parent = nullptr);
    ~Dataset() override;

    const QString& name() const { return m_name; }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    Connection& connection() const { return m_connection; }

    void setSql(const QString& sql) { m_sql = sql; }
    const QString& sql() const { return m_sql; }

    // Runs the select; throws DatabaseError carrying the statement on failure (and stays closed).
    void open();
    void close();
    // Runs a statement that returns no rows; returns the number of changed rows.
    int execute();
    bool active() const { return m_state != DatasetState::Inactive; }
    DatasetState state() const { return m_state; }
    bool isEditing() const { return m_state == DatasetState::Edit || m_state == DatasetState::Insert; }

    // Rows, counting a record being inserted.
    int recordCount() const;
    bool isEmpty() const { return recordCount() == 0; }
    int recNo() const { return m_current; } // index of the current record, -1 when there is none
    void first();
    void next();
    void prior();
    void last();
    void moveTo(int row);
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    // Finds the first record whose field equals the value (texts without regard to case).
    bool locate(const QString& fieldName, const QVariant& value);

    int fieldCount() const;
    QString fieldName(int index) const;
    FieldType fieldType(int index) const;
    int fieldIndex(const QString& name) const; // -1 when missing
    // Changes whenever the dataset is opened or closed, and differs between datasets: a field
    // index found under one value holds while the value stays.
    quint64 columnsVersion() const { return m_columnsVersion; }
    bool hasField(const QString& name) const { return fieldIndex(name) >= 0; }
    // Throws DatabaseError when the dataset has no such field.
    Field fieldByName(const QString& name);
    Field field(int index) { return Field(this, index); }
    // The first column of the current record (aggregate results such as max(id)).
    QVariant firstValue();

    // A value of any row, for grids; the record being edited shows its pending values.
    QVariant valueAt(int row, int column);
    // The row's own key (Connection::rowKey(): the rowid, or the server's row_key), by which the
    // record of changes finds a check-out's history; -1 for a row not yet written, a result read
    // whole, or no such row.
    qint64 rowKey(int row) const;

    // True when the rows can be written back (a select over one table).
    bool canModify() const;
    void insert();
    void append() { insert(); }
    void edit();
    void post();
    void cancel();
    void deleteRecord();
    // After the transaction the last post belonged to was rolled back: the record is pending
    // again as it stood before that post (inserted or edited, its typed and assigned values, its
    // place), to be posted once more. An inserted row leaves the row set again; an edited row is
    // read again from the database. False, changing nothing, when there is no such post or the
    // set has moved on since (opened, edited, a row inserted or deleted, sorted).
    bool restoreUndonePost();

    // What a message calls a field (a grid column's caption); its name when none was given.
    void setCaption(const QString& fieldName, const QString& caption)
    {
        m_captions.insert(fieldName.toLower(), caption);
    }
    QString caption(int index) const { return m_captions.value(fieldName(index).toLower(), fieldName(index)); }

    // Whether the rows are shown (a grid counts itself in while it shows them): shown rows are
    // read again when other clerks write their tables.
    void setShown(bool shown) { m_shownBy += shown ? 1 : -1; }
    bool shown() const { return m_shownBy > 0; }
    // Whether the statement reads the table (named in it; letter case ignored).
    bool readsTable(const QString& table) const;
    // Runs the select again for rows that others wrote meanwhile, keeping the current record
    // (by its key, else its place), the field indexes and the order asked for. Only while
    // browsing: false, doing nothing, while a record is edited or inserted, or when the
    // statement fails now (the rows read before stay).
    bool refreshRows();
    // Whether the last open() failed because the connection to the server was lost: the rows
    // asked for are still wanted, and are read once it is back (OtherWritesWatch).
    bool reopenWanted() const { return m_reopenWanted; }

    // Orders the open row set by a column without running the statement again.
    void sortBy(int column, Qt::SortOrder order);

    // A control that could not hand over its value during beforePost reports it here; post()
    // then throws this message instead of writing the record.
    void reportPendingValueError(const QString& message)
    {
        if (m_pendingError.isEmpty())
            m_pendingError = message;
    }

    // Values of the current record (used by Field).
    QVariant currentValue(int column);
    void setCurrentValue(int column, const QVariant& value);

signals:
    void reset();                      // opened, closed or reordered: every row may have changed
    void currentChanged(int row);      // the record pointer moved
    void stateChanged();               // browse, edit, insert, inactive
    void fieldChanged(int column);     // a field of the current record was set
    void rowInserted(int row);         // a record being inserted appeared at this index
    void rowAboutToBeRemoved(int row); // the row is still there (views announce the removal)
    void rowRemoved(int row);
    void rowChanged(int row); // a row's values changed (after post)
    void beforePost();        // controls hand over what they hold before the record is written

private:
    void requireActive() const;
    void requireBrowse(const char* operation) const;
    void setCurrent(int row, bool emitSignal = true);
    void setState(DatasetState state);
    void startEditBuffer();
    void readDefaults();
    void dropVanishedRows();
    // After the set was read again or reordered: views start anew, the current record is the
    // row of that key (the row `otherwise` when it is not in the set).
    void showRowsAgain(qint64 currentKey, int otherwise);
    // The INSERT or UPDATE of the record being posted, writing the columns marked.
    QString writeStatement(const QList<bool>& written) const;
    // Runs the bound INSERT or UPDATE, its failure told as a record not saved; an insert's
    // returned row is then current on the statement.
    void runWrite(EngineStatement& statement, const QString& sql);
    // The UPDATE of the record being edited, refused when another operator changed one of the
    // columns it writes (or deleted the row) since the record started from the row; another
    // operator's change of other columns stays as it is.
    void writeEdited(const QString& sql, const QVariantList& values, const QList<bool>& written);
    // Throws when the row is gone or a written column differs from the record's start.
    void refuseOverwriting(const QVariantList& now, const QList<bool>& written);
    // The record starts again from the row as it is now, keeping what was typed, and the save
    // is refused naming the changed columns.
    [[noreturn]] void refuseChangedRow(const QVariantList& now, const QList<int>& changed);
    // A deletion of a row another operator changed since it was read: the row is shown as it
    // now is and the deletion refused naming what changed.
    [[noreturn]] void refuseChangedDeletion(const QVariantList& now);

    Connection& m_connection;
    QString m_name;
    int m_tag;
    QString m_sql;
    DatasetState m_state = DatasetState::Inactive;
    std::unique_ptr<RowStore> m_rows;
    int m_current = -1;
    bool m_eof = true;
    bool m_bof = true;
    // The record being edited or inserted: values and which columns were assigned.
    QVariantList m_buffer;
    QList<bool> m_assigned;
    // The row being edited as the record started from it, and its version where the engine
    // keeps one: what a save compares the database's row with.
    QVariantList m_original;
    QVariant m_originalVersion;
    int m_rowBeforeInsert = -1;
    QString m_pendingError;
    bool m_dropScheduled = false;
    int m_shownBy = 0;
    QHash<QString, QString> m_captions; // by field name in lower case
    // The order given by sortBy(), kept when the rows are read again; -1 for the statement's.
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    bool m_reopenWanted = false;
    quint64 m_columnsVersion;
    // The statement of the last post, with what it was composed for.
    // The last write's statement and what it was composed from: the kind of write, the table
    // and its columns written, in order.
    struct LastWrite {
        DatasetState state = DatasetState::Inactive;
        QString table;
        QString returned; // what an insert returns (RowStore::returnedColumns)
        QStringList columns;
        QString sql;
    } m_lastWrite;
    bool lastWriteServes(const QList<bool>& written) const;
    // The record of the last post as it stood before it, for restoreUndonePost().
    struct PostedRecord {
        DatasetState state = DatasetState::Inactive; // Inactive: nothing to put back
        int row = -1;
        qint64 rowid = 0;
        int rowBeforeInsert = -1;
        quint64 columnsVersion = 0;
        QVariantList values;
        QList<bool> assigned;
    } m_posted;
    void forgetPosted() { m_posted = {}; }
};
