#include "maintenance/ServerBackup.h"

#include "data/database/DatabaseCopy.h"
#include "data/database/DatabaseFileCheck.h"
#include "data/database/SchemaCreation.h"
#include "data/database/ServerDatabases.h"
#include "data/engine/DatabaseError.h"
#include "data/engine/SqlQuote.h"
#include "data/postgres/PostgresEngine.h"
#include "data/schema/Schema.h"
#include "data/schema/SchemaUpgrade.h"
#include "data/sqlite/SqliteEngine.h"
#include "maintenance/BackupWork.h"
#include "maintenance/ServerTools.h"
#include "support/ArchiveMember.h"
#include "support/FileCopy.h"
#include "support/LongWork.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QThread>

using namespace ServerDatabases;

std::function<bool(const QString& step)> ServerBackup::failStep;

namespace {

QString stamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"));
}

// What a clerk is told when the role lacks the rights a restore needs, and how the server's
// administrator does it instead.
QString administratorsWork(const Rights& rights)
{
    return QStringLiteral("你在数据库服务器上的角色 %1 没有建立数据库（CREATEDB）或给数据库 %2 改名的权限，"
                          "不能在这里恢复。\n请服务器的管理员来恢复：服务器的备份文件用 "
                          "createdb 新建一个数据库后以 pg_restore --no-owner -d 新数据库 备份文件 恢复，"
                          "本机的备份（.jbk）改名为 ss.mdb 放进一个文件夹，用 qitang-admin copy 文件夹 新数据库地址 "
                          "复制进去；"
                          "在没有人连接时把数据库 %2 改名保留，再把新数据库改名为 %2。")
        .arg(rights.role, rights.database);
}

// The progress of a program that works table by table, as its --verbose lines tell.
struct TableProgress {
    QString marker; // the words of a line that starts a table
    int from = 0;
    int to = 100;
    int done = 0;
    void operator()(const QString& line, WorkControl& control)
    {
        if (!line.contains(marker))
            return;
        const int tables = int(Schema::tableNames().size());
        done = qMin(done + 1, tables);
        control.report(from + (to - from) * done / qMax(1, tables));
    }
};

} // namespace

ServerBackup::ServerBackup(const QString& address, const QString& fileName, int mode, const QString& user,
                           const QString& password)
    : m_address(address.trimmed()), m_user(user), m_password(password), m_fileName(fileName), m_mode(mode)
{
}

ServerBackup::~ServerBackup()
{
    dropNew();
}

void ServerBackup::dropNew()
{
    if (m_new.isEmpty() || m_switched)
        return;
    try {
        const auto maintenance = openMaintenance(login(m_address));
        dropDatabase(*maintenance, m_new);
        m_new.clear();
    } catch (const DatabaseError&) {
        // Left on the server under its dated name; the live database is not touched either way.
    }
}

bool ServerBackup::fail(const QString& reason)
{
    m_failure = reason;
    return false;
}

bool ServerBackup::run(WorkControl& control)
{
    m_failure.clear();
    try {
        switch (m_mode) {
        case BackupMode: return writeBackup(control);
        case RestoreMode:
            if (stageRestore(control))
                return true;
            break;
        default: return fail(QStringLiteral("未知的操作"));
        }
    } catch (const DatabaseError& error) {
        fail(error.message());
    }
    dropNew();
    return false;
}

bool ServerBackup::writeBackup(WorkControl& control)
{
    m_backup = backupFileName(m_fileName);
    if (QFileInfo::exists(m_backup))
        return fail(QStringLiteral("文件 %1 已经存在").arg(QDir::toNativeSeparators(m_backup)));
    const QFileInfo target(m_backup);
    if (!target.absoluteDir().exists())
        return fail(QStringLiteral("文件夹 %1 不存在").arg(QDir::toNativeSeparators(target.absolutePath())));
    int serverMajor = 0;
    {
        PostgresEngine live(login(m_address));
        serverMajor = rightsOn(live).serverMajor;
    }
    QString reason;
    const QString pgDump = ServerTools::find(QStringLiteral("pg_dump"), serverMajor, reason);
    if (pgDump.isEmpty())
        return fail(reason);
    const QString pgRestore = ServerTools::find(QStringLiteral("pg_restore"), serverMajor, reason);
    if (pgRestore.isEmpty())
        return fail(reason);
    const QString partial = FileCopy::reserveBackupPartial(m_backup, reason);
    if (partial.isEmpty())
        return fail(reason);
    const auto failRemoving = [this, &partial](const QString& why) {
        FileCopy::removeBackupPartial(partial);
        return fail(why);
    };
    TableProgress progress{QStringLiteral("dumping contents of table"), 0, 80};
    const ServerTools::Outcome dumped =
        ServerTools::run(pgDump,
                         // Every row, as the operators' row security lets every role read them.
                         {QStringLiteral("--format=custom"), QStringLiteral("--no-password"),
                          QStringLiteral("--verbose"), QStringLiteral("--enable-row-security"),
                          QStringLiteral("--file=") + partial, QStringLiteral("--dbname=") + m_address},
                         control, [&](const QString& line) { progress(line, control); }, {m_user, m_password});
    if (!dumped.done)
        return failRemoving(QStringLiteral("数据库服务器的备份没有做成：%1").arg(dumped.reason));
    // Read back whole: an archive the server's own program cannot list would not restore.
    const ServerTools::Outcome listed = ServerTools::run(pgRestore, {QStringLiteral("--list"), partial}, control);
    const auto holdsData = [&listed](const char* table) {
        return listed.output.contains(QRegularExpression(QStringLiteral(R"(TABLE DATA \S+ %1 )").arg(table)));
    };
    if (!listed.done || !holdsData("baseinfo") || !holdsData("maxvalue"))
        return failRemoving(QStringLiteral("备份文件检查未通过：%1")
                                .arg(listed.done ? QStringLiteral("其中没有本程序的数据") : listed.reason));
    control.report(85);
    if (!FileCopy::syncFileInPieces(partial, [&control](int percent) { control.report(85 + percent * 14 / 100); }))
        return failRemoving(QStringLiteral("备份文件不能写入磁盘（磁盘可能已满）"));
    // The rename never replaces a file that appeared meanwhile.
    if (QFileInfo::exists(m_backup) || !QFile::rename(partial, m_backup))
        return failRemoving(QStringLiteral("不能把备份文件命名为 %1").arg(QDir::toNativeSeparators(m_backup)));
    FileCopy::syncFolder(target.absolutePath());
    control.report(100);
    return true;
}

bool ServerBackup::stageRestore(WorkControl& control)
{
    QFile chosen(m_fileName);
    if (!QFileInfo(m_fileName).isFile())
        return fail(QStringLiteral("文件 %1 不存在").arg(QDir::toNativeSeparators(m_fileName)));
    if (!chosen.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("不能读取 %1：%2").arg(QDir::toNativeSeparators(m_fileName), chosen.errorString()));
    const QByteArray head = chosen.read(100);
    chosen.close();
    // A server's archive starts with "PGDMP"; an archive of a database file is told by its
    // extension as typed, as the file restore tells it.
    const bool serverArchive = head.startsWith("PGDMP");
    const bool fileArchive = QFileInfo(m_fileName).suffix() == QStringLiteral("Jbk");
    if (!serverArchive && !fileArchive)
        if (const QString problem = DatabaseFileCheck::headerProblem(head); !problem.isEmpty())
            return fail(QStringLiteral("所选的文件不是本程序的备份：%1").arg(problem));

    Rights rights;
    Privileges privileges;
    {
        PostgresEngine live(login(m_address));
        rights = rightsOn(live);
        privileges = privilegesOn(live);
    }
    m_live = rights.database;
    if (!rights.mayCreate || !rights.mayRename)
        return fail(administratorsWork(rights));
    QString pgRestore;
    QStringList entries;
    if (serverArchive) {
        QString reason;
        pgRestore = ServerTools::find(QStringLiteral("pg_restore"), rights.serverMajor, reason);
        if (pgRestore.isEmpty())
            return fail(reason);
        if (!listArchive(pgRestore, entries, control))
            return false;
    }
    control.report(2);
    {
        const auto maintenance = openMaintenance(login(m_address));
        const QString name = freeName(*maintenance, m_live, QStringLiteral("_restore_") + stamp());
        createDatabase(*maintenance, name, rights.databaseOwner);
        m_new = name;
    }
    const QString target = addressOf(m_address, m_new);
    // The tables are made by their owner's role, so that they belong to whom the live ones do.
    const QString role = !rights.tablesOwner.isEmpty() && rights.tablesOwner != rights.role && rights.actsAsTablesOwner
                             ? rights.tablesOwner
                             : QString();
    {
        // The extension is the database owner's to create, whichever role then makes the tables.
        PostgresEngine created(login(target));
        created.execute(QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext"));
    }
    control.report(5);
    if (!(serverArchive ? restoreArchive(pgRestore, entries, target, role, control)
                        : copyLocalBackup(target, role, control)))
        return false;

    PostgresEngine restored(login(target));
    if (!role.isEmpty())
        restored.execute(QStringLiteral("SET ROLE %1").arg(quotedIdentifier(role)));
    // The database takes the live one's name, and with it its operators' groups.
    restored.execute(QStringLiteral("SET qitang.groups = off"));
    // The program's own functions and triggers replace the archive's, whatever version it says
    // it is of: its record of the version is forgotten and the schema brought up to date.
    try {
        try {
            restored.execute(QStringLiteral("DROP FUNCTION IF EXISTS qitang_schema_version()"));
        } catch (const DatabaseError&) {
            // Not the tables' owner: the owner's next connection brings the schema up to date.
        }
        upgradeSchema(restored);
    } catch (const DatabaseError& error) {
        return fail(QStringLiteral("不能把恢复出的数据库更新到本程序的版本：%1").arg(error.reason()));
    }
    grantPrivileges(restored, privileges);
    if (const QString problem = restoredProblem(restored); !problem.isEmpty())
        return fail(QStringLiteral("恢复出的数据库检查未通过：%1").arg(problem));
    control.report(100);
    return true;
}

bool ServerBackup::listArchive(const QString& pgRestore, QStringList& entries, WorkControl& control)
{
    const ServerTools::Outcome listed = ServerTools::run(pgRestore, {QStringLiteral("--list"), m_fileName}, control);
    if (!listed.done)
        return fail(listed.reason);
    // pg_restore runs whatever the archive holds: anything the program did not make is refused
    // before a database is made for it.
    if (const QString foreign = foreignArchiveEntry(listed.output); !foreign.isEmpty())
        return fail(QStringLiteral("备份文件里有不是本程序建立的内容（%1），为了安全不能恢复。"
                                   "请用本程序在服务器上做的备份来恢复。")
                        .arg(foreign));
    // Rights are this server's (given afterwards); the extension's comment is its owner's to set,
    // and the extension is there already.
    entries = listed.output.split(u'\n');
    entries.removeIf([](const QString& line) {
        const QString entry = archiveEntry(line);
        return entry.startsWith(QLatin1String("COMMENT - EXTENSION ")) || entry.startsWith(QLatin1String("ACL ")) ||
               entry.startsWith(QLatin1String("DEFAULT ACL "));
    });
    return true;
}

bool ServerBackup::restoreArchive(const QString& pgRestore, const QStringList& entries, const QString& target,
                                  const QString& role, WorkControl& control)
{
    QTemporaryFile list;
    if (!list.open() || list.write(entries.join(u'\n').toUtf8()) < 0 || !list.flush())
        return fail(QStringLiteral("不能写入临时文件：%1").arg(list.errorString()));
    // Owners and rights are those of this server: the tables go to the restoring role (or the
    // owner's, when it acts for it), and the live database's rights are given afterwards.
    QStringList arguments{QStringLiteral("--no-password"),
                          QStringLiteral("--no-owner"),
                          QStringLiteral("--no-privileges"),
                          QStringLiteral("--exit-on-error"),
                          QStringLiteral("--single-transaction"),
                          QStringLiteral("--verbose"),
                          QStringLiteral("--use-list=") + list.fileName(),
                          QStringLiteral("--dbname=") + target};
    if (!role.isEmpty())
        arguments << QStringLiteral("--role=") + role;
    arguments << m_fileName;
    TableProgress progress{QStringLiteral("processing data for table"), 5, 90};
    const ServerTools::Outcome restored = ServerTools::run(
        pgRestore, arguments, control, [&](const QString& line) { progress(line, control); }, {m_user, m_password});
    if (!restored.done)
        return fail(restored.reason);
    return true;
}

bool ServerBackup::copyLocalBackup(const QString& target, const QString& role, WorkControl& control)
{
    // The backup is copied (or its member extracted) into a folder of its own and checked
    // there: the chosen file is only ever read.
    QTemporaryDir staging;
    if (!staging.isValid())
        return fail(QStringLiteral("不能建立临时文件夹：%1").arg(staging.errorString()));
    const QString staged = staging.filePath(QStringLiteral("member.mdb"));
    QString reason;
    if (QFileInfo(m_fileName).suffix() == QStringLiteral("Jbk")) {
        ArchiveMember member;
        QFile out(staged);
        if (!member.open(m_fileName, reason))
            return fail(reason);
        if (!out.open(QIODevice::WriteOnly))
            return fail(QStringLiteral("不能写入临时文件：%1").arg(out.errorString()));
        if (!member.writeTo(out, {}, reason))
            return fail(reason);
    } else {
        for (const QString& suffix : {QString(), QStringLiteral("-wal")})
            if (QFileInfo::exists(m_fileName + suffix) && !QFile::copy(m_fileName + suffix, staged + suffix))
                return fail(QStringLiteral("不能复制所选的文件 %1").arg(QDir::toNativeSeparators(m_fileName + suffix)));
    }
    control.report(15);
    if (const QString problem =
            databaseFileProblem(staged, [&control](int percent) { control.report(15 + percent * 25 / 100); });
        !problem.isEmpty())
        return fail(problem);
    const auto source = SqliteEngine::open(staged);
    PostgresEngine into(login(target));
    if (!role.isEmpty())
        into.execute(QStringLiteral("SET ROLE %1").arg(quotedIdentifier(role)));
    // The database takes the live one's name, and with it its operators' groups.
    into.execute(QStringLiteral("SET qitang.groups = off"));
    createSchema(into, InitialRows::None);
    control.report(50);
    copyRows(*source, into);
    control.report(90);
    return true;
}

QStringList ServerBackup::otherOperators(qint64 ownBackend)
{
    const auto maintenance = openMaintenance(login(m_address));
    return programSessions(*maintenance, m_live, ownBackend);
}

bool ServerBackup::install()
{
    if (m_mode != RestoreMode || m_new.isEmpty())
        return fail(QStringLiteral("没有可恢复的数据库"));
    try {
        const auto maintenance = openMaintenance(login(m_address));
        m_kept = freeName(*maintenance, m_live, QStringLiteral("_before_restore_") + stamp());
        // The program's own session may take a moment to end after its connection closed; any
        // other keeps the rename from happening, and is named.
        QElapsedTimer waiting;
        waiting.start();
        while (anySession(*maintenance, m_live) && !waiting.hasExpired(5000))
            QThread::msleep(50);
        if (const QStringList others = programSessions(*maintenance, m_live); !others.isEmpty())
            throw DatabaseError(QStringLiteral("还有其他操作员连接着数据库：\n%1").arg(others.join(u'\n')));
        if (failStep && failStep(QStringLiteral("keep the live database")))
            throw DatabaseError(QStringLiteral("不能给数据库 %1 改名").arg(m_live));
        renameDatabase(*maintenance, m_live, m_kept);
        try {
            if (failStep && failStep(QStringLiteral("put the new one in place")))
                throw DatabaseError(QStringLiteral("不能给数据库 %1 改名").arg(m_new));
            renameDatabase(*maintenance, m_new, m_live);
        } catch (const DatabaseError& error) {
            try {
                renameDatabase(*maintenance, m_kept, m_live);
            } catch (const DatabaseError& back) {
                throw DatabaseError(QStringLiteral("%1\n原数据库现在名为 %2，没能改回 %3：%4")
                                        .arg(error.message(), m_kept, m_live, back.reason()));
            }
            throw;
        }
        m_switched = true;
        return true;
    } catch (const DatabaseError& error) {
        m_kept.clear();
        fail(error.message());
    }
    dropNew();
    return false;
}
