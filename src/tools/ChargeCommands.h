#pragma once

#include <QStringList>

// qitang-admin month FOLDER|ADDRESS YYYY-MM [--post] [--xlsx FILE]: the month's charge sheet
// printed as tab-separated lines (a header row, the lines by unit and department with their
// subtotals, the grand total last), posted with --post and written to a workbook with --xlsx.
// `args` are the command's arguments after its name; `dataFolder` is the program's data
// folder, whose settings (settlement day, captions) serve a server's address. Returns the exit
// code; throws DatabaseError.
int monthCommand(QStringList args, const QString& dataFolder);

// Its lines of the tool's usage text.
QString monthUsage();
