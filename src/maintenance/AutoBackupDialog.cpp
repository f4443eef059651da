/*
 * Shows a modal window while an AutoBackup::Writer runs on a worker through
 * LongWork::runUnlessStuck, then records the outcome in the data folder's record and announces a
 * written backup. The dialog and the worker share one Job, so a worker left stuck still owns its
 * writer and outcome after the dialog lets go. AutomaticBackups decides when a backup runs: at
 * login, after showing earlier failures and skips, only when one is due; at close, always.
 * BackupOnClose runs the close backup from the main window's Close event once a login has armed
 * it.
 */
#include "maintenance/AutoBackupDialog.h"

#include "controls/AppFont.h"
#include "data/DataModule.h"
#include "maintenance/BackupAnimation.h"
#include "maintenance/BackupNotices.h"
#include "maintenance/BackupRecord.h"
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
#include <mutex>

// Milliseconds handed to runUnlessStuck; when the work has not ended by then, run() reports the
// backup as skipped.
int AutoBackupDialog::stuckGraceMs = 3000;

// What the backup's worker uses, shared with it: a backup stuck on a backup folder that hangs is
// left to it when the window goes.
struct AutoBackupDialog::Job {
    // Built on the user-interface thread from the shared values: backup folder, number kept, data
    // folder and office name.
    Job(const Connection& connection, const SharedValues& shared)
        : writer(connection, shared.backupFolder(), shared.backupsKept(), shared.applicationFolder, shared.officeName)
    {
    }
    AutoBackup::Writer writer;
    AutoBackup::Outcome outcome;

    // The skip reaches the work through its control, which exists only while the work runs.
    void begin(WorkControl& work)
    {
        // The mutex keeps skip() on the user-interface thread and begin()/end() on the worker from
        // racing over control and skipAsked.
        const std::lock_guard<std::mutex> lock(mutex);
        control = &work;
        // A skip clicked before the work began would otherwise be lost, since control was null
        // then.
        if (skipAsked)
            work.stop();
    }
    void end()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        // Cleared so a later skip() never calls stop() on a control that no longer exists.
        control = nullptr;
    }
    void skip()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        // Kept even without a control, so begin() can still apply it.
        skipAsked = true;
        if (control)
            control->stop();
    }

private:
    std::mutex mutex;
    WorkControl* control = nullptr;
    bool skipAsked = false;
};

AutoBackupDialog::AutoBackupDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AutoBackupDialog"));
    setWindowTitle(QStringLiteral("自动备份"));
    // No close button: only the title hint is set.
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
    // Disabled so a second click does nothing more.
    skipButton->setEnabled(false);
    if (m_job)
        m_job->skip();
}

void AutoBackupDialog::reject()
{
    // Escape and other rejects are ignored while a backup runs.
    if (!m_running)
        QDialog::reject();
}

AutoBackup::Outcome AutoBackupDialog::run()
{
    // Without a connection a default Outcome is returned and nothing is recorded.
    if (!sharedDataModule || !sharedDataModule->connection.connected())
        return {};
    const SharedValues& shared = Shared();
    const QString dataFolder = shared.applicationFolder;
    // A fresh Job each run; the worker's lambda holds its own copy of the pointer.
    m_job = std::make_shared<Job>(sharedDataModule->connection, shared);
    m_running = true;
    show();
    backupAnimation->play();
    skipButton->setEnabled(true);
    const LongWork::Ended ended = LongWork::runUnlessStuck(
        [job = m_job](WorkControl& control) {
            job->begin(control);
            // Read on this thread only when the work ended as Done.
            job->outcome = job->writer.run(control);
            job->end();
        },
        [this](int percent) { workProgress->setValue(percent); }, stuckGraceMs);
    AutoBackup::Outcome outcome;
    if (ended == LongWork::Ended::Done)
        outcome = m_job->outcome;
    else
        outcome.skipped = true; // still stuck on the backup folder: nothing is known of it
    // Drops the dialog's share; a stuck worker keeps the Job alive until it ends.
    m_job.reset();
    backupAnimation->stop();
    m_running = false;
    hide();

    QString error;
    const QDateTime now = QDateTime::currentDateTime();
    // Written clears the failure, skipped records the time, and anything else records the failure
    // with its reason, e.g. written false, skipped false gives recordFailure.
    const bool recorded = outcome.written   ? AutoBackup::clearFailure(dataFolder, &error)
                          : outcome.skipped ? AutoBackup::recordSkipped(dataFolder, now, &error)
                                            : AutoBackup::recordFailure(dataFolder, {now, outcome.failure}, &error);
    // A record that cannot be written goes to the daily log in the root folder, with the outcome.
    if (!recorded)
        SharedHelpers::get<IniAndLogFiles>().appendToDailyLog(
            shared.rootFolder, QStringLiteral("自动备份的记录不能写入：%1；备份%2")
                                   .arg(error, outcome.written   ? QStringLiteral("成功")
                                               : outcome.skipped ? QStringLiteral("已跳过")
                                                                 : QStringLiteral("失败：") + outcome.failure));
    // Lets listeners such as the status bar's backup age look again.
    if (outcome.written)
        emit backupNotices().backupWritten();
    return outcome;
}

namespace AutomaticBackups {

void atLogin(QWidget* over)
{
    // A server's database is backed up on the server, not by each clerk's copy of the program.
    if (!sharedDataModule || !sharedDataModule->connection.connected() || sharedDataModule->connection.onServer())
        return;
    const SharedValues& shared = Shared();
    // Shown on every login until a written backup clears it in run().
    if (const std::optional<AutoBackup::Failure> failure = AutoBackup::lastFailure(shared.applicationFolder))
        showWarning(
            QStringLiteral("上次自动备份没有成功（%1）。\n原因：%2\n请检查备份文件夹 %3，或用“数据备份”手工备份。")
                .arg(failure->when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), failure->reason,
                     QDir::toNativeSeparators(shared.backupFolder())));
    if (const std::optional<QDateTime> skipped = AutoBackup::lastSkipped(shared.applicationFolder)) {
        showInfo(QStringLiteral("上次的自动备份（%1）被跳过了，没有做备份。")
                     .arg(skipped->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
        // A skip is told once, then cleared.
        AutoBackup::clearSkipped(shared.applicationFolder);
    }
    const QDateTime now = QDateTime::currentDateTime();
    // Due means no backup, or the newest older than a day.
    if (!AutoBackup::isDue(AutoBackup::age(shared.backupFolder(), shared.applicationFolder, now), now))
        return;
    AutoBackupDialog window(over);
    const AutoBackup::Outcome outcome = window.run();
    // A skip the operator chose needs no warning.
    if (!outcome.written && !outcome.skipped)
        showWarning(QStringLiteral("自动备份没有成功。\n原因：%1").arg(outcome.failure));
}

void atClose(QWidget* over)
{
    // No connection check here: run() itself writes nothing without one.
    if (sharedDataModule && sharedDataModule->connection.onServer())
        return;
    AutoBackupDialog window(over);
    window.run();
}

} // namespace AutomaticBackups

// Parented to the window, so it goes when the window goes.
BackupOnClose::BackupOnClose(QWidget* window) : QObject(window), m_window(window)
{
    window->installEventFilter(this);
}

bool BackupOnClose::eventFilter(QObject* watched, QEvent* event)
{
    // Once per close of the shown window; a close asked for while the backup runs waits for it.
    if (watched == m_window && event->type() == QEvent::Close && m_armed && !m_running && m_window->isVisible()) {
        m_running = true;
        // The backup window runs to its end inside the filter, before the close goes on.
        AutomaticBackups::atClose(m_window);
        m_running = false;
    }
    // The event is never consumed, so the window closes after the backup.
    return QObject::eventFilter(watched, event);
}
