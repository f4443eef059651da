/*
 * Makes single-quoted SQL literals by doubling each quote: O'Neil becomes 'O''Neil'.
 */
#include "data/SqlQuote.h"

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
