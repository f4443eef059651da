/*
 * Holds the rows of one SQL query, read through its connection into a RowStore, with a record
 * pointer, BOF and EOF flags, an edit buffer and Browse, Edit and Insert states, and signals each
 * change to bound controls. open() and close() replace or release the row store. refreshRows() and
 * sortBy() keep the same record current by its row id through showRowsAgain(). insert() and edit()
 * fill the buffer from column defaults or the current row, and cancel() discards it.
 * deleteRecord() removes the row in the database before removing it locally. Rows deleted behind
 * the set are dropped from a queued call, not during a read.
 */
#include "data/dataset/Dataset.h"

#include "data/engine/ColumnValues.h"
#include "data/engine/DatabaseError.h"
#include "data/engine/SqlQuote.h"
#include "data/sql/JetSql.h"

#include <QRegularExpression>
#include <QSet>
#include <atomic>
#include <utility>

namespace {

// The increment happens before the return, so the first number handed out is 1 and no two callers
// get the same one.
quint64 nextColumnsVersion()
{
    // One counter for the datasets of every thread (the bench runs a connection per thread).
    static std::atomic<quint64> last = 0;
    return ++last;
}

} // namespace

Dataset::Dataset(Connection& connection, const QString& name, int tag, QObject* parent)
    : QObject(parent), m_connection(connection), m_name(name), m_tag(tag), m_columnsVersion(nextColumnsVersion())
{
    setObjectName(name);
    // The destructor's removeDataset undoes this, so the connection's list loses the dataset when
    // it is destroyed.
    m_connection.addDataset(this);
}

Dataset::~Dataset()
{
    m_connection.removeDataset(this);
}

void Dataset::requireActive() const
{
    if (!active())
        throw DatabaseError(QStringLiteral("数据集 %1 没有打开").arg(m_name));
}

// Navigation, locate and sort need an open set that is not in Edit or Insert; `operation` only
// fills the error message.
void Dataset::requireBrowse(const char* operation) const
{
    requireActive();
    if (isEditing())
        throw DatabaseError(QStringLiteral("数据集 %1 正在编辑，不能%2").arg(m_name, QString::fromUtf8(operation)));
}

// Emits only on a real change; open() and close() set m_state directly and emit for themselves.
void Dataset::setState(DatasetState state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged();
}

void Dataset::open()
{
    // Closing first drops any old rows and buffer, so a failed read below leaves the set Inactive
    // with m_reopenWanted telling whether the connection was lost.
    close();
    forgetPosted();
    m_reopenWanted = false;
    try {
        m_rows = RowStore::open(m_connection, m_sql); // throws, leaving the dataset closed
    } catch (const DatabaseError& error) {
        m_reopenWanted = error.connectionLost();
        throw;
    }
    m_columnsVersion = nextColumnsVersion();
    m_sortColumn = -1;
    m_state = DatasetState::Browse;
    // Starts on the first row with BOF set; an empty result gives row -1 with EOF set as well.
    m_current = m_rows->count() > 0 ? 0 : -1;
    m_bof = true;
    m_eof = m_rows->count() == 0;
    emit stateChanged();
    emit reset();
    emit currentChanged(m_current);
}

bool Dataset::readsTable(const QString& table) const
{
    // Matches the table name as a whole word anywhere in the SQL, ignoring case, with its special
    // characters escaped; e.g. table "Order" matches "select * from order o" but not "orders".
    const QRegularExpression named(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(table)),
                                   QRegularExpression::CaseInsensitiveOption);
    return m_sql.contains(named);
}

bool Dataset::refreshRows()
{
    if (m_state != DatasetState::Browse)
        return false;
    // The current record is found again by its row id, or -1 when there is none, so the pointer
    // follows the record rather than the index.
    const qint64 key = m_current >= 0 && m_current < m_rows->count() ? m_rows->rowid(m_current) : -1;
    std::unique_ptr<RowStore> rows;
    try {
        rows = RowStore::open(m_connection, m_sql);
        if (m_sortColumn >= 0)
            rows->sortBy(m_sortColumn, m_sortOrder == Qt::AscendingOrder);
    } catch (const DatabaseError&) {
        // A failed read returns false and keeps the old rows as they were.
        return false;
    }
    forgetPosted();
    m_rows = std::move(rows);
    showRowsAgain(key, m_current);
    m_bof = m_current <= 0;
    m_eof = recordCount() == 0;
    return true;
}

void Dataset::close()
{
    m_reopenWanted = false; // closed on purpose: not opened again by itself
    // m_reopenWanted is cleared before this check, so closing a set that is already closed still
    // cancels a pending reopen.
    if (!active())
        return;
    m_rows.reset();
    m_columnsVersion = nextColumnsVersion();
    forgetPosted();
    m_buffer.clear();
    m_assigned.clear();
    m_current = -1;
    m_bof = m_eof = true;
    m_state = DatasetState::Inactive;
    emit stateChanged();
    emit reset();
    emit currentChanged(-1);
}

int Dataset::execute()
{
    const JetStatement statement = m_connection.translate(m_sql);
    // SELECTs are refused, with the untranslated SQL attached to the error; the return value is
    // whatever the connection's execute gives.
    if (statement.kind == JetStatement::Kind::Select)
        throw DatabaseError(QStringLiteral("%1\r\n查询语句不能执行，请打开它").arg(m_sql), m_sql);
    return m_connection.execute(statement.sql, m_sql);
}

int Dataset::recordCount() const
{
    if (!m_rows)
        return 0;
    // In Insert the new record is not in the store yet but counts as one extra row, at index
    // count(), where insert() puts the pointer.
    return m_rows->count() + (m_state == DatasetState::Insert ? 1 : 0);
}

void Dataset::setCurrent(int row, bool emitSignal)
{
    // Clamps into range: with 5 records row 9 becomes 4 and -3 becomes 0, and with none any row
    // becomes -1. The signal goes out only when the index changes, which is why callers set
    // m_current to -2 first to force it.
    const int count = recordCount();
    if (count == 0)
        row = -1;
    else
        row = std::clamp(row, 0, count - 1);
    const bool moved = row != m_current;
    m_current = row;
    if (moved && emitSignal)
        emit currentChanged(m_current);
}

void Dataset::first()
{
    requireBrowse("移动记录");
    setCurrent(0);
    m_bof = true;
    m_eof = recordCount() == 0;
}

void Dataset::last()
{
    requireBrowse("移动记录");
    setCurrent(recordCount() - 1);
    m_eof = true;
    m_bof = recordCount() == 0;
}

void Dataset::next()
{
    requireBrowse("移动记录");
    // Past the last record only EOF is set and the pointer stays put; prior() does the same with
    // BOF at the first record.
    if (m_current + 1 >= recordCount()) {
        m_eof = true;
        return;
    }
    setCurrent(m_current + 1);
    m_bof = false;
    m_eof = false;
}

void Dataset::prior()
{
    requireBrowse("移动记录");
    if (m_current <= 0) {
        m_bof = true;
        return;
    }
    setCurrent(m_current - 1);
    m_bof = false;
    m_eof = false;
}

void Dataset::moveTo(int row)
{
    // Unlike first() and next(), a move during an edit is ignored rather than refused. BOF is then
    // set on row 0 and EOF only when the set is empty.
    requireActive();
    if (isEditing())
        return; // the record being edited stays current until it is posted or cancelled
    setCurrent(row);
    m_bof = m_current <= 0;
    m_eof = recordCount() == 0;
}

bool Dataset::locate(const QString& fieldName, const QVariant& value)
{
    requireBrowse("查找记录");
    const int column = fieldIndex(fieldName);
    if (column < 0)
        throw DatabaseError(QStringLiteral("数据集 %1 没有字段 %2").arg(m_name, fieldName));
    const QString text = value.toString();
    // A linear scan over the stored rows. When either side is a string the text is compared
    // without case and a null stored value never matches, e.g. "abc" finds a stored "ABC";
    // otherwise QVariant equality decides. With no match the pointer stays and false is returned.
    for (int row = 0; row < m_rows->count(); ++row) {
        const QVariant stored = m_rows->value(row, column);
        const bool equal = stored.typeId() == QMetaType::QString || value.typeId() == QMetaType::QString
                               ? stored.toString().compare(text, Qt::CaseInsensitive) == 0 && !stored.isNull()
                               : stored == value;
        if (equal) {
            moveTo(row);
            return true;
        }
    }
    return false;
}

int Dataset::fieldCount() const
{
    return m_rows ? m_rows->columns().size() : 0;
}

QString Dataset::fieldName(int index) const
{
    return m_rows && index >= 0 && index < fieldCount() ? m_rows->columns()[index].name : QString();
}

FieldType Dataset::fieldType(int index) const
{
    return m_rows && index >= 0 && index < fieldCount() ? m_rows->columns()[index].type : FieldType::Text;
}

int Dataset::fieldIndex(const QString& name) const
{
    if (!m_rows)
        return -1;
    const QList<DatasetColumn>& columns = m_rows->columns();
    // Names match without case, and the first of two columns with the same name wins.
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

Field Dataset::fieldByName(const QString& name)
{
    requireActive();
    const int index = fieldIndex(name);
    if (index < 0)
        throw DatabaseError(QStringLiteral("数据集 %1 没有字段 %2").arg(m_name, name));
    return Field(this, index);
}

QVariant Dataset::firstValue()
{
    requireActive();
    return fieldCount() > 0 ? currentValue(0) : QVariant();
}

qint64 Dataset::rowKey(int row) const
{
    return m_rows && row >= 0 && row < m_rows->count() ? m_rows->rowid(row) : -1;
}

QVariant Dataset::valueAt(int row, int column)
{
    if (!m_rows)
        return {};
    // While editing, the current row is read from the buffer, so controls show unsaved values;
    // this also serves the Insert row, which is not in the store.
    if (isEditing() && row == m_current)
        return column >= 0 && column < m_buffer.size() ? m_buffer[column] : QVariant();
    QVariant value = m_rows->value(row, column);
    if (m_rows->hasVanished() && !m_dropScheduled) {
        // Rows deleted behind the open set leave it once the caller is done reading: a grid
        // is never changed while it paints.
        m_dropScheduled = true;
        QMetaObject::invokeMethod(this, &Dataset::dropVanishedRows, Qt::QueuedConnection);
    }
    return value;
}

void Dataset::dropVanishedRows()
{
    m_dropScheduled = false;
    // A record being edited keeps its place; the rows go at the next read after it.
    if (!m_rows || m_state != DatasetState::Browse)
        return;
    const QList<qint64> vanished = m_rows->takeVanished();
    const QSet<qint64> gone(vanished.begin(), vanished.end());
    // Walks from the last row down, so removing one row leaves the indexes still to check
    // unchanged.
    for (int row = m_rows->count() - 1; row >= 0; --row) {
        if (!gone.contains(m_rows->rowid(row)))
            continue;
        forgetPosted();
        emit rowAboutToBeRemoved(row);
        m_rows->remove(row);
        emit rowRemoved(row);
        if (m_current >= row) {
            // The same record, one place up; the removed one's place goes to its successor.
            const int current = m_current == row ? row : m_current - 1;
            // -2 forces setCurrent to signal even when the index stays the same, since another
            // record now stands at it.
            m_current = -2;
            setCurrent(current);
        }
    }
}

QVariant Dataset::currentValue(int column)
{
    if (!m_rows || m_current < 0)
        return {};
    return valueAt(m_current, column);
}

void Dataset::setCurrentValue(int column, const QVariant& value)
{
    requireActive();
    if (!isEditing())
        throw DatabaseError(QStringLiteral("数据集 %1 不在编辑状态，不能修改字段").arg(m_name));
    // A column out of range is ignored without an error; a computed column (no table column) is
    // refused.
    if (column < 0 || column >= m_buffer.size())
        return;
    if (m_rows->columns()[column].tableColumn.isEmpty())
        throw DatabaseError(QStringLiteral("字段 %1 是计算结果，不能修改").arg(fieldName(column)));
    // Both the value and whether it is null must match for it to count as unchanged. Once
    // assigned, a column stays assigned, and every column set in Insert is assigned.
    const bool same = m_buffer[column] == value && m_buffer[column].isNull() == value.isNull();
    m_assigned[column] = m_assigned[column] || !same || m_state == DatasetState::Insert;
    m_buffer[column] = value;
    if (!same)
        emit fieldChanged(column);
}

bool Dataset::canModify() const
{
    return m_rows && m_rows->modifiable();
}

void Dataset::startEditBuffer()
{
    const int columns = fieldCount();
    m_buffer.clear();
    m_assigned = QList<bool>(columns, false);
    m_buffer.reserve(columns);
    for (int i = 0; i < columns; ++i)
        m_buffer << (m_state == DatasetState::Insert ? QVariant() : m_rows->value(m_current, i));
    m_original = m_state == DatasetState::Edit ? m_buffer : QVariantList();
    m_originalVersion = m_state == DatasetState::Edit ? m_rows->version(m_current) : QVariant();
}

void Dataset::insert()
{
    requireActive();
    if (!canModify())
        throw DatabaseError(QStringLiteral("数据集 %1 的结果不能修改").arg(m_name));
    // An edit in progress is posted first; if that throws, no insert starts. The pointer before
    // insert is kept so cancel() can go back to it.
    if (isEditing())
        post();
    forgetPosted();
    m_rowBeforeInsert = m_current;
    m_state = DatasetState::Insert;
    startEditBuffer();
    readDefaults();
    m_current = m_rows->count();
    emit rowInserted(m_current);
    emit stateChanged();
    emit currentChanged(m_current);
}

void Dataset::readDefaults()
{
    // A new record shows the column defaults the table will give it; they are not written
    // unless assigned, so the database applies its own.
    QList<ColumnInfo> tableColumns;
    try {
        tableColumns = m_connection.columnsOf(m_rows->table());
    } catch (const DatabaseError&) {
        return; // the record starts empty; the database still applies its defaults
    }
    for (const ColumnInfo& tableColumn : std::as_const(tableColumns)) {
        if (tableColumn.defaultValue.isEmpty())
            continue;
        const QString& column = tableColumn.name;
        const QString& value = tableColumn.defaultValue;
        for (int i = 0; i < fieldCount(); ++i) {
            if (m_rows->columns()[i].tableColumn.compare(column, Qt::CaseInsensitive) != 0)
                continue;
            bool ok = false;
            // Only defaults that read as a plain number are shown: "0" gives false in a Boolean
            // column and "3.7" gives 3 in an Integer one; text or expression defaults are skipped.
            const double number = value.toDouble(&ok);
            if (!ok)
                continue;
            switch (fieldType(i)) {
            case FieldType::Boolean: m_buffer[i] = number != 0; break;
            case FieldType::Integer: m_buffer[i] = static_cast<qlonglong>(number); break;
            case FieldType::Float: m_buffer[i] = number; break;
            default: break;
            }
        }
    }
}

void Dataset::edit()
{
    requireActive();
    if (isEditing())
        return;
    // An empty set has no record to edit, so an insert starts instead.
    if (isEmpty()) {
        insert();
        return;
    }
    if (!canModify())
        throw DatabaseError(QStringLiteral("数据集 %1 的结果不能修改").arg(m_name));
    forgetPosted();
    m_state = DatasetState::Edit;
    startEditBuffer();
    emit stateChanged();
}

void Dataset::cancel()
{
    if (!isEditing())
        return;
    const bool wasInsert = m_state == DatasetState::Insert;
    const int row = m_current;
    // Undoing an Insert removes the extra row at its index and returns to the row current before
    // insert(); undoing an Edit only reports the row changed, so controls redraw it from the
    // store.
    if (wasInsert)
        emit rowAboutToBeRemoved(row);
    m_buffer.clear();
    m_assigned.clear();
    m_state = DatasetState::Browse;
    if (wasInsert) {
        emit rowRemoved(row);
        m_current = -2; // force the signal below
        setCurrent(m_rowBeforeInsert);
    } else {
        emit rowChanged(row);
    }
    emit stateChanged();
}

void Dataset::deleteRecord()
{
    requireActive();
    // An insert in progress is just discarded; an edit is cancelled and the stored row is then
    // deleted.
    if (m_state == DatasetState::Insert) {
        cancel();
        return;
    }
    if (isEditing())
        cancel();
    if (m_current < 0 || isEmpty())
        return;
    if (!canModify())
        throw DatabaseError(QStringLiteral("数据集 %1 的结果不能修改").arg(m_name));
    forgetPosted();
    // On a server the row goes only as it was read: a row another clerk changed (or ended, as a
    // check-out does) meanwhile is refused as a save over it is, and shown as it now is.
    const QString versionColumn = m_connection.engine().rowVersionColumn();
    const QVariant version = versionColumn.isEmpty() ? QVariant() : m_rows->version(m_current);
    try {
        const QString remove = QStringLiteral("DELETE FROM %1 WHERE %2 = ?1")
                                   .arg(quotedIdentifier(m_rows->table()), m_connection.rowKey());
        // Without a version column or value the row is deleted by key alone; otherwise no row
        // affected means it changed or was deleted, which reading it again tells apart.
        if (version.isNull()) {
            m_connection.run(remove, {m_rows->rowid(m_current)});
        } else if (m_connection.run(remove + QStringLiteral(" AND %1 = ?2").arg(versionColumn),
                                    {m_rows->rowid(m_current), version}) == 0) {
            if (const QVariantList now = m_rows->readFromDatabase(m_current); !now.isEmpty())
                refuseChangedDeletion(now);
            // Deleted meanwhile: it leaves the list all the same.
        }
    } catch (const DatabaseError& error) {
        // Any DatabaseError from the block is thrown again with its reason behind the deletion
        // message, and the row then stays in the list.
        throw DatabaseError(QStringLiteral("删除记录失败：%1").arg(error.reason()));
    }
    const int row = m_current;
    emit rowAboutToBeRemoved(row);
    m_rows->remove(row);
    emit rowRemoved(row);
    // The pointer keeps the same index, now the next record, or clamps to the new last row.
    m_current = -2;
    setCurrent(row);
}

void Dataset::sortBy(int column, Qt::SortOrder order)
{
    requireBrowse("排序");
    // A column out of range is ignored. The column and order are remembered so refreshRows() sorts
    // the new rows the same way.
    if (column < 0 || column >= fieldCount())
        return;
    forgetPosted();
    const qint64 currentRowid = m_current >= 0 ? m_rows->rowid(m_current) : -1;
    m_rows->sortBy(column, order == Qt::AscendingOrder);
    m_sortColumn = column;
    m_sortOrder = order;
    showRowsAgain(currentRowid, 0);
}

void Dataset::showRowsAgain(qint64 currentKey, int otherwise)
{
    // Signals reset first, then puts the pointer on currentKey's row, or on `otherwise` when the
    // key is -1 or its row is gone; -2 makes sure currentChanged follows the reset.
    int row = otherwise;
    if (currentKey >= 0)
        for (int i = 0; i < m_rows->count(); ++i)
            if (m_rows->rowid(i) == currentKey) {
                row = i;
                break;
            }
    m_current = -2;
    emit reset();
    setCurrent(row);
}
