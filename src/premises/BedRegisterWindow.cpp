/*
 * Builds and runs the bed register window: a quick-find bar, a grid on the data module's shared
 * bed dataset, a panel of data-bound edits, a row of buttons and a context menu for the grid.
 * Every listing goes through showBeds, which reopens the shared bed query with SQL built on
 * kAllBeds, so the search and vacant views only append conditions to it. Add, edit, delete, save
 * and cancel are handed to the shared ReferenceRowEditor, with this window passed along. save
 * first checks the bed number and the six charge edits. The charge captions and the first listing
 * are set on first show, and the destructor discards any pending change on the shared query.
 */
#include "premises/BedRegisterWindow.h"

#include "controls/BitButton.h"
#include "controls/ControlRoutines.h"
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
#include "data/QueryRunner.h"
#include "data/engine/DatabaseError.h"
#include "data/engine/SqlQuote.h"
#include "data/engine/StoredTruth.h"
#include "export/GridExport.h"
#include "premises/BatchBedsDialog.h"
#include "support/MessageService.h"
#include "support/SharedHelpers.h"
#include "support/SharedValues.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

namespace {

const QString kNoun = QStringLiteral("铺位信息");
// The search and vacant-bed views append " and ..." conditions to this text, so it must end inside
// its where clause, with no order by or other clause after it.
const QString kAllBeds = QStringLiteral("select * from baseinfo where flag=") + flagText(FlagKind::Bed);

// Looked up on each call rather than kept in a member.
ReferenceRowEditor& controller()
{
    return SharedHelpers::get<ReferenceRowEditor>();
}

// Entry panel layout: each label is 72 wide and each edit 124 wide, both kRowHeight tall, and
// addRow steps down 34 pixels per row.
constexpr int kPanelLabelWidth = 72;
constexpr int kPanelEditWidth = 124;
constexpr int kRowHeight = 22;

} // namespace

BedRegisterWindow::BedRegisterWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("BedRegisterWindow"));
    setWindowTitle(QStringLiteral("铺位信息"));
    setFixedSize(780, 525);

    buildQuickFind();
    buildGrid();
    buildEntryPanel();
    buildButtons();
    buildMenu();

    // The chain runs from quick find to the grid, then down the entry panel to the memo, then
    // across the bottom buttons from left to right; the loop links each control to the one after
    // it.
    setTabOrder(quickFindBedEdit, searchButton);
    setTabOrder(searchButton, vacantBedsButton);
    setTabOrder(vacantBedsButton, showAllButton);
    setTabOrder(showAllButton, bedsGrid);
    setTabOrder(bedsGrid, bedNumberEdit);
    QWidget* previous = bedNumberEdit;
    for (QWidget* next :
         {static_cast<QWidget*>(depositEdit), static_cast<QWidget*>(rentEdit), static_cast<QWidget*>(charge1Edit),
          static_cast<QWidget*>(charge2Edit), static_cast<QWidget*>(charge3Edit), static_cast<QWidget*>(charge4Edit),
          static_cast<QWidget*>(descriptionMemo), static_cast<QWidget*>(exportButton),
          static_cast<QWidget*>(batchAddButton), static_cast<QWidget*>(addButton), static_cast<QWidget*>(editButton),
          static_cast<QWidget*>(deleteButton), static_cast<QWidget*>(saveButton),
          static_cast<QWidget*>(cancelButton)}) {
        setTabOrder(previous, next);
        previous = next;
    }

    // Enter moves to the next control; in the memo it starts a new line.
    installEnterMovesFocus(this, false);
    // Deferred to the first show, so the charge captions and the bed listing are read then and not
    // at construction.
    runOnFirstShow(this, [this] { prepareForShow(); });
}

BedRegisterWindow::~BedRegisterWindow()
{
    // The bed query outlives the window: a bed left half added or half edited is discarded,
    // not left pending for whoever uses the query next.
    if (sharedDataModule && sharedDataModule->beds.isEditing()) {
        // Errors from the cancel are swallowed, because a destructor must not let an exception
        // escape.
        try {
            sharedDataModule->beds.cancel();
        } catch (const DatabaseError&) {
        }
    }
}

BitButton* BedRegisterWindow::makeButton(const QString& name, const QString& caption, int x, int width)
{
    auto* button = new BitButton(caption, this);
    button->setObjectName(name);
    // Every bottom button sits at y 488, 10 pixels below the grid and the entry box, which both
    // end at 478.
    button->setGeometry(x, 488, width, 28);
    button->setAutoDefault(false);
    button->setTag(toInt(FunctionCode::Beds));
    return button;
}

void BedRegisterWindow::buildQuickFind()
{
    quickFindBox = new TaggedGroupBox(QStringLiteral("快速定位"), this);
    quickFindBox->setObjectName(QStringLiteral("quickFindBox"));
    quickFindBox->setTag(toInt(FunctionCode::Beds));
    quickFindBox->setGeometry(8, 4, 536, 54);

    auto* label = new QLabel(QStringLiteral("铺位编号："), quickFindBox);
    label->setObjectName(QStringLiteral("quickFindBedLabel"));
    label->setGeometry(12, 22, 64, kRowHeight);
    quickFindBedEdit = new QLineEdit(quickFindBox);
    quickFindBedEdit->setObjectName(QStringLiteral("quickFindBedEdit"));
    quickFindBedEdit->setGeometry(78, 22, 150, kRowHeight);

    // Unlike makeButton, these buttons get no tag and are parented to the quick-find box.
    auto quickFindButton = [this](const QString& name, const QString& caption, int x) {
        auto* button = new BitButton(caption, quickFindBox);
        button->setObjectName(name);
        button->setGeometry(x, 20, 80, 26);
        button->setAutoDefault(false);
        return button;
    };
    searchButton = quickFindButton(QStringLiteral("searchButton"), QStringLiteral("查询显示"), 240);
    vacantBedsButton = quickFindButton(QStringLiteral("vacantBedsButton"), QStringLiteral("空铺查看"), 328);
    showAllButton = quickFindButton(QStringLiteral("showAllButton"), QStringLiteral("全部数据"), 416);
    connect(searchButton, &QPushButton::clicked, this, guarded([this] { search(); }));
    connect(vacantBedsButton, &QPushButton::clicked, this, guarded([this] { showVacantBeds(); }));
    connect(showAllButton, &QPushButton::clicked, this, guarded([this] { showAll(); }));
}

void BedRegisterWindow::buildGrid()
{
    bedsGrid = new DataGrid(this);
    bedsGrid->setObjectName(QStringLiteral("bedsGrid"));
    bedsGrid->setTag(toInt(FunctionCode::Beds));
    bedsGrid->setGeometry(8, 64, 536, 414);
    // The footer of the number column shows the record count behind the caption.
    bedsGrid->addColumn(QStringLiteral("bedNumberColumn"), QStringLiteral("铺位编号"), QStringLiteral("code"))
        .setFooterCount(QStringLiteral("记录数："))
        .setWidth(76);
    bedsGrid
        ->addColumn(QStringLiteral("depositColumn"), QStringLiteral("押金"), QStringLiteral("expand12"),
                    GridColumn::Kind::Money)
        .setFooterCount()
        .setWidth(62);
    bedsGrid
        ->addColumn(QStringLiteral("rentColumn"), QStringLiteral("标准月租"), QStringLiteral("expand13"),
                    GridColumn::Kind::Currency)
        .setWidth(72);
    // Columns charge1Column to charge4Column are bound to field1 to field4 and take captions from
    // the shared values; prepareForShow sets these captions again on first show.
    for (int i = 1; i <= 4; ++i)
        bedsGrid
            ->addColumn(QStringLiteral("charge%1Column").arg(i), Shared().fieldCaption(i),
                        QStringLiteral("field%1").arg(i), GridColumn::Kind::Money)
            .setWidth(46);
    // field5 and field6 are bound to the grid but their columns start hidden.
    bedsGrid
        ->addColumn(QStringLiteral("boilerPowerShareColumn"), QStringLiteral("开水器公摊电费"),
                    QStringLiteral("field5"), GridColumn::Kind::Money)
        .setVisible(false);
    bedsGrid
        ->addColumn(QStringLiteral("coldWaterShareColumn"), QStringLiteral("外用冷水公摊水费"),
                    QStringLiteral("field6"), GridColumn::Kind::Money)
        .setVisible(false);
    bedsGrid->addColumn(QStringLiteral("descriptionColumn"), QStringLiteral("详细说明"), QStringLiteral("expand30"))
        .setWidth(64);
    bedsGrid
        ->addColumn(QStringLiteral("occupiedColumn"), QStringLiteral("已入住"), QStringLiteral("expand10"),
                    GridColumn::Kind::CheckBox)
        .setWidth(46);
    // Called for each row the grid paints; occupied beds get the highlight style.
    bedsGrid->setRowStyle([this](int row) { return rowStyle(row); });
    bedsGrid->setFooterVisible(true);
    // Without a data module the grid gets no source; buildEntryPanel binds its edits to a null
    // source in the same case.
    if (sharedDataModule)
        bedsGrid->setDataSource(&sharedDataModule->bedsSource);
}

void BedRegisterWindow::buildEntryPanel()
{
    entryBox = new TaggedGroupBox(QStringLiteral("铺位信息录入"), this);
    entryBox->setObjectName(QStringLiteral("entryBox"));
    entryBox->setGeometry(552, 4, 220, 474);
    DataSource* source = sharedDataModule ? &sharedDataModule->bedsSource : nullptr;

    int y = 26;
    // Each call places the label at x 8 and the edit at x 84 (8 + 72 + 4), then moves y down 34,
    // so rows fall at 26, 60, 94 and so on.
    auto addRow = [&](const QString& labelName, const QString& caption, const QString& editName,
                      const QString& field) -> std::pair<QLabel*, DBEdit*> {
        auto* edit = new DBEdit(source, field, entryBox);
        QLabel* label = captionLabel(caption, entryBox, edit);
        label->setObjectName(labelName);
        label->setGeometry(8, y, kPanelLabelWidth, kRowHeight);
        edit->setObjectName(editName);
        edit->setGeometry(8 + kPanelLabelWidth + 4, y, kPanelEditWidth, kRowHeight);
        y += 34;
        return {label, edit};
    };
    bedNumberEdit = addRow(QStringLiteral("bedNumberLabel"), QStringLiteral("铺位编号："),
                           QStringLiteral("bedNumberEdit"), QStringLiteral("code"))
                        .second;
    // Red text marks the bed number, which save requires.
    bedNumberEdit->setTextColor(Qt::red);
    depositEdit = addRow(QStringLiteral("depositLabel"), QStringLiteral("押金："), QStringLiteral("depositEdit"),
                         QStringLiteral("expand12"))
                      .second;
    rentEdit = addRow(QStringLiteral("rentLabel"), QStringLiteral("标准月租："), QStringLiteral("rentEdit"),
                      QStringLiteral("expand13"))
                   .second;
    // Charge index n gets the caption fieldCaption(n) plus a full-width colon and is bound to
    // field n.
    auto chargeRow = [&](int index, const char* editName) {
        return addRow(QStringLiteral("charge%1Label").arg(index), Shared().fieldCaption(index) + QStringLiteral("："),
                      QString::fromLatin1(editName), QStringLiteral("field%1").arg(index));
    };
    std::tie(charge1Label, charge1Edit) = chargeRow(1, "charge1Edit");
    std::tie(charge2Label, charge2Edit) = chargeRow(2, "charge2Edit");
    std::tie(charge3Label, charge3Edit) = chargeRow(3, "charge3Edit");
    std::tie(charge4Label, charge4Edit) = chargeRow(4, "charge4Edit");

    // This order is the tab order, and save checks in it, so the first edit that fails the check
    // takes the focus.
    m_numberEdits = {depositEdit, rentEdit, charge1Edit, charge2Edit, charge3Edit, charge4Edit};
    for (DBEdit* edit : std::as_const(m_numberEdits)) {
        edit->setMoney(true);
        // Leaving a charge edit only warns; save is where a bad number stops the write.
        connect(edit, &DBEdit::exited, this, guarded([this, edit] { chargeLeft(edit); }));
    }

    auto* memoLabel = new QLabel(QStringLiteral("详细说明："), entryBox);
    memoLabel->setObjectName(QStringLiteral("descriptionLabel"));
    memoLabel->setGeometry(12, y, 120, kRowHeight);
    descriptionMemo = new DBMemo(source, QStringLiteral("expand30"), entryBox);
    descriptionMemo->setObjectName(QStringLiteral("descriptionMemo"));
    // Seven rows leave y at 26 + 7 × 34 = 264, so the memo starts at 290 and is 474 − 290 − 12 =
    // 172 high, filling the box down to a 12-pixel margin.
    descriptionMemo->setGeometry(12, y + 26, 196, 474 - (y + 26) - 12);
}

void BedRegisterWindow::buildButtons()
{
    exportButton = makeButton(QStringLiteral("exportButton"), QStringLiteral("导出"), 8, 76);
    batchAddButton = makeButton(QStringLiteral("batchAddButton"), QStringLiteral("批量新增铺位"), 90, 110);
    const int width = 70;
    // The five buttons are right-aligned to the entry box edge at 772: x = 772 − 350 − 24 = 398,
    // giving 398, 474, 550, 626 and 702, with the last one ending at 772.
    int x = 772 - 5 * width - 4 * 6;
    addButton = makeButton(QStringLiteral("addButton"), QStringLiteral("新增"), x, width);
    editButton = makeButton(QStringLiteral("editButton"), QStringLiteral("编辑"), x += width + 6, width);
    deleteButton = makeButton(QStringLiteral("deleteButton"), QStringLiteral("删除"), x += width + 6, width);
    saveButton = makeButton(QStringLiteral("saveButton"), QStringLiteral("保存"), x += width + 6, width);
    cancelButton = makeButton(QStringLiteral("cancelButton"), QStringLiteral("取消"), x += width + 6, width);
    // Save and cancel start disabled.
    saveButton->setEnabled(false);
    cancelButton->setEnabled(false);

    connect(exportButton, &QPushButton::clicked, this, guarded([this] { exportList(); }));
    connect(batchAddButton, &QPushButton::clicked, this, guarded([this] { addBedsInBatch(); }));
    connect(addButton, &QPushButton::clicked, this, guarded([this] { add(); }));
    connect(editButton, &QPushButton::clicked, this, guarded([this] { edit(); }));
    connect(deleteButton, &QPushButton::clicked, this, guarded([this] { deleteBed(); }));
    connect(saveButton, &QPushButton::clicked, this, guarded([this] { save(); }));
    connect(cancelButton, &QPushButton::clicked, this, guarded([this] { cancel(); }));
}

void BedRegisterWindow::buildMenu()
{
    contextMenu = new QMenu(this);
    contextMenu->setObjectName(QStringLiteral("contextMenu"));
    // Adds one action with its caption and shortcut to the menu; the menu is shown from the grid.
    auto item = [this](const QString& name, const QString& caption, const QKeySequence& shortcut) {
        QAction* action = contextMenu->addAction(caption);
        action->setObjectName(name);
        action->setShortcut(shortcut);
        return action;
    };
    newAction = item(QStringLiteral("newAction"), QStringLiteral("新增"), QKeySequence(QStringLiteral("Ctrl+A")));
    editAction = item(QStringLiteral("editAction"), QStringLiteral("修改"), QKeySequence(QStringLiteral("Ctrl+E")));
    deleteAction = item(QStringLiteral("deleteAction"), QStringLiteral("删除"), QKeySequence(QStringLiteral("Ctrl+D")));
    contextMenu->addSeparator();
    // Export has no shortcut, unlike the three edit actions.
    exportAction = item(QStringLiteral("exportAction"), QStringLiteral("用Excel导出数据"), QKeySequence());
    connect(newAction, &QAction::triggered, this, guarded([this] { add(); }));
    connect(editAction, &QAction::triggered, this, guarded([this] { edit(); }));
    connect(deleteAction, &QAction::triggered, this, guarded([this] { deleteBed(); }));
    connect(exportAction, &QAction::triggered, this, guarded([this] { exportList(); }));
    bedsGrid->setContextMenu(contextMenu);
}

void BedRegisterWindow::keyPressEvent(QKeyEvent* event)
{
    // Esc does not close the register: an entry in progress is left by "保存" or "取消".
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void BedRegisterWindow::prepareForShow()
{
    const SharedValues& shared = Shared();
    // labels[i − 1] pairs with caption i, so charge1Label gets fieldCaption(1).
    const QList<QLabel*> labels = {charge1Label, charge2Label, charge3Label, charge4Label};
    for (int i = 1; i <= 4; ++i) {
        labels[i - 1]->setText(shared.fieldCaption(i) + QStringLiteral("："));
        bedsGrid->column(QStringLiteral("charge%1Column").arg(i))->setCaption(shared.fieldCaption(i));
    }
    showAll();
}

void BedRegisterWindow::showBeds(const QString& sql)
{
    // All three listings land here, so the grid always shows the shared beds dataset, reopened
    // with the new SQL.
    SharedHelpers::get<QueryRunner>().openQuery(sql, dataModule().beds);
}

void BedRegisterWindow::showAll()
{
    showBeds(kAllBeds);
}

void BedRegisterWindow::search()
{
    // Bed numbers are matched on the trimmed quick-find text; the iif makes a bed with no number
    // compare as an empty string rather than null.
    showBeds(kAllBeds + QStringLiteral(" and iif(isnull(code),'',code) like ") +
             quotedContains(quickFindBedEdit->text().trimmed()));
}

void BedRegisterWindow::showVacantBeds()
{
    // expand10 is the occupied flag, the column the grid shows as "已入住".
    showBeds(kAllBeds + QStringLiteral(" and expand10=false"));
}

void BedRegisterWindow::add()
{
    Dataset& beds = dataModule().beds;
    // After beginAdd, the six money fields are set to 0 and the occupied flag to false, so a new
    // bed never starts with null charges or as occupied.
    controller().beginAdd(beds, bedNumberEdit, FlagKind::Bed, this, true);
    for (const char* field : {"expand12", "expand13", "field1", "field2", "field3", "field4"})
        beds.fieldByName(QString::fromLatin1(field)).setAsFloat(0);
    beds.fieldByName(QStringLiteral("expand10")).setAsBoolean(false);
}

void BedRegisterWindow::edit()
{
    Dataset& beds = dataModule().beds;
    // editOldCode is set before the empty check and is cleared when there is no bed; save passes
    // it to saveRecord as the number the bed had before the edit.
    const bool empty = !beds.active() || beds.isEmpty();
    Shared().editOldCode = empty ? QString() : beds.fieldByName(QStringLiteral("code")).asString();
    if (empty) {
        showInfo(QStringLiteral("没有需要编辑的铺位信息！"));
        return;
    }
    controller().beginEdit(beds, bedNumberEdit, this, true);
}

void BedRegisterWindow::deleteBed()
{
    Dataset& beds = dataModule().beds;
    // Without an open query there is nothing to delete, and nothing is said.
    if (!beds.active())
        return;
    controller().deleteRecord(beds, kNoun);
}

void BedRegisterWindow::save()
{
    // The bed number check comes first; on failure the focus goes back to the number edit and
    // nothing is written.
    if (!checkAllNotEmpty({bedNumberEdit->text()}, {QStringLiteral("铺位编号")})) {
        bedNumberEdit->setFocus(Qt::OtherFocusReason);
        return;
    }
    // A charge that is not a number could not be stored: say so in the words of the check.
    for (DBEdit* edit : std::as_const(m_numberEdits)) {
        if (!checkNumeric(edit->text())) {
            edit->setFocus(Qt::OtherFocusReason);
            edit->selectAll();
            return;
        }
    }
    // The bed number is stored as it is checked, without surrounding blanks: a check-in looks
    // beds up by the number without blanks.
    const QString number = bedNumberEdit->text().trimmed();
    // The text is written back only when trimming changed it, e.g. " A12 " becomes "A12".
    if (bedNumberEdit->text() != number)
        bedNumberEdit->setText(number);
    // The edit's text is pushed into the dataset field before saveRecord; if that write fails, the
    // save stops here.
    if (!bedNumberEdit->writeValue())
        return;
    // saveRecord gets the trimmed number and the number remembered by edit.
    controller().saveRecord(FlagKind::Bed, dataModule().beds, number, Shared().editOldCode, kNoun, this, true);
}

void BedRegisterWindow::cancel()
{
    controller().cancelRecord(dataModule().beds, this, true);
}

void BedRegisterWindow::chargeLeft(DBEdit* edit)
{
    // A warning only: the focus moves on and the text stays.
    checkNumeric(edit->text());
}

void BedRegisterWindow::exportList()
{
    SharedHelpers::get<GridExport>().exportGrid(*bedsGrid);
}

void BedRegisterWindow::addBedsInBatch()
{
    BatchBedsDialog& batch = BatchBedsDialog::instance();
    // The batch dialog is modal; the full list is reloaded afterwards whatever happened in it, so
    // new beds show up.
    centreOver(&batch, this);
    batch.exec();
    showAll();
}

std::optional<GridRowStyle> BedRegisterWindow::rowStyle(int row) const
{
    Dataset* beds = bedsGrid->dataset();
    // Without a dataset or an expand10 column, no row gets a style.
    const int occupied = beds ? beds->fieldIndex(QStringLiteral("expand10")) : -1;
    if (occupied < 0)
        return std::nullopt;
    // The stored value is read straight from the row and tested with isStoredTrue, not through a
    // field.
    if (isStoredTrue(beds->valueAt(row, occupied)))
        return highlightRowStyle();
    return std::nullopt;
}
