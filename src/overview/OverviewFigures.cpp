#include "overview/OverviewFigures.h"

#include "data/Connection.h"
#include "data/SqlQuote.h"
#include "data/SqliteStatement.h"
#include "support/FunctionCodes.h"

#include <QHash>
#include <QMap>
#include <algorithm>
#include <functional>
#include <sqlite3.h>

namespace {

const QString kBeds = QStringLiteral("flag=") + flagText(FlagKind::Bed);
const QString kDepartments = QStringLiteral("flag=") + flagText(FlagKind::Department);
// A yes in a yes/no column: 1 as written here, -1 as Jet wrote it. The partial indexes of the
// current residents are declared with this very condition, so the planner can use them.
const QString kCurrent = QStringLiteral("istrue<>0");

// The first moment of a day in the stored form, quoted; stored dates before it are earlier.
QString startOf(const QDate& day)
{
    return quoted(day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00"));
}

QString endOf(const QDate& day)
{
    return startOf(day.addDays(1));
}

// Current residents who had checked in by the end of the day (a stay without a date counts).
QString currentOn(const QDate& day)
{
    return kCurrent + QStringLiteral(" and (rzrq is null or rzrq<%1)").arg(endOf(day));
}

// Residents who had checked in by the end of the day and checked out after it.
QString leftAfter(const QDate& day)
{
    return QStringLiteral("tfrq>=%1 and (rzrq is null or rzrq<%1)").arg(endOf(day));
}

// The bed numbers lived in on the day.
QString bedsLivedIn(const QDate& day)
{
    return QStringLiteral("select fwcode from client_into where fwcode is not null and ") + currentOn(day) +
           QStringLiteral(" union select fwcode from tf1 where fwcode is not null and ") + leftAfter(day);
}

// Runs a select and hands every row to the reader.
void eachRow(Connection& connection, const QString& sql, const std::function<void(sqlite3_stmt*)>& read)
{
    SqliteStatement statement(connection.handle(), sql);
    if (!statement.prepared())
        throwQueryError(connection.handle(), sql);
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement.get())) == SQLITE_ROW)
        read(statement.get());
    if (step != SQLITE_DONE)
        throwQueryError(connection.handle(), sql);
}

qint64 countOf(Connection& connection, const QString& sql)
{
    qint64 result = 0;
    eachRow(connection, sql, [&](sqlite3_stmt* row) { result = sqlite3_column_int64(row, 0); });
    return result;
}

QString textOf(sqlite3_stmt* row, int column)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(row, column)),
                             sqlite3_column_bytes(row, column))
        .trimmed();
}

QDate firstOfMonth(const QDate& day)
{
    return QDate(day.year(), day.month(), 1);
}

QString monthKey(const QDate& month)
{
    return month.toString(QStringLiteral("yyyy-MM"));
}

// The largest first; equal counts by name, so the order never depends on the database's.
QList<NamedCount> sorted(const QHash<QString, qint64>& counts)
{
    QList<NamedCount> result;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        result.append({it.key(), it.value()});
    std::sort(result.begin(), result.end(), [](const NamedCount& a, const NamedCount& b) {
        return a.count != b.count ? a.count > b.count : a.name < b.name;
    });
    return result;
}

// The department tree, to roll a department up to the top-level one it belongs to.
class DepartmentTree {
public:
    explicit DepartmentTree(Connection& connection)
    {
        eachRow(connection, QStringLiteral("select id, main_tree, name from baseinfo where ") + kDepartments,
                [this](sqlite3_stmt* row) {
                    const qint64 id = sqlite3_column_int64(row, 0);
                    if (m_nodes.contains(id))
                        return; // the first row of an identifier counts, as everywhere
                    const QString name = textOf(row, 2);
                    m_nodes.insert(id, {sqlite3_column_int64(row, 1), name});
                    // Of departments sharing a name, the oldest (lowest identifier) stands for it.
                    if (auto known = m_byName.find(name); known == m_byName.end() || id < known.value())
                        m_byName.insert(name, id);
                });
    }

    // The name of the top-level department above the department (itself when it is one).
    QString topName(qint64 id) const
    {
        auto node = m_nodes.constFind(id);
        if (node == m_nodes.cend())
            return OverviewNames::noDepartment;
        // A parent that is missing, or a loop in the tree, ends the climb where it is.
        for (int steps = 0; steps < m_nodes.size(); ++steps) {
            auto parent = m_nodes.constFind(node->parent);
            if (node->parent == 0 || parent == m_nodes.cend() || parent == node)
                break;
            node = parent;
        }
        return node->name.isEmpty() ? OverviewNames::noDepartment : node->name;
    }

    // A check-out keeps the department's name: the department of that name, rolled up; a name
    // no longer in the tree stands for itself.
    QString topNameOf(const QString& name) const
    {
        if (name.isEmpty())
            return OverviewNames::noDepartment;
        const auto id = m_byName.constFind(name);
        return id == m_byName.cend() ? name : topName(id.value());
    }

private:
    struct Node {
        qint64 parent = 0;
        QString name;
    };
    QHash<qint64, Node> m_nodes;
    QHash<QString, qint64> m_byName;
};

QString unitName(const QString& unit)
{
    return unit.isEmpty() ? OverviewNames::noUnit : unit;
}

void countBeds(Connection& connection, const QDate& asOf, OverviewFigures& figures)
{
    if (figures.fromMarks) {
        eachRow(connection,
                QStringLiteral("select count(*), coalesce(sum(expand10<>0), 0) from baseinfo where ") + kBeds,
                [&](sqlite3_stmt* row) {
                    figures.totalBeds = sqlite3_column_int64(row, 0);
                    figures.occupiedBeds = sqlite3_column_int64(row, 1);
                });
        figures.markedWithoutResident =
            countOf(connection, QStringLiteral("select count(*) from baseinfo b where b.") + kBeds +
                                    QStringLiteral(" and b.expand10<>0 and not exists (select 1 from client_into c"
                                                   " where c.fwcode=b.code and c.") +
                                    kCurrent + u')');
        figures.residentsOnUnmarkedBed =
            countOf(connection, QStringLiteral("select count(*) from client_into c where c.") + kCurrent +
                                    QStringLiteral(" and not exists (select 1 from baseinfo b where b.") + kBeds +
                                    QStringLiteral(" and b.code=c.fwcode and b.expand10<>0)"));
    } else {
        figures.totalBeds = countOf(connection, QStringLiteral("select count(*) from baseinfo where ") + kBeds);
        figures.occupiedBeds = countOf(connection, QStringLiteral("select count(*) from baseinfo where ") + kBeds +
                                                       QStringLiteral(" and code in (") + bedsLivedIn(asOf) + u')');
    }
    figures.vacantBeds = figures.totalBeds - figures.occupiedBeds;
}

void countResidents(Connection& connection, const QDate& asOf, OverviewFigures& figures)
{
    const DepartmentTree departments(connection);
    QHash<QString, qint64> units;
    QHash<QString, qint64> tops;
    eachRow(connection,
            QStringLiteral("select dw, bm_id, count(*) from client_into where ") + currentOn(asOf) +
                QStringLiteral(" group by dw, bm_id"),
            [&](sqlite3_stmt* row) {
                const qint64 count = sqlite3_column_int64(row, 2);
                figures.residents += count;
                units[unitName(textOf(row, 0))] += count;
                tops[departments.topName(sqlite3_column_int64(row, 1))] += count;
            });
    if (!figures.fromMarks) {
        eachRow(connection,
                QStringLiteral("select dw, bm, count(*) from tf1 where ") + leftAfter(asOf) +
                    QStringLiteral(" group by dw, bm"),
                [&](sqlite3_stmt* row) {
                    const qint64 count = sqlite3_column_int64(row, 2);
                    figures.residents += count;
                    units[unitName(textOf(row, 0))] += count;
                    tops[departments.topNameOf(textOf(row, 1))] += count;
                });
    }
    figures.byUnit = sorted(units);
    figures.byDepartment = sorted(tops);
}

void countMovement(Connection& connection, const QDate& asOf, OverviewFigures& figures)
{
    const QDate first = firstOfMonth(asOf).addMonths(-23);
    QMap<QString, MonthMovement> months;
    for (QDate month = first; month <= asOf; month = month.addMonths(1))
        months.insert(monthKey(month), {month, 0, 0});
    const auto inMonths = [&](const QString& column) {
        return QStringLiteral("%1>=%2 and %1<%3").arg(column, startOf(first), endOf(asOf));
    };
    eachRow(connection,
            QStringLiteral("select substr(rzrq, 1, 7), count(*) from client_into where ") +
                inMonths(QStringLiteral("rzrq")) + QStringLiteral(" group by 1"),
            [&](sqlite3_stmt* row) {
                if (auto month = months.find(textOf(row, 0)); month != months.end())
                    month->checkIns = sqlite3_column_int64(row, 1);
            });
    eachRow(connection,
            QStringLiteral("select substr(tfrq, 1, 7), count(*) from tf1 where ") + inMonths(QStringLiteral("tfrq")) +
                QStringLiteral(" group by 1"),
            [&](sqlite3_stmt* row) {
                if (auto month = months.find(textOf(row, 0)); month != months.end())
                    month->checkOuts = sqlite3_column_int64(row, 1);
            });
    figures.movement = months.values();

    // Stays that ended in the twelve months up to the day; a stay without a sound check-in date
    // is counted as a departure but has no length.
    eachRow(connection,
            QStringLiteral("select count(*), avg(case when rzrq is not null and rzrq<=tfrq"
                           " then julianday(tfrq)-julianday(rzrq) end) from tf1 where tfrq>=%1 and tfrq<%2")
                .arg(endOf(asOf.addMonths(-12)), endOf(asOf)),
            [&](sqlite3_stmt* row) {
                figures.leaversInYear = sqlite3_column_int64(row, 0);
                if (sqlite3_column_type(row, 1) != SQLITE_NULL)
                    figures.averageStayDays = sqlite3_column_double(row, 1);
            });
}

void countMoney(Connection& connection, const QDate& asOf, OverviewFigures& figures)
{
    eachRow(connection,
            QStringLiteral("select coalesce(sum(zj), 0), coalesce(sum(zdy1), 0), coalesce(sum(zdy2), 0),"
                           " coalesce(sum(zdy3), 0), coalesce(sum(zdy4), 0), count(case when yjqk=%1 then 1 end),"
                           " coalesce(sum(case when yjqk=%1 then yj end), 0) from client_into where ")
                    .arg(quoted(QStringLiteral("交"))) +
                currentOn(asOf),
            [&](sqlite3_stmt* row) {
                figures.monthlyRent = sqlite3_column_double(row, 0);
                for (int i = 0; i < 4; ++i)
                    figures.charges[i] = sqlite3_column_double(row, 1 + i);
                figures.depositsHeld = sqlite3_column_int64(row, 5);
                figures.depositAmount = sqlite3_column_double(row, 6);
            });

    const QDate first = firstOfMonth(asOf).addMonths(-11);
    QMap<QString, MonthAmount> months;
    for (QDate month = first; month <= asOf; month = month.addMonths(1))
        months.insert(monthKey(month), {month, 0});
    eachRow(connection,
            QStringLiteral("select substr(tfrq, 1, 7), coalesce(sum(hj), 0) from tf1 where tfrq>=%1 and tfrq<%2"
                           " group by 1")
                .arg(startOf(first), endOf(asOf)),
            [&](sqlite3_stmt* row) {
                if (auto month = months.find(textOf(row, 0)); month != months.end())
                    month->amount = sqlite3_column_double(row, 1);
            });
    figures.settlements = months.values();
}

} // namespace

OverviewFigures computeOverview(Connection& connection, const QDate& asOf, const QDate& today)
{
    OverviewFigures figures;
    figures.asOf = asOf;
    figures.fromMarks = asOf >= today;
    countBeds(connection, asOf, figures);
    countResidents(connection, asOf, figures);
    countMovement(connection, asOf, figures);
    countMoney(connection, asOf, figures);
    return figures;
}

QList<NamedCount> topWithOthers(const QList<NamedCount>& counts, int shown)
{
    if (counts.size() <= shown + 1) // one left over is shown under its own name
        return counts;
    QList<NamedCount> result = counts.mid(0, shown);
    NamedCount others{OverviewNames::others, 0};
    for (const NamedCount& entry : counts.mid(shown))
        others.count += entry.count;
    result.append(others);
    return result;
}

namespace OverviewLists {

OverviewList vacantBeds(const QDate& asOf, bool fromMarks)
{
    const QString which =
        fromMarks ? QStringLiteral(" and expand10=0") : QStringLiteral(" and code not in (") + bedsLivedIn(asOf) + u')';
    return {fromMarks ? QStringLiteral("空闲铺位")
                      : QStringLiteral("空闲铺位（%1）").arg(asOf.toString(QStringLiteral("yyyy-MM-dd"))),
            {QStringLiteral("铺位编号"), QStringLiteral("押金"), QStringLiteral("标准月租"), QStringLiteral("说明")},
            QStringLiteral("select code, expand12, expand13, expand30 from baseinfo where ") + kBeds + which +
                QStringLiteral(" order by code")};
}

OverviewList markedWithoutResident()
{
    return {QStringLiteral("标记已入住但无在住人员的铺位"),
            {QStringLiteral("铺位编号"), QStringLiteral("押金"), QStringLiteral("标准月租"), QStringLiteral("说明")},
            QStringLiteral("select b.code, b.expand12, b.expand13, b.expand30 from baseinfo b where b.") + kBeds +
                QStringLiteral(" and b.expand10<>0 and not exists (select 1 from client_into c"
                               " where c.fwcode=b.code and c.") +
                kCurrent + QStringLiteral(") order by b.code")};
}

OverviewList residentsOnUnmarkedBed()
{
    return {QStringLiteral("铺位未标记入住的在住人员"),
            {QStringLiteral("铺位编号"), QStringLiteral("姓名"), QStringLiteral("工号"), QStringLiteral("单位"),
             QStringLiteral("入住日期"), QStringLiteral("铺位情况")},
            QStringLiteral("select c.fwcode, c.xm, c.cph, c.dw, substr(c.rzrq, 1, 10),"
                           " case when exists (select 1 from baseinfo b where b.%1 and b.code=c.fwcode)"
                           " then %2 else %3 end from client_into c where c.%4"
                           " and not exists (select 1 from baseinfo b where b.%1 and b.code=c.fwcode"
                           " and b.expand10<>0) order by c.fwcode, c.xm")
                .arg(kBeds, quoted(QStringLiteral("未标记入住")), quoted(QStringLiteral("无此铺位")), kCurrent)};
}

} // namespace OverviewLists
