/*
 * Builds one fixed-size dialog whose stacked pages serve a password change, a backup or a restore.
 * The page is picked once, at first show, from the function code read at construction, and
 * confirm() dispatches on the same code. Backups and restores run their worker through
 * LongWork::run, with the progress bar shown where the pages were, and return false when the
 * dialog was destroyed meanwhile, so that nothing of it is touched afterwards. A restore first
 * lets the worker prepare the backup, then hands the worker's install step to
 * LiveDatabase::replace through switchToRestored, which on success records the restore, asks for
 * the program's end and quits. Whether the connection is on a server selects ServerBackup or
 * BackupWork throughout.
 */
#include "maintenance/MaintenanceDialog.h"

#include "controls/AppFont.h"
#include "controls/EnterMovesFocus.h"
#include "controls/Guarded.h"
#include "controls/WindowHelpers.h"
#include "data/DataModule.h"
#include "maintenance/AutoBackup.h"
#include "maintenance/BackupAnimation.h"
#include "maintenance/BackupNotices.h"
#include "maintenance/BackupOwner.h"
#include "maintenance/BackupRecord.h"
#include "maintenance/BackupWork.h"
#include "maintenance/LiveDatabase.h"
#include "maintenance/ServerBackup.h"
#include "support/FileDialogService.h"
#include "support/LongWork.h"
#include "support/MessageService.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>

namespace {

// Sets the object name and hands the control back, so a control can be created, named and stored
// in one expression.
template <class Control> Control* named(Control* control, const char* name)
{
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

// A password-echo line edit in the right-hand column at x 96, 150 wide, at the given height on the
// page.
QLineEdit* passwordBox(QWidget* page, const char* name, int top)
{
    auto* box = named(new QLineEdit(page), name);
    box->setEchoMode(QLineEdit::Password);
    box->setGeometry(96, top, 150, 22);
    return box;
}

// The caption for a control, placed in the left column (x 10, 82 wide) at the same height as its
// buddy.
QLabel* caption(const QString& text, QWidget* page, QWidget* buddy, int top)
{
    QLabel* label = captionLabel(text, page, buddy);
    label->setGeometry(10, top, 82, 22);
    return label;
}

// "850 KB", "12.4 MB": the size of a backup in the restore's list.
QString sizeText(qint64 bytes)
{
    // Below 1 MB the size is rounded up to whole kilobytes, with at least 1: 870400 bytes gives
    // (870400 + 1023) / 1024 = 850, so "850 KB", and 0 bytes gives "1 KB". From 1048576 bytes on
    // it is megabytes with one decimal, so 1048576 gives "1.0 MB".
    if (bytes < 1024 * 1024)
        return QStringLiteral("%1 KB").arg(qMax<qint64>(1, (bytes + 1023) / 1024));
    return QStringLiteral("%1 MB").arg(double(bytes) / (1024 * 1024), 0, 'f', 1);
}

// The backup's save dialog offers only the lower-case extension; the restore's also shows ".Jbk"
// files, which restoreFile treats as archives.
const QString kBackupFilter = QStringLiteral("*.jbk (*.jbk)");
const QString kRestoreFilter = QStringLiteral("*.jbk (*.jbk *.Jbk)");

} // namespace

// The function code is read once here; prepareForShow and confirm both switch on this copy, so a
// later change of the shared code does not move the dialog to another task.
MaintenanceDialog::MaintenanceDialog(QWidget* parent) : QDialog(parent), m_code(Shared().currentFunctionCode)
{
    setObjectName(QStringLiteral("MaintenanceDialog"));
    // Left through its own buttons only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFont(programFont());
    setFixedSize(322, 180);

    // Pages are added in the order password (0), backup (1), restore (2); the indices set in
    // prepareForShow depend on that order.
    taskPages = named(new QStackedWidget(this), "taskPages");
    taskPages->setGeometry(8, 8, 306, 128);

    auto* passwordPage = named(new QWidget(taskPages), "passwordPage");
    passwordPage->setWindowTitle(QStringLiteral("更改密码"));
    operatorCombo = named(new QComboBox(passwordPage), "operatorCombo");
    operatorCombo->setGeometry(96, 4, 150, 22);
    operatorCombo->setToolTip(QStringLiteral("操作员编号"));
    caption(QStringLiteral("操作员："), passwordPage, operatorCombo, 4);
    oldPasswordEdit = passwordBox(passwordPage, "oldPasswordEdit", 34);
    caption(QStringLiteral("旧密码："), passwordPage, oldPasswordEdit, 34);
    newPasswordEdit = passwordBox(passwordPage, "newPasswordEdit", 64);
    caption(QStringLiteral("新密码："), passwordPage, newPasswordEdit, 64);
    confirmPasswordEdit = passwordBox(passwordPage, "confirmPasswordEdit", 94);
    caption(QStringLiteral("确认密码："), passwordPage, confirmPasswordEdit, 94);
    taskPages->addWidget(passwordPage);

    auto* backupPage = named(new QWidget(taskPages), "backupPage");
    backupPage->setWindowTitle(QStringLiteral("本期数据备份"));
    backupOperatorEdit = named(new QLineEdit(backupPage), "backupOperatorEdit");
    currentMonthEdit = named(new QLineEdit(backupPage), "currentMonthEdit");
    backupTimeEdit = named(new QLineEdit(backupPage), "backupTimeEdit");
    int top = 2;
    // The three disabled fields stacked 26 pixels apart from top 2, each with its caption at the
    // same height.
    for (auto [edit, text] : {std::pair{backupOperatorEdit, "备份人："},
                              {currentMonthEdit, "当前月份："},
                              {backupTimeEdit, "备份时间："}}) {
        edit->setEnabled(false);
        edit->setGeometry(96, top, 150, 22);
        caption(QString::fromUtf8(text), backupPage, edit, top);
        top += 26;
    }
    // The program has no report folder to back up besides; what a backup really leaves out is
    // the settings files.
    backupNoteLabel = named(new QLabel(QStringLiteral("说明：备份功能只能在安装数据库的电脑使用。\n"
                                                      "（设置文件 login_sd.ini 和 fields.ini 不在备份里，\n"
                                                      "请另外保存一份）"),
                                       backupPage),
                            "backupNoteLabel");
    backupNoteLabel->setStyleSheet(QStringLiteral("color: red;"));
    backupNoteLabel->setGeometry(6, 80, 300, 46);
    taskPages->addWidget(backupPage);

    auto* restorePage = named(new QWidget(taskPages), "restorePage");
    restorePage->setWindowTitle(QStringLiteral("本期数据恢复"));
    restoreNoteLabel =
        named(new QLabel(QStringLiteral("请确定是否要恢复数据，在恢复前请先备份，以防数据丢失！\n"
                                        "注意：本功能只恢复本机数据，请核对这台计算机是否是安装数据库的电脑；"),
                         restorePage),
              "restoreNoteLabel");
    restoreNoteLabel->setStyleSheet(QStringLiteral("color: blue; font-weight: bold;"));
    restoreNoteLabel->setWordWrap(true);
    // The restore page's controls are laid out 412 wide although the stack is only 306 wide here;
    // layOutRestorePage widens the stack to 424 before this page is shown.
    restoreNoteLabel->setGeometry(6, 0, 412, 58);
    automaticBackupsLabel = named(new QLabel(restorePage), "automaticBackupsLabel");
    automaticBackupsLabel->setGeometry(6, 62, 412, 20);
    // The automatic backups, newest first: picked and confirmed with 确定 (or a double click).
    automaticBackupsGrid = named(new QTreeWidget(restorePage), "automaticBackupsGrid");
    automaticBackupsGrid->setGeometry(6, 84, 412, 196);
    automaticBackupsGrid->setHeaderLabels({QStringLiteral("备份时间"), QStringLiteral("大小")});
    automaticBackupsGrid->setRootIsDecorated(false);
    automaticBackupsGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    automaticBackupsGrid->header()->setStretchLastSection(false);
    automaticBackupsGrid->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    automaticBackupsGrid->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    automaticBackupsGrid->header()->setDefaultAlignment(Qt::AlignCenter);
    automaticBackupsLabel->setBuddy(automaticBackupsGrid);
    taskPages->addWidget(restorePage);

    // In the page's place while the work runs: the moving picture and how far the work is.
    backupAnimation = named(new BackupAnimation(this), "backupAnimation");
    backupAnimation->setGeometry(46, 8, 230, 83);
    backupAnimation->hide();
    workProgress = named(new QProgressBar(this), "workProgress");
    workProgress->setGeometry(8, 100, 306, 18);
    workProgress->setRange(0, 100);
    workProgress->hide();

    // 确定 is the default button; the other two turn auto-default off so that Enter never presses
    // them in its place.
    okButton = named(new QPushButton(QStringLiteral("确定"), this), "okButton");
    okButton->setGeometry(160, 146, 72, 26);
    okButton->setDefault(true);
    cancelButton = named(new QPushButton(QStringLiteral("退出"), this), "cancelButton");
    cancelButton->setGeometry(242, 146, 72, 26);
    cancelButton->setAutoDefault(false);
    chooseFileButton = named(new QPushButton(QStringLiteral("选择文件恢复…"), this), "chooseFileButton");
    chooseFileButton->setAutoDefault(false);
    chooseFileButton->hide();

    connect(okButton, &QPushButton::clicked, this, guarded([this] { confirm(); }));
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // The dialog closes only when the restore returns true; on false it is left as it is, which
    // covers the dialog having been destroyed during the work.
    connect(chooseFileButton, &QPushButton::clicked, this, guarded([this] {
                if (restoreFromChosenFile())
                    close();
            }));
    // A double click runs the same confirm() as 确定, which restores whatever row is selected.
    connect(automaticBackupsGrid, &QTreeWidget::itemDoubleClicked, this, guarded([this] { confirm(); }));
    // Enter moves to the next control.
    installEnterMovesFocus(this);
    // The page is chosen and filled on the first show rather than here.
    runOnFirstShow(this, [this] { prepareForShow(); });
}

MaintenanceDialog::~MaintenanceDialog() = default;

void MaintenanceDialog::fillOperators()
{
    // Without a data module the combo simply stays empty.
    operatorCombo->clear();
    if (!sharedDataModule)
        return;
    Dataset& operators = sharedDataModule->operators;
    // The shared dataset is opened if needed, walked once for the codes, and left back on its
    // first record for its other users.
    if (!operators.active())
        operators.open();
    for (operators.first(); !operators.eof(); operators.next())
        operatorCombo->addItem(operators.fieldByName(QStringLiteral("code")).asString());
    operators.first();
}

// Any code other than backup or restore shows the password page.
void MaintenanceDialog::prepareForShow()
{
    switch (m_code) {
    case FunctionCode::Backup:
        taskPages->setCurrentIndex(1);
        backupOperatorEdit->setText(Shared().operatorName);
        // Only the operator and today's date are filled; the current-month field is left empty.
        backupTimeEdit->setText(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
        break;
    case FunctionCode::Restore:
        taskPages->setCurrentIndex(2);
        layOutRestorePage();
        fillAutomaticBackups();
        break;
    default:
        taskPages->setCurrentIndex(0);
        fillOperators();
        oldPasswordEdit->setFocus();
        break;
    }
}

void MaintenanceDialog::layOutRestorePage()
{
    // The list needs more room than the other pages.
    setFixedSize(440, 340);
    // The stack, bar and buttons are moved to fit the larger size, with the buttons on the new
    // bottom row at 306; the choose-file button is shown on this page only.
    taskPages->setGeometry(8, 8, 424, 286);
    workProgress->setGeometry(8, 150, 424, 18);
    chooseFileButton->setGeometry(8, 306, 120, 26);
    chooseFileButton->show();
    okButton->setGeometry(278, 306, 72, 26);
    cancelButton->setGeometry(360, 306, 72, 26);
}

void MaintenanceDialog::fillAutomaticBackups()
{
    automaticBackupsGrid->clear();
    const QString folder = Shared().backupFolder();
    // Each row keeps its file path in the first column's user data, which restore() reads back; a
    // backup dated in the future is marked in its time text.
    for (const AutoBackup::Backup& backup : AutoBackup::list(folder, Shared().applicationFolder)) {
        QString made = backup.made.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (backup.future)
            made += QStringLiteral("（日期在将来）");
        auto* item = new QTreeWidgetItem(automaticBackupsGrid, {made, sizeText(backup.size)});
        item->setData(0, Qt::UserRole, backup.path);
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setToolTip(0, QDir::toNativeSeparators(backup.path));
    }
    automaticBackupsLabel->setText(automaticBackupsGrid->topLevelItemCount() > 0
                                       ? QStringLiteral("自动备份（最新的在前），选中一个后按“确定”：")
                                       : QStringLiteral("备份文件夹中还没有自动备份；按“确定”选择文件。"));
    automaticBackupsLabel->setToolTip(QDir::toNativeSeparators(folder));
    // Nothing is picked until the user picks: 确定 alone still asks for a file, as it always has.
    automaticBackupsGrid->setCurrentItem(nullptr);
    automaticBackupsGrid->clearSelection();
}

void MaintenanceDialog::confirm()
{
    // Backup and restore close the dialog on true, which they also return after a cancelled file
    // dialog or a declined question; the password page stays open for another change.
    switch (m_code) {
    case FunctionCode::Backup:
        if (backUp())
            close();
        break;
    case FunctionCode::Restore:
        if (restore())
            close();
        break;
    default: changePassword(); break;
    }
}

void MaintenanceDialog::changePassword()
{
    const QString newPassword = newPasswordEdit->text().trimmed();
    // New and confirm texts are compared after trimming, and the trimmed text is what is passed
    // on.
    if (newPassword != confirmPasswordEdit->text().trimmed()) {
        Messages().show(QStringLiteral("新密码和确认密码不一致！"), kMessageTitle, MsgButtons::Ok, MsgIcon::None);
        return;
    }
    const QString oldPassword = oldPasswordEdit->text().trimmed();
    const QString code = operatorCombo->currentText().trimmed();
    // A true result from changeOperatorPassword is shown as a wrong password and keeps the typed
    // texts; only on false are the three boxes cleared.
    if (sharedDataModule->changeOperatorPassword(code, newPassword, oldPassword)) {
        Messages().show(QStringLiteral("密码错误，请重新输入！"), kMessageTitle, MsgButtons::Ok, MsgIcon::None);
        return;
    }
    Messages().show(QStringLiteral("密码修改成功！"), kMessageTitle, MsgButtons::Ok, MsgIcon::None);
    oldPasswordEdit->clear();
    newPasswordEdit->clear();
    confirmPasswordEdit->clear();
}

// Switches by current visibility, so backUp calls it once to start and once to stop; the picture
// is raised above the pages while it plays.
void MaintenanceDialog::toggleAnimation()
{
    if (backupAnimation->isVisible()) {
        backupAnimation->stop();
        backupAnimation->hide();
    } else {
        backupAnimation->show();
        backupAnimation->raise();
        backupAnimation->play();
    }
}

void MaintenanceDialog::setWorking(bool working)
{
    // The bar restarts from 0 each time; while working, the pages are hidden and all three buttons
    // disabled, and reject() reads the cancel button's state to ignore Esc and the close button.
    workProgress->setValue(0);
    taskPages->setVisible(!working);
    workProgress->setVisible(working);
    workProgress->raise();
    okButton->setEnabled(!working);
    cancelButton->setEnabled(!working);
    chooseFileButton->setEnabled(!working);
}

void MaintenanceDialog::reject()
{
    // Cancel is disabled only by setWorking(true), so this blocks leaving while work runs.
    if (cancelButton->isEnabled())
        QDialog::reject();
}

bool MaintenanceDialog::backUp()
{
    // An existing file is never replaced, and the message below says so: the file dialog
    // must not ask about it first.
    // Suggested in the data folder, beside the records, until the clerk chooses another place.
    const QString chosen = fileDialogs().saveFileName(
        QStringLiteral("数据备份"),
        Shared().applicationFolder +
            QStringLiteral("ss-%1.jbk").arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))),
        kBackupFilter, FileDialogService::ReplaceQuestion::DontAsk);
    // An empty name means the save dialog was cancelled: true, and confirm then closes the dialog.
    if (chosen.isEmpty())
        return true;
    // The save dialog is told not to ask about an existing file, so the check here, on the name
    // backupFileName gives for the choice, is what stops the backup; it still returns true.
    if (QFileInfo::exists(backupFileName(chosen))) {
        showWarning(QStringLiteral("该文件已经存在，请手工删除该文件，再进行备份？"));
        return true;
    }
    // Animation first, then the working state hiding the pages; after the work the two are undone
    // in the reverse order.
    toggleAnimation();
    setWorking(true);
    bool done = false;
    QString written;
    QString failure;
    // The file's bytes, or the server's own archive of the database.
    const auto runWorker = [&](auto& worker) {
        // Both workers offer run, backupFile and failure, so one generic lambda drives either; the
        // written name and the failure are read right after the run, while the local worker still
        // exists.
        const bool stays = LongWork::run(
            this, [&](WorkControl& control) { done = worker.run(control); },
            [this](int percent) { workProgress->setValue(percent); });
        written = worker.backupFile();
        failure = worker.failure();
        return stays;
    };
    bool windowStays = false;
    // On a server the backup goes through ServerBackup with the server address and the
    // connection's credentials; otherwise BackupWork works through the live connection.
    if (sharedDataModule->connection.onServer()) {
        ServerBackup worker(serverAddress(), chosen, ServerBackup::BackupMode,
                            sharedDataModule->connection.serverUser(), sharedDataModule->connection.serverPassword());
        windowStays = runWorker(worker);
    } else {
        BackupWork worker(sharedDataModule->connection, chosen, BackupWork::BackupMode, 1);
        windowStays = runWorker(worker);
    }
    // A false from LongWork::run means the dialog is gone: nothing of it may be touched, so the
    // buttons are not enabled again either.
    if (!windowStays)
        return false;
    setWorking(false);
    toggleAnimation();
    if (done) {
        // Only a finished backup is recorded as manual under the data folder, by the file name the
        // worker reports, and announced through backupNotices.
        AutoBackup::recordManualBackup(Shared().applicationFolder, written, QDateTime::currentDateTime());
        emit backupNotices().backupWritten();
        showInfo(QStringLiteral("备份完毕！"));
    } else
        showInfo(QStringLiteral("备份数据失败,请查看数据库是否打开或被占用,本备份只支持本地备份！\n原因：") + failure);
    return true;
}

bool MaintenanceDialog::restore()
{
    // A selected row supplies both the stored path and its time text for the question; with
    // nothing selected the user chooses a file.
    const QList<QTreeWidgetItem*> picked = automaticBackupsGrid->selectedItems();
    if (picked.isEmpty())
        return restoreFromChosenFile();
    return restoreFile(picked.first()->data(0, Qt::UserRole).toString(),
                       QStringLiteral("确定要恢复 %1 的自动备份吗？").arg(picked.first()->text(0)));
}

bool MaintenanceDialog::restoreFromChosenFile()
{
    const QString chosen =
        fileDialogs().openFileName(QStringLiteral("数据恢复"), Shared().applicationFolder, kRestoreFilter);
    // Cancelling the open dialog counts as done, so the caller closes the dialog.
    if (chosen.isEmpty())
        return true;
    return restoreFile(chosen, QStringLiteral("确定要恢复吗？"));
}

bool MaintenanceDialog::restoreFile(const QString& chosen, const QString& question)
{
    // The check for another running copy on the data folder applies only off a server; a refusal
    // returns false, so the dialog stays open.
    if (!sharedDataModule->connection.onServer()) {
        if (const QString refused = LiveDatabase::refusal(); !refused.isEmpty()) {
            showInfo(QStringLiteral("现在不能恢复：") + refused + QStringLiteral("。"));
            return false;
        }
    }
    // Another office's backup in a shared folder is easily picked by mistake.
    const QString otherOwner = AutoBackup::otherOwner(chosen, Shared().applicationFolder);
    // Answering Cancel returns true with the database untouched.
    if (!askOkCancel(otherOwner.isEmpty()
                         ? question
                         : QStringLiteral("所选的备份不是本数据库的，它属于%1。\n").arg(otherOwner) + question))
        return true;
    if (sharedDataModule->connection.onServer())
        return restoreOnServer(chosen);
    // An archive is told apart by its extension as typed: ".Jbk", where a backup ends in ".jbk".
    const int useArchiver = QFileInfo(chosen).suffix() == QStringLiteral("Jbk") ? 1 : 0;
    // The archive flag comes from the suffix as typed: "a.Jbk" gives 1, while "a.jbk" and "a.JBK"
    // give 0, because QFileInfo::suffix keeps the case.
    BackupWork worker(sharedDataModule->connection, chosen, BackupWork::RestoreMode, useArchiver);
    bool ready = false;
    // False means the dialog went during preparation; a file that could not be prepared was
    // already reported by prepareRestore, so true closes the dialog.
    if (!prepareRestore(worker, ready))
        return false;
    if (!ready)
        return true;
    // Both lambdas run inside this call while `worker` is still on the stack; installedBy asks for
    // the safety copy only after install, so the name is the one the install left.
    switchToRestored(
        chosen, [&worker] { return LiveDatabase::installedBy(worker, [&worker] { return worker.safetyCopy(); }); },
        [](const QString& kept) {
            // The replaced database stays beside the new one; the clerk learns where.
            QString done = QStringLiteral("数据恢复完毕！");
            // An empty safety-copy name leaves out the line about where the old database stays.
            if (!kept.isEmpty())
                done += QStringLiteral("\n原数据库已保存为 %1").arg(QDir::toNativeSeparators(kept));
            return done;
        });
    return true;
}

template <class Worker> bool MaintenanceDialog::prepareRestore(Worker& worker, bool& ready)
{
    // Same pattern as backUp: progress bar in place of the page and buttons disabled while the
    // worker prepares, undone only if the dialog survived.
    setWorking(true);
    const bool windowStays = LongWork::run(
        this, [&](WorkControl& control) { ready = worker.run(control); },
        [this](int percent) { workProgress->setValue(percent); });
    if (!windowStays)
        return false;
    setWorking(false);
    if (!ready)
        showInfo(QStringLiteral("不能恢复所选的文件，当前数据库没有任何改动。\n原因：") + worker.failure());
    return true;
}

void MaintenanceDialog::switchToRestored(const QString& chosen,
                                         const std::function<DatabaseInstall::Outcome()>& install,
                                         const std::function<QString(const QString& kept)>& doneMessage)
{
    // replace closes the program's connection before running install; on failure the message
    // tells, through oldDatabaseState, whether the old database is connected again.
    const LiveDatabase::Replaced replaced = LiveDatabase::replace(install);
    if (!replaced.done) {
        showInfo(QStringLiteral("数据恢复失败，原数据库%1。\n原因：").arg(LiveDatabase::oldDatabaseState(replaced)) +
                 replaced.failure);
        return;
    }
    // The restore is recorded only after replace, since recordRestore writes into the database now
    // in place through a connection of its own; a failure to record is added to the success
    // message and does not stop the end.
    QString done = doneMessage(replaced.safetyCopy);
    if (const QString unrecorded =
            LiveDatabase::recordRestore(QStringLiteral("从备份 %1 恢复").arg(QDir::toNativeSeparators(chosen)));
        !unrecorded.isEmpty())
        done += QStringLiteral("\n（恢复没有写入操作记录：%1）").arg(unrecorded);
    showInfo(done);
    // After a success the program has no connection, so the signal is sent and the application
    // asked to quit once the message is closed.
    emit programEndRequested();
    QCoreApplication::quit(); // does nothing when no event loop runs (tests)
}

QString MaintenanceDialog::serverAddress() const
{
    // The server address is the data-source part of the live connection string.
    return Connection::dataSourceOf(sharedDataModule->connection.connectionString());
}

bool MaintenanceDialog::restoreOnServer(const QString& chosen)
{
    ServerBackup worker(serverAddress(), chosen, ServerBackup::RestoreMode, sharedDataModule->connection.serverUser(),
                        sharedDataModule->connection.serverPassword());
    bool ready = false;
    if (!prepareRestore(worker, ready))
        return false;
    if (!ready)
        return true;
    // The switch waits until every other clerk has left: their windows would go on writing
    // into the replaced database.
    if (const QStringList others = worker.otherOperators(sharedDataModule->connection.engine().sessionId());
        !others.isEmpty()) {
        // The operator list is asked for with this program's own session id; any name returned
        // stops the switch, leaves the live database as it was, and returns true so the dialog
        // closes.
        showInfo(QStringLiteral("还有其他操作员连接着数据库，请他们退出程序后再恢复，当前数据库没有任何改动。\n") +
                 others.join(u'\n'));
        return true;
    }
    // On the server the kept name comes from keptDatabase(), read after install, and always goes
    // into the message.
    switchToRestored(
        chosen, [&worker] { return LiveDatabase::installedBy(worker, [&worker] { return worker.keptDatabase(); }); },
        [](const QString& kept) { return QStringLiteral("数据恢复完毕！\n原数据库已在服务器上改名为 %1").arg(kept); });
    return true;
}
