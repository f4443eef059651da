/*
 * A white-filled widget that paints one SVG from the resources stretched over its whole area.
 */
#include "app/HomePage.h"

#include <QPainter>
#include <QSvgRenderer>

HomePage::HomePage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("HomePage"));
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    setPalette(colours);
}

void HomePage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Static, so the SVG is parsed once on the first paint and shared by every HomePage.
    static QSvgRenderer picture(QStringLiteral(":/pictures/home.svg"));
    // IgnoreAspectRatio makes the picture fill the rectangle exactly, even if that distorts it.
    picture.setAspectRatioMode(Qt::IgnoreAspectRatio);
    picture.render(&painter, rect());
}
