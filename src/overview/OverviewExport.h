#pragma once

#include "overview/OverviewFigures.h"

#include <QVariant>
#include <array>

class Connection;
class QWidget;

// One line of the exported overview: what it belongs to, what it is, its figure (none for a
// line that only names something, such as the day).
struct OverviewRow {
    QString section;
    QString item;
    QVariant value;
};

// Every figure and every series of the overview as lines, in the order the window shows them;
// the custom charges under their captions.
QList<OverviewRow> overviewRows(const OverviewFigures& figures, const std::array<QString, 4>& chargeCaptions);

// Writes the lines through the grid export (the workbook every export overwrites, opened in the
// spreadsheet program). The lines are put in a temporary table of the connection, which lies
// outside the database file.
bool exportOverview(Connection& connection, const QList<OverviewRow>& rows, QWidget* parent);
