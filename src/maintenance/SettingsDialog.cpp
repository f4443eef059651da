/*
 * Builds the settings dialog from five group boxes of line edits plus save and cancel buttons,
 * fills the edits from the shared values on first show, and writes them back when saved. save
 * gathers the raw texts into an OfficeSettings, writes them with SettingsFiles::write, then reads
 * the files back into the shared values. If anything differs from what was read before, and a data
 * module is connected, the difference is recorded as a settings change event. A reread notice is
 * emitted before the dialog accepts. chooseBackupFolder fills the backup folder edit from a folder
 * dialog.
 */
#include "maintenance/SettingsDialog.h"

#include "controls/AppFont.h"
#include "controls/BitButton.h"
#include "controls/EnterMovesFocus.h"
#include "controls/Guarded.h"
#include "controls/WindowHelpers.h"
#include "data/ChangeEvents.h"
#include "data/DataModule.h"
#include "data/engine/DatabaseError.h"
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

// The new edit belongs to the given parent, takes its object name from the Latin-1 name, and is
// limited to maxLength characters (100 unless given).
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
    // Sixty pixels is enough for the three-digit numbers these boxes take.
    box->setFixedWidth(60);
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(box);
    // Stretch 1 on the note keeps the box at its fixed width on the left while the note takes any
    // extra width.
    layout->addWidget(new QLabel(note, row), 1);
    return row;
}

QFormLayout* formOf(QGroupBox* box)
{
    auto* form = new QFormLayout(box);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return form;
}

// shown lets a row display a wrapper widget, such as a number with its note or the folder row,
// while the caption is still built with the edit itself; without shown, the edit is the field.
void addRow(QFormLayout* form, const QString& caption, QLineEdit* box, QWidget* shown = nullptr)
{
    QWidget* parent = form->parentWidget();
    form->addRow(captionLabel(caption, parent, box), shown ? shown : box);
}

} // namespace

SettingsDialog::SettingsDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SettingsDialog"));
    setWindowTitle(QStringLiteral("系统设置"));
    setFont(programFont());

    auto* office = new QGroupBox(QStringLiteral("单位"), this);
    QFormLayout* officeForm = formOf(office);
    officeNameEdit = edit(office, "officeNameEdit");
    officeNameEdit->setPlaceholderText(QStringLiteral("栖棠居务"));
    officeNameEdit->setToolTip(QStringLiteral("印在结算单和登记表的抬头；不填时印程序名称"));
    addRow(officeForm, QStringLiteral("单位名称："), officeNameEdit);
    serverNameEdit = edit(office, "serverNameEdit");
    serverNameEdit->setToolTip(QStringLiteral("显示在主窗口的状态栏里"));
    addRow(officeForm, QStringLiteral("服务器名称："), serverNameEdit);

    auto* database = new QGroupBox(QStringLiteral("数据库"), this);
    QFormLayout* databaseForm = formOf(database);
    databaseUrlEdit = edit(database, "databaseUrlEdit", 1000);
    databaseUrlEdit->setMinimumWidth(300);
    databaseUrlEdit->setPlaceholderText(QStringLiteral("不填时使用数据文件夹里的 ss.mdb"));
    databaseUrlEdit->setToolTip(QStringLiteral("几位操作员共用的 PostgreSQL 服务器，例如 "
                                               "postgresql://clerk@dorm-server:5432/qitang；"
                                               "密码放在本机用户的 .pgpass 文件里，不写在这里"));
    addRow(databaseForm, QStringLiteral("服务器地址："), databaseUrlEdit);
    // An empty caption puts the note under the field column rather than beside a label.
    databaseForm->addRow(QString(), new QLabel(QStringLiteral("改动在重新启动程序后生效。"), database));

    auto* rent = new QGroupBox(QStringLiteral("房租结算"), this);
    QFormLayout* rentForm = formOf(rent);
    settlementDayEdit = edit(rent, "settlementDayEdit", 3);
    addRow(rentForm, QStringLiteral("结算日："), settlementDayEdit,
           numberWithNote(settlementDayEdit, QStringLiteral("日（0 到 31，0 表示月初结算）"), rent));

    auto* charges = new QGroupBox(QStringLiteral("自定义费用的名称"), this);
    QFormLayout* chargesForm = formOf(charges);
    // Four edits are created, named charge1CaptionEdit to charge4CaptionEdit; list position i-1
    // holds charge i, and prepareForShow and save both rely on that order.
    for (int i = 1; i <= 4; ++i) {
        QLineEdit* caption = edit(charges, QStringLiteral("charge%1CaptionEdit").arg(i).toLatin1().constData(), 20);
        caption->setPlaceholderText(QStringLiteral("自定义费%1").arg(i));
        addRow(chargesForm, QStringLiteral("自定义费%1：").arg(i), caption);
        chargeCaptionEdits << caption;
    }

    auto* backups = new QGroupBox(QStringLiteral("自动备份"), this);
    QFormLayout* backupsForm = formOf(backups);
    backupFolderEdit = edit(backups, "backupFolderEdit", 1000);
    backupFolderEdit->setMinimumWidth(300);
    browseButton = new BitButton(QStringLiteral("浏览…"), backups);
    browseButton->setObjectName(QStringLiteral("browseButton"));
    // With auto-default off on all three buttons, Enter in a box does not click a button, which
    // leaves Enter to the focus handling installed below.
    browseButton->setAutoDefault(false);
    auto* folderRow = new QWidget(backups);
    auto* folderLayout = new QHBoxLayout(folderRow);
    folderLayout->setContentsMargins(0, 0, 0, 0);
    folderLayout->addWidget(backupFolderEdit, 1);
    folderLayout->addWidget(browseButton);
    addRow(backupsForm, QStringLiteral("备份文件夹："), backupFolderEdit, folderRow);
    backupsKeptEdit = edit(backups, "backupsKeptEdit", 3);
    addRow(backupsForm, QStringLiteral("保留份数："), backupsKeptEdit,
           numberWithNote(backupsKeptEdit, QStringLiteral("份（1 到 999，更早的自动备份会被删除）"), backups));

    saveButton = new BitButton(QStringLiteral("保存"), this);
    saveButton->setObjectName(QStringLiteral("saveButton"));
    saveButton->setAutoDefault(false);
    cancelButton = new BitButton(QStringLiteral("取消"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(saveButton);
    buttons->addWidget(cancelButton);

    auto* layout = new QVBoxLayout(this);
    for (QWidget* box : {static_cast<QWidget*>(office), static_cast<QWidget*>(database), static_cast<QWidget*>(rent),
                         static_cast<QWidget*>(charges), static_cast<QWidget*>(backups)})
        layout->addWidget(box);
    layout->addLayout(buttons);
    // The dialog takes the layout's size hint as a fixed size, so it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Cancel goes straight to reject, so nothing is written; save and browse run through guarded.
    connect(saveButton, &QPushButton::clicked, this, guarded([this] { save(); }));
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(browseButton, &QPushButton::clicked, this, guarded([this] { chooseBackupFolder(); }));
    installEnterMovesFocus(this);
    // The edits are filled when the dialog is first shown, not while it is being built.
    runOnFirstShow(this, [this] { prepareForShow(); });
}

void SettingsDialog::prepareForShow()
{
    const SharedValues& shared = Shared();
    const OfficeSettings values = OfficeSettings::of(shared);
    officeNameEdit->setText(values.officeName);
    serverNameEdit->setText(values.serverName);
    databaseUrlEdit->setText(values.databaseUrl);
    settlementDayEdit->setText(values.settlementDay);
    // value(i) yields an empty string when fewer than four captions are stored, so the missing
    // edits are left blank.
    for (int i = 0; i < chargeCaptionEdits.size(); ++i)
        chargeCaptionEdits[i]->setText(values.chargeCaptions.value(i));
    backupFolderEdit->setText(values.backupFolder);
    // The folder used while none is set.
    SharedValues unset = shared;
    unset.backupFolderSetting.clear();
    backupFolderEdit->setPlaceholderText(QDir::toNativeSeparators(unset.backupFolder()));
    // The number the backups keep now, also when the file holds none or a wrong one.
    backupsKeptEdit->setText(QString::number(shared.backupsKept()));
    officeNameEdit->setFocus();
}

void SettingsDialog::chooseBackupFolder()
{
    const QString typed = backupFolderEdit->text().trimmed();
    // A blank edit starts the folder dialog at the default folder shown as the placeholder.
    const QString start = typed.isEmpty() ? backupFolderEdit->placeholderText() : typed;
    const QString chosen = fileDialogs().folderName(QStringLiteral("选择自动备份的文件夹"), start);
    // An empty result means the folder dialog was cancelled, and the typed text is kept; a chosen
    // folder is stored with forward slashes, as save stores it.
    if (!chosen.isEmpty())
        backupFolderEdit->setText(QDir::fromNativeSeparators(chosen));
}

void SettingsDialog::save()
{
    OfficeSettings values;
    values.officeName = officeNameEdit->text();
    values.serverName = serverNameEdit->text();
    values.databaseUrl = databaseUrlEdit->text();
    values.settlementDay = settlementDayEdit->text();
    for (QLineEdit* caption : std::as_const(chargeCaptionEdits))
        values.chargeCaptions << caption->text();
    // Separators are converted, so a folder typed as C:\b and the same folder picked by browsing
    // are both stored as C:/b.
    values.backupFolder = QDir::fromNativeSeparators(backupFolderEdit->text().trimmed());
    values.backupsKept = backupsKeptEdit->text();

    SharedValues& shared = Shared();
    // Taken before the write, so that changesFrom compares the old values with the ones read back.
    const OfficeSettings before = OfficeSettings::of(shared);
    QString error;
    // If writing fails, the error is shown and the dialog stays open with the typed values intact.
    if (!SettingsFiles::write(shared.applicationFolder, values, &error)) {
        showInfo(error);
        return;
    }
    SettingsFiles::read(shared, shared.applicationFolder);
    // What the files hold now, as they were read back (trimmed, normalised).
    const QString changed = OfficeSettings::of(shared).changesFrom(before);
    // A change is recorded only when something differs and a connected data module exists;
    // otherwise the record step is skipped without a message.
    if (!changed.isEmpty() && sharedDataModule && sharedDataModule->connection.connected()) {
        try {
            ChangeEvents::record(sharedDataModule->connection.engine(), ChangeEvents::Kind::Settings, changed);
        } catch (const DatabaseError& error) {
            showInfo(QStringLiteral("设置已保存，但没有写入操作记录：") + error.reason());
        }
    }
    // The reread notice goes out before accept closes the dialog.
    emit settingsNotice().reread();
    accept();
}
