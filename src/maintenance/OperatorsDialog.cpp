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

QLineEdit* entry(QWidget* box, const char* name, const QString& caption, int top, int width, bool password = false)
{
    auto* edit = named(new QLineEdit(box), name);
    edit->setGeometry(86, top, width, 22);
    if (password)
        edit->setEchoMode(QLineEdit::Password);
    captionLabel(caption, box, edit)->setGeometry(6, top, 76, 22);
    return edit;
}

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
    setObjectName(QStringLiteral("frmOperators"));
    setWindowTitle(QStringLiteral("操作员管理"));
    setFont(programFont());
    setFixedSize(560, 440);

    gridOperators = named(new QTableWidget(0, 4, this), "gridOperators");
    gridOperators->setGeometry(8, 8, 544, 172);
    gridOperators->setHorizontalHeaderLabels(
        {QStringLiteral("操作员编号"), QStringLiteral("姓名"), QStringLiteral("角色"), QStringLiteral("状态")});
    gridOperators->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    gridOperators->verticalHeader()->hide();
    gridOperators->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridOperators->setSelectionMode(QAbstractItemView::SingleSelection);
    gridOperators->setEditTriggers(QAbstractItemView::NoEditTriggers);

    grpAdd = named(new QGroupBox(QStringLiteral("新增操作员"), this), "grpAdd");
    grpAdd->setGeometry(8, 188, 268, 206);
    edtCode = entry(grpAdd, "edtCode", QStringLiteral("操作员编号："), 24, 170);
    edtName = entry(grpAdd, "edtName", QStringLiteral("姓名："), 52, 170);
    edtPassword = entry(grpAdd, "edtPassword", QStringLiteral("初始密码："), 80, 170, true);
    edtPassword2 = entry(grpAdd, "edtPassword2", QStringLiteral("确认密码："), 108, 170, true);
    chkAdministrator = named(new QCheckBox(QStringLiteral("管理员"), grpAdd), "chkAdministrator");
    chkAdministrator->setGeometry(86, 136, 170, 22);
    btnAdd = button(grpAdd, "btnAdd", QStringLiteral("新增"), {86, 168, 80, 26});

    grpSelected = named(new QGroupBox(QStringLiteral("所选操作员"), this), "grpSelected");
    grpSelected->setGeometry(284, 188, 268, 206);
    edtNewName = entry(grpSelected, "edtNewName", QStringLiteral("姓名："), 24, 104);
    btnRename = button(grpSelected, "btnRename", QStringLiteral("改名"), {196, 22, 64, 26});
    edtNewPassword = entry(grpSelected, "edtNewPassword", QStringLiteral("新密码："), 60, 104, true);
    edtNewPassword2 = entry(grpSelected, "edtNewPassword2", QStringLiteral("确认密码："), 88, 104, true);
    btnResetPassword = button(grpSelected, "btnResetPassword", QStringLiteral("重设密码"), {196, 86, 64, 26});
    btnToggleEnabled = button(grpSelected, "btnToggleEnabled", QStringLiteral("停用"), {10, 168, 120, 26});
    btnToggleRole = button(grpSelected, "btnToggleRole", QStringLiteral("设为操作员"), {138, 168, 120, 26});

    btnClose = button(this, "btnClose", QStringLiteral("退出"), {480, 404, 72, 26});

    connect(btnAdd, &QPushButton::clicked, this, guarded([this] { btnAddClick(); }));
    connect(btnRename, &QPushButton::clicked, this, guarded([this] { btnRenameClick(); }));
    connect(btnResetPassword, &QPushButton::clicked, this, guarded([this] { btnResetPasswordClick(); }));
    connect(btnToggleEnabled, &QPushButton::clicked, this, guarded([this] { btnToggleEnabledClick(); }));
    connect(btnToggleRole, &QPushButton::clicked, this, guarded([this] { btnToggleRoleClick(); }));
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(gridOperators, &QTableWidget::itemSelectionChanged, this, [this] { selectionChanged(); });
    runOnFirstShow(this, [this] { prepareForShow(); });
}

void OperatorsDialog::prepareForShow()
{
    refresh(0);
    edtCode->setFocus();
}

void OperatorsDialog::refresh(qint64 selectRowid)
{
    m_operators = OperatorRoster(dataModule().connection).operators();
    const QSignalBlocker quiet(gridOperators);
    gridOperators->clearContents();
    gridOperators->setRowCount(int(m_operators.size()));
    int selectRow = m_operators.isEmpty() ? -1 : 0;
    for (int row = 0; row < m_operators.size(); ++row) {
        const OperatorEntry& op = m_operators[row];
        const QStringList texts = {op.code, op.name,
                                   op.administrator ? OperatorMarks::administrator : OperatorMarks::clerk,
                                   op.disabled ? OperatorMarks::disabled : QStringLiteral("正常")};
        for (int column = 0; column < texts.size(); ++column)
            gridOperators->setItem(row, column, new QTableWidgetItem(texts[column]));
        if (op.rowid == selectRowid)
            selectRow = row;
    }
    if (selectRow >= 0)
        gridOperators->selectRow(selectRow);
    else
        gridOperators->clearSelection();
    selectionChanged();
}

const OperatorEntry* OperatorsDialog::selected() const
{
    const QList<QTableWidgetSelectionRange> ranges = gridOperators->selectedRanges();
    if (ranges.isEmpty())
        return nullptr;
    const int row = ranges.first().topRow();
    return row >= 0 && row < m_operators.size() ? &m_operators[row] : nullptr;
}

void OperatorsDialog::selectionChanged()
{
    const OperatorEntry* op = selected();
    grpSelected->setEnabled(op != nullptr);
    edtNewName->setText(op ? op->name : QString());
    edtNewPassword->clear();
    edtNewPassword2->clear();
    btnToggleEnabled->setText(op && op->disabled ? QStringLiteral("启用") : QStringLiteral("停用"));
    btnToggleRole->setText(op && !op->administrator ? QStringLiteral("设为管理员") : QStringLiteral("设为操作员"));
}

bool OperatorsDialog::done(const QString& refusal)
{
    if (refusal.isEmpty())
        return true;
    showInfo(refusal);
    return false;
}

void OperatorsDialog::btnAddClick()
{
    if (edtPassword->text().trimmed() != edtPassword2->text().trimmed()) {
        showInfo(QStringLiteral("初始密码和确认密码不一致！"));
        return;
    }
    const QString code = edtCode->text().trimmed();
    if (!done(OperatorRoster(dataModule().connection)
                  .add(code, edtName->text(), edtPassword->text().trimmed(), chkAdministrator->isChecked())))
        return;
    refresh(0);
    for (int row = 0; row < m_operators.size(); ++row)
        if (m_operators[row].code.compare(code, Qt::CaseInsensitive) == 0)
            gridOperators->selectRow(row);
    for (QLineEdit* edit : {edtCode, edtName, edtPassword, edtPassword2})
        edit->clear();
    chkAdministrator->setChecked(false);
    edtCode->setFocus();
}

void OperatorsDialog::btnRenameClick()
{
    const OperatorEntry* op = selected();
    if (!op)
        return;
    const qint64 rowid = op->rowid;
    if (done(OperatorRoster(dataModule().connection).rename(rowid, edtNewName->text())))
        refresh(rowid);
}

void OperatorsDialog::btnResetPasswordClick()
{
    const OperatorEntry* op = selected();
    if (!op)
        return;
    const QString password = edtNewPassword->text().trimmed();
    if (password != edtNewPassword2->text().trimmed()) {
        showInfo(kMismatch);
        return;
    }
    const qint64 rowid = op->rowid;
    const QString code = op->code;
    if (!done(OperatorRoster(dataModule().connection).resetPassword(rowid, password)))
        return;
    refresh(rowid);
    showInfo(QStringLiteral("操作员 %1 的密码已重设！").arg(code));
}

void OperatorsDialog::btnToggleEnabledClick()
{
    const OperatorEntry* op = selected();
    if (!op)
        return;
    const qint64 rowid = op->rowid;
    if (done(OperatorRoster(dataModule().connection).setDisabled(rowid, !op->disabled)))
        refresh(rowid);
}

void OperatorsDialog::btnToggleRoleClick()
{
    const OperatorEntry* op = selected();
    if (!op)
        return;
    const qint64 rowid = op->rowid;
    if (done(OperatorRoster(dataModule().connection).setAdministrator(rowid, !op->administrator)))
        refresh(rowid);
}
