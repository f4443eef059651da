#include "premises/ReferenceDataWindow.h"

#include "controls/AppFont.h"
#include "controls/BitButton.h"
#include "controls/ControlRoutines.h"
#include "controls/DBCheckBox.h"
#include "controls/DBDateEdit.h"
#include "controls/DBEdit.h"
#include "controls/DBMemo.h"
#include "controls/DataGrid.h"
#include "controls/EnterMovesFocus.h"
#include "controls/Guarded.h"
#include "controls/ReferenceRowEditor.h"
#include "controls/TaggedGroupBox.h"
#include "controls/WindowHelpers.h"
#include "data/DataChecks.h"
#include "data/DataModule.h"
#include "data/engine/DatabaseError.h"
#include "export/GridExport.h"
#include "support/SharedHelpers.h"
#include "support/SharedValues.h"

#include <QAction>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

ReferenceRowEditor& controller()
{
    return SharedHelpers::get<ReferenceRowEditor>();
}

template <class Control> Control* named(Control* control, const char* name)
{
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

} // namespace

ReferenceDataWindow::ReferenceDataWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmBaseinfo"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFont(programFont());
    setFixedSize(681, 497);

    PageControl1 = named(new QStackedWidget(this), "PageControl1");
    buildMenu();
    buildEventsPage();
    buildContactsPage();
    buildButtons();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnRefresh);
    buttons->addWidget(btiExcel);
    buttons->addStretch();
    for (BitButton* button : {btnData, BitBtn3, BitBtn4, btnSave, btnCancel})
        buttons->addWidget(button);
    layout->addLayout(buttons);

    // FormKeyDown: Enter moves on to the next control, except inside a memo.
    installEnterMovesFocus(this, false);
    chooseKind();
    runOnFirstShow(this, [this] { prepareForShow(); });
}

ReferenceDataWindow::~ReferenceDataWindow()
{
    FormDestroy();
}

void ReferenceDataWindow::buildMenu()
{
    pmenu = named(new QMenu(this), "pmenu");
    menuAdd = named(pmenu->addAction(QStringLiteral("新增")), "menuAdd");
    menuAdd->setShortcut(QKeySequence(QStringLiteral("Ctrl+A")));
    menuEdit = named(pmenu->addAction(QStringLiteral("修改")), "menuEdit");
    menuEdit->setShortcut(QKeySequence(QStringLiteral("Ctrl+E")));
    menuEdit->setVisible(false); // shown when the window is
    menuDel = named(pmenu->addAction(QStringLiteral("删除")), "menuDel");
    menuDel->setShortcut(QKeySequence(QStringLiteral("Ctrl+D")));
    pmenu->addSeparator();
    Excel1 = named(pmenu->addAction(QStringLiteral("用Excel导出数据")), "Excel1");
    // The shortcuts work wherever the focus is in the window.
    addActions(pmenu->actions());

    connect(menuAdd, &QAction::triggered, this, guarded([this] { menuAddClick(); }));
    connect(menuEdit, &QAction::triggered, this, guarded([this] { menuEditClick(); }));
    connect(menuDel, &QAction::triggered, this, guarded([this] { menuDelClick(); }));
    connect(Excel1, &QAction::triggered, this, guarded([this] { exportList(); }));
}

void ReferenceDataWindow::buildEventsPage()
{
    DataModule* dm = sharedDataModule;
    DataSource* source = dm ? &dm->eventsSource : nullptr;
    auto* page = named(new QWidget(PageControl1), "TabSheet1");
    page->setWindowTitle(QStringLiteral("事件"));

    cxGrid6 = named(new DataGrid(page), "cxGrid6");
    cxGrid6->setTag(toInt(FunctionCode::Events));
    cxGrid6->addColumn(QStringLiteral("cxGrid6DBTableView1code"), QStringLiteral("事件标题"), QStringLiteral("code"))
        .setWidth(450);
    cxGrid6
        ->addColumn(QStringLiteral("cxGrid6DBTableView1expand9"), QStringLiteral("发生日期"), QStringLiteral("expand9"),
                    GridColumn::Kind::DateOnly)
        .setWidth(110);
    cxGrid6
        ->addColumn(QStringLiteral("cxGrid6DBTableView1expand11"), QStringLiteral("已完成"), QStringLiteral("expand11"),
                    GridColumn::Kind::CheckBox)
        .setWidth(80);
    cxGrid6->setFooterVisible(false);
    cxGrid6->setContextMenu(pmenu);
    cxGrid6->setDataSource(source);

    GroupBox6 = named(new TaggedGroupBox(QStringLiteral("事件输入框"), page), "GroupBox6");
    GroupBox6->setTag(toInt(FunctionCode::Events));
    code10 = named(new DBEdit(source, QStringLiteral("code"), GroupBox6), "code10");
    RzDBDateTimeEdit3 = named(new DBDateEdit(source, QStringLiteral("expand9"), GroupBox6), "RzDBDateTimeEdit3");
    RzDBMemo5 = named(new DBMemo(source, QStringLiteral("expand20"), GroupBox6), "RzDBMemo5");
    RzDBMemo1 = named(new DBMemo(source, QStringLiteral("expand30"), GroupBox6), "RzDBMemo1");
    RzDBMemo5->setFixedHeight(96);
    RzDBMemo1->setFixedHeight(96);
    RzDBCheckBox5 =
        named(new DBCheckBox(QStringLiteral("已完成"), source, QStringLiteral("expand11"), GroupBox6), "RzDBCheckBox5");

    auto* fields = new QGridLayout(GroupBox6);
    fields->addWidget(captionLabel(QStringLiteral("事件标题："), GroupBox6, code10), 0, 0);
    fields->addWidget(code10, 0, 1, 1, 3);
    fields->addWidget(captionLabel(QStringLiteral("发生日期："), GroupBox6, RzDBDateTimeEdit3), 1, 0);
    fields->addWidget(RzDBDateTimeEdit3, 1, 1);
    fields->addWidget(captionLabel(QStringLiteral("事件内容："), GroupBox6, RzDBMemo5), 2, 0,
                      Qt::AlignRight | Qt::AlignTop);
    fields->addWidget(RzDBMemo5, 2, 1);
    fields->addWidget(captionLabel(QStringLiteral("处理方法："), GroupBox6, RzDBMemo1), 2, 2,
                      Qt::AlignRight | Qt::AlignTop);
    fields->addWidget(RzDBMemo1, 2, 3);
    fields->addWidget(RzDBCheckBox5, 3, 1);
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(3, 1);
    // Browsing, the event reads in normal text and takes no typing until 新增 or 编辑.
    GroupBox6->setStaysReadable(false);
    setTabOrder(code10, RzDBDateTimeEdit3->lineEdit());
    setTabOrder(RzDBDateTimeEdit3->lineEdit(), RzDBMemo5);
    setTabOrder(RzDBMemo5, RzDBMemo1);
    setTabOrder(RzDBMemo1, RzDBCheckBox5);

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(cxGrid6, 1);
    layout->addWidget(GroupBox6);
    page->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(page, &QWidget::customContextMenuRequested, this,
            [this, page](const QPoint& at) { pmenu->popup(page->mapToGlobal(at)); });
    PageControl1->addWidget(page);

    m_events = Kind{FunctionCode::Events,
                    FlagKind::Event,
                    QStringLiteral("事件记录"),
                    dm ? &dm->events : nullptr,
                    page,
                    cxGrid6,
                    GroupBox6,
                    code10,
                    QStringLiteral("事件标题"),
                    QStringLiteral("事件信息")};
}

void ReferenceDataWindow::buildContactsPage()
{
    DataModule* dm = sharedDataModule;
    DataSource* source = dm ? &dm->contactsSource : nullptr;
    auto* page = named(new QWidget(PageControl1), "TabSheet2");
    page->setWindowTitle(QStringLiteral("联系表"));

    cxGrid5 = named(new DataGrid(page), "cxGrid5");
    cxGrid5->setTag(toInt(FunctionCode::Contacts));
    cxGrid5->addColumn(QStringLiteral("cxGrid5DBTableView1name"), QStringLiteral("名称"), QStringLiteral("name"))
        .setWidth(170);
    cxGrid5
        ->addColumn(QStringLiteral("cxGrid5DBTableView1expand2"), QStringLiteral("联系人"), QStringLiteral("expand2"))
        .setWidth(80);
    cxGrid5
        ->addColumn(QStringLiteral("cxGrid5DBTableView1expand3"), QStringLiteral("联系电话"), QStringLiteral("expand3"))
        .setWidth(110);
    cxGrid5
        ->addColumn(QStringLiteral("cxGrid5DBTableView1expand4"), QStringLiteral("联系地址"), QStringLiteral("expand4"))
        .setWidth(190);
    cxGrid5
        ->addColumn(QStringLiteral("cxGrid5DBTableView1expand9"), QStringLiteral("登记时间"), QStringLiteral("expand9"),
                    GridColumn::Kind::DateOnly)
        .setWidth(90);
    cxGrid5->setFooterVisible(false);
    cxGrid5->setContextMenu(pmenu);
    cxGrid5->setDataSource(source);

    GroupBox1 = named(new TaggedGroupBox(QStringLiteral("联系表输入框"), page), "GroupBox1");
    GroupBox1->setTag(toInt(FunctionCode::Contacts));
    code33 = named(new DBEdit(source, QStringLiteral("name"), GroupBox1), "code33");
    RzDBEdit13 = named(new DBEdit(source, QStringLiteral("expand2"), GroupBox1), "RzDBEdit13");
    RzDBEdit20 = named(new DBEdit(source, QStringLiteral("expand3"), GroupBox1), "RzDBEdit20");
    RzDBEdit2 = named(new DBEdit(source, QStringLiteral("expand4"), GroupBox1), "RzDBEdit2");
    RzDBDateTimeEdit7 = named(new DBDateEdit(source, QStringLiteral("expand9"), GroupBox1), "RzDBDateTimeEdit7");
    RzDBMemo3 = named(new DBMemo(source, QStringLiteral("expand20"), GroupBox1), "RzDBMemo3");
    RzDBMemo3->setFixedHeight(80);

    auto* fields = new QGridLayout(GroupBox1);
    fields->addWidget(captionLabel(QStringLiteral("名称："), GroupBox1, code33), 0, 0);
    fields->addWidget(code33, 0, 1);
    fields->addWidget(captionLabel(QStringLiteral("联系人："), GroupBox1, RzDBEdit13), 0, 2);
    fields->addWidget(RzDBEdit13, 0, 3);
    fields->addWidget(captionLabel(QStringLiteral("联系电话："), GroupBox1, RzDBEdit20), 1, 0);
    fields->addWidget(RzDBEdit20, 1, 1);
    fields->addWidget(captionLabel(QStringLiteral("联系地址："), GroupBox1, RzDBEdit2), 1, 2);
    fields->addWidget(RzDBEdit2, 1, 3);
    fields->addWidget(captionLabel(QStringLiteral("登记时间："), GroupBox1, RzDBDateTimeEdit7), 2, 0);
    fields->addWidget(RzDBDateTimeEdit7, 2, 1);
    fields->addWidget(captionLabel(QStringLiteral("详细说明："), GroupBox1, RzDBMemo3), 3, 0,
                      Qt::AlignRight | Qt::AlignTop);
    fields->addWidget(RzDBMemo3, 3, 1, 1, 3);
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(3, 1);
    GroupBox1->setStaysReadable(false);
    setTabOrder(code33, RzDBEdit13);
    setTabOrder(RzDBEdit13, RzDBEdit20);
    setTabOrder(RzDBEdit20, RzDBEdit2);
    setTabOrder(RzDBEdit2, RzDBDateTimeEdit7->lineEdit());
    setTabOrder(RzDBDateTimeEdit7->lineEdit(), RzDBMemo3);

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(cxGrid5, 1);
    layout->addWidget(GroupBox1);
    page->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(page, &QWidget::customContextMenuRequested, this,
            [this, page](const QPoint& at) { pmenu->popup(page->mapToGlobal(at)); });
    PageControl1->addWidget(page);

    m_contacts = Kind{FunctionCode::Contacts,
                      FlagKind::Contact,
                      QStringLiteral("联系表"),
                      dm ? &dm->contacts : nullptr,
                      page,
                      cxGrid5,
                      GroupBox1,
                      code33,
                      QStringLiteral("名称"),
                      QStringLiteral("联系表")};
}

void ReferenceDataWindow::buildButtons()
{
    auto button = [this](const QString& caption, const char* name) {
        auto* made = named(new BitButton(caption, this), name);
        made->setAutoDefault(false);
        return made;
    };
    btnRefresh = button(QStringLiteral("刷新"), "btnRefresh");
    btiExcel = button(QStringLiteral("导出"), "btiExcel");
    btnData = button(QStringLiteral("新增"), "btnData");
    BitBtn3 = button(QStringLiteral("编辑"), "BitBtn3");
    BitBtn4 = button(QStringLiteral("删除"), "BitBtn4");
    btnSave = button(QStringLiteral("保存"), "btnSave");
    btnCancel = button(QStringLiteral("取消"), "btnCancel");
    btnSave->setEnabled(false);
    btnCancel->setEnabled(false);

    connect(btnRefresh, &QPushButton::clicked, this, guarded([this] { btnRefreshClick(); }));
    connect(btiExcel, &QPushButton::clicked, this, guarded([this] { exportList(); }));
    connect(btnData, &QPushButton::clicked, this, guarded([this] { menuAddClick(); }));
    connect(BitBtn3, &QPushButton::clicked, this, guarded([this] { menuEditClick(); }));
    connect(BitBtn4, &QPushButton::clicked, this, guarded([this] { menuDelClick(); }));
    connect(btnSave, &QPushButton::clicked, this, guarded([this] { btnSaveClick(); }));
    connect(btnCancel, &QPushButton::clicked, this, guarded([this] { btnCancelClick(); }));
}

void ReferenceDataWindow::chooseKind()
{
    m_kind = Shared().currentFunctionCode == FunctionCode::Contacts ? &m_contacts : &m_events;
    PageControl1->setCurrentWidget(m_kind->page);
    if (windowTitle().isEmpty())
        setWindowTitle(m_kind->title);
}

Dataset& ReferenceDataWindow::query() const
{
    if (!m_kind->query)
        throw DatabaseError(QStringLiteral("数据模块尚未创建"));
    return *m_kind->query;
}

void ReferenceDataWindow::menuFollowsButtons()
{
    setPopupMenuEnabled(pmenu, btnData->isEnabled());
}

void ReferenceDataWindow::prepareForShow()
{
    const int code = toInt(Shared().currentFunctionCode);
    for (BitButton* button : {btiExcel, BitBtn3, BitBtn4, btnData, btnSave, btnCancel, btnRefresh})
        button->setTag(code);
    menuEdit->setVisible(true);
    chooseKind();
    btnRefreshClick();
}

void ReferenceDataWindow::FormDestroy()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    // A record left pending in the shared query object must not outlive its window.
    if (m_kind->query && m_kind->query->isEditing())
        runGuarded([this] { m_kind->query->cancel(); });
}

void ReferenceDataWindow::btnRefreshClick()
{
    reopenQuery(query());
}

void ReferenceDataWindow::menuAddClick()
{
    Dataset& rows = query();
    controller().beginAdd(rows, m_kind->firstControl, m_kind->flag, this, true);
    rows.fieldByName(QStringLiteral("expand9")).setAsDateTime(QDateTime::currentDateTime());
    menuFollowsButtons();
}

void ReferenceDataWindow::menuEditClick()
{
    Dataset& rows = query();
    // Nothing to edit: an edit of no record would start a blank one without identifier or flag.
    if (rows.isEmpty())
        return;
    if (isContacts()) {
        controller().beginEdit(rows, code33, this, true);
    } else {
        rows.edit();
        toggleControls(this, true);
        code10->setFocus(Qt::OtherFocusReason);
    }
    menuFollowsButtons();
}

void ReferenceDataWindow::btnSaveClick()
{
    Dataset& rows = query();
    if (!checkAllNotEmpty({m_kind->firstControl->text()}, {m_kind->requiredLabel}))
        return;
    if (isContacts()) {
        controller().saveRecord(m_kind->flag, rows, code33->text().trimmed(), Shared().editOldCode,
                                QStringLiteral("联系表"), this, true);
    } else {
        postAndReopen(rows);
        toggleControls(this, true);
    }
    menuFollowsButtons();
}

void ReferenceDataWindow::btnCancelClick()
{
    controller().cancelRecord(query(), this, true);
    menuFollowsButtons();
}

void ReferenceDataWindow::menuDelClick()
{
    controller().deleteRecord(query(), m_kind->deleteLabel);
}

void ReferenceDataWindow::exportList()
{
    SharedHelpers::get<GridExport>().exportGrid(*m_kind->grid);
}
