/*
 * Status-bar label showing how old the newest backup is, refreshed every minute and whenever a
 * backup is written. Each refresh runs AutoBackup::age on a worker through LongWork::start; when
 * it finishes the label sets its text, red bold style when overdue, and tooltip, then emits
 * looked. m_looking and m_lookAgain let only one look run at a time, folding requests made during
 * it into one more.
 */
#include "maintenance/BackupAgeLabel.h"

#include "maintenance/AutoBackup.h"
#include "maintenance/BackupNotices.h"
#include "support/LongWork.h"
#include "support/SharedValues.h"

#include <memory>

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
    // A look still under way (a slow share) is not joined by another: one follows it.
    if (m_looking) {
        m_lookAgain = true;
        return;
    }
    m_looking = true;
    const QString backupFolder = shared.backupFolder();
    const QString dataFolder = shared.applicationFolder;
    const QDateTime now = QDateTime::currentDateTime();
    // Shared between the worker, which fills it, and the finishing lambda, which reads it.
    auto age = std::make_shared<AutoBackup::BackupAge>();
    LongWork::start(
        this, [=](WorkControl&) { *age = AutoBackup::age(backupFolder, dataFolder, now); }, {},
        [this, age, backupFolder, now] {
            m_looking = false;
            m_overdue = AutoBackup::isOverdue(*age, now);
            setText(AutoBackup::ageText(*age, now));
            setStyleSheet(m_overdue ? QStringLiteral("QLabel { color: #c00000; font-weight: bold; }") : QString());
            setToolTip(QStringLiteral("自动备份文件夹：") + backupFolder);
            if (m_lookAgain) {
                m_lookAgain = false;
                // One further look covers every refresh asked for meanwhile.
                refresh();
            }
            emit looked();
        });
}
