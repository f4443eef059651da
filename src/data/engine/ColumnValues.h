#pragma once

#include "data/engine/DatabaseEngine.h"
#include "data/engine/FieldType.h"

#include <QVariant>

// The kind of field for a value of a column without a declared type.
FieldType dynamicType(ValueKind kind);
// Turns one column of a stepped statement into the value of a field of the given kind.
QVariant readColumn(const EngineStatement& statement, int index, FieldType type, bool declared);
