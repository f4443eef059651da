/*
 * Turns the raw setting strings into the values the program shows or uses, and keeps the single
 * process-wide SharedValues, which resetSharedValues overwrites with a default-constructed one.
 */
#include "support/SharedValues.h"

QString SharedValues::fieldCaption(int index) const
{
    QString configured;
    switch (index) {
    case 1: configured = chargeCaption1; break;
    case 2: configured = chargeCaption2; break;
    case 3: configured = chargeCaption3; break;
    case 4: configured = chargeCaption4; break;
    default: return {};
    }
    configured = configured.trimmed();
    // A blank caption falls back to the numbered default, so index 2 gives "自定义费2".
    return configured.isEmpty() ? QStringLiteral("自定义费%1").arg(index) : configured;
}

QString SharedValues::backupFolder() const
{
    const QString configured = backupFolderSetting.trimmed();
    if (configured.isEmpty())
        return applicationFolder + QStringLiteral("备份/");
    return configured.endsWith(QLatin1Char('/')) ? configured : configured + QLatin1Char('/');
}

int SharedValues::backupsKept() const
{
    bool whole = false;
    const int kept = backupsKeptSetting.trimmed().toInt(&whole);
    // " 7 " gives 7, while "0", "-3", "abc" or an empty setting give 30.
    return whole && kept >= 1 ? kept : 30;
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
