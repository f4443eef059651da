#include "overview/OverviewExport.h"

#include "controls/DataGrid.h"
#include "data/connection/Connection.h"
#include "data/dataset/DataSource.h"
#include "data/dataset/Dataset.h"
#include "data/dataset/Transaction.h"
#include "data/engine/SqlQuote.h"
#include "data/schema/Schema.h"
#include "export/GridExport.h"
#include "support/SharedHelpers.h"

namespace {

QString monthText(const QDate& month)
{
    return month.toString(QStringLiteral("yyyy-MM"));
}

QString sqlValue(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("NULL");
    return QString::number(value.toDouble(), 'g', 17);
}

} // namespace

QList<OverviewRow> overviewRows(const OverviewFigures& figures, const std::array<QString, 4>& chargeCaptions)
{
    const QString beds = QStringLiteral("铺位");
    const QString people = QStringLiteral("人员");
    const QString money = QStringLiteral("费用");
    QList<OverviewRow> rows;
    rows.append({QStringLiteral("统计日期"), figures.asOf.toString(QStringLiteral("yyyy-MM-dd")), {}});
    rows.append({beds, QStringLiteral("铺位总数"), figures.totalBeds});
    rows.append({beds, QStringLiteral("已入住"), figures.occupiedBeds});
    rows.append({beds, QStringLiteral("空闲"), figures.vacantBeds});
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
    for (const MonthMovement& month : figures.movement)
        rows.append({QStringLiteral("每月退房"), monthText(month.month), month.checkOuts});
    rows.append({money, QStringLiteral("标准月租"), figures.monthlyRent});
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
    connection.execute(Schema::temporaryTableStatement(
        QStringLiteral("CREATE TABLE overview_export (lb TEXT(50), xm TEXT(255), sz DOUBLE)"), connection.dialect()));
    {
        Transaction transaction(connection);
        connection.execute(QStringLiteral("DELETE FROM overview_export"));
        for (const OverviewRow& row : rows)
            connection.execute(QStringLiteral("INSERT INTO overview_export (lb, xm, sz) VALUES (%1, %2, %3)")
                                   .arg(quoted(row.section), quoted(row.item), sqlValue(row.value)));
        transaction.commit();
    }
    Dataset lines(connection, QStringLiteral("overviewExport"));
    lines.setSql(QStringLiteral("select lb, xm, sz from overview_export"));
    lines.open();
    DataSource source(&lines);
    DataGrid grid(parent);
    grid.hide();
    grid.setDataSource(&source);
    grid.addColumn(QStringLiteral("sectionColumn"), QStringLiteral("类别"), QStringLiteral("lb"));
    grid.addColumn(QStringLiteral("itemColumn"), QStringLiteral("项目"), QStringLiteral("xm"));
    grid.addColumn(QStringLiteral("valueColumn"), QStringLiteral("数值"), QStringLiteral("sz"));
    const bool exported = SharedHelpers::get<GridExport>().exportGrid(grid);
    lines.close();
    connection.execute(QStringLiteral("DELETE FROM overview_export"));
    return exported;
}
