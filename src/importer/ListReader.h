// A list of records kept in a spreadsheet, read a record at a time whatever form the file has
// (text with separators, a workbook), so that an import holds one record at a time.
#pragma once

#include <QString>
#include <QStringList>

class ListReader {
public:
    virtual ~ListReader() = default;

    // The next record's fields as the user sees them in the spreadsheet, and the line (the row
    // of a sheet) it starts on, counted from 1; false at the end. Throws DatabaseError, in
    // Chinese, naming the line, for a record that cannot be read.
    virtual bool next(QStringList& fields, qint64& line) = 0;

    // How much of the file has been read, from 0 to 1, for a progress bar.
    virtual double fractionRead() const = 0;
};
