#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// The automatic backups' record in the data folder, backups.ini (through the settings files'
// writer): the database's identity, the last failed and the last skipped automatic backup, the
// last backup made by hand, and when backups dated in the future were first found. The writes
// return false (with `error`) when it cannot be written.
namespace AutoBackup {

inline const QString kRecordFile = QStringLiteral("backups.ini");

struct Failure {
    QDateTime when;
    QString reason;
};

// What the listing of the backups and the age of the newest need from the record, in one read:
// the status bar looks every minute, and the data folder may be on a slow share.
struct Record {
    QString identity;     // as identity() gives it
    QDateTime futureSeen; // when backups dated in the future were first found; invalid for never
    QString manualFile;   // the last backup made by hand (absolute), empty for none
    QDateTime manualMade; // and when it was made
};
Record readRecord(const QString& dataFolder);

// The identity of the data folder's database: twelve hexadecimal digits, made by the first
// automatic backup (`create`) and kept in its record; empty before.
QString identity(const QString& dataFolder, bool create = false);
// Records when backups dated in the future were first found; an invalid time clears it.
bool recordFutureSeen(const QString& dataFolder, const QDateTime& when);

std::optional<Failure> lastFailure(const QString& dataFolder);
bool recordFailure(const QString& dataFolder, const Failure& failure, QString* error = nullptr);
// Clears the last failure and the last skipped backup: a backup succeeded.
bool clearFailure(const QString& dataFolder, QString* error = nullptr);
bool recordManualBackup(const QString& dataFolder, const QString& file, const QDateTime& made);
// An automatic backup the operator skipped, told at the next login; cleared once told or once
// a backup succeeds.
std::optional<QDateTime> lastSkipped(const QString& dataFolder);
bool recordSkipped(const QString& dataFolder, const QDateTime& when, QString* error = nullptr);
bool clearSkipped(const QString& dataFolder, QString* error = nullptr);

} // namespace AutoBackup
