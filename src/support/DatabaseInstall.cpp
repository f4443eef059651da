#include "support/DatabaseInstall.h"

#include "support/FileCopy.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <filesystem>
#include <system_error>
#include <tuple>

namespace DatabaseInstall {

namespace {

std::filesystem::path nativePath(const QString& path)
{
    return std::filesystem::path(path.toStdU16String());
}

// A second name for the database (a hard link), or where the file system has none a copy
// synced to disk; false leaves nothing behind.
bool keepSafetyCopy(const QString& database, const QString& safety, std::error_code& error)
{
    std::filesystem::create_hard_link(nativePath(database), nativePath(safety), error);
    if (!error)
        return true;
    if (!QFile::copy(database, safety)) {
        QFile::remove(safety);
        return false;
    }
    FileCopy::syncFile(safety);
    return true;
}

// Safety copies are the database's name, "-before-restore-", the time of the restore and, for
// a second one within the same second, a number: "ss-before-restore-20240507-093000-2.mdb".
QString safetyCopyName(const QFileInfo& database, const QString& stamp, int n)
{
    const QString number = n > 1 ? u'-' + QString::number(n) : QString();
    return database.completeBaseName() + QStringLiteral("-before-restore-") + stamp + number + u'.' + database.suffix();
}

// Removes the safety copies older than the newest few, never `kept` (the one just made) and
// nothing not named as the program names them. Newest by the time in the name: a safety copy
// is a second name of the old file and keeps its change time.
void removeOlderSafetyCopies(const QFileInfo& database, const QString& kept)
{
    const QRegularExpression named(QStringLiteral("^%1-before-restore-(\\d{8}-\\d{6})(?:-(\\d+))?\\.%2$")
                                       .arg(QRegularExpression::escape(database.completeBaseName()),
                                            QRegularExpression::escape(database.suffix())));
    struct Copy {
        QString name;
        QString stamp;
        int n;
    };
    QList<Copy> copies;
    QDir folder = database.absoluteDir();
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden)) {
        const QRegularExpressionMatch match = named.match(name);
        if (match.hasMatch() && name != QFileInfo(kept).fileName())
            copies.append({name, match.captured(1), match.captured(2).isEmpty() ? 1 : match.captured(2).toInt()});
    }
    std::sort(copies.begin(), copies.end(),
              [](const Copy& a, const Copy& b) { return std::tie(a.stamp, a.n) > std::tie(b.stamp, b.n); });
    for (qsizetype i = kSafetyCopiesKept - 1; i < copies.size(); ++i)
        folder.remove(copies[i].name);
}

} // namespace

Outcome install(const QString& staged, const QString& database,
                const std::function<bool(const QString& step)>& failStep)
{
    Outcome outcome;
    const auto failed = [&outcome](const QString& why) {
        outcome.failure = why;
        outcome.safetyCopy.clear();
        return outcome;
    };
    const QString folder = FileCopy::folderOf(database);
    const QString log = database + QStringLiteral("-wal");
    // A closed database leaves no log; one with content holds changes the file lacks, which
    // would be lost (and spoil the new file).
    if (QFileInfo(log).size() > 0)
        return failed(QStringLiteral("数据库仍在使用中（%1 不是空的）").arg(QDir::toNativeSeparators(log)));
    QFile::remove(log);
    QFile::remove(database + QStringLiteral("-shm"));

    const QFileInfo old(database);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString safety = folder + u'/' + safetyCopyName(old, stamp, 1);
    for (int n = 2; QFileInfo::exists(safety); ++n)
        safety = folder + u'/' + safetyCopyName(old, stamp, n);

    // The new file keeps the access of the one it replaces (a staged copy is private).
    const bool hadDatabase = old.exists();
    if (hadDatabase)
        QFile::setPermissions(staged, old.permissions());

    if (hadDatabase) {
        std::error_code error;
        const bool refused = failStep && failStep(QStringLiteral("safety copy"));
        if (refused || !keepSafetyCopy(database, safety, error))
            return failed(QStringLiteral("不能保留原数据库 %1").arg(QDir::toNativeSeparators(database)));
        outcome.safetyCopy = safety;
    }
    std::error_code error;
    if ((failStep && failStep(QStringLiteral("move into place"))) ||
        (std::filesystem::rename(nativePath(staged), nativePath(database), error), error)) {
        // ss.mdb was never touched; the second name goes again.
        if (hadDatabase)
            QFile::remove(safety);
        return failed(QStringLiteral("不能把恢复的文件放到 %1").arg(QDir::toNativeSeparators(database)));
    }
    FileCopy::syncFolder(folder);
    if (hadDatabase)
        removeOlderSafetyCopies(old, outcome.safetyCopy);
    outcome.done = true;
    return outcome;
}

} // namespace DatabaseInstall
