/*
 * Builds the SQL texts the record of changes is read with: the filtered listing, the list of
 * operators, and the first write of one row. The listing joins one condition per filled-in part of
 * ChangeFilter with and, taking the kind-of-row condition from kindOfRow. Typed texts go through
 * quoted and quotedContains, while numbers are formatted straight in.
 */
#include "changes/ChangeStatements.h"

#include "data/engine/SqlQuote.h"
#include "support/FunctionCodes.h"

#include <QStringList>

namespace ChangeStatements {

namespace {

using ChangeTexts::Category;

// Maps a category to a condition on tablename, flag or kind; All gives an empty text, which
// changes() then leaves out. Reference rows all live in baseinfo and differ only by flag.
QString kindOfRow(Category category)
{
    const auto reference = [](FlagKind kind) {
        return QStringLiteral("tablename = 'baseinfo' and flag = ") + flagText(kind);
    };
    switch (category) {
    case Category::All: return {};
    case Category::Beds: return reference(FlagKind::Bed);
    case Category::Residents: return QStringLiteral("tablename = 'client_into'");
    case Category::CheckOuts: return QStringLiteral("tablename = 'tf1'");
    case Category::Departments: return reference(FlagKind::Department);
    case Category::Events: return reference(FlagKind::Event);
    case Category::Contacts: return reference(FlagKind::Contact);
    case Category::Operators: return reference(FlagKind::Operator);
    case Category::Charges: return QStringLiteral("tablename in ('chargemonths', 'chargelines')");
    case Category::Moves: return QStringLiteral("tablename = 'moves'");
    case Category::Payments: return QStringLiteral("tablename = 'payments'");
    case Category::Settings: return QStringLiteral("kind = 'SETTINGS'");
    case Category::Import: return QStringLiteral("kind = 'IMPORT'");
    case Category::Restore: return QStringLiteral("kind = 'RESTORE'");
    }
    return {};
}

QString day(const QDate& date)
{
    return quoted(date.toString(QStringLiteral("yyyy-MM-dd")));
}

} // namespace

QString changes(const ChangeFilter& filter, const QString& rowKeyColumn)
{
    // A stored moment compares with a day's text as the day's first second: the range runs
    // from the first day to the day after the last.
    QStringList conditions{QStringLiteral("changed >= ") + day(filter.first),
                           QStringLiteral("changed < ") + day(filter.last.addDays(1))};
    if (!filter.operatorCode.isEmpty())
        conditions << QStringLiteral("operatorcode = ") + quoted(filter.operatorCode);
    if (const QString kind = kindOfRow(filter.category); !kind.isEmpty())
        conditions << kind;
    const QString text = filter.text.trimmed();
    // A text that parses whole as a number also matches the identifier: 42 gives (recordid = 42 or
    // detail like …), while 4a2 searches only detail.
    if (!text.isEmpty()) {
        bool number = false;
        const qint64 identifier = text.toLongLong(&number);
        const QString inDetail = QStringLiteral("detail like ") + quotedContains(text);
        conditions << (number ? QStringLiteral("(recordid = %1 or %2)").arg(identifier).arg(inDetail) : inDetail);
    }
    // One row's history is matched by identifier when it has one, else by rowkey, which is how a
    // check-out is recorded.
    if (const RecordedRow& row = filter.row; !row.table.isEmpty()) {
        conditions << QStringLiteral("tablename = ") + quoted(row.table);
        conditions << (row.recordId >= 0 ? QStringLiteral("recordid = %1").arg(row.recordId)
                                         : QStringLiteral("rowkey = %1").arg(row.rowKey));
    }
    // Newest first; the row key breaks ties between writes recorded at the same moment, so the
    // order repeats from one read to the next.
    return QStringLiteral("select * from changes where ") + conditions.join(QStringLiteral(" and ")) +
           QStringLiteral(" order by changed desc, %1 desc").arg(rowKeyColumn);
}

QString operators()
{
    return QStringLiteral("SELECT DISTINCT operatorcode FROM changes WHERE operatorcode IS NOT NULL"
                          " ORDER BY operatorcode");
}

QString firstChange(bool byRowKey)
{
    // Parameters are bound, not formatted in: ?1 is the table, and ?2 is the identifier or the key
    // as byRowKey chooses.
    return byRowKey ? QStringLiteral("SELECT min(changed) FROM changes WHERE tablename = ?1 AND rowkey = ?2")
                    : QStringLiteral("SELECT min(changed) FROM changes WHERE tablename = ?1 AND recordid = ?2");
}

} // namespace ChangeStatements
