/*
 * Builds the check-out browse window, which lists check-outs whose dates fall in a range of months
 * and whose bed contains a typed text. Year and month spin boxes replace the base window's date
 * edits, which are hidden. The rows open into the data module's check-outs dataset, and the grid
 * shows it. A shared StayLookup fills three columns from each row's stay. The buttons act on the
 * current record of that same dataset: 修改退房 opens the correction dialog, 打印结算单 previews the slip,
 * and 修改记录 opens its change history. On first show the range is set to the current month and a
 * search runs.
 */
#include "queries/CheckOutBrowseWindow.h"

#include "changes/ChangesWindow.h"
#include "controls/DataGrid.h"
#include "controls/Guarded.h"
#include "controls/WindowHelpers.h"
#include "data/DataModule.h"
#include "data/QueryRunner.h"
#include "export/GridExport.h"
#include "papers/Papers.h"
#include "queries/BrowseStatements.h"
#include "queries/StayLookup.h"
#include "residents/CheckOutCorrectionDialog.h"
#include "support/MessageService.h"
#include "support/SharedHelpers.h"
#include "support/SharedValues.h"

#include <QDate>
#include <QDateEdit>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>

namespace {

// A month box shows its month with two digits ("05").
class MonthSpinBox : public QSpinBox {
public:
    using QSpinBox::QSpinBox;

protected:
    // The value is zero-padded to two digits: 5 shows as "05", 12 as "12".
    QString textFromValue(int value) const override { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }
};

// Every query, button and enabling rule here works on this dataset's current record.
Dataset& checkOutRows()
{
    return dataModule().checkOuts;
}

} // namespace

CheckOutBrowseWindow::CheckOutBrowseWindow(QWidget* parent) : BrowseWindow(parent)
{
    setObjectName(QStringLiteral("CheckOutBrowseWindow"));
    setWindowTitle(QStringLiteral("退房明细表"));
    // The month boxes take the place of the base window's date range, so its date labels, edits
    // and separator are hidden.
    for (QWidget* hidden : {static_cast<QWidget*>(startDateLabel), static_cast<QWidget*>(startDateEdit),
                            static_cast<QWidget*>(endDateLabel), static_cast<QWidget*>(endDateEdit),
                            static_cast<QWidget*>(showAllSeparator)})
        hidden->hide();
    editButton = addToolButton(QStringLiteral("editButton"), QStringLiteral("修改退房"),
                               style()->standardIcon(QStyle::SP_FileIcon));
    connect(editButton, &QToolButton::clicked, this, guarded([this] { edit(); }));
    // The settlement slip of the selected check-out, printed again for the resident or the files.
    printSlipButton = addToolButton(QStringLiteral("printSlipButton"), QStringLiteral("打印结算单"),
                                    style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    // The button is made exactly as wide as its caption plus 12 pixels.
    printSlipButton->setFixedWidth(printSlipButton->fontMetrics().horizontalAdvance(printSlipButton->text()) + 12);
    connect(printSlipButton, &QToolButton::clicked, this, guarded([this] { printSlip(); }));
    // The selected check-out's history in the record of changes, for administrators.
    historyButton = addToolButton(QStringLiteral("historyButton"), QStringLiteral("修改记录"),
                                  style()->standardIcon(QStyle::SP_FileDialogContentsView));
    historyButton->setFixedWidth(historyButton->fontMetrics().horizontalAdvance(historyButton->text()) + 12);
    connect(historyButton, &QToolButton::clicked, this, guarded([this] { showHistory(); }));

    auto label = [this](const QString& name, const QString& caption, QWidget* buddy = nullptr) {
        addConditionLabel(name, caption, buddy);
    };
    auto spin = [this](const QString& name, int minimum, int maximum, int value) {
        // A maximum of 12 marks a month box, so both month spins get the two-digit display and the
        // year spins stay plain.
        QSpinBox* box = maximum == 12 ? new MonthSpinBox(conditionsBox) : new QSpinBox(conditionsBox);
        box->setObjectName(name);
        box->setRange(minimum, maximum);
        box->setValue(value);
        return box;
    };
    // Years run from 2000 to 2050; these starting values are replaced by the current year and
    // month in prepareForShow.
    startYearSpin = spin(QStringLiteral("startYearSpin"), 2000, 2050, 2000);
    startMonthSpin = spin(QStringLiteral("startMonthSpin"), 1, 12, 12);
    endYearSpin = spin(QStringLiteral("endYearSpin"), 2000, 2050, 2000);
    endMonthSpin = spin(QStringLiteral("endMonthSpin"), 1, 12, 12);
    quickFindBedEdit = new QLineEdit(conditionsBox);
    quickFindBedEdit->setObjectName(QStringLiteral("quickFindBedEdit"));
    quickFindBedEdit->setFixedWidth(100);

    // The call order lays out the row as 开始月份： [year] 年 [month] 月 结束月份： [year] 年 [month] 月 铺位编号：
    // [text]; only captions given a buddy are tied to a control.
    label(QStringLiteral("startLabel"), QStringLiteral("开始月份："), startYearSpin);
    addCondition(startYearSpin);
    label(QStringLiteral("startYearSuffixLabel"), QStringLiteral("年"));
    addCondition(startMonthSpin);
    label(QStringLiteral("startMonthSuffixLabel"), QStringLiteral("月"));
    label(QStringLiteral("endLabel"), QStringLiteral("结束月份："), endYearSpin);
    addCondition(endYearSpin);
    label(QStringLiteral("endYearSuffixLabel"), QStringLiteral("年"));
    addCondition(endMonthSpin);
    label(QStringLiteral("endMonthSuffixLabel"), QStringLiteral("月"));
    label(QStringLiteral("quickFindBedLabel"), QStringLiteral("铺位编号："), quickFindBedEdit);
    addCondition(quickFindBedEdit);

    buildGrid();
    // The print button follows whether a record is being browsed; the history button does so only
    // when a shared data module exists and ChangesWindow::mayOpen allows it, otherwise it stays
    // disabled.
    Papers::enableWhileBrowsingARow(printSlipButton, checkOutRows());
    if (sharedDataModule && ChangesWindow::mayOpen())
        Papers::enableWhileBrowsingARow(historyButton, checkOutRows());
    else
        historyButton->setEnabled(false);
    runOnFirstShow(this, [this] { prepareForShow(); });
}

CheckOutBrowseWindow::~CheckOutBrowseWindow() = default;

void CheckOutBrowseWindow::buildGrid()
{
    checkOutsGrid = new DataGrid(this);
    checkOutsGrid->setObjectName(QStringLiteral("checkOutsGrid"));
    setClientWidget(checkOutsGrid);
    auto column = [&](const QString& name, const QString& caption, const QString& field, int width,
                      GridColumn::Kind kind = GridColumn::Kind::Plain) -> GridColumn& {
        return checkOutsGrid->addColumn(name, caption, field, kind).setWidth(width);
    };
    column(QStringLiteral("bedNumberColumn"), QStringLiteral("铺位编号"), QStringLiteral("fwcode"), 70)
        .setFooterCount(QStringLiteral("记录数："));
    column(QStringLiteral("nameColumn"), QStringLiteral("姓名"), QStringLiteral("xm"), 60).setFooterCount();
    column(QStringLiteral("unitColumn"), QStringLiteral("单位"), QStringLiteral("dw"), 90);
    column(QStringLiteral("totalColumn"), QStringLiteral("合计金额"), QStringLiteral("hj"), 72,
           GridColumn::Kind::Money);
    column(QStringLiteral("depositColumn"), QStringLiteral("押金"), QStringLiteral("yj"), 64, GridColumn::Kind::Money);
    column(QStringLiteral("rentColumn"), QStringLiteral("房租"), QStringLiteral("zj"), 64, GridColumn::Kind::Money);
    for (int i = 1; i <= 4; ++i)
        column(QStringLiteral("charge%1Column").arg(i), Shared().fieldCaption(i), QStringLiteral("fields%1").arg(i), 64,
               GridColumn::Kind::Money);
    column(QStringLiteral("accountNumberColumn"), QStringLiteral("账号"), QStringLiteral("yhzh"), 110);
    column(QStringLiteral("classificationColumn"), QStringLiteral("分类性质"), QStringLiteral("flxz"), 60);
    column(QStringLiteral("staffNumberColumn"), QStringLiteral("厂牌号"), QStringLiteral("cph"), 60);
    column(QStringLiteral("departmentColumn"), QStringLiteral("部门"), QStringLiteral("bm"), 80);
    // The stay of each row, found among all check-ins by name, bed and check-in day.
    if (sharedDataModule)
        m_stays = std::make_shared<StayLookup>(sharedDataModule->connection, sharedDataModule->checkOuts);
    // Each stay column is bound to xm, but when a lookup exists its cells come from
    // stays->value(row, detail); the lambda holds its own shared_ptr, so the lookup lives as long
    // as the column does.
    auto stayColumn = [&](const QString& name, const QString& caption, StayLookup::Detail detail, int width) {
        GridColumn& shown = column(name, caption, QStringLiteral("xm"), width);
        if (m_stays)
            shown.setRowValue([stays = m_stays, detail](int row) { return stays->value(row, detail); });
    };
    stayColumn(QStringLiteral("educationColumn"), QStringLiteral("学历"), StayLookup::Detail::Education, 40);
    stayColumn(QStringLiteral("sexColumn"), QStringLiteral("性别"), StayLookup::Detail::Sex, 40);
    stayColumn(QStringLiteral("householdPlaceColumn"), QStringLiteral("户籍"), StayLookup::Detail::HouseholdPlace, 110);
    column(QStringLiteral("checkOutDateColumn"), QStringLiteral("退房日期"), QStringLiteral("tfrq"), 80,
           GridColumn::Kind::DateOnly);
    column(QStringLiteral("stayNotesColumn"), QStringLiteral("住宿期间情况"), QStringLiteral("memo1"), 240);
    checkOutsGrid->setRowIndicatorVisible(true);
    checkOutsGrid->setFooterVisible(true);
    if (sharedDataModule)
        checkOutsGrid->setDataSource(&sharedDataModule->checkOutsSource);
}

void CheckOutBrowseWindow::prepareForShow()
{
    // The base preparation runs first; then both range ends become the current year and month, so
    // the first search lists this month's check-outs.
    BrowseWindow::prepareForShow();
    const QDate today = QDate::currentDate();
    startYearSpin->setValue(today.year());
    endYearSpin->setValue(today.year());
    startMonthSpin->setValue(today.month());
    endMonthSpin->setValue(today.month());
    const SharedValues& shared = Shared();
    // The charge captions are read again at showing, not only when the grid was built.
    for (int i = 1; i <= 4; ++i)
        checkOutsGrid->column(QStringLiteral("charge%1Column").arg(i))->setCaption(shared.fieldCaption(i));
    searchButton->click();
}

void CheckOutBrowseWindow::search()
{
    // The boxes' values, not their texts: a number still being typed counts as the last whole one.
    const auto text = [](const QSpinBox* box) { return QString::number(box->value()); };
    // monthText turns each year and month into one text; the range is checked and queried with
    // these texts.
    const QString first = BrowseStatements::monthText(text(startYearSpin), text(startMonthSpin));
    const QString last = BrowseStatements::monthText(text(endYearSpin), text(endMonthSpin));
    // The two texts are compared as strings; when the start comes after the end a message shows
    // and no query runs.
    if (first > last) {
        showInfo(QStringLiteral("开始月份不能大于结束月份！"));
        return;
    }
    SharedHelpers::get<QueryRunner>().openQuery(
        BrowseStatements::checkOuts(first, last, quickFindBedEdit->text().trimmed()), checkOutRows());
}

void CheckOutBrowseWindow::exportList()
{
    SharedHelpers::get<GridExport>().exportGrid(*checkOutsGrid);
}

void CheckOutBrowseWindow::printSlip()
{
    // The slip is previewed for the check-out dataset's current record.
    Papers::previewSettlementSlip(this, checkOutRows());
}

void CheckOutBrowseWindow::showHistory()
{
    // A check-out has no identifier: its history is found by its own key.
    Dataset& rows = checkOutRows();
    if (!rows.active() || rows.isEmpty() || rows.recNo() < 0)
        return;
    // A record without a key (negative) gets no history.
    const qint64 key = rows.rowKey(rows.recNo());
    if (key < 0)
        return;
    const QString bed = rows.fieldByName(QStringLiteral("fwcode")).asString();
    // The record is found by table tf1, no identifier (-1) and its key; the title reads "退房 " plus
    // xm, then the bed in full-width brackets, e.g. "（A12）", which is left out when the bed is
    // empty.
    ChangesWindow::showHistory(this, {QStringLiteral("tf1"), -1, key},
                               QStringLiteral("退房 ") + rows.fieldByName(QStringLiteral("xm")).asString() +
                                   (bed.isEmpty() ? QString() : QStringLiteral("（%1）").arg(bed)));
}

void CheckOutBrowseWindow::edit()
{
    // Only a listed check-out can be corrected.
    const Dataset& rows = checkOutRows();
    if (!rows.active() || rows.isEmpty() || rows.recNo() < 0)
        return;
    // The dialog itself puts the current record into edit and either posts it or drops it; exec
    // keeps this window waiting until it closes.
    CheckOutCorrectionDialog correction(this);
    centreOver(&correction, this);
    correction.exec();
}
