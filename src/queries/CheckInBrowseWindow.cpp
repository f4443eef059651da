/*
 * Builds the check-in browse window and loads its rows into the data module's residents dataset
 * through the shared query runner. On first show, the date edits are set to today and 全部数据 is
 * clicked, so every check-in loads. 数据查询 passes the picked days and the four trimmed texts to
 * BrowseStatements::checkIns instead. Both paths reopen the same dataset, which the grid shows
 * when a shared data module exists. 调宿记录 opens the move history of the row the dataset is on.
 */
#include "queries/CheckInBrowseWindow.h"

#include "controls/DataGrid.h"
#include "controls/Guarded.h"
#include "controls/WindowHelpers.h"
#include "data/DataModule.h"
#include "data/QueryRunner.h"
#include "export/GridExport.h"
#include "queries/BrowseStatements.h"
#include "residents/MoveHistoryDialog.h"
#include "residents/PaymentMethodColumn.h"
#include "support/SharedHelpers.h"
#include "support/SharedValues.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

namespace {

// Every query of this window opens into this dataset, and showMoves reads its current record from
// it.
Dataset& checkIns()
{
    return dataModule().residents;
}

} // namespace

CheckInBrowseWindow::CheckInBrowseWindow(QWidget* parent) : BrowseWindow(parent)
{
    setObjectName(QStringLiteral("CheckInBrowseWindow"));
    setWindowTitle(QStringLiteral("人员入住浏览"));
    searchButton->setText(QStringLiteral("数据查询"));
    showAllButton->setText(QStringLiteral("全部数据"));
    showAllButton->show();
    // prepareForShow clicks this button, so the first load runs through the same guarded handler
    // as a user's click.
    connect(showAllButton, &QToolButton::clicked, this, guarded([this] { showAll(); }));
    movesButton = addToolButton(QStringLiteral("movesButton"), QStringLiteral("调宿记录"),
                                style()->standardIcon(QStyle::SP_FileDialogContentsView));
    connect(movesButton, &QToolButton::clicked, this, guarded([this] { showMoves(); }));

    // Each box adds its caption label before the edit, so the label stands to the left in the
    // conditions row; the edit is returned so the caller keeps it as a member.
    auto box = [this](const QString& labelName, const QString& caption, const QString& name, int width) {
        auto* edit = new QLineEdit(conditionsBox);
        edit->setObjectName(name);
        edit->setFixedWidth(width);
        addConditionLabel(labelName, caption, edit);
        addCondition(edit);
        return edit;
    };
    quickFindBedEdit =
        box(QStringLiteral("quickFindBedLabel"), QStringLiteral("铺位编号："), QStringLiteral("quickFindBedEdit"), 80);
    quickFindNameEdit =
        box(QStringLiteral("quickFindNameLabel"), QStringLiteral("姓名："), QStringLiteral("quickFindNameEdit"), 80);
    quickFindStaffNumberEdit = box(QStringLiteral("quickFindStaffNumberLabel"), QStringLiteral("工号："),
                                   QStringLiteral("quickFindStaffNumberEdit"), 80);
    quickFindUnitEdit =
        box(QStringLiteral("quickFindUnitLabel"), QStringLiteral("单位："), QStringLiteral("quickFindUnitEdit"), 100);

    buildGrid();
    // The grid exists from construction; setting the dates and loading the rows waits until
    // prepareForShow runs.
    runOnFirstShow(this, [this] { prepareForShow(); });
}

void CheckInBrowseWindow::buildGrid()
{
    checkInsGrid = new DataGrid(this);
    checkInsGrid->setObjectName(QStringLiteral("checkInsGrid"));
    setClientWidget(checkInsGrid);
    // The helper adds the column, sets its width and returns the column so a footer can be chained
    // on; the kind defaults to Plain.
    auto column = [&](const QString& name, const QString& caption, const QString& field, int width,
                      GridColumn::Kind kind = GridColumn::Kind::Plain) -> GridColumn& {
        return checkInsGrid->addColumn(name, caption, field, kind).setWidth(width);
    };
    // The bed and name columns both count rows in the footer; only the bed column's count carries
    // the 记录数： caption.
    column(QStringLiteral("bedNumberColumn"), QStringLiteral("铺位编号"), QStringLiteral("fwcode"), 70)
        .setFooterCount(QStringLiteral("记录数："));
    column(QStringLiteral("nameColumn"), QStringLiteral("姓名"), QStringLiteral("xm"), 60).setFooterCount();
    column(QStringLiteral("staffNumberColumn"), QStringLiteral("工号"), QStringLiteral("cph"), 60);
    // The stored bm_id is matched against the id of the departments source, and that row's name is
    // shown; without a shared data module there is no source to look up.
    checkInsGrid
        ->addLookupColumn(QStringLiteral("departmentColumn"), QStringLiteral("部门"), QStringLiteral("bm_id"),
                          sharedDataModule ? &sharedDataModule->departmentsSource : nullptr, QStringLiteral("id"),
                          QStringLiteral("name"))
        .setWidth(80);
    column(QStringLiteral("positionColumn"), QStringLiteral("职务"), QStringLiteral("zw"), 60);
    column(QStringLiteral("unitColumn"), QStringLiteral("单位"), QStringLiteral("dw"), 90);
    column(QStringLiteral("identityNumberColumn"), QStringLiteral("身份证号"), QStringLiteral("sfzh"), 150);
    column(QStringLiteral("phoneColumn"), QStringLiteral("联系电话"), QStringLiteral("lxdh"), 90);
    column(QStringLiteral("checkInDateColumn"), QStringLiteral("入住日期"), QStringLiteral("rzrq"), 80,
           GridColumn::Kind::DateOnly);
    column(QStringLiteral("depositStatusColumn"), QStringLiteral("押金情况"), QStringLiteral("yjqk"), 60);
    column(QStringLiteral("depositColumn"), QStringLiteral("押金"), QStringLiteral("yj"), 64, GridColumn::Kind::Money);
    column(QStringLiteral("rentColumn"), QStringLiteral("标准月租"), QStringLiteral("zj"), 68, GridColumn::Kind::Money);
    // Four charge columns: for i = 1 the column is charge1Column on zdy1, captioned with
    // Shared().fieldCaption(1).
    for (int i = 1; i <= 4; ++i)
        column(QStringLiteral("charge%1Column").arg(i), Shared().fieldCaption(i), QStringLiteral("zdy%1").arg(i), 64,
               GridColumn::Kind::Money);
    addPaymentMethodColumn(*checkInsGrid, sharedDataModule ? &sharedDataModule->residents : nullptr);
    // The identity number and the post are shown a second time, as the office's lists have them.
    column(QStringLiteral("secondIdentityNumberColumn"), QStringLiteral("身份证号"), QStringLiteral("sfzh"), 150);
    column(QStringLiteral("sexColumn"), QStringLiteral("性别"), QStringLiteral("xb"), 40);
    column(QStringLiteral("householdPlaceColumn"), QStringLiteral("户籍"), QStringLiteral("hj"), 110);
    column(QStringLiteral("educationColumn"), QStringLiteral("学历"), QStringLiteral("xl"), 40);
    column(QStringLiteral("secondPositionColumn"), QStringLiteral("职位"), QStringLiteral("zw"), 60);
    column(QStringLiteral("accountNumberColumn"), QStringLiteral("账号"), QStringLiteral("yhzh"), 110);
    column(QStringLiteral("currentColumn"), QStringLiteral("有效"), QStringLiteral("istrue"), 40,
           GridColumn::Kind::CheckBox);
    checkInsGrid->setRowIndicatorVisible(true);
    checkInsGrid->setFooterVisible(true);
    // Current residents are drawn in the shared highlight; former ones keep the grid's colours.
    checkInsGrid->highlightRowsWhere(QStringLiteral("istrue"));
    // Without a shared data module the grid gets no source and stays empty.
    if (sharedDataModule)
        checkInsGrid->setDataSource(&sharedDataModule->residentsSource);
}

void CheckInBrowseWindow::prepareForShow()
{
    // Both ends become today, but the click that follows loads every check-in, so these dates only
    // preset a later 数据查询.
    const QDate today = QDate::currentDate();
    startDateEdit->setDate(today);
    endDateEdit->setDate(today);
    showAllButton->click();
}

void CheckInBrowseWindow::showAll()
{
    SharedHelpers::get<QueryRunner>().openQuery(BrowseStatements::allCheckIns(), checkIns());
}

void CheckInBrowseWindow::search()
{
    // Focus moves to the grid before the query, so the found rows can be walked from the keyboard
    // at once.
    checkInsGrid->setFocus(Qt::OtherFocusReason);
    SharedHelpers::get<QueryRunner>().openQuery(
        BrowseStatements::checkIns(startDateEdit->date(), endDateEdit->date(), quickFindBedEdit->text().trimmed(),
                                   quickFindNameEdit->text().trimmed(), quickFindStaffNumberEdit->text().trimmed(),
                                   quickFindUnitEdit->text().trimmed()),
        checkIns());
}

void CheckInBrowseWindow::exportList()
{
    SharedHelpers::get<GridExport>().exportGrid(*checkInsGrid);
}

void CheckInBrowseWindow::showMoves()
{
    Dataset& rows = checkIns();
    // Nothing opens when the dataset is closed or empty, or has no current record.
    if (!rows.active() || rows.isEmpty() || rows.recNo() < 0)
        return;
    // The dialog gets the id and xm of the current record and runs modally, centred over this
    // window.
    MoveHistoryDialog history(rows.fieldByName(QStringLiteral("id")).asInteger(),
                              rows.fieldByName(QStringLiteral("xm")).asString(), this);
    centreOver(&history, this);
    history.exec();
}
