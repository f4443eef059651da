/*
 * Builds one dialog with two register pages, events and contacts, each made of a grid and an entry
 * box bound to the same data source of the shared data module. Both pages share one row of buttons
 * and one context menu. A Kind record per register holds its query, page, grid, first control and
 * labels; m_kind points at the one the current function code selects, and every handler works
 * through it. Adding, cancelling and deleting go through the shared ReferenceRowEditor. Contacts
 * also edit and save through it, while events are edited and posted directly. The register is
 * chosen again and refreshed on first show, and a pending edit is cancelled on destruction.
 */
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

// Each call asks SharedHelpers for the ReferenceRowEditor, and every handler below goes through
// this accessor.
ReferenceRowEditor& controller()
{
    return SharedHelpers::get<ReferenceRowEditor>();
}

// Sets the Qt object name and hands the same pointer back, so a control can be created, named and
// stored in one expression.
template <class Control> Control* named(Control* control, const char* name)
{
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

} // namespace

ReferenceDataWindow::ReferenceDataWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ReferenceDataWindow"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFont(programFont());
    setFixedSize(681, 497);

    // The menu is built before the pages because each grid is given contextMenu while its page is
    // made. The buttons must exist before the layout below places them.
    registerPages = named(new QStackedWidget(this), "registerPages");
    buildMenu();
    buildEventsPage();
    buildContactsPage();
    buildButtons();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(registerPages, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(refreshButton);
    buttons->addWidget(exportButton);
    buttons->addStretch();
    for (BitButton* button : {addButton, editButton, deleteButton, saveButton, cancelButton})
        buttons->addWidget(button);
    layout->addLayout(buttons);

    // Enter moves on to the next control, except inside a memo.
    installEnterMovesFocus(this, false);
    // Picks the page now so the dialog has a layout before it is shown. prepareForShow repeats the
    // choice and reads the list when the window first appears.
    chooseKind();
    runOnFirstShow(this, [this] { prepareForShow(); });
}

ReferenceDataWindow::~ReferenceDataWindow()
{
    // Cancels any record still in edit; cancelPendingEdit itself keeps a second call from doing
    // anything.
    cancelPendingEdit();
}

void ReferenceDataWindow::buildMenu()
{
    contextMenu = named(new QMenu(this), "contextMenu");
    newAction = named(contextMenu->addAction(QStringLiteral("新增")), "newAction");
    newAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+A")));
    editAction = named(contextMenu->addAction(QStringLiteral("修改")), "editAction");
    editAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+E")));
    editAction->setVisible(false); // shown when the window is
    deleteAction = named(contextMenu->addAction(QStringLiteral("删除")), "deleteAction");
    deleteAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+D")));
    contextMenu->addSeparator();
    exportAction = named(contextMenu->addAction(QStringLiteral("用Excel导出数据")), "exportAction");
    // The shortcuts work wherever the focus is in the window.
    addActions(contextMenu->actions());

    // The menu commands run the same handlers as the buttons, each wrapped by guarded.
    connect(newAction, &QAction::triggered, this, guarded([this] { add(); }));
    connect(editAction, &QAction::triggered, this, guarded([this] { edit(); }));
    connect(deleteAction, &QAction::triggered, this, guarded([this] { deleteEntry(); }));
    connect(exportAction, &QAction::triggered, this, guarded([this] { exportList(); }));
}

void ReferenceDataWindow::buildEventsPage()
{
    DataModule* dm = sharedDataModule;
    // With no data module the source is null, the grid and controls are bound to nothing, and the
    // Kind gets no query. query() then throws instead of dereferencing null.
    DataSource* source = dm ? &dm->eventsSource : nullptr;
    auto* page = named(new QWidget(registerPages), "eventsPage");
    page->setWindowTitle(QStringLiteral("事件"));

    eventsGrid = named(new DataGrid(page), "eventsGrid");
    eventsGrid->setTag(toInt(FunctionCode::Events));
    // The grid shows code as the title, expand9 as a date without time and expand11 as a check
    // box. The entry controls below bind to the same fields, plus expand20 and expand30 for the
    // two memos.
    eventsGrid->addColumn(QStringLiteral("eventTitleColumn"), QStringLiteral("事件标题"), QStringLiteral("code"))
        .setWidth(450);
    eventsGrid
        ->addColumn(QStringLiteral("eventDateColumn"), QStringLiteral("发生日期"), QStringLiteral("expand9"),
                    GridColumn::Kind::DateOnly)
        .setWidth(110);
    eventsGrid
        ->addColumn(QStringLiteral("eventDoneColumn"), QStringLiteral("已完成"), QStringLiteral("expand11"),
                    GridColumn::Kind::CheckBox)
        .setWidth(80);
    eventsGrid->setFooterVisible(false);
    eventsGrid->setContextMenu(contextMenu);
    eventsGrid->setDataSource(source);

    eventEntryBox = named(new TaggedGroupBox(QStringLiteral("事件输入框"), page), "eventEntryBox");
    eventEntryBox->setTag(toInt(FunctionCode::Events));
    eventTitleEdit = named(new DBEdit(source, QStringLiteral("code"), eventEntryBox), "eventTitleEdit");
    eventDateEdit = named(new DBDateEdit(source, QStringLiteral("expand9"), eventEntryBox), "eventDateEdit");
    eventContentMemo = named(new DBMemo(source, QStringLiteral("expand20"), eventEntryBox), "eventContentMemo");
    eventHandlingMemo = named(new DBMemo(source, QStringLiteral("expand30"), eventEntryBox), "eventHandlingMemo");
    eventContentMemo->setFixedHeight(96);
    eventHandlingMemo->setFixedHeight(96);
    eventDoneCheck = named(new DBCheckBox(QStringLiteral("已完成"), source, QStringLiteral("expand11"), eventEntryBox),
                           "eventDoneCheck");

    auto* fields = new QGridLayout(eventEntryBox);
    fields->addWidget(captionLabel(QStringLiteral("事件标题："), eventEntryBox, eventTitleEdit), 0, 0);
    fields->addWidget(eventTitleEdit, 0, 1, 1, 3);
    fields->addWidget(captionLabel(QStringLiteral("发生日期："), eventEntryBox, eventDateEdit), 1, 0);
    fields->addWidget(eventDateEdit, 1, 1);
    // Memo captions align to the top, so they sit beside the first line of their text.
    fields->addWidget(captionLabel(QStringLiteral("事件内容："), eventEntryBox, eventContentMemo), 2, 0,
                      Qt::AlignRight | Qt::AlignTop);
    fields->addWidget(eventContentMemo, 2, 1);
    fields->addWidget(captionLabel(QStringLiteral("处理方法："), eventEntryBox, eventHandlingMemo), 2, 2,
                      Qt::AlignRight | Qt::AlignTop);
    fields->addWidget(eventHandlingMemo, 2, 3);
    fields->addWidget(eventDoneCheck, 3, 1);
    // Only the two control columns stretch, so the captions keep their width when the box widens.
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(3, 1);
    // Browsing, the event reads in normal text and takes no typing until 新增 or 编辑.
    eventEntryBox->setStaysReadable(false);
    // Tab order runs through the date edit's inner line edit, so Tab lands in its text field.
    setTabOrder(eventTitleEdit, eventDateEdit->lineEdit());
    setTabOrder(eventDateEdit->lineEdit(), eventContentMemo);
    setTabOrder(eventContentMemo, eventHandlingMemo);
    setTabOrder(eventHandlingMemo, eventDoneCheck);

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(eventsGrid, 1);
    layout->addWidget(eventEntryBox);
    // A right click on the page outside the grid opens the same context menu at the click point,
    // mapped from page to screen coordinates.
    page->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(page, &QWidget::customContextMenuRequested, this,
            [this, page](const QPoint& at) { contextMenu->popup(page->mapToGlobal(at)); });
    registerPages->addWidget(page);

    // Fields follow the order of Kind: code, flag, title, query, page, grid, box and first
    // control. Then come the label checked for emptiness on save and the label handed to the
    // editor on delete.
    m_events = Kind{
        FunctionCode::Events, FlagKind::Event, QStringLiteral("事件记录"), dm ? &dm->events : nullptr, page, eventsGrid,
        eventEntryBox,        eventTitleEdit,  QStringLiteral("事件标题"), QStringLiteral("事件信息")};
}

void ReferenceDataWindow::buildContactsPage()
{
    DataModule* dm = sharedDataModule;
    DataSource* source = dm ? &dm->contactsSource : nullptr;
    auto* page = named(new QWidget(registerPages), "contactsPage");
    page->setWindowTitle(QStringLiteral("联系表"));

    contactsGrid = named(new DataGrid(page), "contactsGrid");
    contactsGrid->setTag(toInt(FunctionCode::Contacts));
    // Columns bind name and expand2 to expand4 as text and expand9 as a date. The entry controls
    // use the same fields, plus expand20 for the description.
    contactsGrid->addColumn(QStringLiteral("contactNameColumn"), QStringLiteral("名称"), QStringLiteral("name"))
        .setWidth(170);
    contactsGrid->addColumn(QStringLiteral("contactPersonColumn"), QStringLiteral("联系人"), QStringLiteral("expand2"))
        .setWidth(80);
    contactsGrid->addColumn(QStringLiteral("contactPhoneColumn"), QStringLiteral("联系电话"), QStringLiteral("expand3"))
        .setWidth(110);
    contactsGrid
        ->addColumn(QStringLiteral("contactAddressColumn"), QStringLiteral("联系地址"), QStringLiteral("expand4"))
        .setWidth(190);
    contactsGrid
        ->addColumn(QStringLiteral("contactDateColumn"), QStringLiteral("登记时间"), QStringLiteral("expand9"),
                    GridColumn::Kind::DateOnly)
        .setWidth(90);
    contactsGrid->setFooterVisible(false);
    contactsGrid->setContextMenu(contextMenu);
    contactsGrid->setDataSource(source);

    contactEntryBox = named(new TaggedGroupBox(QStringLiteral("联系表输入框"), page), "contactEntryBox");
    contactEntryBox->setTag(toInt(FunctionCode::Contacts));
    contactNameEdit = named(new DBEdit(source, QStringLiteral("name"), contactEntryBox), "contactNameEdit");
    contactPersonEdit = named(new DBEdit(source, QStringLiteral("expand2"), contactEntryBox), "contactPersonEdit");
    contactPhoneEdit = named(new DBEdit(source, QStringLiteral("expand3"), contactEntryBox), "contactPhoneEdit");
    contactAddressEdit = named(new DBEdit(source, QStringLiteral("expand4"), contactEntryBox), "contactAddressEdit");
    contactDateEdit = named(new DBDateEdit(source, QStringLiteral("expand9"), contactEntryBox), "contactDateEdit");
    contactDescriptionMemo =
        named(new DBMemo(source, QStringLiteral("expand20"), contactEntryBox), "contactDescriptionMemo");
    contactDescriptionMemo->setFixedHeight(80);

    auto* fields = new QGridLayout(contactEntryBox);
    fields->addWidget(captionLabel(QStringLiteral("名称："), contactEntryBox, contactNameEdit), 0, 0);
    fields->addWidget(contactNameEdit, 0, 1);
    fields->addWidget(captionLabel(QStringLiteral("联系人："), contactEntryBox, contactPersonEdit), 0, 2);
    fields->addWidget(contactPersonEdit, 0, 3);
    fields->addWidget(captionLabel(QStringLiteral("联系电话："), contactEntryBox, contactPhoneEdit), 1, 0);
    fields->addWidget(contactPhoneEdit, 1, 1);
    fields->addWidget(captionLabel(QStringLiteral("联系地址："), contactEntryBox, contactAddressEdit), 1, 2);
    fields->addWidget(contactAddressEdit, 1, 3);
    fields->addWidget(captionLabel(QStringLiteral("登记时间："), contactEntryBox, contactDateEdit), 2, 0);
    fields->addWidget(contactDateEdit, 2, 1);
    fields->addWidget(captionLabel(QStringLiteral("详细说明："), contactEntryBox, contactDescriptionMemo), 3, 0,
                      Qt::AlignRight | Qt::AlignTop);
    fields->addWidget(contactDescriptionMemo, 3, 1, 1, 3);
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(3, 1);
    contactEntryBox->setStaysReadable(false);
    setTabOrder(contactNameEdit, contactPersonEdit);
    setTabOrder(contactPersonEdit, contactPhoneEdit);
    setTabOrder(contactPhoneEdit, contactAddressEdit);
    setTabOrder(contactAddressEdit, contactDateEdit->lineEdit());
    setTabOrder(contactDateEdit->lineEdit(), contactDescriptionMemo);

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(contactsGrid, 1);
    layout->addWidget(contactEntryBox);
    page->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(page, &QWidget::customContextMenuRequested, this,
            [this, page](const QPoint& at) { contextMenu->popup(page->mapToGlobal(at)); });
    registerPages->addWidget(page);

    // For contacts the name control is the first control: beginAdd receives it, and save requires
    // it to be non-empty.
    m_contacts = Kind{FunctionCode::Contacts,
                      FlagKind::Contact,
                      QStringLiteral("联系表"),
                      dm ? &dm->contacts : nullptr,
                      page,
                      contactsGrid,
                      contactEntryBox,
                      contactNameEdit,
                      QStringLiteral("名称"),
                      QStringLiteral("联系表")};
}

void ReferenceDataWindow::buildButtons()
{
    // Each button is named and loses auto-default, so Enter in an entry control moves focus and
    // never fires a button.
    auto button = [this](const QString& caption, const char* name) {
        auto* made = named(new BitButton(caption, this), name);
        made->setAutoDefault(false);
        return made;
    };
    refreshButton = button(QStringLiteral("刷新"), "refreshButton");
    exportButton = button(QStringLiteral("导出"), "exportButton");
    addButton = button(QStringLiteral("新增"), "addButton");
    editButton = button(QStringLiteral("编辑"), "editButton");
    deleteButton = button(QStringLiteral("删除"), "deleteButton");
    saveButton = button(QStringLiteral("保存"), "saveButton");
    cancelButton = button(QStringLiteral("取消"), "cancelButton");
    // Save and cancel start disabled because the window opens in browsing.
    saveButton->setEnabled(false);
    cancelButton->setEnabled(false);

    connect(refreshButton, &QPushButton::clicked, this, guarded([this] { refresh(); }));
    connect(exportButton, &QPushButton::clicked, this, guarded([this] { exportList(); }));
    connect(addButton, &QPushButton::clicked, this, guarded([this] { add(); }));
    connect(editButton, &QPushButton::clicked, this, guarded([this] { edit(); }));
    connect(deleteButton, &QPushButton::clicked, this, guarded([this] { deleteEntry(); }));
    connect(saveButton, &QPushButton::clicked, this, guarded([this] { save(); }));
    connect(cancelButton, &QPushButton::clicked, this, guarded([this] { cancel(); }));
}

void ReferenceDataWindow::chooseKind()
{
    // Any function code other than Contacts selects events. The title is set only while it is
    // empty, so after the first call it stays the same even if a later call switches the page.
    m_kind = Shared().currentFunctionCode == FunctionCode::Contacts ? &m_contacts : &m_events;
    registerPages->setCurrentWidget(m_kind->page);
    if (windowTitle().isEmpty())
        setWindowTitle(m_kind->title);
}

Dataset& ReferenceDataWindow::query() const
{
    // Without a data module, every handler that needs the query stops here with a DatabaseError
    // instead of touching a null pointer.
    if (!m_kind->query)
        throw DatabaseError(QStringLiteral("数据模块尚未创建"));
    return *m_kind->query;
}

void ReferenceDataWindow::menuFollowsButtons()
{
    // The add button's enabled state decides the menu: the menu is enabled exactly when add is.
    setPopupMenuEnabled(contextMenu, addButton->isEnabled());
}

void ReferenceDataWindow::prepareForShow()
{
    // All seven buttons are tagged with the current function code. Then the register is chosen
    // again and its list is read.
    const int code = toInt(Shared().currentFunctionCode);
    for (BitButton* button :
         {exportButton, editButton, deleteButton, addButton, saveButton, cancelButton, refreshButton})
        button->setTag(code);
    // The edit command appears in the menu only from this point on.
    editAction->setVisible(true);
    chooseKind();
    refresh();
}

void ReferenceDataWindow::cancelPendingEdit()
{
    if (m_destroyed)
        return;
    // The flag is set before cancelling, so it stays set even if the cancel fails.
    m_destroyed = true;
    // A record left pending in the shared query object must not outlive its window.
    if (m_kind->query && m_kind->query->isEditing())
        runGuarded([this] { m_kind->query->cancel(); });
}

void ReferenceDataWindow::refresh()
{
    // Rereads only the register that m_kind currently points at.
    reopenQuery(query());
}

void ReferenceDataWindow::add()
{
    Dataset& rows = query();
    // The date stamp below is written onto the record that beginAdd has just started, so this call
    // must come first.
    controller().beginAdd(rows, m_kind->firstControl, m_kind->flag, this, true);
    // Stamps expand9 with the current date and time; the events page shows it as the event date
    // and the contacts page as the registration time.
    rows.fieldByName(QStringLiteral("expand9")).setAsDateTime(QDateTime::currentDateTime());
    menuFollowsButtons();
}

void ReferenceDataWindow::edit()
{
    Dataset& rows = query();
    // Nothing to edit: an edit of no record would start a blank one without identifier or flag.
    if (rows.isEmpty())
        return;
    // Contacts start editing through the editor with the name control. Events are put in edit
    // directly, their controls are switched with toggleControls, and focus goes to the title.
    if (isContacts()) {
        controller().beginEdit(rows, contactNameEdit, this, true);
    } else {
        rows.edit();
        toggleControls(this, true);
        eventTitleEdit->setFocus(Qt::OtherFocusReason);
    }
    menuFollowsButtons();
}

void ReferenceDataWindow::save()
{
    Dataset& rows = query();
    // Only the first control is required: an empty title or name stops the save, and requiredLabel
    // names the missing field.
    if (!checkAllNotEmpty({m_kind->firstControl->text()}, {m_kind->requiredLabel}))
        return;
    if (isContacts()) {
        // Contacts are saved by the editor with the trimmed name and Shared().editOldCode. Events
        // are posted and their query is reopened.
        controller().saveRecord(m_kind->flag, rows, contactNameEdit->text().trimmed(), Shared().editOldCode,
                                QStringLiteral("联系表"), this, true);
    } else {
        postAndReopen(rows);
        toggleControls(this, true);
    }
    menuFollowsButtons();
}

void ReferenceDataWindow::cancel()
{
    // Cancel goes through the editor for both registers, including events whose edit was started
    // directly.
    controller().cancelRecord(query(), this, true);
    menuFollowsButtons();
}

void ReferenceDataWindow::deleteEntry()
{
    // The register's deleteLabel is handed to the editor together with its query.
    controller().deleteRecord(query(), m_kind->deleteLabel);
}

void ReferenceDataWindow::exportList()
{
    // Exports the current register's grid through the shared GridExport; both the export action
    // and the export button land here.
    SharedHelpers::get<GridExport>().exportGrid(*m_kind->grid);
}
