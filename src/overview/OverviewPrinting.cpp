/*
 * Keeps the printer choice behind one function object held in a function-local static, so a test
 * can answer in place of the print dialog. printWidget then paints a widget onto a single page.
 */
#include "overview/OverviewPrinting.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QWidget>
#include <algorithm>

namespace OverviewPrinting {

namespace {

Chooser& chooser()
{
    static Chooser current;
    return current;
}

} // namespace

void setChooser(Chooser replacement)
{
    chooser() = std::move(replacement);
}

bool choosePrinter(QPrinter& printer, QWidget* parent)
{
    if (chooser())
        return chooser()(printer, parent);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("打印"));
    return dialog.exec() == QDialog::Accepted;
}

bool printWidget(QPrinter& printer, QWidget* page)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QRectF area = printer.pageLayout().paintRectPixels(printer.resolution());
    const QSize size = page->size();
    // The smaller ratio fits the whole widget. On a 2000×2000 area, a 500×1000 widget scales by 2
    // and shifts right by (2000−1000)/2 = 500.
    const double scale = std::min(area.width() / size.width(), area.height() / size.height());
    painter.translate((area.width() - size.width() * scale) / 2, 0);
    painter.scale(scale, scale);
    // With only DrawChildren, the widget's own window background is not filled.
    page->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    return painter.end();
}

} // namespace OverviewPrinting
