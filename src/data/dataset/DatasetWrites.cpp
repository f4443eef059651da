// A dataset's writes: the post of the record being inserted or edited, an edit refused when
// another operator changed what it writes, and a post undone with its transaction.
#include "data/dataset/Dataset.h"

#include "data/dataset/RowConflict.h"
#include "data/dataset/Transaction.h"
#include "data/engine/DatabaseError.h"
#include "data/engine/SqlQuote.h"

#include <optional>
#include <utility>

void Dataset::post()
{
    requireActive();
    if (!isEditing())
        return;
    m_pendingError.clear();
    emit beforePost();
    if (!m_pendingError.isEmpty()) {
        const QString message = m_pendingError;
        m_pendingError.clear();
        throw DatabaseError(message);
    }
    const QList<DatasetColumn>& columns = m_rows->columns();
    QList<bool> written(columns.size(), false);
    QVariantList values;
    for (int i = 0; i < columns.size(); ++i) {
        written[i] = m_assigned[i] && !columns[i].tableColumn.isEmpty();
        if (written[i])
            values << m_buffer[i];
    }
    // Composed once for the same kind of write of the same columns, also across openings: a
    // window opened again (each check-out) writes with the statement of the last one.
    if (!lastWriteServes(written)) {
        QStringList names;
        for (int i = 0; i < columns.size(); ++i)
            if (written[i])
                names << columns[i].tableColumn;
        m_lastWrite = {m_state, m_rows->table(), m_rows->returnedColumns(), names, writeStatement(written)};
    }
    const QString& sql = m_lastWrite.sql;

    if (!sql.isEmpty() && m_state == DatasetState::Edit) {
        writeEdited(sql, values, written);
    } else if (!sql.isEmpty()) {
        EngineStatement& statement = m_connection.keptStatement(sql);
        for (int i = 0; i < values.size(); ++i)
            statement.bind(i + 1, values[i]);
        runWrite(statement, sql);
        m_rows->append(statement);
        statement.reset();
    }
    forgetPosted();
    if (m_current >= 0 && m_current < m_rows->count())
        m_posted = {m_state,          m_current,           m_rows->rowid(m_current), m_rowBeforeInsert,
                    m_columnsVersion, std::move(m_buffer), std::move(m_assigned)};
    m_buffer.clear();
    m_assigned.clear();
    m_original.clear();
    m_originalVersion.clear();
    m_state = DatasetState::Browse;
    emit stateChanged();
    emit rowChanged(m_current);
}

// The same columns are written again and again (each check-in, each entry of a window): the
// statement is kept with the connection.
void Dataset::runWrite(EngineStatement& statement, const QString& sql)
{
    try {
        statement.step();
    } catch (const DatabaseError& error) {
        throw DatabaseError(QStringLiteral("保存记录失败：%1").arg(error.reason()), sql);
    }
}

void Dataset::writeEdited(const QString& sql, const QVariantList& values, const QList<bool>& written)
{
    const bool versioned = !m_connection.engine().rowVersionColumn().isEmpty();
    std::optional<Transaction> own;
    if (!versioned) {
        // Without a row version the row is compared with the record's start under the table's
        // write lock, so that no other write comes between the comparison and this one.
        if (!m_connection.inTransaction())
            own.emplace(m_connection);
        m_connection.engine().lockForWriting(m_rows->table());
        refuseOverwriting(m_rows->readFromDatabase(m_current), written);
    }
    EngineStatement& statement = m_connection.keptStatement(sql);
    QVariant version = m_originalVersion;
    for (int attempt = 1;; ++attempt) {
        for (int i = 0; i < values.size(); ++i)
            statement.bind(i + 1, values[i]);
        statement.bindInteger(values.size() + 1, m_rows->rowid(m_current));
        if (versioned)
            statement.bind(values.size() + 2, version);
        runWrite(statement, sql);
        const qint64 changed = statement.changes();
        statement.reset();
        if (!versioned || changed > 0)
            break;
        // The row's version differs: another write came since the record started. What it
        // changed decides; the columns this record writes must be as they were.
        const QVariantList now = m_rows->readFromDatabase(m_current, &version);
        refuseOverwriting(now, written);
        if (attempt == 3) // written again and again meanwhile
            refuseChangedRow(now, {});
    }
    if (own)
        own->commit();
    m_rows->refresh(m_current);
}

void Dataset::refuseOverwriting(const QVariantList& now, const QList<bool>& written)
{
    if (now.isEmpty())
        throw DatabaseError(RowConflict::deletedMessage());
    QList<int> overwritten;
    for (int column : RowConflict::changedColumns(m_rows->columns(), m_original, now))
        if (written[column])
            overwritten << column;
    if (!overwritten.isEmpty())
        refuseChangedRow(now, overwritten);
}

void Dataset::refuseChangedRow(const QVariantList& now, const QList<int>& changed)
{
    QStringList names;
    for (int i = 0; i < fieldCount(); ++i)
        names << caption(i);
    const QString message = RowConflict::changedMessage(names, m_original, now, changed);
    m_rows->refresh(m_current);
    for (int i = 0; i < m_buffer.size() && i < now.size(); ++i)
        if (!m_assigned[i])
            m_buffer[i] = now[i];
    m_original = now;
    m_originalVersion = m_rows->version(m_current);
    emit rowChanged(m_current);
    throw DatabaseError(message);
}

void Dataset::refuseChangedDeletion(const QVariantList& now)
{
    QStringList names;
    QVariantList before;
    for (int i = 0; i < fieldCount(); ++i) {
        names << caption(i);
        before << m_rows->value(m_current, i);
    }
    const QString message =
        RowConflict::changedMessage(names, before, now, RowConflict::changedColumns(m_rows->columns(), before, now));
    m_rows->refresh(m_current);
    emit rowChanged(m_current);
    throw DatabaseError(message);
}

bool Dataset::lastWriteServes(const QList<bool>& written) const
{
    if (m_lastWrite.state != m_state || m_lastWrite.table != m_rows->table() ||
        m_lastWrite.returned != m_rows->returnedColumns())
        return false;
    const QList<DatasetColumn>& columns = m_rows->columns();
    qsizetype next = 0;
    for (int i = 0; i < columns.size(); ++i) {
        if (!written[i])
            continue;
        if (next == m_lastWrite.columns.size() || m_lastWrite.columns[next] != columns[i].tableColumn)
            return false;
        ++next;
    }
    return next == m_lastWrite.columns.size();
}

QString Dataset::writeStatement(const QList<bool>& written) const
{
    const QList<DatasetColumn>& columns = m_rows->columns();
    QStringList names;
    for (int i = 0; i < columns.size(); ++i)
        if (written[i])
            names << quotedIdentifier(columns[i].tableColumn);
    const QString table = quotedIdentifier(m_rows->table());
    QStringList parameters;
    for (int i = 1; i <= names.size() + 1; ++i)
        parameters << u'?' + QString::number(i);
    if (m_state == DatasetState::Insert) {
        // The new row comes back with the insert, as the set reads it: no second question to
        // the server.
        const QString returned = m_rows->returnedColumns();
        const QString returning =
            QStringLiteral(" RETURNING ") + (returned.isEmpty() ? m_connection.rowKey() : returned);
        if (names.isEmpty())
            return QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table) + returning;
        return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                   .arg(table, names.join(','), parameters.mid(0, names.size()).join(',')) +
               returning;
    }
    if (names.isEmpty())
        return {};
    QStringList sets;
    for (int i = 0; i < names.size(); ++i)
        sets << names[i] + QStringLiteral(" = ") + parameters[i];
    QString update = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = %4")
                         .arg(table, sets.join(','), m_connection.rowKey(), parameters.last());
    const QString version = m_connection.engine().rowVersionColumn();
    if (!version.isEmpty())
        update += QStringLiteral(" AND %1 = ?%2").arg(version).arg(names.size() + 2);
    return update;
}

bool Dataset::restoreUndonePost()
{
    const PostedRecord posted = std::exchange(m_posted, {});
    if (posted.state == DatasetState::Inactive || m_state != DatasetState::Browse ||
        posted.columnsVersion != m_columnsVersion || posted.row < 0 || posted.row >= m_rows->count() ||
        m_rows->rowid(posted.row) != posted.rowid)
        return false;
    if (posted.state == DatasetState::Insert) {
        // The row the undone insert added is not in the table: the record takes its place again
        // as the one being inserted, so the rows count and show as before.
        m_rows->remove(posted.row);
        m_rowBeforeInsert = posted.rowBeforeInsert;
    } else {
        // The row holds again what it held before the post, which a save compares with.
        m_rows->refresh(posted.row);
        for (int i = 0; i < fieldCount(); ++i)
            m_original << m_rows->value(posted.row, i);
        m_originalVersion = m_rows->version(posted.row);
    }
    m_current = posted.row;
    m_buffer = posted.values;
    m_assigned = posted.assigned;
    m_state = posted.state;
    emit stateChanged();
    emit rowChanged(m_current);
    return true;
}
