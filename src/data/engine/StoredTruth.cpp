/*
 * Decides whether a stored yes/no value means yes by its variant type: booleans, floating numbers,
 * texts and integers each have their own test.
 */
#include "data/engine/StoredTruth.h"

#include <QString>

bool isStoredTrue(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return false;
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool();
    case QMetaType::Double:
    case QMetaType::Float: return value.toDouble() != 0.0;
    case QMetaType::QString: {
        const QString text = value.toString().trimmed();
        return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1") ||
               text == QLatin1String("-1") || text == QStringLiteral("是");
    }
    // Integers, Jet's -1 included, are yes when nonzero; a type toLongLong cannot read gives 0, so
    // no.
    default: return value.toLongLong() != 0;
    }
}
