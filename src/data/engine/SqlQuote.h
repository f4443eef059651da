#pragma once

#include <QString>

// The one way a typed value enters a statement: between single quotes, every single quote
// doubled, so that nothing typed can end the literal.
QString quoted(const QString& value);

// A table's or column's name as it enters a statement: in double quotes, every double quote
// doubled, so that a name is never read as anything else.
QString quotedIdentifier(const QString& name);

// A LIKE pattern that finds the typed text anywhere ("%" + text + "%"), quoted. The wildcards
// a user types (% _) keep their meaning, as in a search anywhere else; only the quote is made
// harmless.
QString quotedContains(const QString& value);
