/*
 * Paints the grid's two headers in a flat style: the row indicator down the left and the column
 * header along the top. Both draw a button face with lines at the right and bottom edges, and take
 * their text from the model's headerData. The column header also draws a sort triangle. It caches
 * its size hint until the section count, font or style changes.
 */
#include "controls/GridHeaders.h"

#include <QEvent>
#include <QPainter>

RowIndicator::RowIndicator(QWidget* parent) : QHeaderView(Qt::Vertical, parent)
{
    // Fixed, unclickable sections and a fixed 16-pixel width keep the indicator a narrow strip;
    // sizeHint reports the same width.
    setSectionResizeMode(QHeaderView::Fixed);
    setSectionsClickable(false);
    setDefaultAlignment(Qt::AlignCenter);
    setFixedWidth(16);
}

QSize RowIndicator::sizeHint() const
{
    return {16, defaultSectionSize()};
}

namespace {

// The frame of a header section: the face, and a line at its right and bottom edges.
void drawSectionFrame(QPainter* painter, const QRect& rect, const QPalette& colors)
{
    painter->fillRect(rect, colors.color(QPalette::Button));
    const QColor line = colors.color(QPalette::Mid);
    painter->fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), line);
    painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), line);
}

} // namespace

void RowIndicator::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    drawSectionFrame(painter, rect, palette());
    // Without a model, or for a row with no header text, only the frame is painted.
    const QString mark = model() ? model()->headerData(logicalIndex, Qt::Vertical).toString() : QString();
    if (mark.isEmpty())
        return;
    painter->setPen(palette().color(QPalette::ButtonText));
    m_marks.draw(painter, rect, Qt::AlignHCenter, m_marks.line(mark, font()));
}

GridHeader::GridHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    connect(this, &QHeaderView::sectionCountChanged, this, &GridHeader::remeasure);
}

QSize GridHeader::sizeHint() const
{
    // An invalid size marks the cache as stale; the base class's hint is measured again only then.
    if (!m_hint.isValid())
        m_hint = QHeaderView::sizeHint();
    return m_hint;
}

// For example, a caption 40 pixels wide needs 60 pixels; an empty caption needs none.
int GridHeader::widthFor(const QString& caption, const QFontMetrics& metrics)
{
    // The caption's area leaves 4 pixels at the left and 14 at the right for the sort mark.
    return caption.isEmpty() ? 0 : metrics.horizontalAdvance(caption) + 4 + 14 + 2;
}

void GridHeader::remeasure()
{
    // Clearing the hint alone is not enough: updateGeometry makes the layout ask for the size
    // again.
    m_hint = QSize();
    updateGeometry();
}

void GridHeader::changeEvent(QEvent* event)
{
    // A new font or style changes the caption heights, so the cached hint is dropped before the
    // base class handles the event.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        m_hint = QSize();
    QHeaderView::changeEvent(event);
}

void GridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    drawSectionFrame(painter, rect, palette());
    const bool sorted = isSortIndicatorShown() && sortIndicatorSection() == logicalIndex;
    // The 14 pixels at the right are kept free only in the section that carries the sort mark.
    const QRect area = rect.adjusted(4, 0, sorted ? -14 : -4, -1);
    const QString caption = model() ? model()->headerData(logicalIndex, Qt::Horizontal).toString() : QString();
    if (!caption.isEmpty()) {
        const CellText::Line* line = &m_captions.line(caption, font());
        if (line->width > area.width())
            line = &m_captions.elided(caption, area.width(), font()); // fits: no clip needed
        painter->setPen(palette().color(QPalette::ButtonText));
        m_captions.draw(painter, area, Qt::AlignHCenter, *line);
    }
    if (sorted) {
        // A small triangle: point up for ascending, down for descending.
        const QPoint centre(rect.right() - 8, rect.center().y());
        const bool up = sortIndicatorOrder() == Qt::AscendingOrder;
        // The triangle is 8 pixels wide and 4 high. Ascending puts the base 2 below centre and the
        // tip 2 above; descending flips both.
        const QPoint mark[3] = {centre + QPoint(-4, up ? 2 : -2), centre + QPoint(4, up ? 2 : -2),
                                centre + QPoint(0, up ? -2 : 2)};
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(Qt::NoPen);
        painter->setBrush(palette().color(QPalette::ButtonText));
        painter->drawPolygon(mark, 3);
        painter->restore();
    }
}
