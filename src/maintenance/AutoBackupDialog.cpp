#include "maintenance/AutoBackupDialog.h"

#include "controls/AppFont.h"
#include "data/DataModule.h"
#include "maintenance/BackupAnimation.h"
#include "maintenance/BackupNotices.h"
#include "support/IniAndLogFiles.h"
#include "support/LongWork.h"
#include "support/MessageService.h"
#include "support/SharedHelpers.h"
#include "support/SharedValues.h"

#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

AutoBackupDialog::AutoBackupDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AutoBackupDialog"));
    setWindowTitle(QStringLiteral("自动备份"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowModality(Qt::ApplicationModal);
    setFont(programFont());
    setFixedSize(322, 186);
    auto* waitLabel = new QLabel(QStringLiteral("正在自动备份数据，请稍候……"), this);
    waitLabel->setObjectName(QStringLiteral("waitLabel"));
    waitLabel->setGeometry(8, 6, 306, 20);
    backupAnimation = new BackupAnimation(this);
    backupAnimation->setObjectName(QStringLiteral("backupAnimation"));
    backupAnimation->setGeometry(46, 28, 230, 83);
    workProgress = new QProgressBar(this);
    workProgress->setObjectName(QStringLiteral("workProgress"));
    workProgress->setGeometry(8, 120, 306, 18);
    workProgress->setRange(0, 100);
    skipButton = new QPushButton(QStringLiteral("跳过本次备份"), this);
    skipButton->setObjectName(QStringLiteral("skipButton"));
    skipButton->setGeometry(190, 150, 124, 28);
    skipButton->setAutoDefault(false);
    connect(skipButton, &QPushButton::clicked, this, &AutoBackupDialog::skip);
}

void AutoBackupDialog::skip()
{
    skipButton->setEnabled(false);
    if (WorkControl* control = m_control.load())
        control->stop();
}

void AutoBackupDialog::reject()
{
    if (!m_running)
        QDialog::reject();
}

AutoBackup::Outcome AutoBackupDialog::run()
{
    AutoBackup::Outcome outcome;
    if (!sharedDataModule || !sharedDataModule->connection.connected())
        return outcome;
    const SharedValues& shared = Shared();
    const QString dataFolder = shared.applicationFolder;
    AutoBackup::Writer writer(sharedDataModule->connection, shared.backupFolder(), shared.backupsKept(), dataFolder,
                              shared.officeName);
    m_running = true;
    show();
    backupAnimation->play();
    // A null context: the work holds the writer and must end before it goes, window or not.
    skipButton->setEnabled(true);
    LongWork::run(
        nullptr,
        [&](WorkControl& control) {
            m_control.store(&control);
            // A skip asked for before the work began still counts.
            if (!skipButton->isEnabled())
                control.stop();
            outcome = writer.run(control);
            m_control.store(nullptr);
        },
        [this](int percent) { workProgress->setValue(percent); });
    backupAnimation->stop();
    m_running = false;
    hide();

    QString error;
    const QDateTime now = QDateTime::currentDateTime();
    const bool recorded = outcome.written   ? AutoBackup::clearFailure(dataFolder, &error)
                          : outcome.skipped ? AutoBackup::recordSkipped(dataFolder, now, &error)
                                            : AutoBackup::recordFailure(dataFolder, {now, outcome.failure}, &error);
    if (!recorded)
        SharedHelpers::get<IniAndLogFiles>().appendToDailyLog(
            shared.rootFolder, QStringLiteral("自动备份的记录不能写入：%1；备份%2")
                                   .arg(error, outcome.written   ? QStringLiteral("成功")
                                               : outcome.skipped ? QStringLiteral("已跳过")
                                                                 : QStringLiteral("失败：") + outcome.failure));
    if (outcome.written)
        emit backupNotices().backupWritten();
    return outcome;
}

namespace AutomaticBackups {

namespace {

// A server's database is backed up on the server, not by each clerk's copy of the program.
bool onServer()
{
    return sharedDataModule && sharedDataModule->connection.connected() &&
           sharedDataModule->connection.dialect() != SqlDialect::Sqlite;
}

} // namespace

void atLogin(QWidget* over)
{
    if (!sharedDataModule || !sharedDataModule->connection.connected() || onServer())
        return;
    const SharedValues& shared = Shared();
    if (const std::optional<AutoBackup::Failure> failure = AutoBackup::lastFailure(shared.applicationFolder))
        showWarning(
            QStringLiteral("上次自动备份没有成功（%1）。\n原因：%2\n请检查备份文件夹 %3，或用“数据备份”手工备份。")
                .arg(failure->when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), failure->reason,
                     QDir::toNativeSeparators(shared.backupFolder())));
    if (const std::optional<QDateTime> skipped = AutoBackup::lastSkipped(shared.applicationFolder)) {
        showInfo(QStringLiteral("上次的自动备份（%1）被跳过了，没有做备份。")
                     .arg(skipped->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
        AutoBackup::clearSkipped(shared.applicationFolder);
    }
    const QDateTime now = QDateTime::currentDateTime();
    if (!AutoBackup::isDue(AutoBackup::age(shared.backupFolder(), shared.applicationFolder, now), now))
        return;
    AutoBackupDialog window(over);
    const AutoBackup::Outcome outcome = window.run();
    if (!outcome.written && !outcome.skipped)
        showWarning(QStringLiteral("自动备份没有成功。\n原因：%1").arg(outcome.failure));
}

void atClose(QWidget* over)
{
    if (onServer())
        return;
    AutoBackupDialog window(over);
    window.run();
}

} // namespace AutomaticBackups

BackupOnClose::BackupOnClose(QWidget* window) : QObject(window), m_window(window)
{
    window->installEventFilter(this);
}

bool BackupOnClose::eventFilter(QObject* watched, QEvent* event)
{
    // Once per close of the shown window; a close asked for while the backup runs waits for it.
    if (watched == m_window && event->type() == QEvent::Close && m_armed && !m_running && m_window->isVisible()) {
        m_running = true;
        AutomaticBackups::atClose(m_window);
        m_running = false;
    }
    return QObject::eventFilter(watched, event);
}
