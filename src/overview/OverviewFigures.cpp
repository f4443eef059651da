#include "overview/OverviewFigures.h"

#include "data/connection/Connection.h"
#include "data/connection/StatementRows.h"
#include "data/engine/SqlQuote.h"
#include "support/FunctionCodes.h"

#include <QHash>
#include <algorithm>
#include <functional>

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

// A stay without a check-in date counts as begun before every day: coalesce rather than "is
// null or", which would lead the planner to the dates of every stay.
const QString kCheckedIn = QStringLiteral("coalesce(rzrq, '0001-01-01 00:00:00')");

// Current residents who had checked in by the end of the day (a stay without a date counts).
QString currentOn(const QDate& day)
{
    return kCurrent + QStringLiteral(" and %1<%2").arg(kCheckedIn, endOf(day));
}

// Residents who had checked in by the end of the day and checked out after it.
QString leftAfter(const QDate& day)
{
    return QStringLiteral("tfrq>=%1 and %2<%1").arg(endOf(day), kCheckedIn);
}

// The bed numbers lived in on the day, for "not in" (so without nulls: a null there would make
// every bed unknown).
QString bedsLivedIn(const QDate& day)
{
    return QStringLiteral("select fwcode from client_into where fwcode is not null and ") + currentOn(day) +
           QStringLiteral(" union all select fwcode from tf1 where fwcode is not null and ") + leftAfter(day);
}

// Runs a select and hands every row to the reader.
void eachRow(Connection& connection, const QString& sql, const std::function<void(const StatementRows&)>& read)
{
    StatementRows rows(connection, sql);
    while (rows.next())
        read(rows);
}

qint64 countOf(Connection& connection, const QString& sql)
{
    qint64 result = 0;
    eachRow(connection, sql, [&](const StatementRows& row) { result = row.integer(0); });
    return result;
}

QString textOf(const StatementRows& row, int column)
{
    return row.text(column).trimmed();
}

QDate firstOfMonth(const QDate& day)
{
    return QDate(day.year(), day.month(), 1);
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
                [this](const StatementRows& row) {
                    const qint64 id = row.integer(0);
                    if (m_nodes.contains(id))
                        return; // the first row of an identifier counts, as everywhere
                    const QString name = textOf(row, 2);
                    m_nodes.insert(id, {row.integer(1), name});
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

// SQLite's NOCASE: bytes compared with the ASCII letters folded to lower case.
int compareNoCase(const QByteArray& a, const QByteArray& b)
{
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        const int folded = (x >= 'A' && x <= 'Z' ? x + 32 : x) - (y >= 'A' && y <= 'Z' ? y + 32 : y);
        if (folded != 0)
            return folded;
    }
    return int(a.size() - common) - int(b.size() - common);
}

// Reads the first column of a select, row by row, as raw texts (null as nothing).
class TextCursor {
public:
    TextCursor(Connection& connection, const QString& sql) : m_rows(connection, sql) { next(); }
    bool atEnd() const { return m_atEnd; }
    bool isNull() const { return m_null; }
    const QByteArray& text() const { return m_text; }
    void next()
    {
        m_atEnd = !m_rows.next();
        if (m_atEnd)
            return;
        m_null = m_rows.isNull(0);
        m_text = m_rows.utf8(0);
    }

private:
    StatementRows m_rows;
    bool m_atEnd = false;
    bool m_null = false;
    QByteArray m_text;
};

// The marks against the current residents: marked beds on which no current resident lives,
// and current residents whose bed is not marked (or does not exist). The same counts as
// "not exists" in either direction, taken in one pass along both sorted bed numbers (the
// indexes give them in NOCASE order), which costs a fraction of a look-up per row.
void countMarksAgainstResidents(Connection& connection, OverviewFigures& figures)
{
    TextCursor marked(connection, QStringLiteral("select code from baseinfo where ") + kBeds +
                                      QStringLiteral(" and expand10<>0 order by code nulls first"));
    TextCursor residents(connection, QStringLiteral("select fwcode from client_into where ") + kCurrent +
                                         QStringLiteral(" order by fwcode nulls first"));
    // Nulls come first and match no bed; a bed without a number matches nobody.
    for (; !residents.atEnd() && residents.isNull(); residents.next())
        ++figures.residentsOnUnmarkedBed;
    for (; !marked.atEnd() && marked.isNull(); marked.next())
        ++figures.markedWithoutResident;
    while (!marked.atEnd() || !residents.atEnd()) {
        const int order = marked.atEnd() ? 1 : residents.atEnd() ? -1 : compareNoCase(marked.text(), residents.text());
        const QByteArray key = order <= 0 ? marked.text() : residents.text();
        qint64 beds = 0;
        qint64 people = 0;
        for (; !marked.atEnd() && compareNoCase(marked.text(), key) == 0; marked.next())
            ++beds;
        for (; !residents.atEnd() && compareNoCase(residents.text(), key) == 0; residents.next())
            ++people;
        if (people == 0)
            figures.markedWithoutResident += beds;
        if (beds == 0)
            figures.residentsOnUnmarkedBed += people;
    }
}

// The stays that spanned the day and ended later, read once without sorting or grouping in
// SQL (which would cost several times the reading): their beds in NOCASE order, and the
// residents per unit and department name, names told apart as SQLite's NOCASE does.
struct StaysEndedLater {
    struct Group {
        QString unit;
        QString department;
        qint64 count = 0;
    };
    QList<QByteArray> beds;
    QHash<QByteArray, Group> groups;
};

QByteArray folded(const QByteArray& text)
{
    QByteArray result = text;
    for (char& c : result)
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
    return result;
}

StaysEndedLater readStaysEndedLater(Connection& connection, const QDate& day)
{
    StaysEndedLater stays;
    eachRow(connection, QStringLiteral("select fwcode, dw, bm from tf1 where ") + leftAfter(day),
            [&](const StatementRows& row) {
                if (!row.isNull(0))
                    stays.beds.append(row.utf8(0));
                const QString unit = textOf(row, 1);
                const QString department = textOf(row, 2);
                StaysEndedLater::Group& group =
                    stays.groups[folded(unit.toUtf8()) + '\0' + folded(department.toUtf8())];
                if (group.count++ == 0) {
                    group.unit = unit;
                    group.department = department;
                }
            });
    std::sort(stays.beds.begin(), stays.beds.end(),
              [](const QByteArray& a, const QByteArray& b) { return compareNoCase(a, b) < 0; });
    return stays;
}

// Moves the cursor past the texts ordered before the key (and past nulls); true when it then
// stands on the key.
bool reaches(TextCursor& cursor, const QByteArray& key)
{
    while (!cursor.atEnd() && (cursor.isNull() || compareNoCase(cursor.text(), key) < 0))
        cursor.next();
    return !cursor.atEnd() && compareNoCase(cursor.text(), key) == 0;
}

// Beds in which a resident lived on the day: the beds' numbers walked along the sorted numbers
// of the current residents and of the stays that ended later ("code in (...)" over the same
// sets builds and probes a list of every stay instead).
qint64 countBedsLivedIn(Connection& connection, const QDate& day, const StaysEndedLater& later)
{
    TextCursor beds(connection, QStringLiteral("select code from baseinfo where ") + kBeds +
                                    QStringLiteral(" order by code nulls first"));
    TextCursor current(connection, QStringLiteral("select fwcode from client_into where ") + currentOn(day) +
                                       QStringLiteral(" order by fwcode nulls first"));
    auto left = later.beds.cbegin();
    const auto leftReaches = [&](const QByteArray& key) {
        while (left != later.beds.cend() && compareNoCase(*left, key) < 0)
            ++left;
        return left != later.beds.cend() && compareNoCase(*left, key) == 0;
    };
    qint64 occupied = 0;
    for (; !beds.atEnd(); beds.next())
        if (!beds.isNull() && (reaches(current, beds.text()) || leftReaches(beds.text())))
            ++occupied;
    return occupied;
}

void countBeds(Connection& connection, const QDate& asOf, const StaysEndedLater& later, OverviewFigures& figures)
{
    if (figures.fromMarks) {
        eachRow(connection,
                QStringLiteral("select count(*), count(case when expand10<>0 then 1 end) from baseinfo where ") + kBeds,
                [&](const StatementRows& row) {
                    figures.totalBeds = row.integer(0);
                    figures.occupiedBeds = row.integer(1);
                });
        countMarksAgainstResidents(connection, figures);
    } else {
        figures.totalBeds = countOf(connection, QStringLiteral("select count(*) from baseinfo where ") + kBeds);
        figures.occupiedBeds = countBedsLivedIn(connection, asOf, later);
    }
    figures.vacantBeds = figures.totalBeds - figures.occupiedBeds;
}

// Residents by unit and department, with their rent and deposits: one pass over the current
// residents (their partial index holds every column read here).
void countResidents(Connection& connection, const QDate& asOf, const StaysEndedLater& later, OverviewFigures& figures)
{
    const DepartmentTree departments(connection);
    QHash<QString, qint64> units;
    QHash<QString, qint64> tops;
    eachRow(connection,
            QStringLiteral("select dw, bm_id, count(*), coalesce(sum(zj), 0), coalesce(sum(zdy1), 0),"
                           " coalesce(sum(zdy2), 0), coalesce(sum(zdy3), 0), coalesce(sum(zdy4), 0),"
                           " count(case when yjqk=%1 then 1 end), coalesce(sum(case when yjqk=%1 then yj end), 0)"
                           " from client_into where ")
                    .arg(quoted(QStringLiteral("交"))) +
                currentOn(asOf) + QStringLiteral(" group by dw, bm_id"),
            [&](const StatementRows& row) {
                const qint64 count = row.integer(2);
                figures.residents += count;
                units[unitName(textOf(row, 0))] += count;
                tops[departments.topName(row.integer(1))] += count;
                figures.monthlyRent += row.real(3);
                for (int i = 0; i < 4; ++i)
                    figures.charges[i] += row.real(4 + i);
                figures.depositsHeld += row.integer(8);
                figures.depositAmount += row.real(9);
            });
    for (const StaysEndedLater::Group& group : later.groups) {
        figures.residents += group.count;
        units[unitName(group.unit)] += group.count;
        tops[departments.topNameOf(group.department)] += group.count;
    }
    figures.byUnit = sorted(units);
    figures.byDepartment = sorted(tops);
}

// One figure per month, from the first month on up to the end of the day: one range of the
// date column's index per month, which costs less than grouping by a cut of the date.
QList<double> perMonth(Connection& connection, const QString& figure, const QString& table, const QString& column,
                       const QDate& first, const QDate& asOf)
{
    QStringList parts;
    for (QDate month = first; month <= asOf; month = month.addMonths(1)) {
        const QString end = month.addMonths(1) > asOf ? endOf(asOf) : startOf(month.addMonths(1));
        parts << QStringLiteral("select %1, %2 from %3 where %4>=%5 and %4<%6")
                     .arg(QString::number(parts.size()), figure, table, column, startOf(month), end);
    }
    QList<double> result(parts.size(), 0.0);
    eachRow(connection, parts.join(QStringLiteral(" union all ")),
            [&](const StatementRows& row) { result[int(row.integer(0))] = row.real(1); });
    return result;
}

void countMovement(Connection& connection, const QDate& asOf, OverviewFigures& figures)
{
    const QDate first = firstOfMonth(asOf).addMonths(-23);
    const QList<double> in = perMonth(connection, QStringLiteral("count(*)"), QStringLiteral("client_into"),
                                      QStringLiteral("rzrq"), first, asOf);
    const QList<double> out =
        perMonth(connection, QStringLiteral("count(*)"), QStringLiteral("tf1"), QStringLiteral("tfrq"), first, asOf);
    for (int i = 0; i < in.size(); ++i)
        figures.movement.append({first.addMonths(i), qint64(in[i]), qint64(out[i])});

    // Stays that ended in the twelve months up to the day; a stay without a sound check-in date
    // is counted as a departure but has no length.
    eachRow(connection,
            QStringLiteral("select count(*), avg(case when rzrq is not null and rzrq<=tfrq"
                           " then julianday(tfrq)-julianday(rzrq) end) from tf1 where tfrq>=%1 and tfrq<%2")
                .arg(endOf(asOf.addMonths(-12)), endOf(asOf)),
            [&](const StatementRows& row) {
                figures.leaversInYear = row.integer(0);
                if (!row.isNull(1))
                    figures.averageStayDays = row.real(1);
            });
}

void countSettlements(Connection& connection, const QDate& asOf, OverviewFigures& figures)
{
    const QDate first = firstOfMonth(asOf).addMonths(-11);
    const QList<double> sums = perMonth(connection, QStringLiteral("coalesce(sum(hj), 0)"), QStringLiteral("tf1"),
                                        QStringLiteral("tfrq"), first, asOf);
    for (int i = 0; i < sums.size(); ++i)
        figures.settlements.append({first.addMonths(i), sums[i]});
}

} // namespace

OverviewFigures computeOverview(Connection& connection, const QDate& asOf, const QDate& today)
{
    OverviewFigures figures;
    figures.asOf = asOf;
    figures.fromMarks = asOf >= today;
    // As of today the register's current rows and the beds' marks tell who lives where; as of an
    // earlier day, the stays that ended after it count as well.
    const StaysEndedLater later = figures.fromMarks ? StaysEndedLater{} : readStaysEndedLater(connection, asOf);
    countBeds(connection, asOf, later, figures);
    countResidents(connection, asOf, later, figures);
    countMovement(connection, asOf, figures);
    countSettlements(connection, asOf, figures);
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
                QStringLiteral(" order by code nulls first")};
}

OverviewList markedWithoutResident()
{
    return {QStringLiteral("标记已入住但无在住人员的铺位"),
            {QStringLiteral("铺位编号"), QStringLiteral("押金"), QStringLiteral("标准月租"), QStringLiteral("说明")},
            QStringLiteral("select b.code, b.expand12, b.expand13, b.expand30 from baseinfo b where b.") + kBeds +
                QStringLiteral(" and b.expand10<>0 and not exists (select 1 from client_into c"
                               " where c.fwcode=b.code and c.") +
                kCurrent + QStringLiteral(") order by b.code nulls first")};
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
                           " and b.expand10<>0) order by c.fwcode nulls first, c.xm nulls first")
                .arg(kBeds, quoted(QStringLiteral("未标记入住")), quoted(QStringLiteral("无此铺位")), kCurrent)};
}

} // namespace OverviewLists
