#pragma once

#include "changes/ChangeTexts.h"

#include <QDate>
#include <QString>

// A row of a recorded table whose history is asked for: by its identifier, or (a check-out,
// which has none) by its own key.
struct RecordedRow {
    QString table;
    qint64 recordId = -1;
    qint64 rowKey = -1;
};

// What 操作记录 lists: the record's rows of a range of days, narrowed by who wrote them, the
// kind of row, a text, or one row's history.
struct ChangeFilter {
    QDate first; // both days included
    QDate last;
    QString operatorCode; // empty: every operator
    ChangeTexts::Category category = ChangeTexts::Category::All;
    // The row's identifier, or any text in what the write changed (an event's description).
    QString text;
    RecordedRow row; // one row's history; none when its table is empty
};

namespace ChangeStatements {

// The statement of the filter, newest first (ties by the record's own key, the column the
// connection names: rowid or row_key). The days are a range on changed, which its index
// answers; one row's history is answered by the index on its table and identifier or key.
// Typed texts are quoted.
QString changes(const ChangeFilter& filter, const QString& rowKeyColumn);

// The operators who appear in the record, in order. Both engines' SQL.
QString operators();

// When one row's first write was recorded (null when none was): ?1 its table, ?2 its
// identifier, or its key when byRowKey. Both engines' SQL, for Connection::firstValue.
QString firstChange(bool byRowKey);

} // namespace ChangeStatements
