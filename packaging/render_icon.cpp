// Renders the program's SVG icon into PNG files of the given square sizes, for the icon theme
// of the package: render_icon <icon.svg> <output folder> <size>...  writes <folder>/<size>.png.
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

// Loads the SVG once and makes sure the output folder exists, then renders each size argument in
// turn onto a transparent square image and saves it. It stops at the first bad size (exit 2) or
// failed read or write (exit 1), leaving the files already written.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 4) {
        std::fprintf(stderr, "usage: render_icon <icon.svg> <output folder> <size>...\n");
        return 2;
    }
    QSvgRenderer renderer(arguments[1]);
    if (!renderer.isValid()) {
        std::fprintf(stderr, "render_icon: cannot read %s\n", qPrintable(arguments[1]));
        return 1;
    }
    const QDir folder(arguments[2]);
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "render_icon: cannot make %s\n", qPrintable(arguments[2]));
        return 1;
    }
    for (const QString& text : arguments.mid(3)) {
        bool isNumber = false;
        const int size = text.toInt(&isNumber);
        // "48" passes, while "0", "-16" and "48px" end the run with exit 2.
        if (!isNumber || size <= 0) {
            std::fprintf(stderr, "render_icon: not a size: %s\n", qPrintable(text));
            return 2;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels, so it is cleared to keep the icon's background
        // transparent.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, size, size));
        // Painting is ended before the save so the image is complete when written.
        painter.end();
        const QString path = folder.filePath(QStringLiteral("%1.png").arg(size));
        if (!image.save(path, "PNG")) {
            std::fprintf(stderr, "render_icon: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
