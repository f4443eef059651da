#include "residents/ResidentRegisterWindow.h"

#include "controls/BitButton.h"
#include "controls/ControlRoutines.h"
#include "controls/DBComboBox.h"
#include "controls/DBDateEdit.h"
#include "controls/DBEdit.h"
#include "controls/DBLookupCombo.h"
#include "controls/DBMemo.h"
#include "controls/DataGrid.h"
#include "controls/EnterMovesFocus.h"
#include "controls/Guarded.h"
#include "controls/TaggedGroupBox.h"
#include "controls/WindowHelpers.h"
#include "data/DataChecks.h"
#include "data/DataModule.h"
#include "data/QueryRunner.h"
#include "data/dataset/Transaction.h"
#include "data/engine/DatabaseError.h"
#include "export/GridExport.h"
#include "papers/Papers.h"
#include "residents/CheckOutWindow.h"
#include "residents/ResidentStatements.h"
#include "support/IdentityNumbers.h"
#include "support/MessageService.h"
#include "support/SharedHelpers.h"
#include "support/SharedValues.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTimer>

namespace {

QueryRunner& helper()
{
    return SharedHelpers::get<QueryRunner>();
}

Dataset& residents()
{
    return dataModule().residents;
}

int residentsTag()
{
    return toInt(FunctionCode::Residents);
}

// The values a new check-in takes from the row focused when 入住 is pressed.
const QStringList kCarriedFields = {QStringLiteral("fwcode"), QStringLiteral("gzxz"),  QStringLiteral("hj"),
                                    QStringLiteral("xl"),     QStringLiteral("yj"),    QStringLiteral("xb"),
                                    QStringLiteral("dw"),     QStringLiteral("bm_id"), QStringLiteral("flxz")};

// The colour of an enabled control's text; a switched-off control keeps the greyed look.
void setTextColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Active, role, colour);
    palette.setColor(QPalette::Inactive, role, colour);
    widget->setPalette(palette);
}

// Puts the focus back into an edit that was just left, once the move away has finished.
void focusBack(QWidget* edit)
{
    QTimer::singleShot(0, edit, [edit] { edit->setFocus(Qt::OtherFocusReason); });
}

// Wide enough for an 18-character identity number (the first column), whole dates and the
// charges' captions ("自定义费3：") in the program's font and in Qt's default one.
constexpr int kWidth = 820;
constexpr int kHeight = 523;
constexpr int kRowHeight = 22;
constexpr int kButtonTop = 489;
// The four label-and-control columns of the first tab.
constexpr int kLabelWidths[4] = {72, 72, 86, 72};
constexpr int kEditWidths[4] = {150, 102, 102, 102};
constexpr int kColumnGap = 10;

} // namespace

ResidentRegisterWindow::ResidentRegisterWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRz"));
    setWindowTitle(QStringLiteral("人员管理"));
    setFixedSize(kWidth, kHeight);

    buildQuickFind();
    buildGrid();
    buildPages();
    buildButtons();
    buildMenu();

    QWidget* previous = Edit2;
    for (QWidget* next :
         {static_cast<QWidget*>(Edit3), static_cast<QWidget*>(Edit4), static_cast<QWidget*>(Edit1),
          static_cast<QWidget*>(BitBtn22), static_cast<QWidget*>(BitBtn3), static_cast<QWidget*>(cxGrid2)}) {
        setTabOrder(previous, next);
        previous = next;
    }
    for (QWidget* next : std::as_const(m_entryOrder)) {
        setTabOrder(previous, next);
        previous = next;
    }
    for (QWidget* next :
         {static_cast<QWidget*>(RzDBMemo1), static_cast<QWidget*>(RzDBMemo2), static_cast<QWidget*>(BitBtn19),
          static_cast<QWidget*>(BitBtn4), static_cast<QWidget*>(BitBtn1), static_cast<QWidget*>(BitBtn18),
          static_cast<QWidget*>(BitBtn26), static_cast<QWidget*>(BitBtn2), static_cast<QWidget*>(BitBtn13)}) {
        setTabOrder(previous, next);
        previous = next;
    }

    // FormKeyDown: Enter moves to the next control; in the memos it starts a new line.
    installEnterMovesFocus(this, false);
    runOnFirstShow(this, [this] { prepareForShow(); });
}

ResidentRegisterWindow::~ResidentRegisterWindow()
{
    // The check-in query outlives the window: a check-in left half entered is discarded, not
    // left pending for whoever uses the query next. Its bed keeps its mark.
    if (sharedDataModule && sharedDataModule->residents.isEditing()) {
        try {
            sharedDataModule->residents.cancel();
        } catch (const DatabaseError&) {
        }
    }
}

BitButton* ResidentRegisterWindow::addButton(const QString& name, const QString& caption, int x)
{
    auto* button = new BitButton(caption, this);
    button->setObjectName(name);
    button->setGeometry(x, kButtonTop, 66, 28);
    button->setAutoDefault(false);
    button->setTag(residentsTag());
    return button;
}

void ResidentRegisterWindow::buildQuickFind()
{
    GroupBox1 = new TaggedGroupBox(QStringLiteral("快速定位"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    // Finding reopens the list, which would discard a check-in being entered: the strip is
    // switched off with the other browse controls while editing.
    GroupBox1->setTag(residentsTag());
    GroupBox1->setGeometry(6, 2, kWidth - 12, 52);
    GroupBox1->setAutoFillBackground(true);
    QPalette tan = GroupBox1->palette();
    tan.setColor(QPalette::Window, QColor(240, 202, 166));
    GroupBox1->setPalette(tan);

    int x = 8;
    auto addBox = [&](const QString& labelName, const QString& caption, int labelWidth, const QString& editName,
                      int editWidth) {
        auto* edit = new QLineEdit(GroupBox1);
        QLabel* label = captionLabel(caption, GroupBox1, edit);
        label->setObjectName(labelName);
        label->setGeometry(x, 22, labelWidth, kRowHeight);
        edit->setObjectName(editName);
        edit->setGeometry(x + labelWidth + 2, 22, editWidth, kRowHeight);
        x += labelWidth + 2 + editWidth + 6;
        return edit;
    };
    Edit2 = addBox(QStringLiteral("Label1"), QStringLiteral("铺位编号："), 64, QStringLiteral("Edit2"), 90);
    Edit3 = addBox(QStringLiteral("Label2"), QStringLiteral("姓名："), 42, QStringLiteral("Edit3"), 90);
    Edit4 = addBox(QStringLiteral("Label3"), QStringLiteral("工号："), 42, QStringLiteral("Edit4"), 90);
    Edit1 = addBox(QStringLiteral("Label4"), QStringLiteral("单位："), 42, QStringLiteral("Edit1"), 120);

    auto searchButton = [this](const QString& name, const QString& caption, int left, const QColor& colour) {
        auto* button = new BitButton(caption, GroupBox1);
        button->setObjectName(name);
        button->setGeometry(left, 20, 80, 26);
        button->setAutoDefault(false);
        setTextColour(button, QPalette::ButtonText, colour);
        return button;
    };
    BitBtn22 = searchButton(QStringLiteral("BitBtn22"), QStringLiteral("查询显示"), x, Qt::red);
    BitBtn3 =
        searchButton(QStringLiteral("BitBtn3"), QStringLiteral("全部数据"), GroupBox1->width() - 8 - 80, Qt::blue);
    connect(BitBtn22, &QPushButton::clicked, this, guarded([this] { BitBtn22Click(); }));
    connect(BitBtn3, &QPushButton::clicked, this, guarded([this] { BitBtn3Click(); }));
}

void ResidentRegisterWindow::buildGrid()
{
    cxGrid2 = new DataGrid(this);
    cxGrid2->setObjectName(QStringLiteral("cxGrid2"));
    cxGrid2->setTag(residentsTag());
    cxGrid2->setGeometry(6, 58, kWidth - 12, 196);

    auto column = [this](const QString& field, const QString& caption, int width,
                         GridColumn::Kind kind = GridColumn::Kind::Plain) -> GridColumn& {
        return cxGrid2->addColumn(QStringLiteral("cxGridDBTableView2") + field, caption, field, kind).setWidth(width);
    };
    column(QStringLiteral("fwcode"), QStringLiteral("铺位编号"), 70).setFooterCount(QStringLiteral("记录数："));
    column(QStringLiteral("dw"), QStringLiteral("单位"), 90).setFooterCount();
    column(QStringLiteral("xm"), QStringLiteral("姓名"), 60);
    column(QStringLiteral("cph"), QStringLiteral("工号"), 60);
    DataSource* departments = sharedDataModule ? &sharedDataModule->departmentsSource : nullptr;
    cxGrid2
        ->addLookupColumn(QStringLiteral("cxGridDBTableView2bm_id"), QStringLiteral("部门"), QStringLiteral("bm_id"),
                          departments, QStringLiteral("id"), QStringLiteral("name"))
        .setWidth(80);
    column(QStringLiteral("xb"), QStringLiteral("性别"), 40);
    column(QStringLiteral("hj"), QStringLiteral("户籍"), 110);
    column(QStringLiteral("xl"), QStringLiteral("学历"), 40);
    column(QStringLiteral("zw"), QStringLiteral("职务"), 60);
    column(QStringLiteral("sfzh"), QStringLiteral("身份证号"), 150);
    column(QStringLiteral("lxdh"), QStringLiteral("联系电话"), 90);
    column(QStringLiteral("yhzh"), QStringLiteral("账号"), 110);
    column(QStringLiteral("rzrq"), QStringLiteral("入住日期"), 80, GridColumn::Kind::DateOnly);
    column(QStringLiteral("yjqk"), QStringLiteral("押金情况"), 60);
    column(QStringLiteral("yj"), QStringLiteral("押金"), 64, GridColumn::Kind::Money);
    column(QStringLiteral("zj"), QStringLiteral("标准月租"), 68, GridColumn::Kind::Money);
    for (int i = 1; i <= 4; ++i)
        cxGrid2
            ->addColumn(QStringLiteral("cxfield%1").arg(i), Shared().fieldCaption(i), QStringLiteral("zdy%1").arg(i),
                        GridColumn::Kind::Money)
            .setWidth(64);
    cxGrid2->setRowIndicatorVisible(true);
    cxGrid2->setFooterVisible(true);
    if (sharedDataModule)
        cxGrid2->setDataSource(&sharedDataModule->residentsSource);
}

void ResidentRegisterWindow::buildPages()
{
    RzPageControl1 = new QTabWidget(this);
    RzPageControl1->setObjectName(QStringLiteral("RzPageControl1"));
    RzPageControl1->setGeometry(6, 258, kWidth - 12, 224);
    DataSource* source = sharedDataModule ? &sharedDataModule->residentsSource : nullptr;

    auto* basics = new QWidget;
    basics->setObjectName(QStringLiteral("TabSheet1"));
    int slot = 0;
    QHash<QWidget*, QLabel*> labels;
    // One label-and-control pair in the next place of the six rows of four.
    auto place = [&](const QString& labelName, const QString& caption, QWidget* control) {
        const int column = slot % 4;
        int x = 4;
        for (int before = 0; before < column; ++before)
            x += kLabelWidths[before] + 2 + kEditWidths[before] + kColumnGap;
        const int y = 10 + (slot / 4) * 30;
        QLabel* label = captionLabel(caption, basics, control);
        label->setObjectName(labelName);
        label->setGeometry(x, y, kLabelWidths[column], kRowHeight);
        control->setGeometry(x + kLabelWidths[column] + 2, y, kEditWidths[column], kRowHeight);
        m_entryOrder << control;
        labels.insert(control, label);
        ++slot;
        return label;
    };
    auto edit = [&](const QString& name, const QString& field, const QString& labelName, const QString& caption) {
        auto* control = new DBEdit(source, field, basics);
        control->setObjectName(name);
        place(labelName, caption, control);
        return control;
    };
    auto combo = [&](const QString& name, const QString& field, const QStringList& items, const QString& labelName,
                     const QString& caption) {
        auto* control = new DBComboBox(source, field, items, basics);
        control->setObjectName(name);
        place(labelName, caption, control);
        return control;
    };
    auto date = [&](const QString& name, const QString& field, const QString& labelName, const QString& caption) {
        auto* control = new DBDateEdit(source, field, basics);
        control->setObjectName(name);
        return std::pair{control, place(labelName, caption, control)};
    };

    const QColor red(Qt::red);
    RzDBEdit18 = edit(QStringLiteral("RzDBEdit18"), QStringLiteral("fwcode"), QStringLiteral("Label5"),
                      QStringLiteral("铺位编号："));
    RzDBEdit1 =
        edit(QStringLiteral("RzDBEdit1"), QStringLiteral("dw"), QStringLiteral("Label6"), QStringLiteral("单位："));
    RzDBEdit3 =
        edit(QStringLiteral("RzDBEdit3"), QStringLiteral("xm"), QStringLiteral("Label7"), QStringLiteral("姓名："));
    for (DBEdit* required : {RzDBEdit18, RzDBEdit1, RzDBEdit3}) {
        required->setTextColor(red);
        setTextColour(labels.value(required), QPalette::WindowText, red);
    }
    RzDBEdit4 =
        edit(QStringLiteral("RzDBEdit4"), QStringLiteral("cph"), QStringLiteral("Label8"), QStringLiteral("工号："));

    RzDBEdit14 = edit(QStringLiteral("RzDBEdit14"), QStringLiteral("sfzh"), QStringLiteral("Label9"),
                      QStringLiteral("身份证号："));
    RzDBEdit5 =
        edit(QStringLiteral("RzDBEdit5"), QStringLiteral("hj"), QStringLiteral("Label10"), QStringLiteral("户籍："));
    RzDBComboBox1 = combo(QStringLiteral("RzDBComboBox1"), QStringLiteral("xb"),
                          {QStringLiteral("男"), QStringLiteral("女"), QStringLiteral("未知")},
                          QStringLiteral("Label11"), QStringLiteral("性别："));
    RzDBDateTimeEdit1 = date(QStringLiteral("RzDBDateTimeEdit1"), QStringLiteral("csrq"), QStringLiteral("Label12"),
                             QStringLiteral("出生日期："))
                            .first;

    RzDBEdit6 =
        edit(QStringLiteral("RzDBEdit6"), QStringLiteral("yhzh"), QStringLiteral("Label13"), QStringLiteral("账号："));
    RzDBComboBox2 =
        combo(QStringLiteral("RzDBComboBox2"), QStringLiteral("xl"),
              {QStringLiteral("初中"), QStringLiteral("技校"), QStringLiteral("高中"), QStringLiteral("中专"),
               QStringLiteral("大专"), QStringLiteral("本科"), QStringLiteral("硕士"), QStringLiteral("博士")},
              QStringLiteral("Label14"), QStringLiteral("学历："));
    RzDBEdit7 = edit(QStringLiteral("RzDBEdit7"), QStringLiteral("lxdh"), QStringLiteral("Label15"),
                     QStringLiteral("联系电话："));
    RzDBEdit8 =
        edit(QStringLiteral("RzDBEdit8"), QStringLiteral("zw"), QStringLiteral("Label16"), QStringLiteral("职务："));

    RzDBLookupComboBox1 = new DBLookupCombo(basics);
    RzDBLookupComboBox1->setObjectName(QStringLiteral("RzDBLookupComboBox1"));
    RzDBLookupComboBox1->bind(source, QStringLiteral("bm_id"));
    if (sharedDataModule)
        RzDBLookupComboBox1->setListSource(&sharedDataModule->departmentsSource, QStringLiteral("id"),
                                           QStringLiteral("name"));
    place(QStringLiteral("Label17"), QStringLiteral("部门："), RzDBLookupComboBox1);
    RzDBEdit9 =
        edit(QStringLiteral("RzDBEdit9"), QStringLiteral("yj"), QStringLiteral("Label18"), QStringLiteral("押金："));
    RzDBComboBox3 = combo(QStringLiteral("RzDBComboBox3"), QStringLiteral("yjqk"),
                          {QStringLiteral("交"), QStringLiteral("无"), QStringLiteral("退"), QStringLiteral("免"),
                           QStringLiteral("特别")},
                          QStringLiteral("Label19"), QStringLiteral("押金情况："));
    RzDBEdit2 = edit(QStringLiteral("RzDBEdit2"), QStringLiteral("zj"), QStringLiteral("Label20"),
                     QStringLiteral("标准月租："));

    for (int i = 1; i <= 4; ++i) {
        auto* charge = new DBEdit(source, QStringLiteral("zdy%1").arg(i), basics);
        charge->setObjectName(QStringLiteral("RzDBEdit%1").arg(9 + i));
        m_chargeLabels << place(QStringLiteral("lab_field%1").arg(i), Shared().fieldCaption(i) + QStringLiteral("："),
                                charge);
        m_chargeEdits << charge;
    }

    RzDBComboBox4 = combo(QStringLiteral("RzDBComboBox4"), QStringLiteral("flxz"),
                          {QStringLiteral("公"), QStringLiteral("计"), QStringLiteral("港"), QStringLiteral("高")},
                          QStringLiteral("Label21"), QStringLiteral("分类性质："));
    RzDBDateTimeEdit2 = date(QStringLiteral("RzDBDateTimeEdit2"), QStringLiteral("rzrq"), QStringLiteral("Label22"),
                             QStringLiteral("入住日期："))
                            .first;
    QLabel* freeLabel = nullptr;
    std::tie(RzDBDateTimeEdit3, freeLabel) = date(QStringLiteral("RzDBDateTimeEdit3"), QStringLiteral("mzrq"),
                                                  QStringLiteral("Label23"), QStringLiteral("免租截止日期："));
    setTextColour(freeLabel, QPalette::WindowText, Qt::blue);
    setTextColour(RzDBDateTimeEdit3->lineEdit(), QPalette::Text, Qt::blue);

    // The amounts are checked as they are left (a warning only); the fourth charge is not.
    for (DBEdit* amount : {RzDBEdit2, m_chargeEdits[0], m_chargeEdits[1], m_chargeEdits[2], RzDBEdit9}) {
        amount->setMoney(true);
        connect(amount, &DBEdit::exited, this, guarded([this, amount] { RzDBEdit2Exit(amount); }));
    }
    m_chargeEdits[3]->setMoney(true);
    connect(RzDBEdit18, &DBEdit::exited, this, guarded([this] { RzDBEdit18Exit(); }));
    connect(RzDBEdit14, &DBEdit::exited, this, guarded([this] { RzDBEdit14Exit(); }));
    RzPageControl1->addTab(basics, QStringLiteral("基础信息"));

    auto memoPage = [&](const QString& pageName, const QString& caption, const QString& memoName,
                        const QString& field) {
        auto* page = new QWidget;
        page->setObjectName(pageName);
        auto* memo = new DBMemo(source, field, page);
        memo->setObjectName(memoName);
        memo->setGeometry(4, 4, RzPageControl1->width() - 14, 186);
        RzPageControl1->addTab(page, caption);
        return memo;
    };
    RzDBMemo1 = memoPage(QStringLiteral("TabSheet2"), QStringLiteral("住宿期间情况"), QStringLiteral("RzDBMemo1"),
                         QStringLiteral("memo1"));
    RzDBMemo2 = memoPage(QStringLiteral("TabSheet3"), QStringLiteral("个人情况"), QStringLiteral("RzDBMemo2"),
                         QStringLiteral("grqkbz"));
}

void ResidentRegisterWindow::buildButtons()
{
    BitBtn19 = addButton(QStringLiteral("BitBtn19"), QStringLiteral("导出"), 6);
    BitBtn4 = addButton(QStringLiteral("BitBtn4"), QStringLiteral("退房处理"), 78);
    BitBtn4->resize(80, 28);

    const int step = 66 + 6;
    int x = kWidth - 6 - 5 * step + 6;
    BitBtn1 = addButton(QStringLiteral("BitBtn1"), QStringLiteral("入住"), x);
    BitBtn18 = addButton(QStringLiteral("BitBtn18"), QStringLiteral("编辑"), x += step);
    BitBtn26 = addButton(QStringLiteral("BitBtn26"), QStringLiteral("删除"), x += step);
    BitBtn2 = addButton(QStringLiteral("BitBtn2"), QStringLiteral("保存"), x += step);
    BitBtn13 = addButton(QStringLiteral("BitBtn13"), QStringLiteral("取消"), x += step);
    BitBtn2->setEnabled(false);
    BitBtn13->setEnabled(false);

    connect(BitBtn19, &QPushButton::clicked, this, guarded([this] { BitBtn19Click(); }));
    connect(BitBtn4, &QPushButton::clicked, this, guarded([this] { BitBtn4Click(); }));
    connect(BitBtn1, &QPushButton::clicked, this, guarded([this] { BitBtn1Click(); }));
    connect(BitBtn18, &QPushButton::clicked, this, guarded([this] { BitBtn18Click(); }));
    connect(BitBtn26, &QPushButton::clicked, this, guarded([this] { BitBtn26Click(); }));
    connect(BitBtn2, &QPushButton::clicked, this, guarded([this] { BitBtn2Click(); }));
    connect(BitBtn13, &QPushButton::clicked, this, guarded([this] { BitBtn13Click(); }));

    // 打印登记表: the registration card of the focused resident, while browsing a listed one.
    auto* printCard = new BitButton(QStringLiteral("打印登记表"), this);
    printCard->setObjectName(QStringLiteral("btnPrintCard"));
    printCard->setGeometry(164, kButtonTop, 90, 28);
    printCard->setAutoDefault(false);
    if (sharedDataModule)
        Papers::enableWhileBrowsingARow(printCard, sharedDataModule->residents);
    connect(printCard, &QPushButton::clicked, this,
            guarded([this] { Papers::previewRegistrationCard(this, residents()); }));
}

void ResidentRegisterWindow::buildMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto item = [this](const QString& name, const QString& caption, BitButton* button) {
        QAction* action = PopupMenu1->addAction(caption);
        action->setObjectName(name);
        // The item does what its button does, and only when the button could be pressed.
        connect(action, &QAction::triggered, button, [button] {
            if (button->isEnabled())
                button->click();
        });
        return action;
    };
    N1 = item(QStringLiteral("N1"), QStringLiteral("人员入住"), BitBtn1);
    PopupMenu1->addSeparator();
    N3 = item(QStringLiteral("N3"), QStringLiteral("入住编辑"), BitBtn18);
    N4 = item(QStringLiteral("N4"), QStringLiteral("删除入住"), BitBtn26);
    PopupMenu1->addSeparator();
    N6 = item(QStringLiteral("N6"), QStringLiteral("入住数据导出"), BitBtn19);
    cxGrid2->setContextMenu(PopupMenu1);
}

void ResidentRegisterWindow::keyPressEvent(QKeyEvent* event)
{
    // Esc does not close the register: a check-in in progress is left by "保存" or "取消".
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ResidentRegisterWindow::prepareForShow()
{
    RzPageControl1->setCurrentIndex(0);
    const SharedValues& shared = Shared();
    for (int i = 1; i <= 4; ++i) {
        m_chargeLabels[i - 1]->setText(shared.fieldCaption(i) + QStringLiteral("："));
        cxGrid2->column(QStringLiteral("cxfield%1").arg(i))->setCaption(shared.fieldCaption(i));
    }
    BitBtn3Click();
}

void ResidentRegisterWindow::showResidents(const QString& sql)
{
    helper().openQuery(sql, residents());
}

bool ResidentRegisterWindow::hasResidents() const
{
    const Dataset& list = residents();
    return list.active() && !list.isEmpty();
}

void ResidentRegisterWindow::BitBtn3Click()
{
    showResidents(ResidentStatements::allCurrent());
}

void ResidentRegisterWindow::BitBtn22Click()
{
    showResidents(ResidentStatements::quickFind(Edit2->text().trimmed(), Edit3->text().trimmed(),
                                                Edit4->text().trimmed(), Edit1->text().trimmed()));
}

void ResidentRegisterWindow::BitBtn1Click()
{
    Dataset& list = residents();
    RzDBEdit18->setEnabled(true);
    RzPageControl1->setCurrentIndex(0);
    QHash<QString, QString> carried;
    if (!list.isEmpty())
        for (const QString& field : kCarriedFields)
            carried.insert(field, list.fieldByName(field).asString());

    const int id = dataModule().allocateId(QStringLiteral("client_into"));
    list.insert();
    list.fieldByName(QStringLiteral("id")).setAsInteger(id);
    const QDateTime now = QDateTime::currentDateTime();
    list.fieldByName(QStringLiteral("rzrq")).setAsDateTime(now);
    list.fieldByName(QStringLiteral("mzrq")).setAsDateTime(now);
    list.fieldByName(QStringLiteral("fyqk")).setAsString(QStringLiteral("应交"));
    for (const char* field : {"fwcode", "gzxz", "dw", "hj", "xl", "yj"})
        list.fieldByName(QString::fromLatin1(field)).setAsString(carried.value(QString::fromLatin1(field)));
    list.fieldByName(QStringLiteral("yjqk")).setAsString(QStringLiteral("交"));
    for (const char* field : {"xb", "bm_id", "flxz"})
        list.fieldByName(QString::fromLatin1(field)).setAsString(carried.value(QString::fromLatin1(field)));
    for (const char* field : {"wyls_gtf", "wx", "fk"})
        list.fieldByName(QString::fromLatin1(field)).setAsFloat(0);
    toggleControls(this, true);
    RzDBEdit18->setFocus(Qt::OtherFocusReason);
}

void ResidentRegisterWindow::BitBtn18Click()
{
    if (!hasResidents())
        return;
    RzPageControl1->setCurrentIndex(0);
    residents().edit();
    // A check-in's bed number is not changed by editing: a move is a check-out and a check-in.
    RzDBEdit18->setEnabled(false);
    toggleControls(this, true);
}

void ResidentRegisterWindow::BitBtn2Click()
{
    Dataset& list = residents();
    if (!checkNotEmpty(RzDBEdit18->text(), QStringLiteral("铺位编号"))) {
        RzDBEdit18->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Pressing 保存 straight from the bed number skips the check on leaving it; a new
    // check-in still needs a bed that exists.
    if (list.state() == DatasetState::Insert &&
        !ResidentStatements::bedExists(dataModule().connection, RzDBEdit18->text().trimmed())) {
        showInfo(QStringLiteral("没有该铺位编号！"));
        RzDBEdit18->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!checkNotEmpty(RzDBEdit3->text(), QStringLiteral("姓名"))) {
        RzDBEdit3->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The bed number is stored as the bed register stores it, without surrounding blanks, so
    // that the mark below and every later look-up find the bed.
    const QString number = RzDBEdit18->text().trimmed();
    if (RzDBEdit18->isEnabled() && RzDBEdit18->text() != number)
        RzDBEdit18->setText(number);
    if (!RzDBEdit18->writeValue())
        return;
    const QString bed = list.fieldByName(QStringLiteral("fwcode")).asString().trimmed();

    // The check-in and its bed's mark stand together or not at all; the bed is marked first so
    // that a refused mark leaves the check-in unposted and still being entered. A refused commit
    // leaves it as typed, still being entered, to be saved again.
    Transaction writes(dataModule().connection);
    ResidentStatements::setBedMark(dataModule().connection, bed, true);
    list.post();
    writes.commitPosted(list);
    toggleControls(this, true);
}

void ResidentRegisterWindow::BitBtn13Click()
{
    residents().cancel();
    toggleControls(this, true);
}

void ResidentRegisterWindow::BitBtn26Click()
{
    if (!hasResidents())
        return;
    if (!askYesNo(QStringLiteral("确定是否要删除该入住信息吗")))
        return;
    Dataset& list = residents();
    const QString bed = list.fieldByName(QStringLiteral("fwcode")).asString().trimmed();
    const qint64 id = list.fieldByName(QStringLiteral("id")).asInteger();

    // The deletion and the freeing of its bed stand together or not at all. The bed stays
    // occupied while another current resident holds its number.
    Transaction writes(dataModule().connection);
    Dataset& statement = dataModule().lookups;
    if (!helper().queryHasRows(ResidentStatements::otherResidentsOnBed(bed, id), statement)) {
        statement.close();
        statement.setSql(ResidentStatements::markBed(bed, false));
        statement.execute();
    }
    list.deleteRecord();
    try {
        writes.commit();
    } catch (const DatabaseError&) {
        // The row left the list but stays in the database: the list is read again as it was
        // asked for, on the same resident.
        writes.rollback();
        showResidents(list.sql());
        list.locate(QStringLiteral("id"), id);
        throw;
    }
}

void ResidentRegisterWindow::BitBtn19Click()
{
    SharedHelpers::get<GridExport>().exportGrid(*cxGrid2);
}

void ResidentRegisterWindow::BitBtn4Click()
{
    if (!hasResidents())
        return;
    Dataset& list = residents();
    const auto text = [&list](const char* field) { return list.fieldByName(QString::fromLatin1(field)).asString(); };
    const QDateTime checkIn = list.fieldByName(QStringLiteral("rzrq")).asDateTime();
    CheckOutWindow checkOut(this);
    checkOut.setHandOver({text("id"), text("xm"), text("fwcode"), text("cph"), text("dw"), text("flxz"),
                          checkIn.isValid() ? checkIn.toString(QStringLiteral("yyyy-MM-dd")) : QString(), text("zj"),
                          text("zdy1"), text("zdy2"), text("zdy3"), text("zdy4"), text("memo1"), text("yhzh"),
                          RzDBLookupComboBox1->text(), text("yj")});
    centreOver(&checkOut, this);
    checkOut.exec();
    // A resident checked out leaves the list.
    BitBtn22Click();
}

void ResidentRegisterWindow::RzDBEdit18Exit()
{
    // Only while a check-in is entered: the edit is switched off while editing.
    if (!residents().isEditing())
        return;
    // Leaving it for 保存 (which checks the number itself) or 取消 (which drops the check-in)
    // asks nothing: one click, at most one message.
    const QWidget* next = QApplication::focusWidget();
    if (next == BitBtn2 || next == BitBtn13)
        return;
    const QString number = RzDBEdit18->text().trimmed();
    if (number.isEmpty()) {
        showInfo(QStringLiteral("请输入铺位编号！"));
        focusBack(RzDBEdit18);
        return;
    }
    if (!helper().queryHasRows(ResidentStatements::bedByNumber(number), dataModule().lookups)) {
        showInfo(QStringLiteral("没有该铺位编号！"));
        focusBack(RzDBEdit18);
    }
}

void ResidentRegisterWindow::RzDBEdit14Exit()
{
    if (RzDBEdit14->text().length() < 15) {
        showInfo(QStringLiteral("请输入有效的身份证号码！"));
        // Only an entry can be cleared; while browsing the edit just shows the stored number.
        if (residents().isEditing())
            RzDBEdit14->clear();
    }
    IdentityInfo info;
    if (!parseIdentityNumber(RzDBEdit14->text().trimmed(), info))
        return;
    // What the number tells is written only into a check-in being entered or edited.
    Dataset& list = residents();
    if (!list.isEditing())
        return;
    if (fillRegionName(info))
        list.fieldByName(QStringLiteral("hj")).setAsString(info.regionName);
    list.fieldByName(QStringLiteral("csrq")).setAsDateTime(QDateTime(info.birthDate, QTime(0, 0)));
    if (info.sex == 1)
        list.fieldByName(QStringLiteral("xb")).setAsString(QStringLiteral("男"));
    else if (info.sex == 2)
        list.fieldByName(QStringLiteral("xb")).setAsString(QStringLiteral("女"));
}

void ResidentRegisterWindow::RzDBEdit2Exit(DBEdit* edit)
{
    // A warning only: the focus moves on and the text stays.
    checkNumeric(edit->text());
}
