#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// What poppler's tools read back from a PDF file: its text (pages separated by form feeds) and
// its font list. Empty when the tool failed.
inline QString popplerOutput(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

inline QString pdfText(const QString& path)
{
    return popplerOutput(QStringLiteral("pdftotext"),
                         {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
}

inline QString pdfFonts(const QString& path)
{
    return popplerOutput(QStringLiteral("pdffonts"), {path});
}
