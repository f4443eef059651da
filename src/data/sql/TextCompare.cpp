/*
 * Folds only ASCII A to Z to lower case, leaving other characters unchanged.
 */
#include "data/sql/TextCompare.h"

QString foldedAsDatabase(const QString& text)
{
    QString folded = text;
    for (QChar& c : folded)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + ('a' - 'A'));
    return folded;
}
