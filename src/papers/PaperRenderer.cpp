/*
 * Paints papers onto A4 pages in millimetre units and writes them to PDF files. paintPapers opens
 * a QPainter on a device that setUpPage has already laid out, and works out the paintable width
 * and height in millimetres from the device's logical DPI. For each paper it takes one of two
 * paths. A form runs heading, particulars, amounts, notes and signatures in turn, each returning
 * the y where the next part starts. A table paper splits its rows over as many pages as they need.
 * PagePainter turns millimetres into device dots and applies the padding, pen and brush. writePdf
 * paints into a memory buffer, rewrites the buffer's text layer, and only then saves the file.
 */
#include "papers/PaperRenderer.h"

#include "papers/PdfTextLayer.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <algorithm>

namespace Papers {

namespace {

// Sizes in millimetres on the page's paintable area (A4 within the margins: 174 × 267).
constexpr qreal kMarginSide = 18;
// In landscape, which any table paper brings, the same margins leave a paintable area of 261 ×
// 180.
constexpr qreal kMarginTop = 15;
constexpr qreal kMarginBottom = 15;
// The label column of particulars and notes; in portrait each half-row of particulars then keeps
// 87 − 26 = 61 for its value.
constexpr qreal kLabelWidth = 26;
constexpr qreal kFieldRow = 9;
constexpr qreal kAmountRow = 8.5;
constexpr qreal kItemWidth = 38;
constexpr qreal kAmountWidth = 38;
constexpr qreal kPadding = 2;

const QColor kShade(232, 232, 232); // captions: a light grey that prints as such in black and white

// Qt takes the first installed family in the list, so the order sets which CJK font is used.
QFont paperFont(qreal points, bool bold = false)
{
    QFont font;
    font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Serif CJK SC"),
                      QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("Droid Sans Fallback")});
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

// Paints in millimetres on one page; fonts keep their point sizes.
class PagePainter {
public:
    // dotsPerMm scales every millimetre value to device dots; width is the paintable width in
    // millimetres that the paint functions lay columns against.
    PagePainter(QPainter& painter, qreal dotsPerMm, qreal width) : m_p(painter), m_mm(dotsPerMm), m_width(width) {}

    qreal width() const { return m_width; }

    QRectF rect(qreal x, qreal y, qreal w, qreal h) const { return {x * m_mm, y * m_mm, w * m_mm, h * m_mm}; }

    // Text is inset by kPadding on the left and right only, so it never touches a cell's border;
    // the vertical position comes from the flags.
    void text(qreal x, qreal y, qreal w, qreal h, const QString& text, const QFont& font, int flags)
    {
        m_p.setFont(font);
        m_p.setPen(Qt::black);
        m_p.drawText(rect(x + kPadding, y, w - 2 * kPadding, h), flags, text);
    }

    // A table's cell: a text wider than its column is set smaller until it fits, so that an
    // amount is never printed without its first digits.
    void fittedText(qreal x, qreal y, qreal w, qreal h, const QString& text, const QFont& font, int flags)
    {
        // The width is passed in device dots because fittedFont measures with the device's font
        // metrics.
        this->text(x, y, w, h, text, fittedFont(text, font, (w - 2 * kPadding) * m_mm, m_p.device()), flags);
    }

    void cell(qreal x, qreal y, qreal w, qreal h, bool shaded = false)
    {
        QPen pen(Qt::black);
        pen.setWidthF(0.25 * m_mm);
        m_p.setPen(pen);
        // An unshaded cell resets the brush, so a shade set by an earlier cell does not fill this
        // one.
        m_p.setBrush(shaded ? QBrush(kShade) : QBrush(Qt::NoBrush));
        m_p.drawRect(rect(x, y, w, h));
    }

    // The height in millimetres that the text takes when wrapped to the width.
    qreal textHeight(qreal w, const QString& text, const QFont& font, int flags)
    {
        m_p.setFont(font);
        // The 1 mm tall rectangle only fixes the wrap width: boundingRect grows to the wrapped
        // text's height, which is then turned back into millimetres.
        return m_p.boundingRect(rect(0, 0, w - 2 * kPadding, 1), flags, text).height() / m_mm;
    }

    void line(qreal x1, qreal y1, qreal x2, qreal y2)
    {
        QPen pen(Qt::black);
        pen.setWidthF(0.25 * m_mm);
        m_p.setPen(pen);
        m_p.drawLine(QPointF(x1 * m_mm, y1 * m_mm), QPointF(x2 * m_mm, y2 * m_mm));
    }

private:
    QPainter& m_p;
    qreal m_mm;
    qreal m_width;
};

constexpr int kLeftMiddle = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;
constexpr int kRightMiddle = Qt::AlignRight | Qt::AlignVCenter;
constexpr int kCentre = Qt::AlignCenter;

// Layout: heading 0–7, title 7–19, a 60 mm rule centred at 19, then one row at 21–27 with the
// number on the left and the print date on the right. Returns 28, which tableRowsOnPage also
// assumes for a table's first page.
qreal paintHeading(PagePainter& page, const Paper& paper)
{
    const qreal w = page.width();
    page.text(0, 0, w, 7, paper.heading, paperFont(12), kCentre);
    page.text(0, 7, w, 12, paper.title, paperFont(20, true), kCentre);
    page.line(w / 2 - 30, 19, w / 2 + 30, 19);
    if (!paper.number.isEmpty())
        page.text(0, 21, w, 6, paper.numberLabel + QStringLiteral("：") + paper.number, paperFont(9.5), kLeftMiddle);
    page.text(0, 21, w, 6, QStringLiteral("打印日期：") + paper.printedOn, paperFont(9.5), kRightMiddle);
    return 28;
}

// Two label-and-value pairs to a row.
qreal paintParticulars(PagePainter& page, const Paper& paper, qreal y)
{
    // Example in portrait: five fields fill rows at y, y+9 and y+18, the fifth alone on the left,
    // and the function returns y+27.
    const qreal valueWidth = page.width() / 2 - kLabelWidth;
    const QFont label = paperFont(10);
    const QFont value = paperFont(10.5);
    for (int i = 0; i < paper.particulars.size(); ++i) {
        const qreal x = (i % 2) * page.width() / 2;
        const PaperField& field = paper.particulars[i];
        page.cell(x, y, kLabelWidth, kFieldRow, true);
        page.text(x, y, kLabelWidth, kFieldRow, field.label, label, kCentre);
        page.cell(x + kLabelWidth, y, valueWidth, kFieldRow);
        page.text(x + kLabelWidth, y, valueWidth, kFieldRow, field.value, value, kLeftMiddle);
        // y advances after each right-hand field and after the last field, so an odd count still
        // closes its row.
        if (i % 2 == 1 || i + 1 == paper.particulars.size())
            y += kFieldRow;
    }
    return y;
}

qreal paintAmounts(PagePainter& page, const Paper& paper, qreal y)
{
    // In portrait the working column is 174 − 38 − 38 = 98 wide and the amount column starts at
    // 136.
    const qreal workingWidth = page.width() - kItemWidth - kAmountWidth;
    const qreal amountX = kItemWidth + workingWidth;
    const QFont header = paperFont(10, true);
    const QFont body = paperFont(10.5);
    page.cell(0, y, kItemWidth, kAmountRow, true);
    page.cell(kItemWidth, y, workingWidth, kAmountRow, true);
    page.cell(amountX, y, kAmountWidth, kAmountRow, true);
    page.text(0, y, kItemWidth, kAmountRow, QStringLiteral("项目"), header, kCentre);
    page.text(kItemWidth, y, workingWidth, kAmountRow, paper.workingHeader, header, kCentre);
    page.text(amountX, y, kAmountWidth, kAmountRow, paper.amountHeader, header, kCentre);
    y += kAmountRow;
    for (const AmountLine& line : paper.amounts) {
        page.cell(0, y, kItemWidth, kAmountRow);
        page.cell(kItemWidth, y, workingWidth, kAmountRow);
        page.cell(amountX, y, kAmountWidth, kAmountRow);
        page.text(0, y, kItemWidth, kAmountRow, line.item, body, kLeftMiddle);
        page.text(kItemWidth, y, workingWidth, kAmountRow, line.working, paperFont(10), kLeftMiddle);
        page.text(amountX, y, kAmountWidth, kAmountRow, line.amount, body, kRightMiddle);
        y += kAmountRow;
    }
    // The total row is 2 mm taller than the others and shades only its label cell.
    if (paper.total) {
        const qreal h = kAmountRow + 2;
        page.cell(0, y, kItemWidth, h, true);
        page.cell(kItemWidth, y, workingWidth, h);
        page.cell(amountX, y, kAmountWidth, h);
        page.text(0, y, kItemWidth, h, paper.total->label, paperFont(10.5, true), kLeftMiddle);
        page.text(kItemWidth, y, workingWidth, h, QStringLiteral("大写：") + paper.total->capital, paperFont(11, true),
                  kLeftMiddle);
        page.text(amountX, y, kAmountWidth, h, paper.total->figures, paperFont(12, true), kRightMiddle);
        y += h;
    }
    if (!paper.footnote.isEmpty()) {
        page.text(0, y + 1, page.width(), 6, paper.footnote, paperFont(9), kLeftMiddle);
        y += 7;
    }
    return y;
}

qreal paintNotes(PagePainter& page, const Paper& paper, qreal y)
{
    // Each note box is at least 22 tall, or 28 when there are several, and grows to its text's
    // height plus 3.
    const qreal least = paper.notes.size() > 1 ? 28 : 22;
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
    for (const PaperField& note : paper.notes) {
        // A long note takes the room it needs: nothing written is cut off.
        const qreal height =
            std::max(least, page.textHeight(page.width() - kLabelWidth - 2, note.value, paperFont(10), flags) + 3);
        y += 4;
        page.cell(0, y, page.width(), height);
        page.cell(0, y, kLabelWidth, height, true);
        page.text(0, y, kLabelWidth, height, note.label, paperFont(10), kCentre | Qt::TextWordWrap);
        // The value is inset 1 mm past the label and 1 mm from the right, hence the width minus 2,
        // the same width textHeight measured.
        page.text(kLabelWidth + 1, y + 1, page.width() - kLabelWidth - 2, height - 2, note.value, paperFont(10), flags);
        y += height;
    }
    return y;
}

void paintSignatures(PagePainter& page, const Paper& paper, qreal y)
{
    // The operator line sits 10 below the last part; the signature pairs start 16 further down.
    y += 10;
    const QFont font = paperFont(10.5);
    page.text(0, y, page.width(), 7, QStringLiteral("经办人：") + paper.operatorName, font, kLeftMiddle);
    y += 16;
    const qreal half = page.width() / 2;
    for (int i = 0; i < paper.signatures.size(); ++i) {
        const qreal x = (i % 2) * half;
        // Signatures fill two columns, with 18 per pair of rows. In portrait the half width is 87,
        // so a left signature's rule runs from 30 to 79.
        const qreal row = y + (i / 2) * 18;
        page.text(x, row, 30, 7, paper.signatures[i] + QStringLiteral("："), font, kLeftMiddle);
        page.line(x + 30, row + 6.5, x + half - 8, row + 6.5);
        page.text(x, row + 9, 30, 7, QStringLiteral("日期："), font, kLeftMiddle);
        page.text(x + 30, row + 9, half - 38, 7, QStringLiteral("年　　月　　日"), font, kRightMiddle);
    }
}

// A table's rows: a fixed height each, so that the pages are known before painting.
constexpr qreal kTableRow = 6;
constexpr qreal kTableFoot = 8;

void paintTableRow(PagePainter& page, const PaperTable& table, qreal y, const QStringList& cells, bool bold,
                   bool shaded, bool captions = false)
{
    // widths are relative shares. Example: shares {1, 2, 1} on a 261 wide page give columns of
    // 65.25, 130.5 and 65.25. When the shares do not add up to more than zero, or a column has no
    // share, the column gets the page width divided by the number of captions.
    qreal shares = 0;
    for (const qreal share : table.widths)
        shares += share;
    const QFont font = paperFont(7.5, bold);
    qreal x = 0;
    // The captions set how many columns there are; a row with fewer cells leaves the rest empty.
    for (int i = 0; i < table.captions.size(); ++i) {
        const qreal w = shares > 0 && i < table.widths.size() ? page.width() * table.widths[i] / shares
                                                              : page.width() / table.captions.size();
        page.cell(x, y, w, kTableRow, shaded);
        const bool right = i < table.rightAligned.size() && table.rightAligned[i];
        // One line a cell, set smaller where it is too long for its column; captions are centred.
        const int flags = captions ? kCentre : (right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
        page.fittedText(x, y, w, kTableRow, i < cells.size() ? cells[i] : QString(), font, flags);
        x += w;
    }
}

// The rows that fit on the first page (below the heading and the captions) and on each later one.
int tableRowsOnPage(qreal pageHeight, bool first)
{
    // Example with a page height of 180: the first page has room for (180 − 8 − 6 − 28) / 6 = 23
    // rows, and each later page for (180 − 14) / 6 = 27 rows. Any page holds at least one row,
    // however short it is.
    const qreal room = pageHeight - kTableFoot - kTableRow - (first ? 28 : 0);
    return std::max(1, int(room / kTableRow));
}

int tablePageCount(qreal pageHeight, const PaperTable& table)
{
    const int first = tableRowsOnPage(pageHeight, true);
    const int later = tableRowsOnPage(pageHeight, false);
    const qsizetype rest = std::max<qsizetype>(0, table.rows.size() - first);
    // Rounds the rows left after the first page up to whole pages. Example with 23 and 27 rows a
    // page: 60 rows leave 37, giving 1 + 63 / 27 = 3 pages. No rows still give one page.
    return 1 + int((rest + later - 1) / later);
}

// The table's pages: the heading on the first, the captions on each, the operator and the
// page's number at the foot of each.
void paintTablePaper(QPagedPaintDevice& device, PagePainter& page, qreal pageHeight, const Paper& paper)
{
    const PaperTable& table = *paper.table;
    const int pages = tablePageCount(pageHeight, table);
    // at carries the next row across pages, so each page resumes where the last one stopped.
    qsizetype at = 0;
    for (int number = 1; number <= pages; ++number) {
        // The first page is the one the device is already on; every later page must be opened
        // first.
        if (number > 1)
            device.newPage();
        qreal y = 0;
        if (number == 1) {
            y = paintHeading(page, paper);
            if (!paper.subtitle.isEmpty())
                page.text(0, 21, page.width(), 6, paper.subtitle, paperFont(9.5), kLeftMiddle);
        }
        paintTableRow(page, table, y, table.captions, true, true, true);
        y += kTableRow;
        const qsizetype end = std::min(table.rows.size(), at + tableRowsOnPage(pageHeight, number == 1));
        for (; at < end; ++at, y += kTableRow)
            paintTableRow(page, table, y, table.rows[at].cells, table.rows[at].bold, table.rows[at].shaded);
        // The foot sits 2 below the top of the kTableFoot band that tableRowsOnPage keeps free.
        const qreal foot = pageHeight - kTableFoot + 2;
        page.text(0, foot, page.width() / 2, 6, QStringLiteral("经办人：") + paper.operatorName, paperFont(9),
                  kLeftMiddle);
        page.text(page.width() / 2, foot, page.width() / 2, 6,
                  QStringLiteral("第 %1 页，共 %2 页").arg(number).arg(pages), paperFont(9), kRightMiddle);
    }
}

void paintPaper(PagePainter& page, const Paper& paper)
{
    // The amounts table starts 5 below the particulars.
    qreal y = paintHeading(page, paper);
    y = paintParticulars(page, paper, y);
    y = paintAmounts(page, paper, y + 5);
    y = paintNotes(page, paper, y);
    paintSignatures(page, paper, y);
}

} // namespace

QFont fittedFont(const QString& text, QFont font, qreal width, QPaintDevice* device)
{
    constexpr qreal kSmallest = 4.0;
    // Shrinks in 0.5-point steps and stops at 4 points, even if the text is still too wide.
    // Example: 7.5 points goes to 7.0, then 6.5, and so on.
    while (font.pointSizeF() > kSmallest && QFontMetricsF(font, device).horizontalAdvance(text) > width)
        font.setPointSizeF(std::max(kSmallest, font.pointSizeF() - 0.5));
    return font;
}

QPageLayout::Orientation orientationOf(const QList<Paper>& papers)
{
    // The layout is set once for the whole device, so one table in a job turns every paper in it
    // landscape.
    const bool table = std::any_of(papers.begin(), papers.end(), [](const Paper& paper) { return paper.table; });
    return table ? QPageLayout::Landscape : QPageLayout::Portrait;
}

void setUpPage(QPagedPaintDevice& device, QPageLayout::Orientation orientation)
{
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), orientation,
                                     QMarginsF(kMarginSide, kMarginTop, kMarginSide, kMarginBottom),
                                     QPageLayout::Millimeter));
}

bool paintPapers(QPagedPaintDevice& device, const QList<Paper>& papers)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    painter.setRenderHint(QPainter::Antialiasing);
    // Width and height use each axis's own DPI; at the 600 DPI set by writePdf a millimetre is
    // about 23.62 dots.
    const qreal dotsPerMm = device.logicalDpiX() / 25.4;
    const qreal width = device.width() / dotsPerMm;
    const qreal height = device.height() / (device.logicalDpiY() / 25.4);
    bool first = true;
    for (const Paper& paper : papers) {
        // Each paper starts on a new page; a table paper opens its further pages itself.
        if (!first)
            device.newPage();
        first = false;
        PagePainter page(painter, dotsPerMm, width);
        if (paper.table)
            paintTablePaper(device, page, height, paper);
        else
            paintPaper(page, paper);
    }
    // Returns false when the painter could not begin on the device, and otherwise whatever
    // QPainter::end reports.
    return painter.end();
}

bool writePdf(const QString& path, const QList<Paper>& papers, QString* error)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The writer is scoped so that its destructor finishes the PDF in the buffer before
        // buffer.data() is read below.
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("栖棠居务"));
        // The document title is the first paper's title, or empty for an empty job.
        writer.setTitle(papers.isEmpty() ? QString() : papers.constFirst().title);
        writer.setResolution(600);
        setUpPage(writer, orientationOf(papers));
        paintPapers(writer, papers);
    }
    QSaveFile file(path);
    // QSaveFile replaces the target only on commit, so a failed write leaves any earlier file as
    // it was. The text layer is rewritten using the same 10-point paper font.
    if (file.open(QIODevice::WriteOnly) && file.write(withIdeographsInTextLayer(buffer.data(), paperFont(10))) >= 0 &&
        file.commit())
        return true;
    if (error)
        *error = QStringLiteral("无法写入文件 %1：%2")
                     .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()), file.errorString());
    return false;
}

} // namespace Papers
