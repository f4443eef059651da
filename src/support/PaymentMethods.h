#pragma once

#include <QString>
#include <QStringList>

// How a resident pays (client_into.fkfs): deducted from wages, the default, or in cash, whose
// posted monthly charges stay owed until paid. An empty value means deducted from wages.
namespace PaymentMethods {

inline QString wages()
{
    return QStringLiteral("工资代扣");
}

inline QString cash()
{
    return QStringLiteral("现金");
}

// The two, the default first: the choices of a drop-down.
inline QStringList all()
{
    return {wages(), cash()};
}

// What a stored value is shown as: an empty one (never set) is deducted from wages.
inline QString shown(const QString& stored)
{
    const QString method = stored.trimmed();
    return method.isEmpty() ? wages() : method;
}

} // namespace PaymentMethods
