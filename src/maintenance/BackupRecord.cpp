/*
 * Reads and writes the automatic backups' record file in the data folder through IniFile. Each
 * function opens the file afresh, sets only its own keys and saves, so one call never needs
 * another's state. Times are stored as text in kTimeFormat. A cleared value is written as an empty
 * string, which reads back as an invalid time, so readers treat cleared and never written alike.
 */
#include "maintenance/BackupRecord.h"

#include "support/AppPaths.h"
#include "support/IniFile.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

namespace AutoBackup {

namespace {

// Seconds precision. Text in any other shape parses to an invalid time.
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QString kDatabaseSection = QStringLiteral("database");
const QString kFailureSection = QStringLiteral("failure");
const QString kManualSection = QStringLiteral("manual");
const QString kClockSection = QStringLiteral("clock");
const QString kSkippedSection = QStringLiteral("skipped");
const QString kFutureSeenKey = QStringLiteral("futureseen");
const QString kTimeKey = QStringLiteral("time");

QString recordFile(const QString& dataFolder)
{
    return AppPaths::withTrailingSeparator(dataFolder) + kRecordFile;
}

// Invalid when the record holds no time there.
QDateTime timeIn(const IniFile& record, const QString& section, const QString& key = kTimeKey)
{
    return QDateTime::fromString(record.value(section, key), kTimeFormat);
}

// Empty unless well formed.
QString recordedIdentity(const IniFile& record)
{
    // Only exactly twelve lowercase hexadecimal digits pass. Anything else, uppercase included,
    // reads as no identity.
    static const QRegularExpression wellFormed(QStringLiteral("^[0-9a-f]{12}$"));
    const QString known = record.value(kDatabaseSection, QStringLiteral("identity"));
    return wellFormed.match(known).hasMatch() ? known : QString();
}

} // namespace

Record readRecord(const QString& dataFolder)
{
    const IniFile record(recordFile(dataFolder));
    // One read of the file fills all four fields.
    return {recordedIdentity(record), timeIn(record, kClockSection, kFutureSeenKey),
            record.value(kManualSection, QStringLiteral("file")), timeIn(record, kManualSection)};
}

QString identity(const QString& dataFolder, bool create)
{
    IniFile record(recordFile(dataFolder));
    const QString known = recordedIdentity(record);
    if (!known.isEmpty() || !create)
        return known;
    // Id128 gives 32 lowercase hexadecimal digits without braces or dashes. The first twelve are
    // kept, which is the shape recordedIdentity accepts.
    const QString made = QUuid::createUuid().toString(QUuid::Id128).left(12);
    record.setValue(kDatabaseSection, QStringLiteral("identity"), made);
    // Without its record the identity would change at every backup: none is used then.
    return record.save() ? made : QString();
}

bool recordFutureSeen(const QString& dataFolder, const QDateTime& when)
{
    IniFile record(recordFile(dataFolder));
    // An invalid time is stored as an empty string, and that reads back as invalid, which clears
    // it.
    record.setValue(kClockSection, kFutureSeenKey, when.isValid() ? when.toString(kTimeFormat) : QString());
    return record.save();
}

std::optional<Failure> lastFailure(const QString& dataFolder)
{
    const IniFile record(recordFile(dataFolder));
    const QString reason = record.value(kFailureSection, QStringLiteral("reason"));
    const QDateTime when = timeIn(record, kFailureSection);
    // Either the reason or the time is enough to report a failure. A reason with an unreadable
    // time gives a Failure whose when is invalid.
    if (reason.isEmpty() && !when.isValid())
        return std::nullopt;
    return Failure{when, reason};
}

bool recordFailure(const QString& dataFolder, const Failure& failure, QString* error)
{
    IniFile record(recordFile(dataFolder));
    // One line each: a reason may carry line breaks.
    QString reason = failure.reason.simplified();
    if (reason.isEmpty())
        reason = QStringLiteral("原因不明");
    record.setValue(kFailureSection, kTimeKey, failure.when.toString(kTimeFormat));
    record.setValue(kFailureSection, QStringLiteral("reason"), reason);
    return record.save(error);
}

bool clearFailure(const QString& dataFolder, QString* error)
{
    // When neither a failure nor a skip is recorded, the file is not rewritten, so a backup that
    // succeeds again and again writes nothing here.
    if (!lastFailure(dataFolder) && !lastSkipped(dataFolder))
        return true;
    IniFile record(recordFile(dataFolder));
    record.setValue(kFailureSection, kTimeKey, QString());
    record.setValue(kFailureSection, QStringLiteral("reason"), QString());
    record.setValue(kSkippedSection, kTimeKey, QString());
    return record.save(error);
}

bool recordManualBackup(const QString& dataFolder, const QString& file, const QDateTime& made)
{
    IniFile record(recordFile(dataFolder));
    // An absolute path keeps the record meaningful whatever the current folder is.
    record.setValue(kManualSection, QStringLiteral("file"), QFileInfo(file).absoluteFilePath());
    record.setValue(kManualSection, kTimeKey, made.toString(kTimeFormat));
    return record.save();
}

std::optional<QDateTime> lastSkipped(const QString& dataFolder)
{
    // Reads only. An empty or malformed time gives nullopt.
    const QDateTime when = timeIn(IniFile(recordFile(dataFolder)), kSkippedSection);
    return when.isValid() ? std::optional<QDateTime>(when) : std::nullopt;
}

bool recordSkipped(const QString& dataFolder, const QDateTime& when, QString* error)
{
    IniFile record(recordFile(dataFolder));
    record.setValue(kSkippedSection, kTimeKey, when.toString(kTimeFormat));
    return record.save(error);
}

bool clearSkipped(const QString& dataFolder, QString* error)
{
    // As in clearFailure, there is no write when there is nothing to clear.
    if (!lastSkipped(dataFolder))
        return true;
    IniFile record(recordFile(dataFolder));
    record.setValue(kSkippedSection, kTimeKey, QString());
    return record.save(error);
}

} // namespace AutoBackup
