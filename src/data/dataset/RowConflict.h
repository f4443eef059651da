#pragma once

#include "data/dataset/RowStore.h"

#include <QList>
#include <QVariantList>

// A record being saved over a row that another operator changed or deleted since this one read
// it: which of its columns differ, and the message that refuses the save.
namespace RowConflict {

// The table columns whose values differ between `before` (the row as the record started from
// it) and `now` (as the database holds it).
QList<int> changedColumns(const QList<DatasetColumn>& columns, const QVariantList& before, const QVariantList& now);

// The refusal naming each changed column (by `names`, one per column) with its value before
// and now.
QString changedMessage(const QStringList& names, const QVariantList& before, const QVariantList& now,
                       const QList<int>& changed);
QString deletedMessage();

} // namespace RowConflict
