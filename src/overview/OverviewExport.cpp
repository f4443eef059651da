/*
 * Flattens the overview figures into section, item and value rows in a fixed order: date, beds,
 * people, per-unit and per-department counts, monthly movement, then money. exportOverview passes
 * these rows on to exportRows with three column descriptions, one per field of the row.
 */
#include "overview/OverviewExport.h"

#include "export/RowsExport.h"

namespace {

// Unlike the charts' labels, exported months carry the full four-digit year.
QString monthText(const QDate& month)
{
    return month.toString(QStringLiteral("yyyy-MM"));
}

} // namespace

QList<OverviewRow> overviewRows(const OverviewFigures& figures, const std::array<QString, 4>& chargeCaptions)
{
    const QString beds = QStringLiteral("铺位");
    const QString people = QStringLiteral("人员");
    const QString money = QStringLiteral("费用");
    QList<OverviewRow> rows;
    // The date is carried in the item text, and the value is a null QVariant.
    rows.append({QStringLiteral("统计日期"), figures.asOf.toString(QStringLiteral("yyyy-MM-dd")), {}});
    rows.append({beds, QStringLiteral("铺位总数"), figures.totalBeds});
    rows.append({beds, QStringLiteral("已入住"), figures.occupiedBeds});
    rows.append({beds, QStringLiteral("空闲"), figures.vacantBeds});
    // The two mismatch counts exist only when figures come from the beds' marks, so they are left
    // out otherwise.
    if (figures.fromMarks) {
        rows.append({beds, QStringLiteral("标记已入住但无在住人员"), figures.markedWithoutResident});
        rows.append({beds, QStringLiteral("在住人员铺位未标记入住"), figures.residentsOnUnmarkedBed});
    }
    rows.append({people, QStringLiteral("在住人数"), figures.residents});
    rows.append({people, QStringLiteral("近12个月退房人数"), figures.leaversInYear});
    rows.append({people, QStringLiteral("近12个月退房者平均居住天数"),
                 figures.averageStayDays ? QVariant(*figures.averageStayDays) : QVariant()});
    for (const NamedCount& unit : figures.byUnit)
        rows.append({QStringLiteral("按单位"), unit.name, unit.count});
    for (const NamedCount& department : figures.byDepartment)
        rows.append({QStringLiteral("按部门"), department.name, department.count});
    for (const MonthMovement& month : figures.movement)
        rows.append({QStringLiteral("每月入住"), monthText(month.month), month.checkIns});
    // All check-ins come first, then all check-outs, each over the same months.
    for (const MonthMovement& month : figures.movement)
        rows.append({QStringLiteral("每月退房"), monthText(month.month), month.checkOuts});
    rows.append({money, QStringLiteral("标准月租"), figures.monthlyRent});
    // Pairs each of the four captions with figures.charges at the same index.
    for (int i = 0; i < 4; ++i)
        rows.append({money, chargeCaptions[i], figures.charges[i]});
    rows.append({money, QStringLiteral("每月应收合计"), figures.rentRoll()});
    rows.append({money, QStringLiteral("押金在押人数"), figures.depositsHeld});
    rows.append({money, QStringLiteral("押金在押金额"), figures.depositAmount});
    for (const MonthAmount& month : figures.settlements)
        rows.append({QStringLiteral("每月结算金额"), monthText(month.month), month.amount});
    return rows;
}

bool exportOverview(Connection& connection, const QList<OverviewRow>& rows, QWidget* parent)
{
    QList<QVariantList> values;
    values.reserve(rows.size());
    for (const OverviewRow& row : rows)
        values.append({row.section, row.item, row.value.isNull() ? QVariant() : QVariant(row.value.toDouble())});
    return exportRows(
        connection, QStringLiteral("overview_export"),
        {{QStringLiteral("sectionColumn"), QStringLiteral("类别"), QStringLiteral("lb")},
         {QStringLiteral("itemColumn"), QStringLiteral("项目"), QStringLiteral("xm")},
         {QStringLiteral("valueColumn"), QStringLiteral("数值"), QStringLiteral("sz"), GridColumn::Kind::Plain, true}},
        values, parent);
}
