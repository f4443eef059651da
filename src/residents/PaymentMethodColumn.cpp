/*
 * Adds the 付款方式 column to a grid, bound to field fkfs and 64 wide, and, when a dataset is given, a
 * row-value function that reads fkfs from that dataset and passes it through PaymentMethods::shown
 * before it is shown or exported.
 */
#include "residents/PaymentMethodColumn.h"

#include "controls/DataGrid.h"
#include "data/dataset/Dataset.h"
#include "data/engine/ValueConversion.h"
#include "support/PaymentMethods.h"

#include <memory>

GridColumn& addPaymentMethodColumn(DataGrid& grid, Dataset* rows)
{
    GridColumn& column =
        grid.addColumn(QStringLiteral("paymentMethodColumn"), QStringLiteral("付款方式"), QStringLiteral("fkfs"))
            .setWidth(64);
    // With no dataset the column keeps only its field binding and no row-value function is set.
    if (!rows)
        return column;
    // The field's place, found again only when the rows are opened again: an export asks every row.
    struct Place {
        // The dataset's columnsVersion seen when the index was last looked up; a different value
        // means the fields may have moved.
        quint64 columnsVersion = 0;
        int index = -1;
    };
    // Place is held by a shared_ptr so every copy of the lambda shares one cache.
    column.setRowValue([rows, place = std::make_shared<Place>()](int row) {
        // The field is looked up by name only when no index is cached yet or the dataset's columns
        // changed; otherwise each row reuses the cached index.
        if (place->index < 0 || place->columnsVersion != rows->columnsVersion()) {
            place->index = rows->fieldIndex(QStringLiteral("fkfs"));
            place->columnsVersion = rows->columnsVersion();
        }
        // A dataset without fkfs gives an empty value for every row.
        if (place->index < 0)
            return QVariant();
        return QVariant(PaymentMethods::shown(ValueConversion::toText(rows->valueAt(row, place->index))));
    });
    return column;
}
