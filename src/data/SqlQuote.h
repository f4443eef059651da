#pragma once

#include <QString>

// The one way a typed value enters a statement: between single quotes, every single quote
// doubled, so that nothing typed can end the literal.
QString quoted(const QString& value);

// A LIKE pattern that finds the typed text anywhere ("%" + text + "%"), quoted. The wildcards
// a user types (% _) keep their meaning, as in a search anywhere else; only the quote is made
// harmless.
QString quotedContains(const QString& value);
