#include "support/SharedValues.h"

QString SharedValues::fieldCaption(int index) const
{
    QString configured;
    switch (index) {
    case 1: configured = FieldCaption1; break;
    case 2: configured = FieldCaption2; break;
    case 3: configured = FieldCaption3; break;
    case 4: configured = FieldCaption4; break;
    default: return {};
    }
    configured = configured.trimmed();
    return configured.isEmpty() ? QStringLiteral("自定义费%1").arg(index) : configured;
}

SharedValues& Shared()
{
    static SharedValues values;
    return values;
}

void resetSharedValues()
{
    Shared() = SharedValues{};
}
