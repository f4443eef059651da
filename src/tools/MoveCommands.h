#pragma once

#include <QStringList>

// qitang-admin transfer FOLDER|ADDRESS RESIDENT BED [--date yyyy-MM-dd] [--rent AMOUNT]
// [--charges A,B,C,D] [--occupied]: moves a current resident to another bed with the checks of the 调宿
// window, as operator qitang-admin; the rent and charges default to the new bed's standard
// ones. `args` are the command's arguments after its name. Returns the exit code: 0 moved,
// 1 refused (said on the standard error), 2 a usage error.
int transferCommand(QStringList args);

// Its lines of the tool's usage text.
QString transferUsage();
