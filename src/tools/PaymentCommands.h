#pragma once

#include <QStringList>

// qitang-admin pay FOLDER|ADDRESS RESIDENT AMOUNT [--date yyyy-MM-dd] [--memo TEXT]: a cash
// payment recorded as qitang-admin, printed with its receipt number and the months it settled.
// qitang-admin arrears FOLDER|ADDRESS: the residents who owe, tab-separated under a header line.
// `args` are the command's arguments after its name. Return the exit code (2 for a usage
// error); a refusal of the data layer is thrown as a DatabaseError.
int payCommand(QStringList args);
int arrearsCommand(QStringList args);

// Their lines of the tool's usage text.
QString paymentUsage();
