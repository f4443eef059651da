/*
 * Sets up a table view that uses the program's own header, row indicator, delegate, style and
 * scroll bars, and paints the cell borders itself. paintEvent first clears the model's cached row
 * style. It then lets QTableView paint the cells and draws one-pixel borders over the exposed
 * area, limited to the existing rows and shown columns. While the dataset's record is being
 * edited, mouse presses and cursor keys are swallowed so the current row cannot change. Ctrl+End
 * first has the model fetch through its last row.
 */
#include "controls/GridView.h"

#include "controls/DatasetModel.h"
#include "controls/GridDelegate.h"
#include "controls/GridScrollBar.h"
#include "data/dataset/Dataset.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QProxyStyle>

namespace {

// The style of a grid's table. Cells paint their own background, so the style's panel under
// each cell (drawn by the table before the cell, with colours worked out afresh each time) is
// left out.
class GridStyle : public QProxyStyle {
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        // Skipping this primitive leaves the whole cell area to the delegate, which fills the
        // background; otherwise the panel would be painted and then painted over.
        if (element == PE_PanelItemViewRow)
            return;
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
};

} // namespace

GridView::GridView(QWidget* parent) : QTableView(parent)
{
    setHorizontalHeader(new GridHeader(this));
    setVerticalHeader(new RowIndicator(this));
    setItemDelegate(new GridDelegate(this));
    // QWidget::setStyle does not take ownership, so the style is parented to the view and is
    // deleted with it.
    auto* style = new GridStyle;
    style->setParent(this);
    setStyle(style);
    setVerticalScrollBar(new GridScrollBar(Qt::Vertical, this));
    setHorizontalScrollBar(new GridScrollBar(Qt::Horizontal, this));
    // The delegate draws the cell borders itself: one-pixel fills cost far less than the
    // table's stroked grid lines.
    setShowGrid(false);
}

void GridView::setDatasetModel(DatasetModel* model)
{
    // The model is kept in its own type so the view can reach the dataset, the row style and
    // fetching without casting model().
    m_model = model;
    setModel(model);
}

GridHeader* GridView::columnHeader() const
{
    return static_cast<GridHeader*>(horizontalHeader());
}

bool GridView::recordLocked() const
{
    // No model or no dataset counts as not locked.
    const Dataset* rows = m_model ? m_model->dataset() : nullptr;
    return rows && rows->isEditing();
}

void GridView::paintEvent(QPaintEvent* event)
{
    if (m_model)
        m_model->forgetRowStyle(); // styles are asked afresh on every paint
    QTableView::paintEvent(event);
    // With no rows or no shown columns there is nothing to border, and drawCellBorders relies on
    // at least one row existing.
    if (!m_model || m_model->rowCount() == 0 || horizontalHeader()->count() == 0)
        return;
    QPainter painter(viewport());
    // The exposed area is intersected with the viewport so that no line is drawn outside it.
    drawCellBorders(painter, event->rect() & viewport()->rect());
}

void GridView::drawCellBorders(QPainter& painter, const QRect& area)
{
    const QHeaderView* columns = horizontalHeader();
    const QHeaderView* rows = verticalHeader();
    const int rowCount = m_model->rowCount();
    // visualIndexAt returns -1 when the point lies below the last row, and the last row then ends
    // the range. Example: with 5 rows of 20 px and an area bottom of 300, it returns -1, so
    // lastRow is 4.
    const int lastRow = rows->visualIndexAt(area.bottom()) < 0 ? rowCount - 1 : rows->visualIndexAt(area.bottom());
    // A top with no row under it (-1) is clamped to row 0.
    const int firstRow = std::max(0, rows->visualIndexAt(area.top()));
    const int lastLogical = rows->logicalIndex(lastRow);
    // Vertical lines stop at the last row's bottom edge, not the area's, so no borders appear in
    // the empty space below the rows.
    const int bottom =
        std::min(area.bottom(), rows->sectionViewportPosition(lastLogical) + rows->sectionSize(lastLogical) - 1);
    // right becomes the rightmost pixel of any shown column. It is searched over all columns
    // because visual order may differ from logical order, and it stays -1 when every column is
    // hidden.
    int right = -1;
    for (int visual = 0; visual < columns->count(); ++visual) {
        const int logical = columns->logicalIndex(visual);
        if (!columns->isSectionHidden(logical))
            right = std::max(right, columns->sectionViewportPosition(logical) + columns->sectionSize(logical) - 1);
    }
    right = std::min(right, area.right());
    // Nothing is drawn when the columns end left of the area or the rows end above it, for example
    // for an exposed strip right of the last column.
    if (right < area.left() || bottom < area.top())
        return;

    const QColor line = palette().color(QPalette::Midlight).darker(115);
    for (int visual = 0; visual < columns->count(); ++visual) {
        const int logical = columns->logicalIndex(visual);
        if (columns->isSectionHidden(logical))
            continue;
        // Each border is the last pixel column of its own section, so it lies inside that cell.
        const int x = columns->sectionViewportPosition(logical) + columns->sectionSize(logical) - 1;
        if (x >= area.left() && x <= right)
            painter.fillRect(QRect(x, area.top(), 1, bottom - area.top() + 1), line);
    }
    // Horizontal lines are drawn only for the rows touching the area, each at its section's last
    // pixel row and reaching to the right edge found above.
    for (int visual = firstRow; visual <= lastRow; ++visual) {
        const int logical = rows->logicalIndex(visual);
        const int y = rows->sectionViewportPosition(logical) + rows->sectionSize(logical) - 1;
        if (y >= area.top() && y <= bottom)
            painter.fillRect(QRect(area.left(), y, right - area.left() + 1, 1), line);
    }
}

void GridView::mousePressEvent(QMouseEvent* event)
{
    // During an edit a click only takes the focus; passing it on would let QTableView move the
    // current index away from the record being edited.
    if (recordLocked()) {
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void GridView::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    viewport()->update();
}

void GridView::focusOutEvent(QFocusEvent* event)
{
    QTableView::focusOutEvent(event);
    viewport()->update();
}

QModelIndex GridView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    // Returning the current index turns every key move into a no-op while the record is being
    // edited.
    if (recordLocked())
        return currentIndex();
    // Ctrl+End first has the model ensure rows are fetched up to index totalRows() - 1, so the
    // base class's move to the end reaches the last of all rows, not just the ones loaded so far.
    if (m_model && (cursorAction == MoveEnd && (modifiers & Qt::ControlModifier)))
        m_model->ensureFetched(m_model->totalRows() - 1);
    return QTableView::moveCursor(cursorAction, modifiers);
}
