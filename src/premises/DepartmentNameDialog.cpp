#include "premises/DepartmentNameDialog.h"

#include "controls/EnterMovesFocus.h"
#include "controls/Guarded.h"
#include "controls/WindowHelpers.h"
#include "controls/WindowOpener.h"
#include "data/DataModule.h"
#include "data/QueryRunner.h"
#include "data/engine/SqlQuote.h"
#include "support/FunctionCodes.h"
#include "support/MessageService.h"
#include "support/SharedHelpers.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

} // namespace

DepartmentNameDialog& DepartmentNameDialog::instance()
{
    return longLivedDialog<DepartmentNameDialog>([] { return new DepartmentNameDialog; });
}

DepartmentNameDialog::DepartmentNameDialog() : QDialog(nullptr)
{
    setObjectName(QStringLiteral("frmDeptEdit"));
    setWindowTitle(QStringLiteral("部门编辑"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(313, 146);

    Label1 = new QLabel(QStringLiteral("部门编号："), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    edtDeptCode = new QLineEdit(this);
    edtDeptCode->setObjectName(QStringLiteral("edtDeptCode"));
    // The code is always the identifier: kept for the statement, never shown.
    Label1->hide();
    edtDeptCode->hide();

    Label2 = new QLabel(QStringLiteral("部门名称："), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    edtDeptName = new QLineEdit(this);
    edtDeptName->setObjectName(QStringLiteral("edtDeptName"));
    Label2->setBuddy(edtDeptName);

    Label3 = new QLabel(QStringLiteral("上级名称："), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    edtUpDeptName = new QLineEdit(this);
    edtUpDeptName->setObjectName(QStringLiteral("edtUpDeptName"));
    edtUpDeptName->setEnabled(false);

    btnSave = new QPushButton(QStringLiteral("确定"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnClose = new QPushButton(QStringLiteral("退出"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));

    auto* fields = new QGridLayout;
    fields->addWidget(Label1, 0, 0);
    fields->addWidget(edtDeptCode, 0, 1);
    fields->addWidget(Label2, 1, 0);
    fields->addWidget(edtDeptName, 1, 1);
    fields->addWidget(Label3, 2, 0);
    fields->addWidget(edtUpDeptName, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addStretch();
    layout->addLayout(buttons);
    setTabOrder(edtDeptName, btnSave);
    setTabOrder(btnSave, btnClose);

    connect(btnSave, &QPushButton::clicked, this, guarded([this] { btnSaveClick(); }));
    connect(btnClose, &QPushButton::clicked, this, guarded([this] { btnCloseClick(); }));
    // FormKeyDown: Enter moves on to the next control, and presses a button.
    installEnterMovesFocus(this);
}

bool DepartmentNameDialog::run(const Values& values)
{
    m_values = values;
    m_saved = false;
    SharedHelpers::get<WindowOpener>().centre(this);
    exec();
    return m_saved;
}

void DepartmentNameDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Every use starts from its values; a window brought back by the system keeps what was typed.
    if (!event->spontaneous())
        runGuarded([this] { prepareForShow(); });
}

void DepartmentNameDialog::prepareForShow()
{
    edtUpDeptName->setText(m_values.parentName);
    if (m_values.mode == Mode::Edit) {
        edtDeptCode->setText(m_values.code);
        edtDeptName->setText(m_values.name);
    } else {
        edtDeptCode->clear();
        edtDeptName->clear();
    }
    edtDeptName->setFocus(Qt::OtherFocusReason);
}

void DepartmentNameDialog::btnSaveClick()
{
    DataModule& dm = dataModule();
    edtDeptCode->setText(QString::number(m_values.id));
    const QString code = edtDeptCode->text().trimmed();
    const QString name = edtDeptName->text().trimmed();
    const bool editing = m_values.mode == Mode::Edit;
    dm.saveTreeNode(m_values.id, code, name, QString::number(m_values.level), m_values.parentId, FlagKind::Department,
                    editing ? 1 : 0, 0);
    // The statement reports nothing when it fails: read the row back rather than call a lost
    // department saved. The dialog stays open with what was typed.
    if (!isStored(name)) {
        showInfo(QStringLiteral("部门信息保存失败！"));
        return;
    }
    m_saved = true;
    accept();
}

void DepartmentNameDialog::btnCloseClick()
{
    m_saved = false;
    reject();
}

bool DepartmentNameDialog::isStored(const QString& name) const
{
    QString sql = QStringLiteral("select * from baseinfo where flag = ") + flagText(FlagKind::Department) +
                  QStringLiteral(" and id = ") + QString::number(m_values.id) + QStringLiteral(" and name = ") +
                  quoted(name);
    if (m_values.mode == Mode::Add)
        sql += QStringLiteral(" and main_tree = ") + QString::number(m_values.parentId);
    return SharedHelpers::get<QueryRunner>().queryHasRows(sql, dataModule().lookups);
}
