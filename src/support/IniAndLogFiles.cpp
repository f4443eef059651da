/*
 * Reads and writes single INI keys through IniFile, and appends text to a log file named after the
 * current day. Each settings call opens the file anew and, for a write, saves it at once. A failed
 * settings write is shown through the message service. A failed log write comes back to the caller
 * as false, with an optional message.
 */
#include "support/IniAndLogFiles.h"

#include "support/IniFile.h"
#include "support/MessageService.h"

#include <QDate>
#include <QFile>

QString IniAndLogFiles::readIniString(const QString& fileName, const QString& section, const QString& key) const
{
    return IniFile(fileName).value(section, key);
}

void IniAndLogFiles::writeIniString(const QString& fileName, const QString& section, const QString& key,
                                    const QString& value) const
{
    IniFile file(fileName);
    file.setValue(section, key, value);
    // save() reports a failure when the file cannot be opened or committed; the message names no
    // file or reason, and the call still returns normally.
    if (!file.save())
        showPlain(QStringLiteral("写InI文件错误，请查看输入信息是否正确！"));
}

QString IniAndLogFiles::dailyLogPath(const QString& folder)
{
    // Always yyyy-MM-dd: a short date format with slashes would make a path of folders.
    return folder + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("Log.Txt");
}

bool IniAndLogFiles::appendToDailyLog(const QString& folder, const QString& text, QString* error) const
{
    QFile file(dailyLogPath(folder));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        if (error)
            *error = QStringLiteral("无法写入错误日志 %1：%2").arg(file.fileName(), file.errorString());
        return false;
    }
    // The log text is written as GBK, or in the local 8-bit encoding when no GBK converter exists.
    // A short write counts as a failure, like a failed open.
    const QByteArray bytes = encodeGbk(text);
    if (file.write(bytes) != bytes.size()) {
        if (error)
            *error = QStringLiteral("无法写入错误日志 %1：%2").arg(file.fileName(), file.errorString());
        return false;
    }
    file.close();
    return true;
}
