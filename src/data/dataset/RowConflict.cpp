/*
 * Compares the row as a record started from it with the row as the database holds it now, column
 * by column, and builds the text that refuses the save. changedColumns picks the differing column
 * indexes, and changedMessage names each one with its value before and now.
 */
#include "data/dataset/RowConflict.h"

#include "data/engine/ValueConversion.h"

namespace RowConflict {

namespace {

bool sameValue(const QVariant& a, const QVariant& b)
{
    // Null matches only null, before QVariant equality is asked.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a == b;
}

QString shown(const QVariant& value)
{
    if (value.isNull())
        return QStringLiteral("空");
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    const QString text = ValueConversion::toText(value);
    constexpr int kLongest = 20;
    // Text past 20 characters is cut to its first 20 plus an ellipsis, so a 25-character value
    // shows 20 characters and the ellipsis.
    return text.size() > kLongest ? text.left(kLongest) + QStringLiteral("…") : text;
}

} // namespace

QList<int> changedColumns(const QList<DatasetColumn>& columns, const QVariantList& before, const QVariantList& now)
{
    QList<int> changed;
    // Only columns read from a table column are compared, and only at indexes both lists hold, so
    // an expression or an empty `now` adds none.
    for (int i = 0; i < columns.size(); ++i)
        if (!columns[i].tableColumn.isEmpty() && i < before.size() && i < now.size() && !sameValue(before[i], now[i]))
            changed << i;
    return changed;
}

QString changedMessage(const QStringList& names, const QVariantList& before, const QVariantList& now,
                       const QList<int>& changed)
{
    QString message = QStringLiteral("该记录已被其他操作员修改，请刷新后重试");
    if (!changed.isEmpty()) {
        QStringList items;
        for (int column : changed)
            items << QStringLiteral("%1（%2 → %3）").arg(names[column], shown(before[column]), shown(now[column]));
        message += QStringLiteral("\n其他操作员改动了：") + items.join(QStringLiteral("、"));
    }
    return message + QStringLiteral("\n记录已刷新为现在的内容，您输入的内容仍然保留：核对后可以再次保存。");
}

QString deletedMessage()
{
    return QStringLiteral("该记录已被其他操作员删除，不能保存。");
}

} // namespace RowConflict
