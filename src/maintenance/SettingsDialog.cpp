#include "maintenance/SettingsDialog.h"

#include "controls/AppFont.h"
#include "controls/BitButton.h"
#include "controls/EnterMovesFocus.h"
#include "controls/Guarded.h"
#include "controls/WindowHelpers.h"
#include "support/FileDialogService.h"
#include "support/MessageService.h"
#include "support/OfficeSettings.h"
#include "support/SettingsFiles.h"
#include "support/SharedValues.h"

#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

QLineEdit* edit(QWidget* parent, const char* name, int maxLength = 100)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setMaxLength(maxLength);
    return box;
}

// A short box for a number with what it means beside it.
QWidget* numberWithNote(QLineEdit* box, const QString& note, QWidget* parent)
{
    box->setFixedWidth(60);
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(box);
    layout->addWidget(new QLabel(note, row), 1);
    return row;
}

QFormLayout* formOf(QGroupBox* box)
{
    auto* form = new QFormLayout(box);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return form;
}

void addRow(QFormLayout* form, const QString& caption, QLineEdit* box, QWidget* shown = nullptr)
{
    QWidget* parent = form->parentWidget();
    form->addRow(captionLabel(caption, parent, box), shown ? shown : box);
}

} // namespace

SettingsDialog::SettingsDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSettings"));
    setWindowTitle(QStringLiteral("系统设置"));
    setFont(programFont());

    auto* office = new QGroupBox(QStringLiteral("单位"), this);
    QFormLayout* officeForm = formOf(office);
    edtOfficeName = edit(office, "edtOfficeName");
    edtOfficeName->setPlaceholderText(QStringLiteral("栖棠居务"));
    edtOfficeName->setToolTip(QStringLiteral("印在结算单和登记表的抬头；不填时印程序名称"));
    addRow(officeForm, QStringLiteral("单位名称："), edtOfficeName);
    edtServerName = edit(office, "edtServerName");
    edtServerName->setToolTip(QStringLiteral("显示在主窗口的状态栏里"));
    addRow(officeForm, QStringLiteral("服务器名称："), edtServerName);

    auto* database = new QGroupBox(QStringLiteral("数据库"), this);
    QFormLayout* databaseForm = formOf(database);
    edtDatabaseUrl = edit(database, "edtDatabaseUrl", 1000);
    edtDatabaseUrl->setMinimumWidth(300);
    edtDatabaseUrl->setPlaceholderText(QStringLiteral("不填时使用数据文件夹里的 ss.mdb"));
    edtDatabaseUrl->setToolTip(QStringLiteral("几位操作员共用的 PostgreSQL 服务器，例如 "
                                              "postgresql://clerk@dorm-server:5432/qitang；"
                                              "密码放在本机用户的 .pgpass 文件里，不写在这里"));
    addRow(databaseForm, QStringLiteral("服务器地址："), edtDatabaseUrl);
    databaseForm->addRow(QString(), new QLabel(QStringLiteral("改动在重新登录后生效。"), database));

    auto* rent = new QGroupBox(QStringLiteral("房租结算"), this);
    QFormLayout* rentForm = formOf(rent);
    edtSettlementDay = edit(rent, "edtSettlementDay", 3);
    addRow(rentForm, QStringLiteral("结算日："), edtSettlementDay,
           numberWithNote(edtSettlementDay, QStringLiteral("日（0 到 31，0 表示月初结算）"), rent));

    auto* charges = new QGroupBox(QStringLiteral("自定义费用的名称"), this);
    QFormLayout* chargesForm = formOf(charges);
    for (int i = 1; i <= 4; ++i) {
        QLineEdit* caption = edit(charges, QStringLiteral("edtField%1").arg(i).toLatin1().constData(), 20);
        caption->setPlaceholderText(QStringLiteral("自定义费%1").arg(i));
        addRow(chargesForm, QStringLiteral("自定义费%1：").arg(i), caption);
        edtFields << caption;
    }

    auto* backups = new QGroupBox(QStringLiteral("自动备份"), this);
    QFormLayout* backupsForm = formOf(backups);
    edtBackupFolder = edit(backups, "edtBackupFolder", 1000);
    edtBackupFolder->setMinimumWidth(300);
    btnBrowse = new BitButton(QStringLiteral("浏览…"), backups);
    btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    btnBrowse->setAutoDefault(false);
    auto* folderRow = new QWidget(backups);
    auto* folderLayout = new QHBoxLayout(folderRow);
    folderLayout->setContentsMargins(0, 0, 0, 0);
    folderLayout->addWidget(edtBackupFolder, 1);
    folderLayout->addWidget(btnBrowse);
    addRow(backupsForm, QStringLiteral("备份文件夹："), edtBackupFolder, folderRow);
    edtBackupsKept = edit(backups, "edtBackupsKept", 3);
    addRow(backupsForm, QStringLiteral("保留份数："), edtBackupsKept,
           numberWithNote(edtBackupsKept, QStringLiteral("份（1 到 999，更早的自动备份会被删除）"), backups));

    btnSave = new BitButton(QStringLiteral("保存"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setAutoDefault(false);
    btnCancel = new BitButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    for (QWidget* box : {static_cast<QWidget*>(office), static_cast<QWidget*>(database), static_cast<QWidget*>(rent),
                         static_cast<QWidget*>(charges), static_cast<QWidget*>(backups)})
        layout->addWidget(box);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnSave, &QPushButton::clicked, this, guarded([this] { btnSaveClick(); }));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnBrowse, &QPushButton::clicked, this, guarded([this] { btnBrowseClick(); }));
    installEnterMovesFocus(this);
    runOnFirstShow(this, [this] { prepareForShow(); });
}

void SettingsDialog::prepareForShow()
{
    const SharedValues& shared = Shared();
    const OfficeSettings values = OfficeSettings::of(shared);
    edtOfficeName->setText(values.officeName);
    edtServerName->setText(values.serverName);
    edtDatabaseUrl->setText(values.databaseUrl);
    edtSettlementDay->setText(values.settlementDay);
    for (int i = 0; i < edtFields.size(); ++i)
        edtFields[i]->setText(values.chargeCaptions.value(i));
    edtBackupFolder->setText(values.backupFolder);
    // The folder used while none is set.
    SharedValues unset = shared;
    unset.backupFolderSetting.clear();
    edtBackupFolder->setPlaceholderText(QDir::toNativeSeparators(unset.backupFolder()));
    // The number the backups keep now, also when the file holds none or a wrong one.
    edtBackupsKept->setText(QString::number(shared.backupsKept()));
    edtOfficeName->setFocus();
}

void SettingsDialog::btnBrowseClick()
{
    const QString typed = edtBackupFolder->text().trimmed();
    const QString start = typed.isEmpty() ? edtBackupFolder->placeholderText() : typed;
    const QString chosen = fileDialogs().folderName(QStringLiteral("选择自动备份的文件夹"), start);
    if (!chosen.isEmpty())
        edtBackupFolder->setText(QDir::fromNativeSeparators(chosen));
}

void SettingsDialog::btnSaveClick()
{
    OfficeSettings values;
    values.officeName = edtOfficeName->text();
    values.serverName = edtServerName->text();
    values.databaseUrl = edtDatabaseUrl->text();
    values.settlementDay = edtSettlementDay->text();
    for (QLineEdit* caption : std::as_const(edtFields))
        values.chargeCaptions << caption->text();
    values.backupFolder = QDir::fromNativeSeparators(edtBackupFolder->text().trimmed());
    values.backupsKept = edtBackupsKept->text();

    SharedValues& shared = Shared();
    QString error;
    if (!SettingsFiles::write(shared.applicationFolder, values, &error)) {
        showInfo(error);
        return;
    }
    SettingsFiles::read(shared, shared.applicationFolder);
    emit settingsNotice().reread();
    accept();
}
