#include "maintenance/BackupAgeLabel.h"

#include "maintenance/AutoBackup.h"
#include "maintenance/BackupNotices.h"
#include "support/SharedValues.h"

BackupAgeLabel::BackupAgeLabel(QWidget* parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("backupAgeLabel"));
    connect(&backupNotices(), &BackupNotices::backupWritten, this, &BackupAgeLabel::refresh);
    connect(&m_timer, &QTimer::timeout, this, &BackupAgeLabel::refresh);
    m_timer.start(60 * 1000);
    refresh();
}

void BackupAgeLabel::refresh()
{
    // Before the data module has named the data folder there is nothing to look at.
    const SharedValues& shared = Shared();
    if (shared.applicationFolder.isEmpty()) {
        clear();
        return;
    }
    const QDateTime now = QDateTime::currentDateTime();
    const AutoBackup::BackupAge age = AutoBackup::age(shared.backupFolder(), shared.applicationFolder, now);
    m_overdue = AutoBackup::isOverdue(age, now);
    setText(AutoBackup::ageText(age, now));
    setStyleSheet(m_overdue ? QStringLiteral("QLabel { color: #c00000; font-weight: bold; }") : QString());
    setToolTip(QStringLiteral("自动备份文件夹：") + shared.backupFolder());
}
