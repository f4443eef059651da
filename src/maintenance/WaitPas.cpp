#include "maintenance/WaitPas.h"

#include "data/Connection.h"
#include "support/LongWork.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <archive.h>
#include <archive_entry.h>
#include <filesystem>
#include <sqlite3.h>
#include <system_error>
#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

std::function<bool(const QString& step)> WaitPas::failStep;

namespace {

// Pages copied per step of the backup: small enough that progress comes several times a
// second on a slow disk, large enough that the steps cost nothing.
constexpr int kPagesPerStep = 2048;
constexpr qint64 kCopyChunk = 1 << 20;

const QStringList kTables = {QStringLiteral("baseinfo"), QStringLiteral("client_into"), QStringLiteral("tf1"),
                             QStringLiteral("maxvalue"), QStringLiteral("log")};
// The columns every window relies on, per table.
const QHash<QString, QStringList> kColumns = {
    {QStringLiteral("baseinfo"), {"id", "flag", "code", "name", "expand1"}},
    {QStringLiteral("client_into"), {"id", "istrue", "fwcode", "xm"}},
    {QStringLiteral("tf1"), {"xm", "fwcode", "tfrq"}},
    {QStringLiteral("maxvalue"), {"tablename", "id"}},
    {QStringLiteral("log"), {"code", "gn", "oprdate"}},
};

QString sqliteReason(sqlite3* db, int rc)
{
    if (rc == SQLITE_FULL)
        return QStringLiteral("磁盘已满");
    if (rc == SQLITE_READONLY || rc == SQLITE_CANTOPEN || rc == SQLITE_PERM)
        return QStringLiteral("文件或文件夹不能写入（%1）").arg(QString::fromUtf8(sqlite3_errstr(rc)));
    if (rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT)
        return QStringLiteral("不是完好的数据库文件（%1）").arg(QString::fromUtf8(sqlite3_errstr(rc)));
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
}

struct Db {
    sqlite3* handle = nullptr;
    ~Db() { sqlite3_close_v2(handle); }
};

// The first column of every row of a statement; false when it fails.
bool column(sqlite3* db, const char* sql, QStringList& values, int& rc)
{
    sqlite3_stmt* statement = nullptr;
    rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (rc != SQLITE_OK)
        return false;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
        values << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE)
        return false;
    rc = SQLITE_OK;
    return true;
}

// Makes what was written to the file durable before it gets its real name.
bool syncFile(const QString& path)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
#else
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.flush();
#endif
}

// The same, a piece at a time, telling how far it is: a large file's sync takes long enough
// that progress should not stall meanwhile.
bool syncFileInPieces(const QString& path, const std::function<void(int)>& progress)
{
#if defined(Q_OS_LINUX)
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    const qint64 size = QFileInfo(path).size();
    constexpr qint64 kPiece = 8 << 20;
    bool ok = true;
    for (qint64 at = 0; ok && at < size; at += kPiece) {
        ok = ::sync_file_range(fd, at, qMin(kPiece, size - at),
                               SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER) == 0;
        progress(int(100 * qMin(size, at + kPiece) / size));
    }
    // The file's size and place on the disk as well.
    ok = ::fsync(fd) == 0 && ok;
    ::close(fd);
    return ok;
#else
    progress(100);
    return syncFile(path);
#endif
}

// Makes a rename in the folder durable.
void syncFolder(const QString& folder)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(folder);
#endif
}

QString folderOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

} // namespace

QString backupFileName(const QString& chosen)
{
    const QFileInfo info(chosen);
    if (info.suffix().isEmpty())
        return chosen + QStringLiteral(".jbk");
    return chosen.left(chosen.size() - info.suffix().size()) + QStringLiteral("jbk");
}

QString databaseFileProblem(const QString& path, const std::function<void(int)>& progress)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("无法读取文件：%1").arg(file.errorString());
    const QByteArray head = file.read(100);
    file.close();
    if (head.mid(4, 15) == "Standard Jet DB" || head.mid(4, 15) == "Standard ACE DB")
        return QStringLiteral(
            "这是旧版程序的数据库文件（Access 格式），本程序不能恢复它；请用旧版程序打开，或选择本程序做的备份");
    if (!head.startsWith(QByteArray("SQLite format 3\0", 16)))
        return QStringLiteral("不是本程序的数据库文件");
    if (head.size() < 100)
        return QStringLiteral("数据库文件不完整");

    Db db;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db.handle, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK)
        return sqliteReason(db.handle, rc);
    QStringList values;
    // A copy left in write-ahead-log mode would bring a log file along with it; the checked
    // file stands alone.
    if (!column(db.handle, "PRAGMA journal_mode=DELETE", values, rc))
        return sqliteReason(db.handle, rc);
    if (progress)
        progress(0);
    values.clear();
    // The check reads the whole file and has no progress of its own: it is estimated from the
    // time it has taken against what reading the file takes at about 400 MB a second.
    QElapsedTimer checking;
    checking.start();
    const double expectedMs = 0.3 + QFileInfo(path).size() / (400.0 * 1024);
    QElapsedTimer sinceReport;
    sinceReport.start();
    struct Ticker {
        const std::function<void(int)>* progress;
        QElapsedTimer* checking;
        QElapsedTimer* sinceReport;
        double expectedMs;
    } ticker{&progress, &checking, &sinceReport, expectedMs};
    if (progress) {
        sqlite3_progress_handler(
            db.handle, 4000,
            [](void* data) {
                auto* t = static_cast<Ticker*>(data);
                if (t->sinceReport->elapsed() >= 40) {
                    t->sinceReport->restart();
                    (*t->progress)(qMin(99, int(100 * t->checking->elapsed() / t->expectedMs)));
                }
                return 0;
            },
            &ticker);
    }
    const bool checked = column(db.handle, "PRAGMA integrity_check", values, rc);
    sqlite3_progress_handler(db.handle, 0, nullptr, nullptr);
    if (!checked)
        return sqliteReason(db.handle, rc);
    if (values != QStringList{QStringLiteral("ok")})
        return QStringLiteral("数据库文件已损坏：%1").arg(values.mid(0, 3).join(QStringLiteral("；")));
    for (const QString& table : kTables) {
        QStringList columns;
        const QByteArray sql = "SELECT name FROM pragma_table_info('" + table.toLatin1() + "')";
        if (!column(db.handle, sql.constData(), columns, rc))
            return sqliteReason(db.handle, rc);
        if (columns.isEmpty())
            return QStringLiteral("不是本程序的数据库文件（没有表 %1）").arg(table);
        for (const QString& name : kColumns.value(table)) {
            if (!columns.contains(name, Qt::CaseInsensitive))
                return QStringLiteral("不是本程序的数据库文件（表 %1 没有列 %2）").arg(table, name);
        }
    }
    return {};
}

WaitPas::WaitPas(const ::Connection& connection, const QString& fileName, int mode, int useArchiver)
    : FileName(fileName), Mode(mode), Connection(&connection), UseArchiver(useArchiver),
      m_database(::Connection::dataSourceOf(connection.connectionString()))
{
}

WaitPas::~WaitPas()
{
    if (!m_staged.isEmpty())
        QFile::remove(m_staged);
}

bool WaitPas::fail(const QString& reason)
{
    m_failure = reason;
    return false;
}

bool WaitPas::Execute(WorkControl& control)
{
    m_failure.clear();
    switch (Mode) {
    case BackupMode: return Backup(control);
    case RestoreMode: return Restore(control);
    default: return fail(QStringLiteral("未知的操作"));
    }
}

bool WaitPas::Backup(WorkControl& control)
{
    m_backup = backupFileName(FileName);
    if (QFileInfo::exists(m_backup))
        return fail(QStringLiteral("文件 %1 已经存在").arg(QDir::toNativeSeparators(m_backup)));
    const QFileInfo target(m_backup);
    if (!target.absoluteDir().exists())
        return fail(QStringLiteral("文件夹 %1 不存在").arg(QDir::toNativeSeparators(target.absolutePath())));

    // The name is reserved in the chosen folder, so that the finished file is renamed there.
    QString partial;
    {
        QTemporaryFile reserve(target.absolutePath() + u'/' + target.completeBaseName() +
                               QStringLiteral("-XXXXXX.part"));
        reserve.setAutoRemove(false);
        if (!reserve.open())
            return fail(QStringLiteral("不能在文件夹 %1 中写入：%2")
                            .arg(QDir::toNativeSeparators(target.absolutePath()), reserve.errorString()));
        partial = reserve.fileName();
    }
    const auto removePartial = [&partial] {
        QFile::remove(partial);
        QFile::remove(partial + QStringLiteral("-journal"));
        QFile::remove(partial + QStringLiteral("-wal"));
        QFile::remove(partial + QStringLiteral("-shm"));
    };

    {
        Db source;
        int rc =
            sqlite3_open_v2(QFile::encodeName(m_database).constData(), &source.handle, SQLITE_OPEN_READWRITE, nullptr);
        if (rc != SQLITE_OK) {
            removePartial();
            return fail(QStringLiteral("不能打开数据库：%1").arg(sqliteReason(source.handle, rc)));
        }
        sqlite3_busy_timeout(source.handle, 5000);
        Db copy;
        rc = sqlite3_open_v2(QFile::encodeName(partial).constData(), &copy.handle,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc == SQLITE_OK)
            rc =
                sqlite3_exec(copy.handle, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            const QString reason = sqliteReason(copy.handle, rc);
            removePartial();
            return fail(reason);
        }
        sqlite3_backup* backup = sqlite3_backup_init(copy.handle, "main", source.handle, "main");
        if (!backup) {
            const QString reason = sqliteReason(copy.handle, sqlite3_errcode(copy.handle));
            removePartial();
            return fail(reason);
        }
        do {
            rc = sqlite3_backup_step(backup, kPagesPerStep);
            const int total = sqlite3_backup_pagecount(backup);
            if (total > 0)
                control.report(int(80LL * (total - sqlite3_backup_remaining(backup)) / total));
            if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
                sqlite3_sleep(20);
        } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
        sqlite3_backup_finish(backup);
        if (rc != SQLITE_DONE) {
            const QString reason = sqliteReason(copy.handle, rc);
            removePartial();
            return fail(reason);
        }
    }
    if (!syncFileInPieces(partial, [&control](int percent) { control.report(80 + percent / 10); })) {
        removePartial();
        return fail(QStringLiteral("备份文件不能写入磁盘"));
    }
    // The copy is checked as the restore will check it: sound, and this program's database.
    const QString problem =
        databaseFileProblem(partial, [&control](int percent) { control.report(90 + percent * 8 / 100); });
    control.report(98);
    if (!problem.isEmpty()) {
        removePartial();
        return fail(QStringLiteral("备份文件检查未通过：%1").arg(problem));
    }
    if (!syncFile(partial)) {
        removePartial();
        return fail(QStringLiteral("备份文件不能写入磁盘"));
    }
    // The rename never replaces a file that appeared meanwhile.
    if (QFileInfo::exists(m_backup) || !QFile::rename(partial, m_backup)) {
        removePartial();
        return fail(QStringLiteral("不能把备份文件命名为 %1").arg(QDir::toNativeSeparators(m_backup)));
    }
    syncFolder(target.absolutePath());
    control.report(100);
    return true;
}

namespace {

struct ArchiveReader {
    archive* handle = archive_read_new();
    ~ArchiveReader() { archive_read_free(handle); }
    bool open(const QString& path)
    {
        archive_read_support_filter_all(handle);
        archive_read_support_format_all(handle);
        return archive_read_open_filename(handle, QFile::encodeName(path).constData(), 1 << 16) == ARCHIVE_OK;
    }
    QString error() const
    {
        const char* text = archive_error_string(handle);
        return text ? QString::fromLocal8Bit(text) : QStringLiteral("无法读取压缩文件");
    }
};

// The member of an archive that holds the database: the one regular file, or the one whose
// name ends in ".mdb" when there are several. Empty with a reason when there is none.
bool chooseMember(const QString& archivePath, int& index, QString& reason)
{
    ArchiveReader reader;
    if (!reader.open(archivePath)) {
        reason = reader.error();
        return false;
    }
    archive_entry* entry = nullptr;
    QList<QPair<int, QString>> files;
    int at = 0;
    int rc = ARCHIVE_OK;
    while ((rc = archive_read_next_header(reader.handle, &entry)) == ARCHIVE_OK) {
        if (archive_entry_filetype(entry) == AE_IFREG) {
            const char* name = archive_entry_pathname_utf8(entry);
            files.append({at, name ? QString::fromUtf8(name) : QString::fromLocal8Bit(archive_entry_pathname(entry))});
        }
        ++at;
        archive_read_data_skip(reader.handle);
    }
    if (rc != ARCHIVE_EOF) {
        reason = reader.error();
        return false;
    }
    if (files.size() == 1) {
        index = files.first().first;
        return true;
    }
    QList<int> databases;
    for (const auto& [position, name] : files) {
        if (name.endsWith(QStringLiteral(".mdb"), Qt::CaseInsensitive))
            databases << position;
    }
    if (databases.size() == 1) {
        index = databases.first();
        return true;
    }
    reason = files.isEmpty() ? QStringLiteral("压缩文件里没有文件")
                             : QStringLiteral("压缩文件里有 %1 个文件，分不出哪个是数据库").arg(files.size());
    return false;
}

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
    syncFile(safety);
    return true;
}

} // namespace

bool WaitPas::Restore(WorkControl& control)
{
    const QString folder = folderOf(m_database);
    const QFileInfo chosen(FileName);
    if (!chosen.isFile())
        return fail(QStringLiteral("文件 %1 不存在").arg(QDir::toNativeSeparators(FileName)));
    // The database in use copied byte for byte lacks what its write-ahead log still holds.
    if (chosen.canonicalFilePath() == QFileInfo(m_database).canonicalFilePath())
        return fail(QStringLiteral("所选文件就是正在使用的数据库，不能用它恢复"));

    if (UseArchiver == 1) {
        // Extracted into a folder of its own beside the database: never into the working
        // folder, and the member moves into place by a rename.
        m_extractFolder = std::make_unique<QTemporaryDir>(folder + QStringLiteral("/restore-XXXXXX"));
        if (!m_extractFolder->isValid())
            return fail(QStringLiteral("不能在文件夹 %1 中写入").arg(QDir::toNativeSeparators(folder)));
        int member = -1;
        QString reason;
        if (!chooseMember(FileName, member, reason))
            return fail(QStringLiteral("不能解开压缩文件：%1").arg(reason));
        ArchiveReader reader;
        if (!reader.open(FileName))
            return fail(QStringLiteral("不能解开压缩文件：%1").arg(reader.error()));
        archive_entry* entry = nullptr;
        for (int at = 0; at <= member; ++at) {
            if (archive_read_next_header(reader.handle, &entry) != ARCHIVE_OK)
                return fail(QStringLiteral("不能解开压缩文件：%1").arg(reader.error()));
        }
        const QString target = m_extractFolder->filePath(QStringLiteral("member.mdb"));
        QFile out(target);
        if (!out.open(QIODevice::WriteOnly))
            return fail(QStringLiteral("不能写入 %1：%2").arg(QDir::toNativeSeparators(target), out.errorString()));
        m_staged = target;
        const qint64 size = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : 0;
        qint64 written = 0;
        const void* block = nullptr;
        size_t length = 0;
        la_int64_t offset = 0;
        int rc = ARCHIVE_OK;
        while ((rc = archive_read_data_block(reader.handle, &block, &length, &offset)) == ARCHIVE_OK) {
            if (offset != written && !out.seek(offset))
                return fail(out.errorString());
            if (out.write(static_cast<const char*>(block), qint64(length)) != qint64(length))
                return fail(QStringLiteral("不能写入解开的文件：%1").arg(out.errorString()));
            written = offset + qint64(length);
            if (size > 0)
                control.report(int(50 * qMin(written, size) / size));
        }
        if (rc != ARCHIVE_EOF)
            return fail(QStringLiteral("不能解开压缩文件：%1").arg(reader.error()));
        out.close();
    } else {
        QTemporaryFile staged(folder + QStringLiteral("/ss-restore-XXXXXX.part"));
        staged.setAutoRemove(false);
        if (!staged.open())
            return fail(QStringLiteral("不能在文件夹 %1 中写入：%2")
                            .arg(QDir::toNativeSeparators(folder), staged.errorString()));
        m_staged = staged.fileName();
        QFile in(FileName);
        if (!in.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("不能读取 %1：%2").arg(QDir::toNativeSeparators(FileName), in.errorString()));
        const qint64 size = in.size();
        QByteArray buffer(kCopyChunk, Qt::Uninitialized);
        qint64 copied = 0;
        for (;;) {
            const qint64 read = in.read(buffer.data(), buffer.size());
            if (read < 0)
                return fail(
                    QStringLiteral("不能读取 %1：%2").arg(QDir::toNativeSeparators(FileName), in.errorString()));
            if (read == 0)
                break;
            if (staged.write(buffer.constData(), read) != read)
                return fail(QStringLiteral("不能写入：%1").arg(staged.errorString()));
            copied += read;
            if (size > 0)
                control.report(int(50 * copied / size));
        }
        if (!staged.flush())
            return fail(QStringLiteral("不能写入：%1").arg(staged.errorString()));
        staged.close();
    }
    if (!syncFileInPieces(m_staged, [&control](int percent) { control.report(50 + percent / 10); }))
        return fail(QStringLiteral("不能把文件写入磁盘"));

    // The copy is what gets checked, so nothing can change between the check and the move.
    const QString problem =
        databaseFileProblem(m_staged, [&control](int percent) { control.report(60 + percent * 35 / 100); });
    if (!problem.isEmpty())
        return fail(problem);
    control.report(95);
    if (!syncFile(m_staged))
        return fail(QStringLiteral("不能把文件写入磁盘"));
    control.report(100);
    return true;
}

bool WaitPas::Install()
{
    if (Mode != RestoreMode || m_staged.isEmpty())
        return fail(QStringLiteral("没有可恢复的文件"));
    if (Connection && Connection->connected())
        return fail(QStringLiteral("数据库仍然连接着"));
    const QString folder = folderOf(m_database);
    const QString log = m_database + QStringLiteral("-wal");
    // A closed database leaves no log; one with content holds changes the file lacks, which
    // would be lost (and spoil the restored file).
    if (QFileInfo(log).size() > 0)
        return fail(QStringLiteral("数据库仍在使用中（%1 不是空的）").arg(QDir::toNativeSeparators(log)));
    QFile::remove(log);
    QFile::remove(m_database + QStringLiteral("-shm"));

    const QFileInfo database(m_database);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString safety = folder + u'/' + database.completeBaseName() + QStringLiteral("-before-restore-") + stamp + u'.' +
                     database.suffix();
    for (int n = 2; QFileInfo::exists(safety); ++n)
        safety = folder + u'/' + database.completeBaseName() + QStringLiteral("-before-restore-") + stamp + u'-' +
                 QString::number(n) + u'.' + database.suffix();

    // The restored file keeps the access of the one it replaces (a staged copy is private).
    if (database.exists())
        QFile::setPermissions(m_staged, database.permissions());

    // ss.mdb is never missing, not even for a moment: the safety copy is a second name of the
    // old file (a hard link; a synced copy where the file system has none), then the restored
    // file replaces ss.mdb in one rename. A crash at any point leaves a whole ss.mdb.
    const bool hadDatabase = database.exists();
    if (hadDatabase) {
        std::error_code error;
        const bool refused = failStep && failStep(QStringLiteral("safety copy"));
        if (refused || !keepSafetyCopy(m_database, safety, error))
            return fail(QStringLiteral("不能保留原数据库 %1").arg(QDir::toNativeSeparators(m_database)));
        m_safetyCopy = safety;
    }
    std::error_code error;
    if ((failStep && failStep(QStringLiteral("move into place"))) ||
        (std::filesystem::rename(nativePath(m_staged), nativePath(m_database), error), error)) {
        // ss.mdb was never touched; the second name goes again.
        if (hadDatabase)
            QFile::remove(safety);
        m_safetyCopy.clear();
        return fail(QStringLiteral("不能把恢复的文件放到 %1").arg(QDir::toNativeSeparators(m_database)));
    }
    m_staged.clear();
    syncFolder(folder);
    return true;
}
