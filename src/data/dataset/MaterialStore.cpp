/*
 * A read-only RowStore built by running the statement once and keeping every row in memory as a
 * list of values. It has no row identifiers, so rowid gives -1, and refresh, append and
 * readFromDatabase change nothing. Sorting and removal act only on the rows held.
 * openMaterialStore is the one way to make one.
 */
#include "data/dataset/MaterialStore.h"

#include "data/engine/ColumnValues.h"

#include <algorithm>
#include <vector>

namespace {

class MaterialStore : public RowStore {
public:
    MaterialStore(Connection& connection, const QString& sqliteSql, const QString& shown)
    {
        const std::unique_ptr<EngineStatement> statement = connection.engine().prepare(sqliteSql, shown);
        const int columnCount = statement->columnCount();
        QList<bool> declared;
        for (int i = 0; i < columnCount; ++i) {
            DatasetColumn column;
            column.name = statement->columnName(i);
            const QString type = statement->columnDeclaredType(i);
            // A declared type fixes the column's type now; an undeclared column is typed from the
            // first row read.
            declared << !type.isEmpty();
            if (!type.isEmpty())
                column.type = Connection::fieldTypeOfDeclared(type);
            m_columns << column;
        }
        bool typed = false;
        while (statement->step()) {
            // Only the first row decides an undeclared column's type, and every later row is read
            // with that type. With no rows, such a column keeps the type a default DatasetColumn
            // has.
            if (!typed) {
                for (int i = 0; i < columnCount; ++i)
                    if (!declared[i])
                        m_columns[i].type = dynamicType(statement->kind(i));
                typed = true;
            }
            QVariantList values;
            values.reserve(columnCount);
            for (int i = 0; i < columnCount; ++i)
                values << readColumn(*statement, i, m_columns[i].type, declared[i]);
            m_rows.push_back(std::move(values));
        }
    }

    int count() const override { return static_cast<int>(m_rows.size()); }
    QVariant value(int row, int column) override
    {
        // An out-of-range row or column gives an invalid QVariant rather than failing.
        if (row < 0 || row >= count() || column < 0 || column >= m_columns.size())
            return {};
        return m_rows[row][column];
    }
    qint64 rowid(int) const override { return -1; }
    void refresh(int) override {}
    void append(const EngineStatement&) override {}
    // Read whole and never written back: nothing to compare a write with.
    QVariantList readFromDatabase(int, QVariant*) override { return {}; }
    void remove(int row) override { m_rows.erase(m_rows.begin() + row); }
    void sortBy(int column, bool ascending) override
    {
        std::stable_sort(m_rows.begin(), m_rows.end(), [=](const QVariantList& a, const QVariantList& b) {
            const QPartialOrdering order = QVariant::compare(a[column], b[column]);
            // Descending tests for Greater instead of negating Less, so equal values are never
            // swapped and stable_sort keeps their earlier order.
            return ascending ? order == QPartialOrdering::Less : order == QPartialOrdering::Greater;
        });
    }

private:
    std::vector<QVariantList> m_rows;
};

} // namespace

std::unique_ptr<RowStore> openMaterialStore(Connection& connection, const QString& sqliteSql, const QString& shown)
{
    return std::make_unique<MaterialStore>(connection, sqliteSql, shown);
}
