#include "data/dataset/RowidStore.h"

#include "data/engine/ColumnValues.h"
#include "data/engine/DatabaseError.h"
#include "data/engine/SqlQuote.h"
#include "data/sql/JetSql.h"

#include <algorithm>
#include <deque>
#include <unordered_map>
#include <vector>

namespace {

class RowidStore : public RowStore {
public:
    RowidStore(Connection& connection, const JetStatement& statement, const QString& shown)
        : m_engine(connection.engine()), m_shown(shown)
    {
        m_table = statement.table;
        const QString from = QStringLiteral(" FROM ") + quotedIdentifier(statement.table);
        const QString list = statement.selectList.trimmed();
        const QString key = m_engine.rowKeyColumn();
        // The row's version, where the engine keeps one, is read beside its key.
        const QString version = m_engine.rowVersionColumn();
        const QString keys = version.isEmpty() ? key : key + QStringLiteral(", ") + version;
        m_firstValue = version.isEmpty() ? 1 : 2;
        // One statement reads a single row (both bounds the same) or a range of them.
        m_rowsStmt = m_engine.prepare(
            QStringLiteral("SELECT %3, %1%2 WHERE %4 BETWEEN ?1 AND ?2").arg(list, from, keys, key), shown, true);
        m_rowListSql = QStringLiteral("SELECT %3, %1%2 WHERE %4 IN (").arg(list, from, keys, key);
        m_returned = keys + QStringLiteral(", ") + list;

        // Column names and kinds from the row statement itself.
        const QList<ColumnInfo>& tableColumns = connection.columnsOf(statement.table);
        const int columnCount = m_rowsStmt->columnCount();
        for (int i = m_firstValue; i < columnCount; ++i) {
            DatasetColumn column;
            column.name = m_rowsStmt->columnName(i);
            column.tableColumn = m_rowsStmt->columnOrigin(i);
            for (const ColumnInfo& info : tableColumns)
                if (!column.tableColumn.isEmpty() && info.name.compare(column.tableColumn, Qt::CaseInsensitive) == 0)
                    column.type = info.type;
            m_declared << !column.tableColumn.isEmpty();
            m_columns << column;
        }

        QString idSql = QStringLiteral("SELECT %1%2").arg(key, from);
        if (!statement.where.isEmpty())
            idSql += QStringLiteral(" WHERE ") + statement.where;
        if (!statement.orderBy.isEmpty())
            idSql += QStringLiteral(" ORDER BY ") + statement.orderBy;
        const std::unique_ptr<EngineStatement> ids = m_engine.prepare(idSql, shown);
        while (ids->step())
            m_rowids.push_back(ids->integer(0));
        // Without an order of its own a select lists rows in the order they were added, whichever
        // index the engine used to find them (sorted here so the engine keeps its best plan).
        if (statement.orderBy.isEmpty() && !std::is_sorted(m_rowids.begin(), m_rowids.end()))
            std::sort(m_rowids.begin(), m_rowids.end());
    }

    int count() const override { return static_cast<int>(m_rowids.size()); }
    qint64 rowid(int row) const override { return m_rowids[row]; }

    QVariant value(int row, int column) override
    {
        if (row < 0 || row >= count() || column < 0 || column >= m_columns.size())
            return {};
        const std::vector<QVariantList>& rows = page(row / kPageSize);
        const QVariantList& values = rows[row % kPageSize];
        return column < values.size() ? values[column] : QVariant();
    }

    void refresh(int row) override
    {
        auto found = m_pages.find(row / kPageSize);
        if (found != m_pages.end())
            found->second[row % kPageSize] = readOne(m_rowids[row]);
        m_lastPage = nullptr;
    }

    QString returnedColumns() const override { return m_returned; }

    void append(const EngineStatement& inserted) override
    {
        const size_t position = m_rowids.size();
        m_rowids.push_back(inserted.integer(0));
        m_lastPage = nullptr;
        // The last page, when it is held, takes the new row alone: the rows before it are as
        // they were read.
        auto last = m_pages.find(static_cast<int>(position / kPageSize));
        if (last == m_pages.end())
            return;
        if (last->second.size() == position % kPageSize)
            last->second.push_back(readCurrent(inserted));
        else
            dropPage(last);
    }

    void remove(int row) override
    {
        m_rowids.erase(m_rowids.begin() + row);
        clearCache();
    }

    QVariantList readFromDatabase(int row, QVariant* version) override
    {
        QVariantList values = readOne(m_rowids[row]);
        if (values.size() > m_columns.size()) {
            if (version)
                *version = values.last();
            values.removeLast();
        }
        return values;
    }

    QVariant version(int row) override
    {
        if (m_firstValue == 1 || row < 0 || row >= count())
            return {};
        const std::vector<QVariantList>& rows = page(row / kPageSize);
        const QVariantList& values = rows[row % kPageSize];
        return values.size() > m_columns.size() ? values.last() : QVariant();
    }

    void sortBy(int column, bool ascending) override
    {
        std::vector<std::pair<QVariant, qint64>> keyed;
        keyed.reserve(m_rowids.size());
        for (int row = 0; row < count(); ++row)
            keyed.emplace_back(value(row, column), m_rowids[row]);
        std::stable_sort(keyed.begin(), keyed.end(), [ascending](const auto& a, const auto& b) {
            const int order = compareValues(a.first, b.first);
            return ascending ? order < 0 : order > 0;
        });
        for (size_t i = 0; i < keyed.size(); ++i)
            m_rowids[i] = keyed[i].second;
        clearCache();
    }

    static int compareValues(const QVariant& a, const QVariant& b)
    {
        if (a.isNull() || b.isNull())
            return int(!a.isNull()) - int(!b.isNull());
        return QVariant::compare(a, b) == QPartialOrdering::Less      ? -1
               : QVariant::compare(a, b) == QPartialOrdering::Greater ? 1
                                                                      : 0;
    }

private:
    static constexpr int kPageSize = 32;
    static constexpr int kReadAhead = 8; // pages read at once while walking through the rows
    static constexpr size_t kMaxPages = 256;

    void dropPage(std::unordered_map<int, std::vector<QVariantList>>::iterator page)
    {
        m_order.erase(std::find(m_order.begin(), m_order.end(), page->first));
        m_pages.erase(page);
    }

    void clearCache()
    {
        m_pages.clear();
        m_order.clear();
        m_lastPage = nullptr;
        m_lastFetched = -2;
    }

    QVariantList readCurrent(const EngineStatement& statement) const
    {
        QVariantList values;
        values.reserve(m_columns.size());
        for (int i = 0; i < m_columns.size(); ++i)
            values << readColumn(statement, i + m_firstValue, m_columns[i].type, m_declared[i]);
        if (m_firstValue == 2) // the version goes last, after the values the dataset reads
            values << QString::fromUtf8(statement.text(1));
        return values;
    }

    QVariantList readOne(qint64 rowid)
    {
        EngineStatement& statement = *m_rowsStmt;
        statement.reset();
        statement.bindInteger(1, rowid);
        statement.bindInteger(2, rowid);
        const bool found = statement.step();
        QVariantList values = found ? readCurrent(statement) : QVariantList();
        statement.reset();
        if (!found)
            m_vanished << rowid;
        return values; // a row deleted since the set was fixed reads as empty
    }

    const std::vector<QVariantList>& page(int number)
    {
        if (m_lastPage && m_lastPageNumber == number)
            return *m_lastPage;
        auto found = m_pages.find(number);
        if (found == m_pages.end()) {
            // Reading on from the last page read is a walk through the rows: the next pages are
            // read with it, in one statement. A jump reads just the page, so that the first
            // screen of a grid costs only the rows it shows.
            int count = 1;
            if (number == m_lastFetched + 1)
                while (count < kReadAhead && size_t(number + count) * kPageSize < m_rowids.size() &&
                       !m_pages.count(number + count))
                    ++count;
            fetchPages(number, count);
            m_lastFetched = number + count - 1;
            found = m_pages.find(number);
        }
        m_lastPage = &found->second;
        m_lastPageNumber = number;
        return found->second;
    }

    void fetchPages(int first, int count)
    {
        const size_t begin = size_t(first) * kPageSize;
        const size_t end = std::min(m_rowids.size(), begin + size_t(count) * kPageSize);
        std::vector<QVariantList> rows = readRows(begin, end);
        for (int number = first; number < first + count; ++number) {
            if (m_pages.size() >= kMaxPages) {
                m_pages.erase(m_order.front());
                m_order.pop_front();
            }
            const size_t from = size_t(number - first) * kPageSize;
            const size_t to = std::min(rows.size(), from + kPageSize);
            m_pages.emplace(number, std::vector<QVariantList>(std::make_move_iterator(rows.begin() + from),
                                                              std::make_move_iterator(rows.begin() + to)));
            m_order.push_back(number);
        }
    }

    // The rows at positions [begin, end) of the set.
    std::vector<QVariantList> readRows(size_t begin, size_t end)
    {
        std::vector<QVariantList> rows(end - begin);
        const auto [low, high] = std::minmax_element(m_rowids.begin() + begin, m_rowids.begin() + end);
        const bool ascending = std::is_sorted(m_rowids.begin() + begin, m_rowids.begin() + end);
        // Rows of a plain scan lie close together: one range read is cheaper than a seek each.
        if (ascending && *high - *low < qint64(4 * (end - begin))) {
            EngineStatement& statement = *m_rowsStmt;
            statement.reset();
            statement.bindInteger(1, *low);
            statement.bindInteger(2, *high);
            size_t next = begin;
            while (next < end && statement.step()) {
                const qint64 rowid = statement.integer(0);
                while (next < end && m_rowids[next] < rowid)
                    ++next; // deleted since the set was fixed
                if (next < end && m_rowids[next] == rowid)
                    rows[next++ - begin] = readCurrent(statement);
            }
            statement.reset();
            for (size_t i = begin; i < end; ++i)
                if (rows[i - begin].isEmpty())
                    m_vanished << m_rowids[i];
            return rows;
        }
        if (end - begin == 1) {
            rows[0] = readOne(m_rowids[begin]);
            return rows;
        }
        // Rows spread over the table (found by an index): one statement reads them all, a seek
        // each, instead of one statement run per row.
        EngineStatement& statement = rowListStatement();
        std::unordered_map<qint64, size_t> positions;
        positions.reserve(end - begin);
        for (size_t i = begin; i < end; ++i) {
            statement.bindInteger(int(i - begin + 1), m_rowids[i]);
            positions.emplace(m_rowids[i], i - begin);
        }
        while (statement.step()) {
            const auto found = positions.find(statement.integer(0));
            if (found != positions.end())
                rows[found->second] = readCurrent(statement);
        }
        statement.reset(); // unused places stay null, which no key equals
        for (size_t i = begin; i < end; ++i)
            if (rows[i - begin].isEmpty())
                m_vanished << m_rowids[i];
        return rows;
    }

    // The statement reading up to a read's worth of rows by rowid, prepared on first use.
    EngineStatement& rowListStatement()
    {
        if (!m_rowListStmt) {
            QString sql = m_rowListSql;
            for (int i = 1; i <= kPageSize * kReadAhead; ++i)
                sql += (i > 1 ? QStringLiteral(",?") : QStringLiteral("?")) + QString::number(i);
            m_rowListStmt = m_engine.prepare(sql + QLatin1Char(')'), m_shown, true);
        }
        return *m_rowListStmt;
    }

    DatabaseEngine& m_engine;
    QString m_shown;
    std::unique_ptr<EngineStatement> m_rowsStmt;
    QString m_rowListSql;
    QString m_returned; // the key, the version and the select list: a row as the set reads it
    std::unique_ptr<EngineStatement> m_rowListStmt;
    QList<bool> m_declared;
    int m_firstValue = 1; // the result column of the first value: after the key and the version
    std::vector<qint64> m_rowids;
    std::unordered_map<int, std::vector<QVariantList>> m_pages;
    std::deque<int> m_order;
    const std::vector<QVariantList>* m_lastPage = nullptr;
    int m_lastPageNumber = -1;
    int m_lastFetched = -2; // the last page of the last read; -2: none yet
};

} // namespace

std::unique_ptr<RowStore> openRowidStore(Connection& connection, const JetStatement& statement, const QString& shown)
{
    return std::make_unique<RowidStore>(connection, statement, shown);
}
