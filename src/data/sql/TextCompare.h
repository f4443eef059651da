#pragma once

#include <QString>

// Texts as the database compares them (the columns' NOCASE collation): ASCII letters without
// regard to case, every other character as it is. Two texts the database holds equal fold to
// the same key, so a set of keys finds what a look-up in the database would find.
QString foldedAsDatabase(const QString& text);
