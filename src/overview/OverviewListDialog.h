#pragma once

#include "overview/OverviewFigures.h"

#include <QDialog>

class Connection;
class QLabel;
class QTableView;

// A read-only list behind one figure of the overview: the rows of its statement under its
// column captions, with the number of rows.
class OverviewListDialog : public QDialog {
    Q_OBJECT
public:
    // Throws DatabaseError when the statement fails.
    OverviewListDialog(Connection& connection, const OverviewList& list, QWidget* parent = nullptr);

    int rowCount() const;

private:
    QTableView* rowsGrid;
    QLabel* rowCountLabel;
};
