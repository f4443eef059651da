/*
 * The 人员管理 register: a fixed-size dialog with a quick-find strip, a grid over the shared residents
 * dataset, a two-memo tabbed entry form bound to the same dataset through its data source, a row
 * of buttons and a grid context menu that relays to those buttons. The constructor builds the
 * parts in order and then chains the tab order; prepareForShow runs on first show to refresh the
 * charge captions and open the full list. Entry follows the dataset's states: checkIn inserts a
 * row with defaults and values carried from the focused one, edit opens the focused row, and save
 * or cancel end the entry, each followed by toggleControls. Deleting a resident and freeing the
 * bed run in one transaction.
 */
#include "residents/ResidentRegisterWindow.h"

#include "changes/ChangesWindow.h"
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
#include "residents/MoveDialog.h"
#include "residents/PaymentMethodColumn.h"
#include "stays/ResidentStatements.h"
#include "stays/StayWrites.h"
#include "support/IdentityNumbers.h"
#include "support/MessageService.h"
#include "support/PaymentMethods.h"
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

// The shared QueryRunner that opens the list and answers the existence queries below.
QueryRunner& helper()
{
    return SharedHelpers::get<QueryRunner>();
}

// The shared residents dataset behind the grid and every bound control; it lives in the data
// module, not in this window.
Dataset& residents()
{
    return dataModule().residents;
}

// The tag given to the register's own controls, by which they are switched together.
int residentsTag()
{
    return toInt(FunctionCode::Residents);
}

// The values a new check-in takes from the row focused when 入住 is pressed.
const QStringList kCarriedFields = {QStringLiteral("fwcode"), QStringLiteral("gzxz"),  QStringLiteral("hj"),
                                    QStringLiteral("xl"),     QStringLiteral("yj"),    QStringLiteral("xb"),
                                    QStringLiteral("dw"),     QStringLiteral("bm_id"), QStringLiteral("flxz"),
                                    QStringLiteral("fkfs")};

// The colour of an enabled control's text; a switched-off control keeps the greyed look.
void setTextColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour)
{
    // Only the Active and Inactive colour groups are changed; the Disabled group keeps its
    // palette, so a switched-off control still looks greyed.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Active, role, colour);
    palette.setColor(QPalette::Inactive, role, colour);
    widget->setPalette(palette);
}

// Puts the focus back into an edit that was just left, once the move away has finished.
void focusBack(QWidget* edit)
{
    // A zero-delay single shot runs after the focus change under way has finished; with the edit
    // as context object the call is dropped if the edit is destroyed first.
    QTimer::singleShot(0, edit, [edit] { edit->setFocus(Qt::OtherFocusReason); });
}

// Wide enough for an 18-character identity number (the first column), whole dates and the
// charges' captions ("自定义费3：") in the program's font and in Qt's default one.
constexpr int kWidth = 820;
// The window's fixed height; the button row at kButtonTop plus its 28-pixel buttons ends 6 pixels
// above it.
constexpr int kHeight = 523;
constexpr int kRowHeight = 22;
// The button row's top, just below the tabs, which start at 258 and are 224 high, ending at 482.
constexpr int kButtonTop = 489;
// The four label-and-control columns of the first tab.
constexpr int kLabelWidths[4] = {72, 72, 86, 72};
// Control widths matching kLabelWidths: a column starts after the label, 2 pixels, the control and
// kColumnGap of each column before it, so the columns start at 4, 238, 424 and 624, and the last
// ends at 800, inside the 808-wide tabs.
constexpr int kEditWidths[4] = {150, 102, 102, 102};
constexpr int kColumnGap = 10;

} // namespace

ResidentRegisterWindow::ResidentRegisterWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ResidentRegisterWindow"));
    setWindowTitle(QStringLiteral("人员管理"));
    setFixedSize(kWidth, kHeight);

    // The order matters: buildPages fills m_entryOrder for the tab chain below, and buildMenu
    // relays to buttons made by buildButtons and attaches to the grid made by buildGrid.
    buildQuickFind();
    buildGrid();
    buildPages();
    buildButtons();
    buildMenu();

    // One tab chain: the four quick-find boxes, both find buttons, the grid, the entry controls in
    // the order they were placed, both memos, then the bottom buttons left to right.
    QWidget* previous = quickFindBedEdit;
    for (QWidget* next : {static_cast<QWidget*>(quickFindNameEdit), static_cast<QWidget*>(quickFindStaffNumberEdit),
                          static_cast<QWidget*>(quickFindUnitEdit), static_cast<QWidget*>(searchButton),
                          static_cast<QWidget*>(showAllButton), static_cast<QWidget*>(residentsGrid)}) {
        setTabOrder(previous, next);
        previous = next;
    }
    for (QWidget* next : std::as_const(m_entryOrder)) {
        setTabOrder(previous, next);
        previous = next;
    }
    for (QWidget* next :
         {static_cast<QWidget*>(stayNotesMemo), static_cast<QWidget*>(personalNotesMemo),
          static_cast<QWidget*>(exportButton), static_cast<QWidget*>(checkOutButton),
          static_cast<QWidget*>(checkInButton), static_cast<QWidget*>(editButton), static_cast<QWidget*>(deleteButton),
          static_cast<QWidget*>(saveButton), static_cast<QWidget*>(cancelButton)}) {
        setTabOrder(previous, next);
        previous = next;
    }

    // Enter moves to the next control; in the memos it starts a new line.
    installEnterMovesFocus(this, false);
    // The list is opened and the captions refreshed only when the window is first shown, not while
    // it is built.
    runOnFirstShow(this, [this] { prepareForShow(); });
}

ResidentRegisterWindow::~ResidentRegisterWindow()
{
    // The check-in query outlives the window: a check-in left half entered is discarded, not
    // left pending for whoever uses the query next. Its bed keeps its mark.
    if (sharedDataModule && sharedDataModule->residents.isEditing()) {
        // A destructor cannot let the failure out, so an error while cancelling is swallowed.
        try {
            sharedDataModule->residents.cancel();
        } catch (const DatabaseError&) {
        }
    }
}

// Every bottom-row button is 66 by 28 on the button row and tagged as the register's; no
// auto-default, so Enter, which moves the focus here, never presses one.
BitButton* ResidentRegisterWindow::makeButton(const QString& name, const QString& caption, int x)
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
    // The strip gets a tan background of its own, painted because autoFillBackground is switched
    // on.
    quickFindBox = new TaggedGroupBox(QStringLiteral("快速定位"), this);
    quickFindBox->setObjectName(QStringLiteral("quickFindBox"));
    // Finding reopens the list, which would discard a check-in being entered: the strip is
    // switched off with the other browse controls while editing.
    quickFindBox->setTag(residentsTag());
    quickFindBox->setGeometry(6, 2, kWidth - 12, 52);
    quickFindBox->setAutoFillBackground(true);
    QPalette tan = quickFindBox->palette();
    tan.setColor(QPalette::Window, QColor(240, 202, 166));
    quickFindBox->setPalette(tan);

    // x is the running left edge: each box advances it by label, 2, edit and 6 pixels, so the
    // boxes start at 8, 170, 310 and 450 and the 查询显示 button at 620, while 全部数据 sits at the
    // strip's right, at 720.
    int x = 8;
    auto addBox = [&](const QString& labelName, const QString& caption, int labelWidth, const QString& editName,
                      int editWidth) {
        auto* edit = new QLineEdit(quickFindBox);
        QLabel* label = captionLabel(caption, quickFindBox, edit);
        label->setObjectName(labelName);
        label->setGeometry(x, 22, labelWidth, kRowHeight);
        edit->setObjectName(editName);
        edit->setGeometry(x + labelWidth + 2, 22, editWidth, kRowHeight);
        x += labelWidth + 2 + editWidth + 6;
        return edit;
    };
    quickFindBedEdit = addBox(QStringLiteral("quickFindBedLabel"), QStringLiteral("铺位编号："), 64,
                              QStringLiteral("quickFindBedEdit"), 90);
    quickFindNameEdit = addBox(QStringLiteral("quickFindNameLabel"), QStringLiteral("姓名："), 42,
                               QStringLiteral("quickFindNameEdit"), 90);
    quickFindStaffNumberEdit = addBox(QStringLiteral("quickFindStaffNumberLabel"), QStringLiteral("工号："), 42,
                                      QStringLiteral("quickFindStaffNumberEdit"), 90);
    quickFindUnitEdit = addBox(QStringLiteral("quickFindUnitLabel"), QStringLiteral("单位："), 42,
                               QStringLiteral("quickFindUnitEdit"), 120);

    auto findButton = [this](const QString& name, const QString& caption, int left, const QColor& colour) {
        auto* button = new BitButton(caption, quickFindBox);
        button->setObjectName(name);
        button->setGeometry(left, 20, 80, 26);
        button->setAutoDefault(false);
        setTextColour(button, QPalette::ButtonText, colour);
        return button;
    };
    searchButton = findButton(QStringLiteral("searchButton"), QStringLiteral("查询显示"), x, Qt::red);
    showAllButton = findButton(QStringLiteral("showAllButton"), QStringLiteral("全部数据"),
                               quickFindBox->width() - 8 - 80, Qt::blue);
    connect(searchButton, &QPushButton::clicked, this, guarded([this] { search(); }));
    connect(showAllButton, &QPushButton::clicked, this, guarded([this] { showAll(); }));
}

// The grid's columns appear in the order they are added; without the data module it gets no
// department list and no data source.
void ResidentRegisterWindow::buildGrid()
{
    residentsGrid = new DataGrid(this);
    residentsGrid->setObjectName(QStringLiteral("residentsGrid"));
    residentsGrid->setTag(residentsTag());
    residentsGrid->setGeometry(6, 58, kWidth - 12, 196);

    auto column = [this](const QString& name, const QString& field, const QString& caption, int width,
                         GridColumn::Kind kind = GridColumn::Kind::Plain) -> GridColumn& {
        return residentsGrid->addColumn(name, caption, field, kind).setWidth(width);
    };
    // The bed column's footer counts the records under the caption 记录数：, and the unit column's
    // footer counts too.
    column(QStringLiteral("bedNumberColumn"), QStringLiteral("fwcode"), QStringLiteral("铺位编号"), 70)
        .setFooterCount(QStringLiteral("记录数："));
    column(QStringLiteral("unitColumn"), QStringLiteral("dw"), QStringLiteral("单位"), 90).setFooterCount();
    column(QStringLiteral("nameColumn"), QStringLiteral("xm"), QStringLiteral("姓名"), 60);
    column(QStringLiteral("staffNumberColumn"), QStringLiteral("cph"), QStringLiteral("工号"), 60);
    DataSource* departments = sharedDataModule ? &sharedDataModule->departmentsSource : nullptr;
    // Shows the department's name from the departments source, matched on its id against the row's
    // bm_id.
    residentsGrid
        ->addLookupColumn(QStringLiteral("departmentColumn"), QStringLiteral("部门"), QStringLiteral("bm_id"),
                          departments, QStringLiteral("id"), QStringLiteral("name"))
        .setWidth(80);
    column(QStringLiteral("sexColumn"), QStringLiteral("xb"), QStringLiteral("性别"), 40);
    column(QStringLiteral("householdPlaceColumn"), QStringLiteral("hj"), QStringLiteral("户籍"), 110);
    column(QStringLiteral("educationColumn"), QStringLiteral("xl"), QStringLiteral("学历"), 40);
    column(QStringLiteral("positionColumn"), QStringLiteral("zw"), QStringLiteral("职务"), 60);
    column(QStringLiteral("identityNumberColumn"), QStringLiteral("sfzh"), QStringLiteral("身份证号"), 150);
    column(QStringLiteral("phoneColumn"), QStringLiteral("lxdh"), QStringLiteral("联系电话"), 90);
    column(QStringLiteral("accountNumberColumn"), QStringLiteral("yhzh"), QStringLiteral("账号"), 110);
    column(QStringLiteral("checkInDateColumn"), QStringLiteral("rzrq"), QStringLiteral("入住日期"), 80,
           GridColumn::Kind::DateOnly);
    column(QStringLiteral("depositStatusColumn"), QStringLiteral("yjqk"), QStringLiteral("押金情况"), 60);
    column(QStringLiteral("depositColumn"), QStringLiteral("yj"), QStringLiteral("押金"), 64, GridColumn::Kind::Money);
    column(QStringLiteral("rentColumn"), QStringLiteral("zj"), QStringLiteral("标准月租"), 68, GridColumn::Kind::Money);
    // The four charge columns take their captions from the shared values now; prepareForShow sets
    // them again from the values current at first show.
    for (int i = 1; i <= 4; ++i)
        column(QStringLiteral("charge%1Column").arg(i), QStringLiteral("zdy%1").arg(i), Shared().fieldCaption(i), 64,
               GridColumn::Kind::Money);
    addPaymentMethodColumn(*residentsGrid, sharedDataModule ? &sharedDataModule->residents : nullptr);
    residentsGrid->setRowIndicatorVisible(true);
    residentsGrid->setFooterVisible(true);
    if (sharedDataModule)
        residentsGrid->setDataSource(&sharedDataModule->residentsSource);
}

// Builds the 基础信息 page of 24 controls in six rows of four, each with its caption label, then the
// two memo pages; every control is bound to the residents' data source, or to none without the
// data module.
void ResidentRegisterWindow::buildPages()
{
    entryTabs = new QTabWidget(this);
    entryTabs->setObjectName(QStringLiteral("entryTabs"));
    entryTabs->setGeometry(6, 258, kWidth - 12, 224);
    DataSource* source = sharedDataModule ? &sharedDataModule->residentsSource : nullptr;

    auto* basics = new QWidget;
    basics->setObjectName(QStringLiteral("basicsPage"));
    int slot = 0;
    QHash<QWidget*, QLabel*> labels;
    // One label-and-control pair in the next place of the six rows of four.
    auto place = [&](const QString& labelName, const QString& caption, QWidget* control) {
        // The slot decides the place: slot 13 (押金) is column 1 of row 3, so x is 238 and y is 10 +
        // 3 × 30 = 100; the order of the calls below is also the entry tab order.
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
    auto dataEdit = [&](const QString& name, const QString& field, const QString& labelName, const QString& caption) {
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
    bedNumberEdit = dataEdit(QStringLiteral("bedNumberEdit"), QStringLiteral("fwcode"),
                             QStringLiteral("bedNumberLabel"), QStringLiteral("铺位编号："));
    unitEdit = dataEdit(QStringLiteral("unitEdit"), QStringLiteral("dw"), QStringLiteral("unitLabel"),
                        QStringLiteral("单位："));
    nameEdit = dataEdit(QStringLiteral("nameEdit"), QStringLiteral("xm"), QStringLiteral("nameLabel"),
                        QStringLiteral("姓名："));
    // The three required fields, checked by save, have red text and red labels.
    for (DBEdit* required : {bedNumberEdit, unitEdit, nameEdit}) {
        required->setTextColor(red);
        setTextColour(labels.value(required), QPalette::WindowText, red);
    }
    staffNumberEdit = dataEdit(QStringLiteral("staffNumberEdit"), QStringLiteral("cph"),
                               QStringLiteral("staffNumberLabel"), QStringLiteral("工号："));

    identityNumberEdit = dataEdit(QStringLiteral("identityNumberEdit"), QStringLiteral("sfzh"),
                                  QStringLiteral("identityNumberLabel"), QStringLiteral("身份证号："));
    householdPlaceEdit = dataEdit(QStringLiteral("householdPlaceEdit"), QStringLiteral("hj"),
                                  QStringLiteral("householdPlaceLabel"), QStringLiteral("户籍："));
    sexCombo = combo(QStringLiteral("sexCombo"), QStringLiteral("xb"),
                     {QStringLiteral("男"), QStringLiteral("女"), QStringLiteral("未知")}, QStringLiteral("sexLabel"),
                     QStringLiteral("性别："));
    // Only the control is kept; the birth date's label needs no later change.
    birthDateEdit = date(QStringLiteral("birthDateEdit"), QStringLiteral("csrq"), QStringLiteral("birthDateLabel"),
                         QStringLiteral("出生日期："))
                        .first;

    accountNumberEdit = dataEdit(QStringLiteral("accountNumberEdit"), QStringLiteral("yhzh"),
                                 QStringLiteral("accountNumberLabel"), QStringLiteral("账号："));
    educationCombo =
        combo(QStringLiteral("educationCombo"), QStringLiteral("xl"),
              {QStringLiteral("初中"), QStringLiteral("技校"), QStringLiteral("高中"), QStringLiteral("中专"),
               QStringLiteral("大专"), QStringLiteral("本科"), QStringLiteral("硕士"), QStringLiteral("博士")},
              QStringLiteral("educationLabel"), QStringLiteral("学历："));
    phoneEdit = dataEdit(QStringLiteral("phoneEdit"), QStringLiteral("lxdh"), QStringLiteral("phoneLabel"),
                         QStringLiteral("联系电话："));
    positionEdit = dataEdit(QStringLiteral("positionEdit"), QStringLiteral("zw"), QStringLiteral("positionLabel"),
                            QStringLiteral("职务："));

    departmentCombo = new DBLookupCombo(basics);
    departmentCombo->setObjectName(QStringLiteral("departmentCombo"));
    departmentCombo->bind(source, QStringLiteral("bm_id"));
    if (sharedDataModule)
        departmentCombo->setListSource(&sharedDataModule->departmentsSource, QStringLiteral("id"),
                                       QStringLiteral("name"));
    place(QStringLiteral("departmentLabel"), QStringLiteral("部门："), departmentCombo);
    depositEdit = dataEdit(QStringLiteral("depositEdit"), QStringLiteral("yj"), QStringLiteral("depositLabel"),
                           QStringLiteral("押金："));
    depositStatusCombo = combo(QStringLiteral("depositStatusCombo"), QStringLiteral("yjqk"),
                               {QStringLiteral("交"), QStringLiteral("无"), QStringLiteral("退"), QStringLiteral("免"),
                                QStringLiteral("特别")},
                               QStringLiteral("depositStatusLabel"), QStringLiteral("押金情况："));
    rentEdit = dataEdit(QStringLiteral("rentEdit"), QStringLiteral("zj"), QStringLiteral("rentLabel"),
                        QStringLiteral("标准月租："));

    for (int i = 1; i <= 4; ++i) {
        auto* charge = new DBEdit(source, QStringLiteral("zdy%1").arg(i), basics);
        charge->setObjectName(QStringLiteral("charge%1Edit").arg(i));
        m_chargeLabels << place(QStringLiteral("charge%1Label").arg(i), Shared().fieldCaption(i) + QStringLiteral("："),
                                charge);
        m_chargeEdits << charge;
    }

    classificationCombo =
        combo(QStringLiteral("classificationCombo"), QStringLiteral("flxz"),
              {QStringLiteral("公"), QStringLiteral("计"), QStringLiteral("港"), QStringLiteral("高")},
              QStringLiteral("classificationLabel"), QStringLiteral("分类性质："));
    checkInDateEdit = date(QStringLiteral("checkInDateEdit"), QStringLiteral("rzrq"),
                           QStringLiteral("checkInDateLabel"), QStringLiteral("入住日期："))
                          .first;
    QLabel* freeLabel = nullptr;
    // The label is kept as well, to colour it blue with the date's text.
    std::tie(rentFreeUntilDateEdit, freeLabel) =
        date(QStringLiteral("rentFreeUntilDateEdit"), QStringLiteral("mzrq"), QStringLiteral("rentFreeUntilLabel"),
             QStringLiteral("免租截止日期："));
    setTextColour(freeLabel, QPalette::WindowText, Qt::blue);
    // The date edit's inner line edit gets the colour, as that is where the text is drawn.
    setTextColour(rentFreeUntilDateEdit->lineEdit(), QPalette::Text, Qt::blue);
    paymentMethodCombo = combo(QStringLiteral("paymentMethodCombo"), QStringLiteral("fkfs"), PaymentMethods::all(),
                               QStringLiteral("paymentMethodLabel"), QStringLiteral("付款方式："));
    paymentMethodCombo->setListOnly(PaymentMethods::wages());

    // The amounts are checked as they are left (a warning only); the fourth charge is not.
    for (DBEdit* amount : {rentEdit, m_chargeEdits[0], m_chargeEdits[1], m_chargeEdits[2], depositEdit}) {
        amount->setMoney(true);
        connect(amount, &DBEdit::exited, this, guarded([this, amount] { amountLeft(amount); }));
    }
    // The fourth charge still shows as money; it only lacks the warning on leaving.
    m_chargeEdits[3]->setMoney(true);
    connect(bedNumberEdit, &DBEdit::exited, this, guarded([this] { bedNumberLeft(); }));
    connect(identityNumberEdit, &DBEdit::exited, this, guarded([this] { identityNumberLeft(); }));
    entryTabs->addTab(basics, QStringLiteral("基础信息"));

    // Each memo fills its own page, and the pages become tabs in the order they are made.
    auto memoPage = [&](const QString& pageName, const QString& caption, const QString& memoName,
                        const QString& field) {
        auto* page = new QWidget;
        page->setObjectName(pageName);
        auto* memo = new DBMemo(source, field, page);
        memo->setObjectName(memoName);
        memo->setGeometry(4, 4, entryTabs->width() - 14, 186);
        entryTabs->addTab(page, caption);
        return memo;
    };
    stayNotesMemo = memoPage(QStringLiteral("stayNotesPage"), QStringLiteral("住宿期间情况"),
                             QStringLiteral("stayNotesMemo"), QStringLiteral("memo1"));
    personalNotesMemo = memoPage(QStringLiteral("personalNotesPage"), QStringLiteral("个人情况"),
                                 QStringLiteral("personalNotesMemo"), QStringLiteral("grqkbz"));
}

// Export sits at the left, check-out beside it, widened to 80; the five entry buttons fill the
// right, each 72 pixels after the last: 460, 532, 604, 676 and 748, so the last ends at 814, 6
// pixels short of the window's edge.
void ResidentRegisterWindow::buildButtons()
{
    exportButton = makeButton(QStringLiteral("exportButton"), QStringLiteral("导出"), 6);
    checkOutButton = makeButton(QStringLiteral("checkOutButton"), QStringLiteral("退房处理"), 78);
    checkOutButton->resize(80, 28);

    const int step = 66 + 6;
    int x = kWidth - 6 - 5 * step + 6;
    checkInButton = makeButton(QStringLiteral("checkInButton"), QStringLiteral("入住"), x);
    editButton = makeButton(QStringLiteral("editButton"), QStringLiteral("编辑"), x += step);
    deleteButton = makeButton(QStringLiteral("deleteButton"), QStringLiteral("删除"), x += step);
    saveButton = makeButton(QStringLiteral("saveButton"), QStringLiteral("保存"), x += step);
    cancelButton = makeButton(QStringLiteral("cancelButton"), QStringLiteral("取消"), x += step);
    // Nothing is being entered when the window opens, so save and cancel start switched off.
    saveButton->setEnabled(false);
    cancelButton->setEnabled(false);

    connect(exportButton, &QPushButton::clicked, this, guarded([this] { exportList(); }));
    connect(checkOutButton, &QPushButton::clicked, this, guarded([this] { startCheckOut(); }));
    connect(checkInButton, &QPushButton::clicked, this, guarded([this] { checkIn(); }));
    connect(editButton, &QPushButton::clicked, this, guarded([this] { edit(); }));
    connect(deleteButton, &QPushButton::clicked, this, guarded([this] { deleteResident(); }));
    connect(saveButton, &QPushButton::clicked, this, guarded([this] { save(); }));
    connect(cancelButton, &QPushButton::clicked, this, guarded([this] { cancel(); }));

    // 打印登记表: the registration card of the focused resident, while browsing a listed one.
    auto* printCardButton = new BitButton(QStringLiteral("打印登记表"), this);
    printCardButton->setObjectName(QStringLiteral("printCardButton"));
    printCardButton->setGeometry(164, kButtonTop, 90, 28);
    printCardButton->setAutoDefault(false);
    if (sharedDataModule)
        Papers::enableWhileBrowsingARow(printCardButton, sharedDataModule->residents);
    connect(printCardButton, &QPushButton::clicked, this,
            guarded([this] { Papers::previewRegistrationCard(this, residents()); }));

    // 修改记录: the focused resident's history in the record of changes, for administrators
    // while browsing a listed resident. Not switched with the register's own controls.
    historyButton = new BitButton(QStringLiteral("修改记录"), this);
    historyButton->setObjectName(QStringLiteral("historyButton"));
    historyButton->setGeometry(260, kButtonTop, 80, 28);
    historyButton->setAutoDefault(false);
    historyButton->setTag(toInt(FunctionCode::Changes));
    // Without the data module, or when ChangesWindow::mayOpen refuses, the button stays off for
    // the window's whole life.
    if (sharedDataModule && ChangesWindow::mayOpen())
        Papers::enableWhileBrowsingARow(historyButton, sharedDataModule->residents);
    else
        historyButton->setEnabled(false);
    connect(historyButton, &QPushButton::clicked, this, guarded([this] { showHistory(); }));

    moveButton = new BitButton(QStringLiteral("调宿"), this);
    moveButton->setObjectName(QStringLiteral("moveButton"));
    moveButton->setGeometry(346, kButtonTop, 66, 28);
    moveButton->setAutoDefault(false);
    if (sharedDataModule)
        Papers::enableWhileBrowsingARow(moveButton, sharedDataModule->residents);
    connect(moveButton, &QPushButton::clicked, this, guarded([this] { moveResident(); }));
}

void ResidentRegisterWindow::buildMenu()
{
    contextMenu = new QMenu(this);
    contextMenu->setObjectName(QStringLiteral("contextMenu"));
    // Each menu item is tied to one button, so item and button cannot do different things.
    auto item = [this](const QString& name, const QString& caption, BitButton* button) {
        QAction* action = contextMenu->addAction(caption);
        action->setObjectName(name);
        // The item does what its button does, and only when the button could be pressed.
        connect(action, &QAction::triggered, button, [button] {
            if (button->isEnabled())
                button->click();
        });
        return action;
    };
    checkInAction = item(QStringLiteral("checkInAction"), QStringLiteral("人员入住"), checkInButton);
    contextMenu->addSeparator();
    editAction = item(QStringLiteral("editAction"), QStringLiteral("入住编辑"), editButton);
    deleteAction = item(QStringLiteral("deleteAction"), QStringLiteral("删除入住"), deleteButton);
    contextMenu->addSeparator();
    moveAction = item(QStringLiteral("moveAction"), QStringLiteral("调宿"), moveButton);
    historyAction = item(QStringLiteral("historyAction"), QStringLiteral("修改记录"), historyButton);
    contextMenu->addSeparator();
    exportAction = item(QStringLiteral("exportAction"), QStringLiteral("入住数据导出"), exportButton);
    residentsGrid->setContextMenu(contextMenu);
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

// The captions are read again here, as the shared values may have changed since the window was
// built; then the full list is opened.
void ResidentRegisterWindow::prepareForShow()
{
    entryTabs->setCurrentIndex(0);
    const SharedValues& shared = Shared();
    for (int i = 1; i <= 4; ++i) {
        m_chargeLabels[i - 1]->setText(shared.fieldCaption(i) + QStringLiteral("："));
        residentsGrid->column(QStringLiteral("charge%1Column").arg(i))->setCaption(shared.fieldCaption(i));
    }
    showAll();
}

// Reopens the shared residents dataset on the given statement; the grid and every bound control
// follow it.
void ResidentRegisterWindow::showResidents(const QString& sql)
{
    helper().openQuery(sql, residents());
}

// The guard of edit, delete, check-out, move and history: a closed or empty list has no focused
// resident to act on.
bool ResidentRegisterWindow::hasResidents() const
{
    const Dataset& list = residents();
    return list.active() && !list.isEmpty();
}

void ResidentRegisterWindow::showAll()
{
    showResidents(ResidentStatements::allCurrent());
}

void ResidentRegisterWindow::search()
{
    // Each box is trimmed before it reaches ResidentStatements::quickFind.
    showResidents(ResidentStatements::quickFind(quickFindBedEdit->text().trimmed(), quickFindNameEdit->text().trimmed(),
                                                quickFindStaffNumberEdit->text().trimmed(),
                                                quickFindUnitEdit->text().trimmed()));
}

// Starts a new check-in as an inserted row in the shared list, prefilled from the row focused when
// 入住 was pressed.
void ResidentRegisterWindow::checkIn()
{
    Dataset& list = residents();
    bedNumberEdit->setEnabled(true);
    entryTabs->setCurrentIndex(0);
    QHash<QString, QString> carried;
    // The carried values are read before insert moves to the new row; on an empty list nothing is
    // carried and each carried field gets the empty string from QHash::value.
    if (!list.isEmpty())
        for (const QString& field : kCarriedFields)
            carried.insert(field, list.fieldByName(field).asString());

    // The id is allocated from client_into before the row is inserted and written into it straight
    // after.
    const int id = dataModule().allocateId(QStringLiteral("client_into"));
    list.insert();
    list.fieldByName(QStringLiteral("id")).setAsInteger(id);
    const QDateTime now = QDateTime::currentDateTime();
    // 入住日期 and 免租截止日期 both start at the same moment, now.
    list.fieldByName(QStringLiteral("rzrq")).setAsDateTime(now);
    list.fieldByName(QStringLiteral("mzrq")).setAsDateTime(now);
    list.fieldByName(QStringLiteral("fyqk")).setAsString(QStringLiteral("应交"));
    // Only some carried fields are copied as they stand; 押金情况 is always 交, whatever the focused
    // row had.
    for (const char* field : {"fwcode", "gzxz", "dw", "hj", "xl", "yj"})
        list.fieldByName(QString::fromLatin1(field)).setAsString(carried.value(QString::fromLatin1(field)));
    list.fieldByName(QStringLiteral("yjqk")).setAsString(QStringLiteral("交"));
    for (const char* field : {"xb", "bm_id", "flxz"})
        list.fieldByName(QString::fromLatin1(field)).setAsString(carried.value(QString::fromLatin1(field)));
    // 付款方式 goes through PaymentMethods::shown, so a method never set is filled as the drop-down
    // shows it, not left empty.
    list.fieldByName(QStringLiteral("fkfs")).setAsString(PaymentMethods::shown(carried.value(QStringLiteral("fkfs"))));
    for (const char* field : {"wyls_gtf", "wx", "fk"})
        list.fieldByName(QString::fromLatin1(field)).setAsFloat(0);
    toggleControls(this, true);
    bedNumberEdit->setFocus(Qt::OtherFocusReason);
}

void ResidentRegisterWindow::edit()
{
    // Nothing happens on an empty or closed list.
    if (!hasResidents())
        return;
    entryTabs->setCurrentIndex(0);
    residents().edit();
    // A check-in's bed number is not changed by editing: a move is a check-out and a check-in.
    bedNumberEdit->setEnabled(false);
    toggleControls(this, true);
}

// Checks run in order: bed number filled, bed existing (new check-ins only), name filled; each
// failure focuses its edit and returns with the row still being entered.
void ResidentRegisterWindow::save()
{
    Dataset& list = residents();
    if (!checkNotEmpty(bedNumberEdit->text(), QStringLiteral("铺位编号"))) {
        bedNumberEdit->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Pressing 保存 straight from the bed number skips the check on leaving it; a new
    // check-in still needs a bed that exists.
    if (list.state() == DatasetState::Insert &&
        !ResidentStatements::bedExists(dataModule().connection, bedNumberEdit->text().trimmed())) {
        showInfo(QStringLiteral("没有该铺位编号！"));
        bedNumberEdit->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!checkNotEmpty(nameEdit->text(), QStringLiteral("姓名"))) {
        nameEdit->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The bed number is stored as the bed register stores it, without surrounding blanks, so
    // that the mark below and every later look-up find the bed.
    const QString number = bedNumberEdit->text().trimmed();
    // Only a new check-in's number is rewritten, and only when trimming changes it, e.g. " A101 "
    // becomes "A101"; while editing the edit is switched off and the stored number is left alone.
    if (bedNumberEdit->isEnabled() && bedNumberEdit->text() != number)
        bedNumberEdit->setText(number);
    // When the edit cannot write its value the entry stays open and nothing is saved.
    if (!bedNumberEdit->writeValue())
        return;
    StayWrites::saveResident(dataModule().connection, list);
    toggleControls(this, true);
}

void ResidentRegisterWindow::cancel()
{
    residents().cancel();
    toggleControls(this, true);
}

// Removes the focused resident after a yes or no question, freeing the bed in the same
// transaction.
void ResidentRegisterWindow::deleteResident()
{
    if (!hasResidents())
        return;
    if (!askYesNo(QStringLiteral("确定是否要删除该入住信息吗")))
        return;
    Dataset& list = residents();
    // The bed is trimmed so it matches the bed register's number.
    const QString bed = list.fieldByName(QStringLiteral("fwcode")).asString().trimmed();
    const qint64 id = list.fieldByName(QStringLiteral("id")).asInteger();

    // The deletion and the freeing of its bed stand together or not at all. The bed stays
    // occupied while another current resident holds its number.
    Transaction writes(dataModule().connection);
    // The bed is locked before the check for other residents on it, so the check and the mark
    // below are made under that lock, inside the transaction.
    ResidentStatements::lockBed(dataModule().connection, bed);
    Dataset& statement = dataModule().lookups;
    // The bed is marked free only when no other current resident, other than this id, holds its
    // number.
    if (!helper().queryHasRows(ResidentStatements::otherResidentsOnBed(bed, id), statement)) {
        statement.close();
        statement.setSql(ResidentStatements::markBed(bed, false));
        statement.execute();
    }
    // The row leaves the list before the commit, so a failed commit must restore the list below.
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

void ResidentRegisterWindow::exportList()
{
    SharedHelpers::get<GridExport>().exportGrid(*residentsGrid);
}

// Hands the focused resident's values to the check-out window, in the order setHandOver takes
// them; the department is passed as the combo's shown text, not the stored bm_id.
void ResidentRegisterWindow::startCheckOut()
{
    if (!hasResidents())
        return;
    Dataset& list = residents();
    const auto text = [&list](const char* field) { return list.fieldByName(QString::fromLatin1(field)).asString(); };
    const QDateTime checkInDate = list.fieldByName(QStringLiteral("rzrq")).asDateTime();
    const QDateTime freeRentEnd = list.fieldByName(QStringLiteral("mzrq")).asDateTime();
    // Dates go as yyyy-MM-dd, and a missing date as the empty string.
    const auto day = [](const QDateTime& moment) {
        return moment.isValid() ? moment.toString(QStringLiteral("yyyy-MM-dd")) : QString();
    };
    CheckOutWindow checkOut(this);
    checkOut.setHandOver({text("id"), text("xm"), text("fwcode"), text("cph"), text("dw"), text("flxz"),
                          day(checkInDate), text("zj"), text("zdy1"), text("zdy2"), text("zdy3"), text("zdy4"),
                          text("memo1"), text("yhzh"), departmentCombo->text(), text("yj"), day(freeRentEnd)});
    centreOver(&checkOut, this);
    checkOut.exec();
    // A resident checked out leaves the list.
    search();
}

void ResidentRegisterWindow::moveResident()
{
    if (!hasResidents())
        return;
    Dataset& list = residents();
    const auto text = [&list](const char* field) { return list.fieldByName(QString::fromLatin1(field)).asString(); };
    const qint64 id = list.fieldByName(QStringLiteral("id")).asInteger();
    MoveDialog move({id, text("xm"), text("fwcode"), text("cph"), text("dw"), departmentCombo->text()}, this);
    centreOver(&move, this);
    // Only an accepted move reopens the list; after it the moved resident is focused again by id.
    if (move.exec() != QDialog::Accepted)
        return;
    search();
    residents().locate(QStringLiteral("id"), id);
}

void ResidentRegisterWindow::showHistory()
{
    if (!hasResidents())
        return;
    Dataset& list = residents();
    // The history is asked for by table and id, captioned 人员 and the resident's name.
    ChangesWindow::showHistory(this,
                               {QStringLiteral("client_into"), list.fieldByName(QStringLiteral("id")).asInteger()},
                               QStringLiteral("人员 ") + list.fieldByName(QStringLiteral("xm")).asString());
}

void ResidentRegisterWindow::bedNumberLeft()
{
    // Only while a check-in is entered: the edit is switched off while editing.
    if (!residents().isEditing())
        return;
    // Leaving it for 保存 (which checks the number itself) or 取消 (which drops the check-in)
    // asks nothing: one click, at most one message.
    const QWidget* next = QApplication::focusWidget();
    // The focus widget is by now the control being moved to, so leaving for 保存 or 取消 can be told
    // apart from leaving for any other control.
    if (next == saveButton || next == cancelButton)
        return;
    const QString number = bedNumberEdit->text().trimmed();
    if (number.isEmpty()) {
        showInfo(QStringLiteral("请输入铺位编号！"));
        focusBack(bedNumberEdit);
        return;
    }
    // The number is looked up through the shared lookups dataset; only its having rows counts.
    if (!helper().queryHasRows(ResidentStatements::bedByNumber(number), dataModule().lookups)) {
        showInfo(QStringLiteral("没有该铺位编号！"));
        focusBack(bedNumberEdit);
    }
}

void ResidentRegisterWindow::identityNumberLeft()
{
    // The length is taken before trimming, so blanks count; fewer than 15 characters warns, both
    // while browsing and while entering.
    if (identityNumberEdit->text().length() < 15) {
        showInfo(QStringLiteral("请输入有效的身份证号码！"));
        // Only an entry can be cleared; while browsing the edit just shows the stored number.
        if (residents().isEditing())
            identityNumberEdit->clear();
    }
    IdentityInfo info;
    // An empty or unreadable number stops here, after at most the warning above.
    if (!parseIdentityNumber(identityNumberEdit->text().trimmed(), info))
        return;
    // What the number tells is written only into a check-in being entered or edited.
    Dataset& list = residents();
    // Browsing a resident only shows what is stored, so nothing is written back.
    if (!list.isEditing())
        return;
    // 户籍 is overwritten only when a region name is found; the birth date is always written, at
    // midnight.
    if (fillRegionName(info))
        list.fieldByName(QStringLiteral("hj")).setAsString(info.regionName);
    list.fieldByName(QStringLiteral("csrq")).setAsDateTime(QDateTime(info.birthDate, QTime(0, 0)));
    // Sex code 1 gives 男 and 2 gives 女; any other code leaves 性别 as it was.
    if (info.sex == 1)
        list.fieldByName(QStringLiteral("xb")).setAsString(QStringLiteral("男"));
    else if (info.sex == 2)
        list.fieldByName(QStringLiteral("xb")).setAsString(QStringLiteral("女"));
}

// The result of checkNumeric is ignored: a bad amount is warned about, never refused.
void ResidentRegisterWindow::amountLeft(DBEdit* edit)
{
    // A warning only: the focus moves on and the text stays.
    checkNumeric(edit->text());
}
