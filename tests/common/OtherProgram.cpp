#include "common/OtherProgram.h"

#include "support/IniFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSysInfo>

OtherProgram::OtherProgram(const QString& folder, const QString& lockName, const QString& operatorName)
{
    m_process.start(QStringLiteral("sleep"), {QStringLiteral("600")});
    if (!m_process.waitForStarted())
        return;
    QDir().mkpath(folder);
    QFile lock(QDir(folder).filePath(lockName));
    if (lock.open(QIODevice::WriteOnly))
        lock.write(QByteArray::number(m_process.processId()) + "\nsleep\n" + QSysInfo::machineHostName().toUtf8() +
                   "\n");
    if (operatorName.isEmpty())
        return;
    IniFile record(QDir(folder).filePath(QStringLiteral(".qitang-program.ini")));
    record.setValue(QStringLiteral("program"), QStringLiteral("computer"), QSysInfo::machineHostName());
    record.setValue(QStringLiteral("program"), QStringLiteral("operator"), operatorName);
    record.setValue(QStringLiteral("program"), QStringLiteral("since"), QStringLiteral("2026-12-14 08:00:00"));
    record.save();
}

OtherProgram::~OtherProgram()
{
    m_process.kill();
    m_process.waitForFinished();
}
