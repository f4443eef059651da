// What the import window shows of a file before anything is written: a list's counts and first
// records (the refused ones in red with their reasons), an old database's rows per table.
#pragma once

#include "importer/ListImport.h"
#include "importer/OldDataImport.h"

#include <QString>

class QTableWidget;

namespace ImportPreview {

struct ListCounts {
    qint64 read = 0;
    qint64 acceptable = 0; // passed every check: written, or on a dry run to be written
    qint64 refused = 0;
};
ListCounts countsOf(const ListImport::Outcome& outcome);

// "铺位" or "住户".
QString kindName(ListImport::Kind kind);

QString listSummary(const ListImport::Outcome& outcome);
void showList(QTableWidget* grid, const ListImport::Outcome& outcome);

QString databaseSummary(const OldDataImport::Contents& contents);
void showDatabase(QTableWidget* grid, const OldDataImport::Contents& contents);

// The colour of a refused record's text.
inline constexpr unsigned kRefusedColour = 0xC00000;

} // namespace ImportPreview
