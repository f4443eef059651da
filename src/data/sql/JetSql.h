#pragma once

#include "data/engine/DatabaseEngine.h"
#include "data/engine/SqlDialect.h"

#include <QString>
#include <functional>

// Translates the statements the windows compose in the Jet (Access) dialect into the SQL of an
// engine: SQLite, or PostgreSQL with the Jet functions the server's schema creates.
// The translation is a real parse (tokenizer and expression parser); a construct it does not
// know is a DatabaseError whose statement() is the original text.
struct JetStatement {
    enum class Kind { Select, Insert, Update, Delete };
    Kind kind = Kind::Select;
    QString sql;    // the whole statement in the dialect asked for
    QString sqlite; // the same text when that dialect is SQLite, empty otherwise
    QString table;  // the table after FROM / INTO / UPDATE, as written (without brackets)
    // For a select over one table without grouping, aggregates or DISTINCT, whose rows can be
    // read one by one by their key; the pieces below are then filled (translated).
    bool rowAddressable = false;
    QString selectList; // "*" (SQLite) or the translated select list, never the server's row key
    QString where;      // translated condition, empty when there is none
    QString orderBy;    // translated order list without "ORDER BY", empty when there is none
};

// How the windows' composed date test is translated: the year-month(-day) text of a date
// column, Cstr(year(d))+Cstr(iif(cint(month(d))<10,'0'+cstr(month(d)),cstr(month(d))))[+ the
// same for day], compared with a literal of 6 (8) digits. AsRanges turns it into a range on the
// column, which its index answers, selecting the same rows for dates in the stored form
// "yyyy-MM-dd[ hh:mm:ss]" (years 1000 to 9999); AsWritten evaluates it row by row.
enum class JetDateTests { AsRanges, AsWritten };

// The columns of a table in their order, as an engine lists them (empty for no such table).
// The server's translation needs them: "*" is written out without the hidden row key, and a
// column's type decides how texts, numbers and dates are compared and converted.
using TableColumns = std::function<QList<TableColumn>(const QString& table)>;

// Throws DatabaseError when the text is not a statement the translator knows.
JetStatement translateJet(const QString& jetSql, JetDateTests dateTests = JetDateTests::AsRanges);
// The same for a dialect; without `columnsOf` the program's own tables (Schema) are used.
JetStatement translateJet(const QString& jetSql, SqlDialect dialect, const TableColumns& columnsOf = {},
                          JetDateTests dateTests = JetDateTests::AsRanges);
