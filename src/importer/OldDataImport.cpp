/*
 * Builds a new program database from an old Jet database, or from an archive holding one, and
 * installs it as a data folder's ss.mdb. intoFolder refuses folders whose database is on a server,
 * creates the folder, holds its program lock and checks the target; NewDatabase then extracts the
 * source into a work file, copies its rows into a staged database in one transaction and checks
 * that database. The staged file is synced to disk and handed to DatabaseInstall. Work files live
 * in the data folder and vanish when they go out of scope unless kept, and NewDatabase removes the
 * staged database on destruction unless it was installed. contentsOf opens the same source only to
 * count rows and list the tables outside the program's.
 */
#include "importer/OldDataImport.h"

#include "data/ChangeEvents.h"
#include "data/connection/Connection.h"
#include "data/database/DatabaseFileQuery.h"
#include "data/dataset/Transaction.h"
#include "data/engine/DatabaseError.h"
#include "data/schema/Schema.h"
#include "importer/JetFile.h"
#include "importer/JetImport.h"
#include "importer/ListImport.h"
#include "support/AppPaths.h"
#include "support/ArchiveMember.h"
#include "support/DatabaseInstall.h"
#include "support/FileCopy.h"
#include "support/ProgramLock.h"
#include "support/ServerAddress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace {

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// A file of the import's own in the data folder, removed when the import ends unless kept.
class WorkFile {
public:
    // QTemporaryFile replaces XXXXXX with a unique part and creates the file on open, which is why
    // a folder that cannot be written is reported here.
    explicit WorkFile(const QString& folder, const QString& purpose)
        : m_file(AppPaths::withTrailingSeparator(folder) + QStringLiteral(".ss-import-%1-XXXXXX.mdb").arg(purpose))
    {
        if (!m_file.open())
            throw DatabaseError(QStringLiteral("不能在文件夹 %1 中写入：%2").arg(native(folder), m_file.errorString()));
    }
    QTemporaryFile& file() { return m_file; }
    QString path() const { return m_file.fileName(); }
    // After this the file survives the WorkFile, and removing it falls to whoever kept it.
    void keep() { m_file.setAutoRemove(false); }

private:
    QTemporaryFile m_file;
};

bool holdsBedsOrResidents(const QString& database)
{
    // Yields 1 when any baseinfo row has flag 4 or client_into has any row, else 0.
    return firstValueOfFile(database, QStringLiteral("SELECT EXISTS(SELECT 1 FROM baseinfo WHERE flag = 4) OR "
                                                     "EXISTS(SELECT 1 FROM client_into)"))
               .toLongLong() != 0;
}

// The target's folder is held for the import (no program may open it meanwhile; one that has it
// open already refuses it), and without `replace` its database holds no beds or residents.
void holdTarget(ProgramLock& lock, const QString& database, bool replace)
{
    QString problem;
    if (!lock.take(&problem))
        throw DatabaseError(
            QStringLiteral("目标数据库 %1 正在使用，请先退出程序再导入：%2").arg(native(database), problem));
    // A database file that does not exist yet passes, so a new folder needs no replace.
    if (QFileInfo::exists(database) && !replace && holdsBedsOrResidents(database))
        throw DatabaseError(QStringLiteral("目标数据库 %1 已有铺位或住户记录；要用导入的记录替换它，请加 --replace"
                                           "（原数据库会保留为带日期的安全副本）")
                                .arg(native(database)));
}

// The Jet database the file is or holds: the file itself, or the member of an archive
// extracted into `extracted`.
QString jetSource(const QString& file, WorkFile& extracted)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        throw DatabaseError(QStringLiteral("无法打开 %1：%2").arg(native(file), in.errorString()));
    // Only the first 100 bytes are read; the file is taken as Jet when JetFile finds no header
    // problem for that head at the file's size, or when the "Standard" marker sits at offset 4.
    const QByteArray head = in.read(100);
    in.close();
    if (JetFile::headerProblem(head, QFileInfo(file).size()).isEmpty() || head.mid(4, 8) == "Standard")
        return file;
    // These 16 bytes, the final zero included, are the SQLite signature.
    if (head.startsWith(QByteArray("SQLite format 3\0", 16)))
        throw DatabaseError(QStringLiteral("%1 是本程序自己的数据库或备份，不需要导入：请用“数据恢复”，"
                                           "或用 qitang-admin copy 复制")
                                .arg(native(file)));
    ArchiveMember member;
    QString reason;
    // Anything else is opened as an archive and its member written into the extraction work file;
    // the progress callback ignores its counts.
    if (!member.open(file, reason) || !member.writeTo(
                                          extracted.file(), [](qint64, qint64) {}, reason))
        throw DatabaseError(QStringLiteral("%1：%2").arg(native(file), reason));
    // Closing writes the extracted bytes out before the path is opened as a Jet file.
    extracted.file().close();
    return extracted.path();
}

// The new database: the program's tables, then every row in one transaction, then checked.
void buildDatabase(const JetFile& source, const QString& origin, const QString& path, ImportReport& report,
                   const std::function<void(qint64, qint64)>& progress)
{
    // The work file only holds the name until the database is made under it.
    QFile::remove(path);
    createDatabaseFile(path, InitialRows::None);
    Connection target;
    target.setConnectionString(QStringLiteral("Data Source=") + Connection::quotedConnectionValue(path));
    target.connect();
    // The old rows come without a record of their own; the import is recorded as one event.
    target.engine().setChangesRecorded(false);
    // The rows and the import event share this transaction and are committed together.
    Transaction rows(target);
    JetImport::copyRows(source, target, report, progress);
    ChangeEvents::record(target.engine(), ChangeEvents::Kind::Import,
                         QStringLiteral("导入旧版的数据库 %1：%2").arg(native(origin), report.summary()));
    rows.commit();
    // The check runs on the committed file, and any answer but "ok" fails the import; when this
    // throws inside NewDatabase's constructor, the staged WorkFile has not been kept yet, so it is
    // removed.
    if (target.firstValue(QStringLiteral("PRAGMA quick_check")).toString() != QLatin1String("ok"))
        throw DatabaseError(QStringLiteral("新数据库检查未通过：%1").arg(native(path)));
}

} // namespace

namespace OldDataImport {

Outcome intoFolder(const QString& file, const QString& folder, const Options& options,
                   const std::function<void(qint64, qint64)>& progress)
{
    // A file built for ss.mdb would replace nothing the clerks of a server use.
    if (const QString database = ListImport::databaseOf(folder); ServerAddress::isServerAddress(database))
        throw DatabaseError(
            QStringLiteral("%1 的数据库在服务器上（%2）。旧版的数据库请在程序的“导入数据”中导入到服务器；"
                           "或者先导入到一个新的数据文件夹，再用 qitang-admin copy 把它复制到服务器上的新数据库")
                .arg(ServerAddress::isServerAddress(folder) ? QStringLiteral("目标") : native(folder), database));
    // mkpath also succeeds for a folder that already exists.
    if (!QDir().mkpath(folder))
        throw DatabaseError(QStringLiteral("无法创建文件夹 %1").arg(native(folder)));
    Outcome outcome;
    // The target is always ss.mdb inside the folder's absolute path.
    outcome.database = AppPaths::withTrailingSeparator(QFileInfo(folder).absoluteFilePath()) + QStringLiteral("ss.mdb");
    // The lock lives to the end of this function, so it covers building and installing.
    ProgramLock held(QFileInfo(folder).absoluteFilePath());
    holdTarget(held, outcome.database, options.replace);

    NewDatabase built(file, folder, progress, options.jet3CodePage);
    outcome.report = built.report();
    // With refused rows and no allowRefused the outcome is returned with installed false, and
    // `built` removes its staged database on destruction.
    if (!outcome.report.refused.isEmpty() && !options.allowRefused)
        return outcome;
    built.sync();

    // On success the previous database is kept under installed.safetyCopy.
    const DatabaseInstall::Outcome installed = built.install(outcome.database);
    if (!installed.done)
        throw DatabaseError(installed.failure);
    outcome.installed = true;
    outcome.safetyCopy = installed.safetyCopy;
    return outcome;
}

Contents contentsOf(const QString& file, const QString& folder, int jet3CodePage)
{
    WorkFile extracted(folder, QStringLiteral("source"));
    const JetFile source(jetSource(file, extracted), jet3CodePage);
    JetImport::requireProgramTables(source);
    Contents contents;
    contents.format = source.formatName();
    const QStringList programTables = Schema::firstTableNames();
    for (const QString& table : programTables)
        contents.tables.append({table, source.table(table)->rowCount()});
    // Names are compared without regard to case, so a table differing only in case counts as the
    // program's.
    for (const QString& table : source.tableNames())
        if (!programTables.contains(table, Qt::CaseInsensitive))
            contents.leftOut << table;
    return contents;
}

NewDatabase::NewDatabase(const QString& file, const QString& folder,
                         const std::function<void(qint64, qint64)>& progress, int jet3CodePage)
{
    WorkFile extracted(folder, QStringLiteral("source"));
    const JetFile source(jetSource(file, extracted), jet3CodePage);
    JetImport::requireProgramTables(source);

    WorkFile staged(folder, QStringLiteral("new"));
    // Closed so buildDatabase can remove the file and create the database under its name.
    staged.file().close();
    buildDatabase(source, file, staged.path(), m_report, progress);
    staged.keep(); // from here on this object removes it
    m_path = staged.path();
}

NewDatabase::~NewDatabase()
{
    // After a successful install the file at m_path is the live database and must stay.
    if (!m_installed && !m_path.isEmpty())
        QFile::remove(m_path);
}

void NewDatabase::sync()
{
    if (m_synced)
        return;
    // m_synced makes later calls, such as the one inside install, return at once.
    if (!FileCopy::syncFile(m_path))
        throw DatabaseError(QStringLiteral("不能把新数据库写入磁盘：%1").arg(native(m_path)));
    m_synced = true;
}

DatabaseInstall::Outcome NewDatabase::install(const QString& database,
                                              const std::function<bool(const QString& step)>& failStep)
{
    sync();
    const DatabaseInstall::Outcome outcome = DatabaseInstall::install(m_path, database, failStep);
    m_installed = outcome.done; // it is the database now
    return outcome;
}

} // namespace OldDataImport
