/*
 * Runs one long-lived modal dialog that names a department for the department tree. run stores the
 * handed values, clears m_saved, centres the window and runs it modally. Each non-spontaneous show
 * fills the fields from those values. save writes the row through saveTreeNode, then queries it
 * back and accepts only when it is found, so run returns true only for a department that was
 * actually stored.
 */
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
    // Built on the first call and returned again on each later call.
    return longLivedDialog<DepartmentNameDialog>([] { return new DepartmentNameDialog; });
}

DepartmentNameDialog::DepartmentNameDialog() : QDialog(nullptr)
{
    setObjectName(QStringLiteral("DepartmentNameDialog"));
    setWindowTitle(QStringLiteral("部门编辑"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(313, 146);

    codeLabel = new QLabel(QStringLiteral("部门编号："), this);
    codeLabel->setObjectName(QStringLiteral("codeLabel"));
    codeEdit = new QLineEdit(this);
    codeEdit->setObjectName(QStringLiteral("codeEdit"));
    // The code is always the identifier: kept for the statement, never shown.
    codeLabel->hide();
    codeEdit->hide();

    nameLabel = new QLabel(QStringLiteral("部门名称："), this);
    nameLabel->setObjectName(QStringLiteral("nameLabel"));
    nameEdit = new QLineEdit(this);
    nameEdit->setObjectName(QStringLiteral("nameEdit"));
    nameLabel->setBuddy(nameEdit);

    parentNameLabel = new QLabel(QStringLiteral("上级名称："), this);
    parentNameLabel->setObjectName(QStringLiteral("parentNameLabel"));
    parentNameEdit = new QLineEdit(this);
    parentNameEdit->setObjectName(QStringLiteral("parentNameEdit"));
    // The parent name is shown for reference only and cannot be edited.
    parentNameEdit->setEnabled(false);

    saveButton = new QPushButton(QStringLiteral("确定"), this);
    saveButton->setObjectName(QStringLiteral("saveButton"));
    closeButton = new QPushButton(QStringLiteral("退出"), this);
    closeButton->setObjectName(QStringLiteral("closeButton"));

    auto* fields = new QGridLayout;
    fields->addWidget(codeLabel, 0, 0);
    fields->addWidget(codeEdit, 0, 1);
    fields->addWidget(nameLabel, 1, 0);
    fields->addWidget(nameEdit, 1, 1);
    fields->addWidget(parentNameLabel, 2, 0);
    fields->addWidget(parentNameEdit, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addStretch();
    layout->addLayout(buttons);
    // The hidden code edit is left out of the tab chain; tabbing goes name, confirm, exit.
    setTabOrder(nameEdit, saveButton);
    setTabOrder(saveButton, closeButton);

    connect(saveButton, &QPushButton::clicked, this, guarded([this] { save(); }));
    connect(closeButton, &QPushButton::clicked, this, guarded([this] { cancel(); }));
    // Enter moves on to the next control, and presses a button.
    installEnterMovesFocus(this);
}

bool DepartmentNameDialog::run(const Values& values)
{
    m_values = values;
    // Cleared so that a success from an earlier use does not carry over into this one.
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
    parentNameEdit->setText(m_values.parentName);
    // In Edit mode the code and name are loaded; in Add mode both are cleared, so nothing from the
    // last use is left.
    if (m_values.mode == Mode::Edit) {
        codeEdit->setText(m_values.code);
        nameEdit->setText(m_values.name);
    } else {
        codeEdit->clear();
        nameEdit->clear();
    }
    nameEdit->setFocus(Qt::OtherFocusReason);
}

void DepartmentNameDialog::save()
{
    DataModule& dm = dataModule();
    // The code is always the id as text (id 12 gives "12"), whatever code was handed in.
    codeEdit->setText(QString::number(m_values.id));
    const QString code = codeEdit->text().trimmed();
    const QString name = nameEdit->text().trimmed();
    const bool editing = m_values.mode == Mode::Edit;
    // The level is passed as text, and the flag before the last argument is 1 when editing and 0
    // when adding.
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

void DepartmentNameDialog::cancel()
{
    m_saved = false;
    reject();
}

bool DepartmentNameDialog::isStored(const QString& name) const
{
    QString sql = QStringLiteral("select * from baseinfo where flag = ") + flagText(FlagKind::Department) +
                  QStringLiteral(" and id = ") + QString::number(m_values.id) + QStringLiteral(" and name = ") +
                  quoted(name);
    // An added department must also sit under its parent; an edited one is matched by id and name
    // only.
    if (m_values.mode == Mode::Add)
        sql += QStringLiteral(" and main_tree = ") + QString::number(m_values.parentId);
    // The check runs on the lookups dataset, not on a dataset the tree shows.
    return SharedHelpers::get<QueryRunner>().queryHasRows(sql, dataModule().lookups);
}
