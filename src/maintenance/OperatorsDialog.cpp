/*
 * Manages the operator list: a read-only table of all operators, a box that adds one, and a box
 * that renames, resets the password of, enables or disables, or switches the role of the selected
 * one. Each change goes through a fresh OperatorRoster on the data module's connection and yields
 * a refusal text, empty on success. A success reloads the whole list with refresh(), which
 * rebuilds the table and reselects the changed operator by rowid. The selection is read back as a
 * pointer into the loaded list, so that pointer is never used after a refresh.
 */
#include "maintenance/OperatorsDialog.h"

#include "controls/AppFont.h"
#include "controls/Guarded.h"
#include "controls/WindowHelpers.h"
#include "data/DataModule.h"
#include "support/MessageService.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace {

template <class Control> Control* named(Control* control, const char* name)
{
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

// An edit at x 86 of the given width, with its caption to its left at x 6, 76 wide; `password`
// hides the typed text.
QLineEdit* entry(QWidget* box, const char* name, const QString& caption, int top, int width, bool password = false)
{
    auto* edit = named(new QLineEdit(box), name);
    edit->setGeometry(86, top, width, 22);
    if (password)
        edit->setEchoMode(QLineEdit::Password);
    captionLabel(caption, box, edit)->setGeometry(6, top, 76, 22);
    return edit;
}

// Auto-default is turned off so that none of these buttons takes Enter as the dialog's default.
QPushButton* button(QWidget* parent, const char* name, const QString& text, const QRect& place)
{
    auto* b = named(new QPushButton(text, parent), name);
    b->setGeometry(place);
    b->setAutoDefault(false);
    return b;
}

const QString kMismatch = QStringLiteral("新密码和确认密码不一致！");

} // namespace

OperatorsDialog::OperatorsDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("OperatorsDialog"));
    setWindowTitle(QStringLiteral("操作员管理"));
    setFont(programFont());
    setFixedSize(560, 440);

    // Zero rows and four columns to start; whole rows are picked one at a time and cells cannot be
    // edited, so the table only shows and selects.
    operatorsGrid = named(new QTableWidget(0, 4, this), "operatorsGrid");
    operatorsGrid->setGeometry(8, 8, 544, 172);
    operatorsGrid->setHorizontalHeaderLabels(
        {QStringLiteral("操作员编号"), QStringLiteral("姓名"), QStringLiteral("角色"), QStringLiteral("状态")});
    operatorsGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    operatorsGrid->verticalHeader()->hide();
    operatorsGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    operatorsGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    operatorsGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);

    newOperatorBox = named(new QGroupBox(QStringLiteral("新增操作员"), this), "newOperatorBox");
    newOperatorBox->setGeometry(8, 188, 268, 206);
    codeEdit = entry(newOperatorBox, "codeEdit", QStringLiteral("操作员编号："), 24, 170);
    nameEdit = entry(newOperatorBox, "nameEdit", QStringLiteral("姓名："), 52, 170);
    passwordEdit = entry(newOperatorBox, "passwordEdit", QStringLiteral("初始密码："), 80, 170, true);
    confirmPasswordEdit = entry(newOperatorBox, "confirmPasswordEdit", QStringLiteral("确认密码："), 108, 170, true);
    administratorCheck = named(new QCheckBox(QStringLiteral("管理员"), newOperatorBox), "administratorCheck");
    administratorCheck->setGeometry(86, 136, 170, 22);
    addButton = button(newOperatorBox, "addButton", QStringLiteral("新增"), {86, 168, 80, 26});

    selectedOperatorBox = named(new QGroupBox(QStringLiteral("所选操作员"), this), "selectedOperatorBox");
    selectedOperatorBox->setGeometry(284, 188, 268, 206);
    newNameEdit = entry(selectedOperatorBox, "newNameEdit", QStringLiteral("姓名："), 24, 104);
    renameButton = button(selectedOperatorBox, "renameButton", QStringLiteral("改名"), {196, 22, 64, 26});
    newPasswordEdit = entry(selectedOperatorBox, "newPasswordEdit", QStringLiteral("新密码："), 60, 104, true);
    confirmNewPasswordEdit =
        entry(selectedOperatorBox, "confirmNewPasswordEdit", QStringLiteral("确认密码："), 88, 104, true);
    resetPasswordButton =
        button(selectedOperatorBox, "resetPasswordButton", QStringLiteral("重设密码"), {196, 86, 64, 26});
    toggleEnabledButton =
        button(selectedOperatorBox, "toggleEnabledButton", QStringLiteral("停用"), {10, 168, 120, 26});
    toggleRoleButton =
        button(selectedOperatorBox, "toggleRoleButton", QStringLiteral("设为操作员"), {138, 168, 120, 26});

    closeButton = button(this, "closeButton", QStringLiteral("退出"), {480, 404, 72, 26});

    connect(addButton, &QPushButton::clicked, this, guarded([this] { addOperator(); }));
    connect(renameButton, &QPushButton::clicked, this, guarded([this] { renameOperator(); }));
    connect(resetPasswordButton, &QPushButton::clicked, this, guarded([this] { resetPassword(); }));
    connect(toggleEnabledButton, &QPushButton::clicked, this, guarded([this] { toggleEnabled(); }));
    connect(toggleRoleButton, &QPushButton::clicked, this, guarded([this] { toggleRole(); }));
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    // refresh also calls selectionChanged directly, because its signal blocker keeps this
    // connection from firing during a rebuild.
    connect(operatorsGrid, &QTableWidget::itemSelectionChanged, this, [this] { selectionChanged(); });
    runOnFirstShow(this, [this] { prepareForShow(); });
}

void OperatorsDialog::prepareForShow()
{
    // refresh(0) leaves the first row selected unless an entry's rowid is 0; focus goes to the new
    // operator's code.
    refresh(0);
    codeEdit->setFocus();
}

void OperatorsDialog::refresh(qint64 selectRowid)
{
    // The list is loaded again from the database on every call and replaces m_operators, which
    // leaves any pointer from selected() dangling.
    m_operators = OperatorRoster(dataModule().connection).operators();
    // Signals are blocked while the table is rebuilt, so clearing and filling it do not call
    // selectionChanged on the way.
    const QSignalBlocker quiet(operatorsGrid);
    operatorsGrid->clearContents();
    operatorsGrid->setRowCount(int(m_operators.size()));
    // The first row is chosen by default and the row with the given rowid wins; an empty list
    // clears the selection.
    int selectRow = m_operators.isEmpty() ? -1 : 0;
    for (int row = 0; row < m_operators.size(); ++row) {
        const OperatorEntry& op = m_operators[row];
        const QStringList texts = {op.code, op.name,
                                   op.administrator ? OperatorMarks::administrator : OperatorMarks::clerk,
                                   op.disabled ? OperatorMarks::disabled : QStringLiteral("正常")};
        for (int column = 0; column < texts.size(); ++column)
            operatorsGrid->setItem(row, column, new QTableWidgetItem(texts[column]));
        if (op.rowid == selectRowid)
            selectRow = row;
    }
    if (selectRow >= 0)
        operatorsGrid->selectRow(selectRow);
    else
        operatorsGrid->clearSelection();
    // Called by hand because the blocker kept the selection signal from reaching it.
    selectionChanged();
}

const OperatorEntry* OperatorsDialog::selected() const
{
    const QList<QTableWidgetSelectionRange> ranges = operatorsGrid->selectedRanges();
    if (ranges.isEmpty())
        return nullptr;
    // Only the first range's top row counts; a row outside the loaded list gives null.
    const int row = ranges.first().topRow();
    return row >= 0 && row < m_operators.size() ? &m_operators[row] : nullptr;
}

void OperatorsDialog::selectionChanged()
{
    const OperatorEntry* op = selected();
    // With nothing selected the box is disabled and its fields empty; the toggle buttons name the
    // opposite of the current state, so a disabled operator shows 启用.
    selectedOperatorBox->setEnabled(op != nullptr);
    newNameEdit->setText(op ? op->name : QString());
    newPasswordEdit->clear();
    confirmNewPasswordEdit->clear();
    toggleEnabledButton->setText(op && op->disabled ? QStringLiteral("启用") : QStringLiteral("停用"));
    toggleRoleButton->setText(op && !op->administrator ? QStringLiteral("设为管理员") : QStringLiteral("设为操作员"));
}

bool OperatorsDialog::changeMade(const QString& refusal)
{
    // An empty refusal means the roster accepted the change; otherwise the refusal is shown and
    // false returned.
    if (refusal.isEmpty())
        return true;
    showInfo(refusal);
    return false;
}

void OperatorsDialog::addOperator()
{
    // Passwords are compared and passed trimmed, the code trimmed too, while the name goes to the
    // roster as typed.
    if (passwordEdit->text().trimmed() != confirmPasswordEdit->text().trimmed()) {
        showInfo(QStringLiteral("初始密码和确认密码不一致！"));
        return;
    }
    const QString code = codeEdit->text().trimmed();
    if (!changeMade(OperatorRoster(dataModule().connection)
                        .add(code, nameEdit->text(), passwordEdit->text().trimmed(), administratorCheck->isChecked())))
        return;
    // After the reload the new operator is found by code, compared without regard to case; the
    // fields are cleared only after a successful add.
    refresh(0);
    for (int row = 0; row < m_operators.size(); ++row)
        if (m_operators[row].code.compare(code, Qt::CaseInsensitive) == 0)
            operatorsGrid->selectRow(row);
    for (QLineEdit* edit : {codeEdit, nameEdit, passwordEdit, confirmPasswordEdit})
        edit->clear();
    administratorCheck->setChecked(false);
    codeEdit->setFocus();
}

void OperatorsDialog::renameOperator()
{
    const OperatorEntry* op = selected();
    if (!op)
        return;
    // The rowid is copied before the roster call because refresh replaces the list `op` points
    // into.
    const qint64 rowid = op->rowid;
    if (changeMade(OperatorRoster(dataModule().connection).rename(rowid, newNameEdit->text())))
        refresh(rowid);
}

void OperatorsDialog::resetPassword()
{
    const OperatorEntry* op = selected();
    if (!op)
        return;
    const QString password = newPasswordEdit->text().trimmed();
    if (password != confirmNewPasswordEdit->text().trimmed()) {
        showInfo(kMismatch);
        return;
    }
    // The code is copied as well, for the message shown after refresh.
    const qint64 rowid = op->rowid;
    const QString code = op->code;
    if (!changeMade(OperatorRoster(dataModule().connection).resetPassword(rowid, password)))
        return;
    refresh(rowid);
    showInfo(QStringLiteral("操作员 %1 的密码已重设！").arg(code));
}

void OperatorsDialog::toggleEnabled()
{
    const OperatorEntry* op = selected();
    if (!op)
        return;
    const qint64 rowid = op->rowid;
    // The new state is the opposite of the one shown, read from `op` before refresh invalidates
    // it.
    if (changeMade(OperatorRoster(dataModule().connection).setDisabled(rowid, !op->disabled)))
        refresh(rowid);
}

void OperatorsDialog::toggleRole()
{
    const OperatorEntry* op = selected();
    if (!op)
        return;
    const qint64 rowid = op->rowid;
    if (changeMade(OperatorRoster(dataModule().connection).setAdministrator(rowid, !op->administrator)))
        refresh(rowid);
}
