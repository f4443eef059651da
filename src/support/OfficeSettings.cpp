/*
 * Gathers the office settings from the shared values, lists what changed between two copies, and
 * writes them into the login settings file and the fields file. problemWith checks the values
 * first. write then compares each key with the file's current value and sets only those that
 * differ. The login file is saved before the fields file; if the fields file then fails, the login
 * file is put back from the bytes read just before, so a failure leaves both as they were when
 * possible. settingsNotice hands out one process-wide instance.
 */
#include "support/OfficeSettings.h"

#include "support/IniFile.h"
#include "support/ServerAddress.h"
#include "support/SettingsFiles.h"
#include "support/Settlement.h"
#include "support/SharedValues.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <algorithm>
#include <optional>

OfficeSettings OfficeSettings::of(const SharedValues& shared)
{
    // The brace order must follow the member order of OfficeSettings.
    return {shared.serverName,
            shared.settlementDay,
            shared.officeName,
            shared.backupFolderSetting,
            shared.backupsKeptSetting,
            {shared.chargeCaption1, shared.chargeCaption2, shared.chargeCaption3, shared.chargeCaption4},
            shared.databaseUrl};
}

QString OfficeSettings::changesFrom(const OfficeSettings& before) const
{
    QStringList changes;
    // A change line is added only when the raw texts differ, so " 5" against "5" counts as a
    // change.
    const auto compare = [&changes](const QString& caption, const QString& was, const QString& now) {
        if (was != now)
            changes << QStringLiteral("%1：%2 → %3").arg(caption, was, now);
    };
    compare(QStringLiteral("单位名称"), before.officeName, officeName);
    compare(QStringLiteral("服务器名称"), before.serverName, serverName);
    compare(QStringLiteral("服务器地址"), before.databaseUrl, databaseUrl);
    compare(QStringLiteral("结算日"), before.settlementDay, settlementDay);
    // The loop runs to the longer of the two caption lists. value(i) gives an empty string past
    // the end, so a removed caption shows as "old → ".
    for (qsizetype i = 0; i < std::max(chargeCaptions.size(), before.chargeCaptions.size()); ++i)
        compare(QStringLiteral("自定义费%1").arg(i + 1), before.chargeCaptions.value(i), chargeCaptions.value(i));
    compare(QStringLiteral("备份文件夹"), before.backupFolder, backupFolder);
    compare(QStringLiteral("保留份数"), before.backupsKept, backupsKept);
    return changes.join(QStringLiteral("；"));
}

namespace SettingsFiles {

namespace {

// One key of a settings file with the value to be written and the field's name for messages.
struct Entry {
    bool inFields; // fields.ini, else login_sd.ini
    QString section;
    QString key;
    QString label;
    QString value;
};

QList<Entry> entriesOf(const OfficeSettings& values)
{
    // Every value is trimmed, so both the checks and the written text ignore surrounding blanks.
    QList<Entry> entries{
        {false, kLoginSection, QStringLiteral("ip"), QStringLiteral("服务器名称"), values.serverName.trimmed()},
        {false, kLoginSection, QStringLiteral("jsr"), QStringLiteral("结算日"), values.settlementDay.trimmed()},
        {false, kOfficeSection, QStringLiteral("name"), QStringLiteral("单位名称"), values.officeName.trimmed()},
        {false, kOfficeSection, QStringLiteral("backupfolder"), QStringLiteral("备份文件夹"),
         values.backupFolder.trimmed()},
        {false, kOfficeSection, QStringLiteral("backupkeep"), QStringLiteral("保留自动备份份数"),
         values.backupsKept.trimmed()},
        {false, kDatabaseSection, QStringLiteral("url"), QStringLiteral("数据库服务器地址"),
         values.databaseUrl.trimmed()},
    };
    // There are always four custom-charge keys, field1 to field4. Missing captions are written
    // empty; captions past the fourth are ignored.
    for (int i = 0; i < 4; ++i)
        entries << Entry{true, kFieldsSection, QStringLiteral("field%1").arg(i + 1),
                         QStringLiteral("自定义费%1的名称").arg(i + 1), values.chargeCaptions.value(i).trimmed()};
    return entries;
}

std::optional<int> wholeNumber(const QString& text, int least, int most)
{
    static const QRegularExpression digits(QStringLiteral(R"(^\d{1,3}$)"));
    const QString t = text.trimmed();
    if (!digits.match(t).hasMatch())
        return std::nullopt;
    const int number = t.toInt();
    // Example: " 007 " is trimmed to "007", read as 7 and kept because it lies within 1..999.
    // "1000" and "-1" already fail the pattern above.
    return number >= least && number <= most ? std::optional(number) : std::nullopt;
}

bool hasControlCharacter(const QString& text)
{
    // Codes below 0x20 include CR, LF and tab. A value holding them would split or bend the line
    // structure of the INI file.
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    return false;
}

std::optional<QByteArray> bytesOf(const QString& path)
{
    QFile file(path);
    // No file gives nullopt; an existing file that cannot be read gives empty bytes. putBack
    // treats the two cases differently.
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Puts the file back as it was before it was written: its old bytes, or no file.
bool putBack(const QString& path, const std::optional<QByteArray>& before)
{
    if (!before)
        return QFile::remove(path);
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(*before) == before->size() && file.commit();
}

QString notWritten(const QString& name, const QString& reason)
{
    return QStringLiteral("无法写入设置文件 %1（%2），设置没有保存！").arg(name, reason);
}

} // namespace

QString problemWith(const OfficeSettings& values)
{
    if (!Settlement::settlementDay(values.settlementDay))
        return QStringLiteral("结算日必须是 0 到 31 之间的整数（0 表示月初结算）！");
    if (!wholeNumber(values.backupsKept, 1, 999))
        return QStringLiteral("保留自动备份份数必须是 1 到 999 之间的整数！");
    // The address checker's message gets the same full-width exclamation mark as the other
    // messages.
    if (const QString problem = ServerAddress::problemWith(values.databaseUrl); !problem.isEmpty())
        return problem + u'！';
    for (const Entry& entry : entriesOf(values))
        if (hasControlCharacter(entry.value))
            return QStringLiteral("%1不能包含换行或控制字符！").arg(entry.label);
    return {};
}

bool write(const QString& folder, const OfficeSettings& values, QString* error)
{
    const auto fail = [error](const QString& message) {
        if (error)
            *error = message;
        return false;
    };
    if (const QString problem = problemWith(values); !problem.isEmpty())
        return fail(problem);

    OfficeSettings normal = values;
    // The checks above passed, so both dereferences hold a value. The written text is canonical,
    // e.g. backupsKept "007" becomes "7".
    normal.settlementDay = QString::number(*Settlement::settlementDay(values.settlementDay));
    normal.backupsKept = QString::number(*wholeNumber(values.backupsKept, 1, 999));

    const QString names[] = {kLoginFile, kFieldsFile};
    const QString paths[] = {folder + kLoginFile, folder + kFieldsFile};
    // Both files are read and every entry is checked before anything is saved, so an encoding
    // refusal leaves both files untouched.
    IniFile files[] = {IniFile(paths[0]), IniFile(paths[1])};
    bool changed[] = {false, false};
    for (const Entry& entry : entriesOf(normal)) {
        const int f = entry.inFields ? 1 : 0;
        // Keys that already match are skipped, so a file with nothing to change is not saved at
        // all.
        if (files[f].value(entry.section, entry.key) == entry.value)
            continue;
        // A GBK file cannot hold every character: refused rather than saved as question marks.
        if (files[f].encoding() == IniFile::Encoding::Gbk && decodeGbk(encodeGbk(entry.value)) != entry.value)
            return fail(QStringLiteral("%1“%2”中有 %3 的编码（GBK）不能保存的字符，请换用其他字！")
                            .arg(entry.label, entry.value, names[f]));
        files[f].setValue(entry.section, entry.key, entry.value);
        changed[f] = true;
    }

    // The login file's bytes are taken just before it is saved, for the rollback below.
    const std::optional<QByteArray> loginBefore = bytesOf(paths[0]);
    QString reason;
    if (changed[0] && !files[0].save(&reason))
        return fail(notWritten(paths[0], reason));
    if (changed[1] && !files[1].save(&reason)) {
        // Rollback happens only when the login file was saved in this call. If restoring also
        // fails, the message names both files.
        if (changed[0] && !putBack(paths[0], loginBefore))
            return fail(notWritten(paths[1], reason) +
                        QStringLiteral("\n%1 已经写入、但没能恢复原样，请检查其中的设置。").arg(paths[0]));
        return fail(notWritten(paths[1], reason));
    }
    return true;
}

} // namespace SettingsFiles

SettingsNotice& settingsNotice()
{
    // A function-local static is built on first use and shared by the whole process.
    static SettingsNotice notice;
    return notice;
}
