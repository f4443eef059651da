/*
 * Takes a data folder's program lock through FolderLock and writes beside it an ini record naming
 * the computer, an empty operator and the start time; recordOperator fills in the operator later,
 * in a separate step. heldByAnother reads that record back only when FolderLock reports the lock
 * held elsewhere, and inUse turns a Holder into the Chinese refusal text. The destructor removes
 * the record while m_lock still exists, since members are destroyed after the destructor's body.
 */
#include "support/ProgramLock.h"

#include "support/AppPaths.h"
#include "support/FolderLock.h"
#include "support/IniFile.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>

namespace {

const QString kLockName = QStringLiteral(".qitang-program.lock");
const QString kRecordName = QStringLiteral(".qitang-program.ini");
const QString kSection = QStringLiteral("program");
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QString recordPath(const QString& dataFolder)
{
    return AppPaths::withTrailingSeparator(dataFolder) + kRecordName;
}

} // namespace

ProgramLock::ProgramLock(QString dataFolder) : m_dataFolder(std::move(dataFolder)) {}

ProgramLock::~ProgramLock()
{
    // The record goes with the lock, before it, so that a next holder's record is never removed.
    if (m_lock)
        QFile::remove(recordPath(m_dataFolder));
}

bool ProgramLock::take(QString* problem)
{
    auto lock = std::make_unique<FolderLock>(m_dataFolder, kLockName);
    switch (lock->acquire(0)) {
    case FolderLock::Result::Held: break;
    case FolderLock::Result::Busy:
    // Both results refuse. The holder may come back empty if the lock was freed meanwhile; an
    // empty Holder still yields a message naming the folder.
    case FolderLock::Result::Stopped: {
        const std::optional<Holder> holder = heldByAnother(m_dataFolder);
        if (problem)
            *problem =
                inUse(m_dataFolder, holder.value_or(Holder{})) +
                QStringLiteral("。\n同一个数据文件夹同时只能打开一个程序：请使用已经打开的那一个，或者先关闭它。");
        return false;
    }
    // The lock is not kept, so m_lock stays null and the destructor removes no record.
    case FolderLock::Result::Unwritable: return true;
    }
    m_lock = std::move(lock);
    IniFile record(recordPath(m_dataFolder));
    record.setValue(kSection, QStringLiteral("computer"), QSysInfo::machineHostName());
    // Cleared so that an operator left in an earlier holder's record is not shown for this run.
    record.setValue(kSection, QStringLiteral("operator"), QString());
    record.setValue(kSection, QStringLiteral("since"), QDateTime::currentDateTime().toString(kTimeFormat));
    record.save();
    return true;
}

std::optional<ProgramLock::Holder> ProgramLock::heldByAnother(const QString& dataFolder)
{
    const std::optional<QString> computer = FolderLock::heldElsewhere(dataFolder, kLockName);
    if (!computer)
        return std::nullopt;
    const IniFile record(recordPath(dataFolder));
    Holder holder;
    holder.computer = record.value(kSection, QStringLiteral("computer"));
    // The record may be older than the lock (a program that ended without writing one).
    if (holder.computer != *computer && !computer->isEmpty()) {
        holder.computer = *computer;
        return holder;
    }
    holder.operatorName = record.value(kSection, QStringLiteral("operator"));
    // A missing or malformed time gives an invalid date, which inUse leaves out.
    holder.since = QDateTime::fromString(record.value(kSection, QStringLiteral("since")), kTimeFormat);
    return holder;
}

QString ProgramLock::inUse(const QString& dataFolder, const Holder& holder)
{
    QStringList known;
    if (!holder.computer.isEmpty())
        known << QStringLiteral("电脑 %1").arg(holder.computer);
    if (!holder.operatorName.isEmpty())
        known << QStringLiteral("操作员 %1").arg(holder.operatorName);
    if (holder.since.isValid())
        known << QStringLiteral("%1 起").arg(holder.since.toString(kTimeFormat));
    QString text = QStringLiteral("另一个栖棠居务程序正在使用数据文件夹 %1").arg(QDir::toNativeSeparators(dataFolder));
    // The brackets appear only when at least one detail is known.
    if (!known.isEmpty())
        text += QStringLiteral("（%1）").arg(known.join(QStringLiteral("，")));
    return text;
}

void ProgramLock::recordOperator(const QString& dataFolder, const QString& operatorName)
{
    IniFile record(recordPath(dataFolder));
    record.setValue(kSection, QStringLiteral("operator"), operatorName);
    record.save();
}
