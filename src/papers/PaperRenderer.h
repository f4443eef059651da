#pragma once

#include "papers/Paper.h"

#include <QFont>
#include <QList>
#include <QPageLayout>
#include <QString>

class QPagedPaintDevice;
class QPaintDevice;

namespace Papers {

// Puts the device on A4 with the papers' margins, portrait unless asked. Call before painting begins.
void setUpPage(QPagedPaintDevice& device, QPageLayout::Orientation orientation = QPageLayout::Portrait);
// Tables are printed across the page: landscape when any of the papers holds one.
QPageLayout::Orientation orientationOf(const QList<Paper>& papers);

// Paints the papers on the device, one page each, in black and white with a Chinese font that
// the device embeds. The device is set up with setUpPage() first.
bool paintPapers(QPagedPaintDevice& device, const QList<Paper>& papers);

// Writes the papers to a PDF file; false with the reason in `error` when it cannot be written.
bool writePdf(const QString& path, const QList<Paper>& papers, QString* error = nullptr);

// The font a table's cell is printed in: the font given, set smaller (down to 4 points) until the
// text fits the width (device pixels on that device), so that an amount never loses its digits.
QFont fittedFont(const QString& text, QFont font, qreal width, QPaintDevice* device);

} // namespace Papers
