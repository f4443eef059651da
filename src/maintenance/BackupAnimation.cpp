/*
 * Draws the picture shown while a backup runs: a blue drum at the left, a folder at the right, and
 * three sheets arcing from one to the other. A 60 ms timer moves the frame counter on and
 * repaints. play starts the timer. stop halts it and goes back to frame 0. Painting reads only the
 * frame and the widget's size.
 */
#include "maintenance/BackupAnimation.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kFrames = 38; // one trip of a sheet
}

BackupAnimation::BackupAnimation(QWidget* parent) : QWidget(parent)
{
    m_timer.setInterval(60);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // The frame wraps at kFrames, so it stays in 0..37 and one trip of a sheet takes 38 ticks,
        // about 2.3 s at 60 ms.
        m_frame = (m_frame + 1) % kFrames;
        update();
    });
}

void BackupAnimation::play()
{
    m_timer.start();
}

void BackupAnimation::stop()
{
    m_timer.stop();
    // Going back to frame 0 and repainting makes the idle picture the same after every run, not
    // wherever the run stopped.
    m_frame = 0;
    update();
}

void BackupAnimation::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), palette().window());
    const qreal h = height();
    const qreal w = width();

    // The database: a drum at the left.
    const QRectF drum(8, h * 0.22, 44, h * 0.6);
    const qreal lid = 10;
    QPainterPath body;
    body.moveTo(drum.left(), drum.top() + lid / 2);
    body.lineTo(drum.left(), drum.bottom() - lid / 2);
    // The arc starts at 180° and sweeps 180° more, which draws the lower half of the ellipse and
    // gives the drum its rounded bottom. The lighter full ellipse drawn next covers the top.
    body.arcTo(QRectF(drum.left(), drum.bottom() - lid, drum.width(), lid), 180, 180);
    body.lineTo(drum.right(), drum.top() + lid / 2);
    painter.setPen(QPen(QColor(40, 80, 140), 1.5));
    painter.setBrush(QColor(110, 160, 220));
    painter.drawPath(body);
    painter.setBrush(QColor(170, 205, 240));
    painter.drawEllipse(QRectF(drum.left(), drum.top(), drum.width(), lid));

    // The backup: a folder at the right.
    const QRectF folder(w - 64, h * 0.3, 56, h * 0.5);
    painter.setPen(QPen(QColor(150, 110, 20), 1.5));
    painter.setBrush(QColor(240, 200, 90));
    painter.drawRoundedRect(QRectF(folder.left(), folder.top() - 7, folder.width() * 0.45, 10), 2, 2);
    painter.drawRoundedRect(folder, 3, 3);

    // Sheets on their way, one every few frames, rising in an arc.
    const qreal from = drum.right() + 4;
    const qreal to = folder.left() - 18;
    for (int sheet = 0; sheet < 3; ++sheet) {
        // Each sheet is a third of a trip ahead of the one before, so the three stay evenly
        // spaced. t is the fraction of the trip in [0, 1). At frame 30: 30/38 ≈ 0.79,
        // (30+12.67)/38 ≈ 1.12 → 0.12, and (30+25.33)/38 ≈ 1.46 → 0.46.
        const qreal t = std::fmod((m_frame + sheet * (kFrames / 3.0)) / kFrames, 1.0);
        const qreal x = from + (to - from) * t;
        // sin(t·π) is 0 at both ends and 1 halfway. A sheet starts and lands at 45% of the height
        // and peaks 28% higher, at 17%.
        const qreal y = h * 0.45 - std::sin(t * 3.14159) * h * 0.28;
        painter.setPen(QPen(QColor(90, 90, 90), 1));
        painter.setBrush(Qt::white);
        painter.drawRect(QRectF(x, y, 14, 18));
        painter.drawLine(QPointF(x + 3, y + 5), QPointF(x + 11, y + 5));
        painter.drawLine(QPointF(x + 3, y + 9), QPointF(x + 11, y + 9));
        painter.drawLine(QPointF(x + 3, y + 13), QPointF(x + 9, y + 13));
    }
}
