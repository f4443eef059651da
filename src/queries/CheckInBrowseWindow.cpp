#include "queries/CheckInBrowseWindow.h"

#include "controls/DataGrid.h"
#include "controls/Guarded.h"
#include "controls/WindowHelpers.h"
#include "data/DataModule.h"
#include "data/QueryRunner.h"
#include "export/GridExport.h"
#include "queries/BrowseStatements.h"
#include "support/SharedHelpers.h"
#include "support/SharedValues.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QToolButton>

namespace {

Dataset& checkIns()
{
    return dataModule().residents;
}

} // namespace

CheckInBrowseWindow::CheckInBrowseWindow(QWidget* parent) : BrowseWindow(parent)
{
    setObjectName(QStringLiteral("frmQry_rz"));
    setWindowTitle(QStringLiteral("人员入住浏览"));
    btnRefresh->setText(QStringLiteral("数据查询"));
    ToolButton1->setText(QStringLiteral("全部数据"));
    ToolButton1->show();
    connect(ToolButton1, &QToolButton::clicked, this, guarded([this] { ToolButton1Click(); }));

    auto box = [this](const QString& labelName, const QString& caption, const QString& name, int width) {
        auto* edit = new QLineEdit(GroupBox1);
        edit->setObjectName(name);
        edit->setFixedWidth(width);
        addConditionLabel(labelName, caption, edit);
        addCondition(edit);
        return edit;
    };
    Edit2 = box(QStringLiteral("Label3"), QStringLiteral("铺位编号："), QStringLiteral("Edit2"), 80);
    Edit3 = box(QStringLiteral("Label4"), QStringLiteral("姓名："), QStringLiteral("Edit3"), 80);
    Edit4 = box(QStringLiteral("Label5"), QStringLiteral("工号："), QStringLiteral("Edit4"), 80);
    Edit1 = box(QStringLiteral("Label6"), QStringLiteral("单位："), QStringLiteral("Edit1"), 100);

    buildGrid();
    runOnFirstShow(this, [this] { prepareForShow(); });
}

void CheckInBrowseWindow::buildGrid()
{
    cxGrid2 = new DataGrid(this);
    cxGrid2->setObjectName(QStringLiteral("cxGrid2"));
    setClientWidget(cxGrid2);
    const QString view = QStringLiteral("cxGridDBTableView2");
    auto column = [&](const QString& name, const QString& caption, const QString& field, int width,
                      GridColumn::Kind kind = GridColumn::Kind::Plain) -> GridColumn& {
        return cxGrid2->addColumn(view + name, caption, field, kind).setWidth(width);
    };
    column(QStringLiteral("fwcode"), QStringLiteral("铺位编号"), QStringLiteral("fwcode"), 70)
        .setFooterCount(QStringLiteral("记录数："));
    column(QStringLiteral("xm"), QStringLiteral("姓名"), QStringLiteral("xm"), 60).setFooterCount();
    column(QStringLiteral("cph"), QStringLiteral("工号"), QStringLiteral("cph"), 60);
    cxGrid2
        ->addLookupColumn(view + QStringLiteral("bm_id"), QStringLiteral("部门"), QStringLiteral("bm_id"),
                          sharedDataModule ? &sharedDataModule->departmentsSource : nullptr, QStringLiteral("id"),
                          QStringLiteral("name"))
        .setWidth(80);
    column(QStringLiteral("zw"), QStringLiteral("职务"), QStringLiteral("zw"), 60);
    column(QStringLiteral("dw"), QStringLiteral("单位"), QStringLiteral("dw"), 90);
    column(QStringLiteral("sfzh"), QStringLiteral("身份证号"), QStringLiteral("sfzh"), 150);
    column(QStringLiteral("lxdh"), QStringLiteral("联系电话"), QStringLiteral("lxdh"), 90);
    column(QStringLiteral("rzrq"), QStringLiteral("入住日期"), QStringLiteral("rzrq"), 80, GridColumn::Kind::DateOnly);
    column(QStringLiteral("yjqk"), QStringLiteral("押金情况"), QStringLiteral("yjqk"), 60);
    column(QStringLiteral("yj"), QStringLiteral("押金"), QStringLiteral("yj"), 64, GridColumn::Kind::Money);
    column(QStringLiteral("zj"), QStringLiteral("标准月租"), QStringLiteral("zj"), 68, GridColumn::Kind::Money);
    for (int i = 1; i <= 4; ++i)
        column(QStringLiteral("zdy%1").arg(i), Shared().fieldCaption(i), QStringLiteral("zdy%1").arg(i), 64,
               GridColumn::Kind::Money);
    // The identity number and the post are shown a second time, as the office's lists have them.
    column(QStringLiteral("sfzh2"), QStringLiteral("身份证号"), QStringLiteral("sfzh"), 150);
    column(QStringLiteral("xb"), QStringLiteral("性别"), QStringLiteral("xb"), 40);
    column(QStringLiteral("hj"), QStringLiteral("户籍"), QStringLiteral("hj"), 110);
    column(QStringLiteral("xl"), QStringLiteral("学历"), QStringLiteral("xl"), 40);
    column(QStringLiteral("zw2"), QStringLiteral("职位"), QStringLiteral("zw"), 60);
    column(QStringLiteral("yhzh"), QStringLiteral("账号"), QStringLiteral("yhzh"), 110);
    column(QStringLiteral("istrue"), QStringLiteral("有效"), QStringLiteral("istrue"), 40, GridColumn::Kind::CheckBox);
    cxGrid2->setRowIndicatorVisible(true);
    cxGrid2->setFooterVisible(true);
    // Current residents are drawn in the shared highlight; former ones keep the grid's colours.
    cxGrid2->highlightRowsWhere(QStringLiteral("istrue"));
    if (sharedDataModule)
        cxGrid2->setDataSource(&sharedDataModule->residentsSource);
}

void CheckInBrowseWindow::prepareForShow()
{
    const QDate today = QDate::currentDate();
    dtStart->setDate(today);
    dtEnd->setDate(today);
    ToolButton1->click();
}

void CheckInBrowseWindow::ToolButton1Click()
{
    SharedHelpers::get<QueryRunner>().openQuery(BrowseStatements::allCheckIns(), checkIns());
}

void CheckInBrowseWindow::btnRefreshClick()
{
    cxGrid2->setFocus(Qt::OtherFocusReason);
    SharedHelpers::get<QueryRunner>().openQuery(
        BrowseStatements::checkIns(dtStart->date(), dtEnd->date(), Edit2->text().trimmed(), Edit3->text().trimmed(),
                                   Edit4->text().trimmed(), Edit1->text().trimmed()),
        checkIns());
}

void CheckInBrowseWindow::btnExcelClick()
{
    SharedHelpers::get<GridExport>().exportGrid(*cxGrid2);
}
