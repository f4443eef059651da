/*
 * Builds statement text by wrapping a value or name in quotes and doubling that quote inside, so
 * O'Neil becomes 'O''Neil'.
 */
#include "data/engine/SqlQuote.h"

QString quoted(const QString& value)
{
    QString text = value;
    text.replace('\'', QStringLiteral("''"));
    return '\'' + text + '\'';
}

QString quotedContains(const QString& value)
{
    return quoted('%' + value + '%');
}

QString quotedIdentifier(const QString& name)
{
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}
