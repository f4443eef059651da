#include "queries/CheckOutBrowseWindow.h"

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
    QString textFromValue(int value) const override { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }
};

Dataset& checkOutRows()
{
    return dataModule().checkOuts;
}

} // namespace

CheckOutBrowseWindow::CheckOutBrowseWindow(QWidget* parent) : BrowseWindow(parent)
{
    setObjectName(QStringLiteral("frmQry_tf1"));
    setWindowTitle(QStringLiteral("退房明细表"));
    for (QWidget* hidden :
         {static_cast<QWidget*>(Label1), static_cast<QWidget*>(dtStart), static_cast<QWidget*>(Label2),
          static_cast<QWidget*>(dtEnd), static_cast<QWidget*>(ToolButton3)})
        hidden->hide();
    ToolButton6 = addToolButton(QStringLiteral("ToolButton6"), QStringLiteral("修改退房"),
                                style()->standardIcon(QStyle::SP_FileIcon));
    connect(ToolButton6, &QToolButton::clicked, this, guarded([this] { ToolButton6Click(); }));
    // The settlement slip of the selected check-out, printed again for the resident or the files.
    btnPrintSlip = addToolButton(QStringLiteral("btnPrintSlip"), QStringLiteral("打印结算单"),
                                 style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    btnPrintSlip->setFixedWidth(btnPrintSlip->fontMetrics().horizontalAdvance(btnPrintSlip->text()) + 12);
    connect(btnPrintSlip, &QToolButton::clicked, this, guarded([this] { btnPrintSlipClick(); }));

    auto label = [this](const QString& name, const QString& caption, QWidget* buddy = nullptr) {
        addConditionLabel(name, caption, buddy);
    };
    auto spin = [this](const QString& name, int minimum, int maximum, int value) {
        QSpinBox* box = maximum == 12 ? new MonthSpinBox(GroupBox1) : new QSpinBox(GroupBox1);
        box->setObjectName(name);
        box->setRange(minimum, maximum);
        box->setValue(value);
        return box;
    };
    RzSpinEdit1 = spin(QStringLiteral("RzSpinEdit1"), 2000, 2050, 2000);
    RzSpinEdit2 = spin(QStringLiteral("RzSpinEdit2"), 1, 12, 12);
    RzSpinEdit4 = spin(QStringLiteral("RzSpinEdit4"), 2000, 2050, 2000);
    RzSpinEdit3 = spin(QStringLiteral("RzSpinEdit3"), 1, 12, 12);
    Edit1 = new QLineEdit(GroupBox1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setFixedWidth(100);

    label(QStringLiteral("Label3"), QStringLiteral("开始月份："), RzSpinEdit1);
    addCondition(RzSpinEdit1);
    label(QStringLiteral("Label4"), QStringLiteral("年"));
    addCondition(RzSpinEdit2);
    label(QStringLiteral("Label5"), QStringLiteral("月"));
    label(QStringLiteral("Label6"), QStringLiteral("结束月份："), RzSpinEdit4);
    addCondition(RzSpinEdit4);
    label(QStringLiteral("Label7"), QStringLiteral("年"));
    addCondition(RzSpinEdit3);
    label(QStringLiteral("Label8"), QStringLiteral("月"));
    label(QStringLiteral("Label9"), QStringLiteral("铺位编号："), Edit1);
    addCondition(Edit1);

    buildGrid();
    Papers::enableWhileBrowsingARow(btnPrintSlip, checkOutRows());
    runOnFirstShow(this, [this] { prepareForShow(); });
}

CheckOutBrowseWindow::~CheckOutBrowseWindow() = default;

void CheckOutBrowseWindow::buildGrid()
{
    cxGrid3 = new DataGrid(this);
    cxGrid3->setObjectName(QStringLiteral("cxGrid3"));
    setClientWidget(cxGrid3);
    const QString view = QStringLiteral("cxGridDBTableView3");
    auto column = [&](const QString& name, const QString& caption, const QString& field, int width,
                      GridColumn::Kind kind = GridColumn::Kind::Plain) -> GridColumn& {
        return cxGrid3->addColumn(view + name, caption, field, kind).setWidth(width);
    };
    column(QStringLiteral("fwcode"), QStringLiteral("铺位编号"), QStringLiteral("fwcode"), 70)
        .setFooterCount(QStringLiteral("记录数："));
    column(QStringLiteral("xm"), QStringLiteral("姓名"), QStringLiteral("xm"), 60).setFooterCount();
    column(QStringLiteral("dw"), QStringLiteral("单位"), QStringLiteral("dw"), 90);
    column(QStringLiteral("hj"), QStringLiteral("合计金额"), QStringLiteral("hj"), 72, GridColumn::Kind::Money);
    column(QStringLiteral("yj"), QStringLiteral("押金"), QStringLiteral("yj"), 64, GridColumn::Kind::Money);
    column(QStringLiteral("zj"), QStringLiteral("房租"), QStringLiteral("zj"), 64, GridColumn::Kind::Money);
    for (int i = 1; i <= 4; ++i)
        column(QStringLiteral("fields%1").arg(i), Shared().fieldCaption(i), QStringLiteral("fields%1").arg(i), 64,
               GridColumn::Kind::Money);
    column(QStringLiteral("yhzh"), QStringLiteral("账号"), QStringLiteral("yhzh"), 110);
    column(QStringLiteral("flxz"), QStringLiteral("分类性质"), QStringLiteral("flxz"), 60);
    column(QStringLiteral("cph"), QStringLiteral("厂牌号"), QStringLiteral("cph"), 60);
    column(QStringLiteral("bm"), QStringLiteral("部门"), QStringLiteral("bm"), 80);
    // The stay of each row, found among all check-ins by name, bed and check-in day.
    if (sharedDataModule)
        m_stays = std::make_shared<StayLookup>(sharedDataModule->connection, sharedDataModule->checkOuts);
    auto stayColumn = [&](const QString& name, const QString& caption, StayLookup::Detail detail, int width) {
        GridColumn& shown = column(name, caption, QStringLiteral("xm"), width);
        if (m_stays)
            shown.setRowValue([stays = m_stays, detail](int row) { return stays->value(row, detail); });
    };
    stayColumn(QStringLiteral("xl"), QStringLiteral("学历"), StayLookup::Detail::Education, 40);
    stayColumn(QStringLiteral("xb"), QStringLiteral("性别"), StayLookup::Detail::Sex, 40);
    stayColumn(QStringLiteral("hjd"), QStringLiteral("户籍"), StayLookup::Detail::HouseholdPlace, 110);
    column(QStringLiteral("tfrq"), QStringLiteral("退房日期"), QStringLiteral("tfrq"), 80, GridColumn::Kind::DateOnly);
    column(QStringLiteral("memo1"), QStringLiteral("住宿期间情况"), QStringLiteral("memo1"), 240);
    cxGrid3->setRowIndicatorVisible(true);
    cxGrid3->setFooterVisible(true);
    if (sharedDataModule)
        cxGrid3->setDataSource(&sharedDataModule->checkOutsSource);
}

void CheckOutBrowseWindow::prepareForShow()
{
    BrowseWindow::prepareForShow();
    const QDate today = QDate::currentDate();
    RzSpinEdit1->setValue(today.year());
    RzSpinEdit4->setValue(today.year());
    RzSpinEdit2->setValue(today.month());
    RzSpinEdit3->setValue(today.month());
    const SharedValues& shared = Shared();
    for (int i = 1; i <= 4; ++i)
        cxGrid3->column(QStringLiteral("cxGridDBTableView3fields%1").arg(i))->setCaption(shared.fieldCaption(i));
    btnRefresh->click();
}

void CheckOutBrowseWindow::btnRefreshClick()
{
    // The boxes' values, not their texts: a number still being typed counts as the last whole one.
    const auto text = [](const QSpinBox* box) { return QString::number(box->value()); };
    const QString first = BrowseStatements::monthText(text(RzSpinEdit1), text(RzSpinEdit2));
    const QString last = BrowseStatements::monthText(text(RzSpinEdit4), text(RzSpinEdit3));
    if (first > last) {
        showInfo(QStringLiteral("开始月份不能大于结束月份！"));
        return;
    }
    SharedHelpers::get<QueryRunner>().openQuery(BrowseStatements::checkOuts(first, last, Edit1->text().trimmed()),
                                                checkOutRows());
}

void CheckOutBrowseWindow::btnExcelClick()
{
    SharedHelpers::get<GridExport>().exportGrid(*cxGrid3);
}

void CheckOutBrowseWindow::btnPrintSlipClick()
{
    Papers::previewSettlementSlip(this, checkOutRows());
}

void CheckOutBrowseWindow::ToolButton6Click()
{
    // Only a listed check-out can be corrected.
    const Dataset& rows = checkOutRows();
    if (!rows.active() || rows.isEmpty() || rows.recNo() < 0)
        return;
    CheckOutCorrectionDialog correction(this);
    centreOver(&correction, this);
    correction.exec();
}
