// Makes the user manual's HTML pages: every Markdown page of the source folder becomes an HTML
// page in the output folder, its pictures copied into pictures/ beside them and its links to
// other pages pointing at their HTML files, with the stylesheet manual.css. Any reference to a
// page or picture that is not there stops the build.
//     qitang-manual SOURCE-FOLDER OUTPUT-FOLDER
#include "manualtool/ManualHtml.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QUrl>
#include <cstdio>

namespace {

int failed(const QString& message)
{
    std::fprintf(stderr, "qitang-manual: %s\n", qPrintable(message));
    return 1;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

bool replaceCopy(const QString& source, const QString& target)
{
    QFile::remove(target);
    return QFile::copy(source, target);
}

} // namespace

int main(int argc, char* argv[])
{
    // Laying out text needs a platform; the build has no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3)
        return failed(QStringLiteral("usage: qitang-manual SOURCE-FOLDER OUTPUT-FOLDER"));
    const QDir source(arguments[1]);
    const QDir output(arguments[2]);
    const QStringList pages = source.entryList({QStringLiteral("*.md")}, QDir::Files, QDir::Name);
    if (!pages.contains(QStringLiteral("index.md")))
        return failed(QStringLiteral("no index.md in %1").arg(source.path()));
    if (!QDir().mkpath(output.filePath(QStringLiteral("pictures"))))
        return failed(QStringLiteral("cannot make %1").arg(output.path()));

    ManualHtml::References references;
    references.picture = [&](const QString& path) -> QString {
        const QFileInfo picture(source.filePath(QUrl(path).path()));
        if (QUrl(path).isRelative() == false || !picture.isFile())
            return {};
        const QString target = QStringLiteral("pictures/") + picture.fileName();
        return replaceCopy(picture.filePath(), output.filePath(target)) ? target : QString();
    };
    references.link = [&](const QString& href) -> QString {
        const QUrl url(href);
        if (!url.isRelative())
            return href; // a web address stays as it is
        if (!url.path().endsWith(QStringLiteral(".md")) || !pages.contains(url.path()))
            return {};
        QString target = url.path().chopped(3) + QStringLiteral(".html");
        if (url.hasFragment())
            target += QLatin1Char('#') + url.fragment();
        return target;
    };
    references.pictureSize = [&](const QString& target) { return QImageReader(output.filePath(target)).size(); };

    for (const QString& name : pages) {
        QFile file(source.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            return failed(QStringLiteral("cannot read %1").arg(file.fileName()));
        ManualHtml::Page page;
        QString error;
        const bool isIndex = name == QStringLiteral("index.md");
        if (!ManualHtml::toPage(QString::fromUtf8(file.readAll()), isIndex, references, page, error))
            return failed(QStringLiteral("%1: %2").arg(name, error));
        const QString target = output.filePath(name.chopped(3) + QStringLiteral(".html"));
        if (!writeFile(target, page.html.toUtf8()))
            return failed(QStringLiteral("cannot write %1").arg(target));
    }
    if (!replaceCopy(source.filePath(QStringLiteral("manual.css")), output.filePath(QStringLiteral("manual.css"))))
        return failed(QStringLiteral("cannot copy manual.css"));
    return 0;
}
