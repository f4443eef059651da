#pragma once

#include "controls/GridColumn.h"

#include <QList>
#include <QString>
#include <QVariant>

class Connection;
class QWidget;

// One column of rows worked out by the program: the grid column's name and caption, the field
// it is kept in, how it is shown, and whether it holds numbers (else texts).
struct ExportColumn {
    QString name;
    QString caption;
    QString field;
    GridColumn::Kind kind = GridColumn::Kind::Plain;
    bool number = false;
};

// Writes rows that live in no table of the database through the grid export (the workbook
// every export overwrites, opened in the spreadsheet program), as a list window's grid is
// exported. The rows are put in the connection's temporary table `table`, which lies outside
// the database file and is emptied afterwards; each row holds a value per column, an invalid
// one for an empty cell. False when nothing was exported (the user has been told why).
bool exportRows(Connection& connection, const QString& table, const QList<ExportColumn>& columns,
                const QList<QVariantList>& rows, QWidget* parent);
