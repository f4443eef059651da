/*
 * Writes text to a stdio stream as UTF-8 bytes, adding nothing.
 */
#include "ToolOutput.h"

#include <QByteArray>

void print(FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, bytes.size(), stream);
}
