// An old installation's Jet database copied row by row into a database of this program.
#pragma once

#include <QtGlobal>
#include <functional>

class JetFile;
struct ImportReport;
class Connection;

namespace JetImport {

// Checks that the source has every table of the program; throws DatabaseError naming the
// missing ones (nothing is read further, nothing written).
void requireProgramTables(const JetFile& source);

// Copies every row of the program's tables from `source` into `target`, a new database of this
// program with its tables and no rows, inside the caller's transaction: yes/no values as stored
// truth, dates to the second, numbers as they are, texts whole, nulls as nulls. Operators' plain
// passwords are stored hashed; the identifier counters are raised where the rows go above them.
// A row that cannot be written is refused with its reason; the tables and columns the program
// does not know are named as left out. `progress` hears the rows read so far and the rows the
// tables' headers count.
void copyRows(const JetFile& source, Connection& target, ImportReport& report,
              const std::function<void(qint64 done, qint64 total)>& progress = {});

} // namespace JetImport
