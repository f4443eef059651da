/*
 * Exports rows the program has computed by putting them into a temporary table and opening a
 * dataset on it. That dataset is attached to a hidden grid with the given columns, and the grid is
 * passed to the shared GridExport. The table is created, refilled in one transaction, read, and
 * emptied again whether or not the export succeeds.
 */
#include "export/RowsExport.h"

#include "controls/DataGrid.h"
#include "data/connection/Connection.h"
#include "data/dataset/DataSource.h"
#include "data/dataset/Dataset.h"
#include "data/dataset/Transaction.h"
#include "data/schema/Schema.h"
#include "export/GridExport.h"
#include "support/SharedHelpers.h"
bool exportRows(Connection& connection, const QString& table, const QList<ExportColumn>& columns,
                const QList<QVariantList>& rows, QWidget* parent)
{
    QStringList definitions;
    QStringList fields;
    QStringList places;
    for (const ExportColumn& column : columns) {
        // Number columns become DOUBLE, and all others TEXT(255).
        definitions << column.field + (column.number ? QStringLiteral(" DOUBLE") : QStringLiteral(" TEXT(255)"));
        fields << column.field;
        // Numbered placeholders: three columns give ?1, ?2, ?3.
        places << QStringLiteral("?%1").arg(places.size() + 1);
    }
    connection.execute(Schema::temporaryTableStatement(
        QStringLiteral("CREATE TABLE %1 (%2)").arg(table, definitions.join(QStringLiteral(", "))),
        connection.dialect()));
    {
        Transaction transaction(connection);
        // Emptied first so that rows from an earlier call do not appear in this export.
        connection.execute(QStringLiteral("DELETE FROM ") + table);
        const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(table, fields.join(QStringLiteral(", ")), places.join(QStringLiteral(", ")));
        for (const QVariantList& row : rows) {
            QVariantList values;
            for (int i = 0; i < columns.size(); ++i) {
                // QList::value gives an invalid QVariant past a row's end, so short rows fill with
                // nulls and extra values are ignored.
                const QVariant value = row.value(i);
                values << (value.isValid() ? value : QVariant());
            }
            connection.run(insert, values);
        }
        transaction.commit();
    }
    Dataset lines(connection, table);
    lines.setSql(QStringLiteral("select %1 from %2").arg(fields.join(QStringLiteral(", ")), table));
    lines.open();
    DataSource source(&lines);
    DataGrid grid(parent);
    grid.hide();
    grid.setDataSource(&source);
    for (const ExportColumn& column : columns)
        grid.addColumn(column.name, column.caption, column.field, column.kind);
    // The grid stays hidden; only its columns and data source feed the export.
    const bool exported = SharedHelpers::get<GridExport>().exportGrid(grid);
    // The dataset is closed before its table is emptied.
    lines.close();
    connection.execute(QStringLiteral("DELETE FROM ") + table);
    return exported;
}
