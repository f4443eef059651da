// Backup and restore through the maintenance dialog: consistent verified backups, refused
// files that leave the database untouched, the safety copy, archives, and a failure after the
// disconnect that puts the old database back.
#include "app/LoginDialog.h"
#include "app/StartUp.h"
#include "common/ConnectedModule.h"
#include "common/DatabaseFiles.h"
#include "common/ModalDriver.h"
#include "common/OtherProgram.h"
#include "common/ScriptedFileDialogs.h"
#include "common/TestArchives.h"
#include "common/WindowSteps.h"
#include "data/sqlite/RecordingFunctions.h"
#include "maintenance/BackupAnimation.h"
#include "maintenance/BackupWork.h"
#include "maintenance/MaintenanceDialog.h"
#include "support/ArchiveMember.h"
#include "support/LongWork.h"
#include "support/SharedValues.h"

#include <QDir>
#include <QLineEdit>
#include <QProgressBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QtTest>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sqlite3.h>
#include <sys/stat.h>
#include <thread>

namespace {

// What the program's connections record their writes with, for the other connections below.
const std::atomic<bool> recording{true};

// A connection of its own to a database file, for a second program touching it meanwhile.
struct OtherConnection {
    sqlite3* db = nullptr;
    explicit OtherConnection(const QString& file)
    {
        sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_busy_timeout(db, 5000);
        registerRecordingFunctions(db, &recording);
    }
    ~OtherConnection() { sqlite3_close_v2(db); }
    bool exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
};

// The first column of the first row of a statement over a database file, as text.
QString valueIn(const QString& file, const char* sql)
{
    sqlite3* db = nullptr;
    QString value;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
            value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return value;
}

// The bytes with one byte of a table page's first cell pointer inverted: a page in the middle
// of the file, so that the damage is neither in the header nor in the schema.
QByteArray withFlippedPointer(QByteArray bytes)
{
    const int pageSize = (uchar(bytes[16]) << 8) | uchar(bytes[17]);
    const int pages = int(bytes.size() / pageSize);
    // From the end, where the rows written last lie, away from the schema's pages.
    for (int page = pages - 1; page >= pages / 2; --page) {
        const int cells = (uchar(bytes[page * pageSize + 3]) << 8) | uchar(bytes[page * pageSize + 4]);
        if (bytes[page * pageSize] == 0x0D && cells > 0) { // a table leaf holding rows
            bytes[page * pageSize + 8] = char(bytes[page * pageSize + 8] ^ 0xFF);
            return bytes;
        }
    }
    return {};
}

// A copy of a database put in write-ahead-log mode, with what `sql` changes left in the log
// beside it (the connection closes without writing the log into the file), as a folder copied
// while a program had the database open holds it. Without `sql` no log stays beside it.
void writeAheadLogCopy(const QString& from, const QString& to, const char* sql)
{
    QVERIFY(QFile::copy(from, to));
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(to).constData(), &db), SQLITE_OK);
    QVERIFY(registerRecordingFunctions(db, &recording));
    QCOMPARE(sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0", nullptr, nullptr, nullptr),
             SQLITE_OK);
    if (sql) {
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        QCOMPARE(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    }
    sqlite3_close(db);
    QCOMPARE(QFileInfo(to + "-wal").size() > 0, sql != nullptr);
}

// Safety copies of earlier restores, as they are named, and files that only look like them.
const QStringList kOlderSafetyCopies = {
    "ss-before-restore-20200101-000000.mdb", "ss-before-restore-20210101-000000.mdb",
    "ss-before-restore-20220101-000000-2.mdb", "ss-before-restore-20220101-000000.mdb"};
const QStringList kNotSafetyCopies = {"ss-before-restore-20200101-000000.mdb.bak", "ss-before-restore-notes.mdb",
                                      "other-before-restore-20200101-000000.mdb"};

QStringList leftovers(const QString& folder)
{
    return QDir(folder).entryList({"*.part", "restore-*", "*-journal", "*.jbk-wal"}, QDir::AllEntries | QDir::Hidden);
}

} // namespace

class BackupRestoreTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { initProgramResources(); }
    void init()
    {
        m_module = std::make_unique<ConnectedModule>();
        Shared().operatorName = QStringLiteral("系统管理员");
        m_backups = std::make_unique<QTemporaryDir>();
        QVERIFY(m_backups->isValid());
    }
    void cleanup()
    {
        BackupWork::failStep = {};
        BackupWork::busyDeadlineMs = 10000;
        restoreSpy.reset();
        m_form.reset();
        m_module.reset();
        m_backups.reset();
    }

    void backupNames_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::newRow("backup extension") << "a.jbk"
                                          << "a.jbk";
        QTest::newRow("another extension") << "a.bak"
                                           << "a.jbk";
        QTest::newRow("no extension") << "a"
                                      << "a.jbk";
        QTest::newRow("dots in the name") << "a.b.bak"
                                          << "a.b.jbk";
        QTest::newRow("chinese name") << QStringLiteral("备份 12月") << QStringLiteral("备份 12月.jbk");
    }
    void backupNames()
    {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        addBeds(300);
        QVERIFY(QFileInfo(folder().file("ss.mdb-wal")).size() > 0);
        backup(m_backups->filePath(typed));
        QCOMPARE(messages().texts(), QStringList{QStringLiteral("备份完毕！")});
        const QString file = m_backups->filePath(written);
        QCOMPARE(countRows(file, "baseinfo"), 301); // the operator and every bed
        QCOMPARE(QDir(m_backups->path()).entryList(QDir::Files | QDir::Hidden), QStringList{written});
        // A stand-alone file in rollback-journal mode: nothing else needs to travel with it.
        QCOMPARE(folder().readBytes("ss.mdb").isEmpty(), false);
        QFile copy(file);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        const QByteArray head = copy.read(20);
        QCOMPARE(int(head[18]), 1);
        QCOMPARE(int(head[19]), 1);
    }

    void theBackupPageShowsWhoAndWhen()
    {
        Shared().currentFunctionCode = FunctionCode::Backup;
        MaintenanceDialog form;
        form.show();
        QCOMPARE(childOf<QStackedWidget>(&form, "taskPages")->currentIndex(), 1);
        QCOMPARE(childOf<QLineEdit>(&form, "backupOperatorEdit")->text(), QStringLiteral("系统管理员"));
        QCOMPARE(childOf<QLineEdit>(&form, "backupTimeEdit")->text(), QDate::currentDate().toString("yyyy-MM-dd"));
        QCOMPARE(childOf<QLineEdit>(&form, "currentMonthEdit")->text(), QString());
        QVERIFY(!childOf<QLineEdit>(&form, "backupOperatorEdit")->isEnabled());
        // Cancelling the file question closes the dialog and writes nothing.
        ScriptedFileDialogs files;
        QVERIFY(clickButton(&form, "okButton"));
        QVERIFY(!form.isVisible());
        QCOMPARE(files.asked().size(), 1);
        QVERIFY(files.asked().first().filter.contains("*.jbk"));
        // Suggested beside the records, in the data folder.
        QCOMPARE(QFileInfo(files.asked().first().start).absolutePath() + '/', Shared().applicationFolder);
        // An existing file gets the dialog's own message below, not a second question before it.
        QCOMPARE(files.asked().first().replace, FileDialogService::ReplaceQuestion::DontAsk);
        QVERIFY(messages().shown().isEmpty());
        QVERIFY(QDir(m_backups->path()).isEmpty());
    }

    void anExistingBackupIsNeverOverwritten()
    {
        QFile existing(m_backups->filePath("a.jbk"));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("keep me");
        existing.close();
        backup(m_backups->filePath("a.bak"));
        QCOMPARE(messages().texts(), QStringList{QStringLiteral("该文件已经存在，请手工删除该文件，再进行备份？")});
        QCOMPARE(QDir(m_backups->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.jbk"});
        QVERIFY(existing.open(QIODevice::ReadOnly));
        QCOMPARE(existing.readAll(), QByteArray("keep me"));
    }

    void aFolderThatCannotTakeTheBackup_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing folder") << "missing/a.jbk" << QStringLiteral("不存在");
        QTest::newRow("a file in the folder's place") << "plain.txt/a.jbk" << QStringLiteral("不存在");
    }
    void aFolderThatCannotTakeTheBackup()
    {
        QFETCH(QString, path);
        QFETCH(QString, reason);
        QFile plain(m_backups->filePath("plain.txt"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        backup(m_backups->filePath(path));
        QCOMPARE(messages().shown().size(), 1);
        QVERIFY(messages().lastText().startsWith(
            QStringLiteral("备份数据失败,请查看数据库是否打开或被占用,本备份只支持本地备份！\n原因：")));
        QVERIFY2(messages().lastText().contains(reason), qPrintable(messages().lastText()));
        QCOMPARE(QDir(m_backups->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"plain.txt"});
    }

    void aBackupThatCannotBeWrittenLeavesNothing()
    {
        // The folder is there but refuses new files (as root, permissions would not refuse).
        QVERIFY(QFile::setPermissions(m_backups->path(), QFile::ReadOwner | QFile::ExeOwner));
        if (QFileInfo(m_backups->path()).isWritable() &&
            QFile(m_backups->filePath("probe")).open(QIODevice::WriteOnly)) {
            QFile::remove(m_backups->filePath("probe"));
            QFile::setPermissions(m_backups->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QSKIP("this user may write into any folder");
        }
        backup(m_backups->filePath("a.jbk"));
        QFile::setPermissions(m_backups->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(messages().lastText().contains(QStringLiteral("不能在文件夹")));
        QVERIFY(QDir(m_backups->path()).isEmpty());
    }

    void restoreFromABackup()
    {
        addBeds(50);
        backup(m_backups->filePath("a.jbk"));
        QCOMPARE(messages().texts(), QStringList{QStringLiteral("备份完毕！")});
        m_module->dm->connection.execute("DELETE FROM baseinfo WHERE flag = 4");
        messages().clear();
        // The restored file is as accessible as the one it replaces (a shared office folder).
        const auto shared = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                            QFileDevice::WriteGroup | QFileDevice::ReadOther;
        QVERIFY(QFile::setPermissions(folder().file("ss.mdb"), shared));
        const QFileDevice::Permissions sharedAsRead = QFileInfo(folder().file("ss.mdb")).permissions();

        QSignalSpy& ended = restore(m_backups->filePath("a.jbk"), MsgAnswer::Ok);
        QCOMPARE(ended.count(), 1);
        QVERIFY(!m_module->dm->connection.connected());
        QCOMPARE(countRows(folder().file("ss.mdb"), "baseinfo"), 51);
        QCOMPARE(QFileInfo(folder().file("ss.mdb")).permissions(), sharedAsRead);
        const QStringList safety = QDir(folder().path()).entryList({"ss-before-restore-*.mdb"});
        QCOMPARE(safety.size(), 1);
        QVERIFY(QRegularExpression("^ss-before-restore-\\d{8}-\\d{6}\\.mdb$").match(safety.first()).hasMatch());
        // The message names the kept file, so that the clerk knows where the old data went.
        QCOMPARE(
            messages().texts(),
            (QStringList{QStringLiteral("确定要恢复吗？"),
                         QStringLiteral("数据恢复完毕！\n原数据库已保存为 ") +
                             QDir::toNativeSeparators(QFileInfo(folder().file(safety.first())).absoluteFilePath())}));
        QCOMPARE(countRows(folder().file(safety.first()), "baseinfo"), 1); // the database as it was
        QVERIFY(leftovers(folder().path()).isEmpty());
        QVERIFY(QFile::exists(m_backups->filePath("a.jbk"))); // the backup stays
        // The program starts again on the restored data.
        QVERIFY(m_module->dm->connectDatabase(QString()));
        QCOMPARE(folder().scalar("select count(*) from baseinfo where flag = 4").toInt(), 50);
    }

    void theDatabaseInUseIsNotARestoreSource()
    {
        // Its bytes lack what the write-ahead log still holds: restoring them would lose it.
        addBeds(5);
        const QByteArray before = folder().readBytes("ss.mdb");
        QSignalSpy& ended = restore(folder().file("ss.mdb"), MsgAnswer::Ok);
        QCOMPARE(ended.count(), 0);
        QVERIFY2(messages().lastText().contains(QStringLiteral("所选文件就是正在使用的数据库")),
                 qPrintable(messages().lastText()));
        QVERIFY(m_module->dm->connection.connected());
        QCOMPARE(folder().readBytes("ss.mdb"), before);
        QVERIFY(QDir(folder().path()).entryList({"ss-before-restore-*"}).isEmpty());
        QVERIFY(leftovers(folder().path()).isEmpty());
    }

    void aRestoreWhileAnotherCopyHasTheFolderIsRefused()
    {
        // Another copy of the program would go on writing into the replaced file.
        addBeds(5);
        backup(m_backups->filePath("a.jbk"));
        messages().clear();
        const QByteArray before = folder().readBytes("ss.mdb");
        OtherProgram other(folder().path(), ".qitang-program.lock", QStringLiteral("王五"));
        QSignalSpy& ended = restore(m_backups->filePath("a.jbk"), MsgAnswer::Ok);
        QCOMPARE(ended.count(), 0);
        QCOMPARE(messages().shown().size(), 1);
        QVERIFY2(
            messages().lastText().startsWith(QStringLiteral("现在不能恢复：另一个栖棠居务程序正在使用数据文件夹 ")),
            qPrintable(messages().lastText()));
        QVERIFY(messages().lastText().contains(QStringLiteral("操作员 王五")));
        QVERIFY(m_module->dm->connection.connected());
        QCOMPARE(folder().readBytes("ss.mdb"), before);
        QVERIFY(QDir(folder().path()).entryList({"ss-before-restore-*"}).isEmpty());
    }

    void cancelAtTheQuestionChangesNothing()
    {
        addBeds(5);
        backup(m_backups->filePath("a.jbk"));
        messages().clear();
        const QByteArray before = folder().readBytes("ss.mdb");
        QSignalSpy& ended = restore(m_backups->filePath("a.jbk"), MsgAnswer::Cancel);
        QCOMPARE(messages().texts(), QStringList{QStringLiteral("确定要恢复吗？")});
        QCOMPARE(ended.count(), 0);
        QVERIFY(m_module->dm->connection.connected());
        QCOMPARE(folder().readBytes("ss.mdb"), before);
        QVERIFY(QDir(folder().path()).entryList({"ss-before-restore-*"}).isEmpty());
    }

    void filesThatAreNotThisProgramsDatabaseAreRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("text file") << "text" << QStringLiteral("不是本程序的数据库文件");
        QTest::newRow("empty file") << "empty" << QStringLiteral("不是本程序的数据库文件");
        QTest::newRow("truncated database") << "truncated" << QStringLiteral("不是完好的数据库文件");
        QTest::newRow("last page missing") << "last page" << QStringLiteral("不是完好的数据库文件");
        QTest::newRow("a flipped byte in a page") << "flipped" << QStringLiteral("数据库文件已损坏");
        QTest::newRow("another program's database") << "foreign" << QStringLiteral("没有表 baseinfo");
        QTest::newRow("table without its columns") << "columns" << QStringLiteral("表 client_into 没有列");
        QTest::newRow("old Jet database") << "jet" << QStringLiteral("旧版程序的数据库文件");
        QTest::newRow("archive without a database") << "zip-text" << QStringLiteral("不是本程序的数据库文件");
        QTest::newRow("archive with two files") << "zip-two" << QStringLiteral("分不出哪个是数据库");
        QTest::newRow("archive that is not one")
            << "not-zip" << QStringLiteral("不能解开压缩文件：不是能识别的压缩文件，或压缩文件已损坏（");
    }
    void filesThatAreNotThisProgramsDatabaseAreRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        addBeds(40);
        backup(m_backups->filePath("good.jbk"));
        QCOMPARE(messages().texts(), QStringList{QStringLiteral("备份完毕！")});
        messages().clear();
        QFile good(m_backups->filePath("good.jbk"));
        QVERIFY(good.open(QIODevice::ReadOnly));
        const QByteArray goodBytes = good.readAll();

        QString chosen = m_backups->filePath("bad.jbk");
        auto write = [](const QString& path, const QByteArray& bytes) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        };
        if (kind == "text") {
            write(chosen, "这不是数据库\r\n");
        } else if (kind == "empty") {
            write(chosen, {});
        } else if (kind == "truncated") {
            write(chosen, goodBytes.left(goodBytes.size() / 2));
        } else if (kind == "last page") {
            write(chosen, goodBytes.left(goodBytes.size() - 4096));
        } else if (kind == "flipped") {
            const QByteArray flipped = withFlippedPointer(goodBytes);
            QVERIFY(!flipped.isEmpty());
            write(chosen, flipped);
        } else if (kind == "foreign" || kind == "columns") {
            sqlite3* db = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(chosen).constData(), &db), SQLITE_OK);
            const char* sql =
                kind == "foreign"
                    ? "CREATE TABLE notes(id INTEGER, text TEXT)"
                    : "CREATE TABLE baseinfo(id, flag, code, name, expand1); CREATE TABLE client_into(id);"
                      "CREATE TABLE tf1(xm, fwcode, tfrq); CREATE TABLE maxvalue(tablename, id);"
                      "CREATE TABLE log(code, gn, oprdate)";
            QCOMPARE(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        } else if (kind == "jet") {
            QByteArray jet(4096, '\0');
            jet.replace(0, 19, QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20).left(19));
            write(chosen, jet);
        } else if (kind == "zip-text") {
            chosen = m_backups->filePath("bad.Jbk");
            QVERIFY(writeArchive(chosen, {{"ss.mdb", "not a database"}}));
        } else if (kind == "zip-two") {
            chosen = m_backups->filePath("bad.Jbk");
            QVERIFY(writeArchive(chosen, {{"a.mdb", goodBytes}, {"b.mdb", goodBytes}}));
        } else if (kind == "not-zip") {
            chosen = m_backups->filePath("bad.Jbk");
            write(chosen, "plain text, not an archive");
        }

        const QByteArray before = folder().readBytes("ss.mdb");
        QSignalSpy& ended = restore(chosen, MsgAnswer::Ok);
        QCOMPARE(ended.count(), 0);
        QCOMPARE(messages().shown().size(), 2);
        QVERIFY(messages().lastText().startsWith(QStringLiteral("不能恢复所选的文件，当前数据库没有任何改动。")));
        QVERIFY2(messages().lastText().contains(reason), qPrintable(messages().lastText()));
        QVERIFY(m_module->dm->connection.connected());
        QCOMPARE(folder().readBytes("ss.mdb"), before);
        QCOMPARE(folder().scalar("select count(*) from baseinfo where flag = 4").toInt(), 40);
        QVERIFY(QDir(folder().path()).entryList({"ss-before-restore-*"}).isEmpty());
        QVERIFY(leftovers(folder().path()).isEmpty());
    }

    void anArchiveIsExtractedAndRestored_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("member");     // the database
        QTest::addColumn<QStringList>("others"); // further members that are not
        // A member with a path that would leave the folder lands in the temporary folder all the same.
        const QString outside = "../../outside/ss.mdb";
        QTest::newRow("zip") << "zip" << outside << QStringList();
        QTest::newRow("7z") << "7z" << outside << QStringList();
        QTest::newRow("tar.gz") << "tar.gz" << outside << QStringList();
        QTest::newRow("several databases, one named after the archive")
            << "zip"
            << "backup/PACKED.mdb" << QStringList{"ss.mdb", "old.mdb", "readme.txt"};
    }
    void anArchiveIsExtractedAndRestored()
    {
        QFETCH(QString, format);
        QFETCH(QString, member);
        QFETCH(QStringList, others);
        addBeds(20);
        backup(m_backups->filePath("good.jbk"));
        m_module->dm->connection.execute("DELETE FROM baseinfo WHERE flag = 4");
        messages().clear();
        QFile good(m_backups->filePath("good.jbk"));
        QVERIFY(good.open(QIODevice::ReadOnly));
        QList<QPair<QString, QByteArray>> members;
        for (const QString& other : others)
            members.append({other, "not the database"});
        members.insert(members.size() / 2, {member, good.readAll()});
        QVERIFY(writeArchive(m_backups->filePath("packed.Jbk"), members, format));
        QSignalSpy& ended = restore(m_backups->filePath("packed.Jbk"), MsgAnswer::Ok);
        QVERIFY2(messages().lastText().startsWith(QStringLiteral("数据恢复完毕！\n")),
                 qPrintable(messages().lastText()));
        QCOMPARE(ended.count(), 1);
        QCOMPARE(countRows(folder().file("ss.mdb"), "baseinfo"), 21);
        QVERIFY(leftovers(folder().path()).isEmpty());
        QVERIFY(!QFile::exists(QDir(folder().path()).absoluteFilePath("../../outside/ss.mdb")));
        QCOMPARE(QDir(folder().path()).entryList({"ss-before-restore-*.mdb"}).size(), 1);
    }

    void anArchiveLargerThanTheDiskIsRefusedBeforeExtraction()
    {
        addBeds(20);
        backup(m_backups->filePath("good.jbk"));
        messages().clear();
        QFile good(m_backups->filePath("good.jbk"));
        QVERIFY(good.open(QIODevice::ReadOnly));
        QVERIFY(writeArchive(m_backups->filePath("packed.Jbk"), {{"packed.mdb", good.readAll()}}, "zip"));
        const QByteArray before = folder().readBytes("ss.mdb");
        // The disk has 64 MB and a little more: less than the reserve and the database.
        const auto putBack = qScopeGuard([saved = ArchiveMember::freeBytes] { ArchiveMember::freeBytes = saved; });
        ArchiveMember::freeBytes = [](const QString&) { return qint64(64 * 1024 * 1024 + 4096); };
        QSignalSpy& ended = restore(m_backups->filePath("packed.Jbk"), MsgAnswer::Ok);
        QCOMPARE(ended.count(), 0);
        QVERIFY2(messages().lastText().contains(QStringLiteral("磁盘上只剩 0 MB 可用，没有解开")),
                 qPrintable(messages().lastText()));
        QCOMPARE(folder().readBytes("ss.mdb"), before);
        QVERIFY(leftovers(folder().path()).isEmpty());
        QVERIFY(m_module->dm->connection.connected());
    }

    void aFileInWriteAheadLogModeIsRestoredWithItsLog_data()
    {
        QTest::addColumn<bool>("withLog");
        QTest::addColumn<QStringList>("beds");
        QTest::newRow("transactions in the log beside it") << true << QStringList{"B100", "B101", "W1"};
        QTest::newRow("no log beside it") << false << QStringList{"B100", "B101", "B102"};
    }
    void aFileInWriteAheadLogModeIsRestoredWithItsLog()
    {
        QFETCH(bool, withLog);
        QFETCH(QStringList, beds);
        addBeds(3);
        backup(m_backups->filePath("good.jbk"));
        m_module->dm->connection.execute("DELETE FROM baseinfo WHERE flag = 4");
        messages().clear();
        const QString chosen = m_backups->filePath("wal.jbk");
        writeAheadLogCopy(m_backups->filePath("good.jbk"), chosen,
                          withLog ? "DELETE FROM baseinfo WHERE code = 'B102';"
                                    "INSERT INTO baseinfo(id, flag, code) VALUES (900, 4, 'W1')"
                                  : nullptr);
        const QStringList sourceFiles = QDir(m_backups->path()).entryList(QDir::Files | QDir::Hidden);
        QFile source(chosen);
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QByteArray sourceBytes = source.readAll();
        QFile sourceLog(chosen + "-wal");
        const QByteArray logBytes = sourceLog.open(QIODevice::ReadOnly) ? sourceLog.readAll() : QByteArray();

        QSignalSpy& ended = restore(chosen, MsgAnswer::Ok);
        QVERIFY2(messages().lastText().startsWith(QStringLiteral("数据恢复完毕！\n")),
                 qPrintable(messages().lastText()));
        QCOMPARE(ended.count(), 1);
        // The restored file stands alone: no log of its own, none needed. The restore is in
        // its record of changes.
        QVERIFY(!QFile::exists(folder().file("ss.mdb-wal")));
        QCOMPARE(folder().rows("select kind, detail from changes where kind = 'RESTORE'"),
                 QStringList{QStringLiteral("RESTORE|从备份 %1 恢复").arg(QDir::toNativeSeparators(chosen))});
        QCOMPARE(folder().rows("select code from baseinfo where flag = 4 order by code"), beds);
        QVERIFY(leftovers(folder().path()).isEmpty());
        // The chosen file and its log are only read: nothing is written or left beside them.
        QCOMPARE(QDir(m_backups->path()).entryList(QDir::Files | QDir::Hidden), sourceFiles);
        QVERIFY(source.seek(0));
        QCOMPARE(source.readAll(), sourceBytes);
        if (withLog) {
            QVERIFY(sourceLog.seek(0));
            QCOMPARE(sourceLog.readAll(), logBytes);
        }
    }

    void aSourceChangedWhileCopiedIsRefused_data()
    {
        QTest::addColumn<bool>("withLog");
        QTest::newRow("a file still being written") << false;
        QTest::newRow("a transaction added to the log") << true;
    }
    void aSourceChangedWhileCopiedIsRefused()
    {
        QFETCH(bool, withLog);
        addBeds(3);
        backup(m_backups->filePath("good.jbk"));
        const QString chosen = m_backups->filePath("changing.jbk");
        if (withLog)
            writeAheadLogCopy(m_backups->filePath("good.jbk"), chosen,
                              "INSERT INTO baseinfo(id, flag, code) VALUES (900, 4, 'W1')");
        else
            QVERIFY(QFile::copy(m_backups->filePath("good.jbk"), chosen));
        // Another program writes to the file once the copy has begun.
        std::unique_ptr<OtherConnection> writer;
        bool changed = false;
        WorkControl control([&](int) {
            if (std::exchange(changed, true))
                return;
            if (withLog) {
                writer = std::make_unique<OtherConnection>(chosen);
                QVERIFY(writer->exec("INSERT INTO baseinfo(id, flag, code) VALUES (901, 4, 'W2')"));
            } else {
                QFile file(chosen);
                QVERIFY(file.open(QIODevice::Append));
                file.write(QByteArray(4096, '\0'));
            }
        });
        BackupWork worker(m_module->dm->connection, chosen, BackupWork::RestoreMode, 0);
        QVERIFY(!worker.run(control));
        QVERIFY(changed);
        QCOMPARE(worker.failure(), QStringLiteral("所选的文件在恢复时被改动了，请再试一次"));
    }

    void aBackupThatCannotTellTheDatabaseSizeFails_data()
    {
        QTest::addColumn<QByteArray>("pragma");
        QTest::newRow("page size") << QByteArray("page_size");
        QTest::newRow("page count") << QByteArray("page_count");
    }
    void aBackupThatCannotTellTheDatabaseSizeFails()
    {
        QFETCH(QByteArray, pragma);
        addBeds(10);
        // The backup's own connection is refused the one statement.
        const RefusedPragma refused(pragma);
        backup(m_backups->filePath("a.jbk"));
        QCOMPARE(messages().shown().size(), 1);
        QVERIFY2(messages().lastText().contains(QStringLiteral("原因：不能读取数据库的大小")),
                 qPrintable(messages().lastText()));
        QVERIFY(QDir(m_backups->path()).isEmpty());
    }

    void theDialogGoneDuringTheWorkIsLeftAlone_data()
    {
        QTest::addColumn<bool>("restoring");
        QTest::newRow("backup") << false;
        QTest::newRow("restore") << true;
    }
    void theDialogGoneDuringTheWorkIsLeftAlone()
    {
        QFETCH(bool, restoring);
        addBeds(3000);
        backup(m_backups->filePath("good.jbk"));
        messages().clear();
        const QByteArray before = folder().readBytes("ss.mdb");
        Shared().currentFunctionCode = restoring ? FunctionCode::Restore : FunctionCode::Backup;
        ScriptedFileDialogs files;
        files.answerNext(m_backups->filePath(restoring ? "good.jbk" : "new.jbk"));
        messages().answerNext(MsgAnswer::Ok);
        // The dialog lives in storage of the test's own, wiped once it is destroyed: any use of
        // it afterwards reads nothing but zeros and stops the program.
        alignas(MaintenanceDialog) std::byte storage[sizeof(MaintenanceDialog)];
        auto* form = new (storage) MaintenanceDialog;
        bool gone = false;
        const auto destroy = [&] {
            if (!std::exchange(gone, true)) {
                form->~MaintenanceDialog();
                std::memset(storage, 0, sizeof storage);
            }
        };
        const auto cleanUp = qScopeGuard(destroy);
        form->show();
        auto* progress = childOf<QProgressBar>(form, "workProgress");
        QTimer watch;
        watch.setInterval(1);
        connect(&watch, &QTimer::timeout, this, [&] {
            if (!gone && progress->isVisible()) // the work runs
                destroy();
        });
        watch.start();
        QVERIFY(clickButton(form, "okButton"));
        watch.stop();
        QVERIFY(gone);
        // Nothing was told to a window that is gone, and a restore put nothing in place.
        QCOMPARE(messages().texts().size(), restoring ? 1 : 0);
        QVERIFY(m_module->dm->connection.connected());
        QCOMPARE(folder().readBytes("ss.mdb"), before);
        QVERIFY(QDir(folder().path()).entryList({"ss-before-restore-*"}).isEmpty());
        QVERIFY(leftovers(folder().path()).isEmpty());
    }

    void onlyTheNewestSafetyCopiesAreKept()
    {
        addBeds(5);
        backup(m_backups->filePath("a.jbk"));
        messages().clear();
        for (const QString& name : kOlderSafetyCopies + kNotSafetyCopies)
            folder().writeBytes(name, "an earlier database");
        QSignalSpy& ended = restore(m_backups->filePath("a.jbk"), MsgAnswer::Ok);
        QCOMPARE(ended.count(), 1);
        QStringList made = QDir(folder().path()).entryList({"*-before-restore-*"});
        for (const QString& name : kOlderSafetyCopies + kNotSafetyCopies)
            made.removeOne(name);
        QCOMPARE(made.size(), 1);
        // The one just made and the two newest before it (of two made within one second, the
        // numbered one is the newer); files only named alike stay.
        QStringList kept = QDir(folder().path()).entryList({"*-before-restore-*"});
        QStringList expected = kNotSafetyCopies + kOlderSafetyCopies.mid(2) + made;
        expected.sort();
        kept.sort();
        QCOMPARE(kept, expected);
        QCOMPARE(countRows(folder().file(made.first()), "baseinfo"), 6); // the database before the restore
    }

    void aFailureAfterTheDisconnectPutsTheOldDatabaseBack_data()
    {
        QTest::addColumn<QString>("step");
        QTest::newRow("keeping the safety copy") << "safety copy";
        QTest::newRow("moving the copy into place") << "move into place";
    }
    void aFailureAfterTheDisconnectPutsTheOldDatabaseBack()
    {
        QFETCH(QString, step);
        addBeds(10);
        backup(m_backups->filePath("a.jbk"));
        m_module->dm->connection.execute("DELETE FROM baseinfo WHERE id > 5");
        m_module->dm->connection.execute("INSERT INTO baseinfo(id, flag, code) VALUES (1000, 4, 'after')");
        messages().clear();
        for (const QString& name : kOlderSafetyCopies)
            folder().writeBytes(name, "an earlier database");
        BackupWork::failStep = [step](const QString& asked) { return asked == step; };
        QSignalSpy& ended = restore(m_backups->filePath("a.jbk"), MsgAnswer::Ok);
        QCOMPARE(ended.count(), 0);
        QVERIFY2(messages().lastText().startsWith(QStringLiteral("数据恢复失败，原数据库已经放回并重新连接。")),
                 qPrintable(messages().lastText()));
        QVERIFY(m_module->dm->connection.connected());
        QVERIFY(m_module->dm->operators.active()); // the shared objects are open again
        QCOMPARE(folder().rows("select code from baseinfo where flag = 4"), QStringList{"after"});
        // Earlier safety copies go only once a restore has succeeded.
        QCOMPARE(QDir(folder().path()).entryList({"ss-before-restore-*"}), kOlderSafetyCopies);
        QVERIFY(leftovers(folder().path()).isEmpty());
    }

    void aBackupWhileAnotherConnectionWritesIsConsistent()
    {
        // Every transaction of the writer stamps all beds and adds a log row; it checkpoints
        // after each commit, so a copy of a file that changed under it would mix two stamps.
        addBeds(3000);
        const QString database = folder().file("ss.mdb");
        std::atomic<bool> stop{false};
        std::atomic<int> commits{0};
        std::thread writer([&] {
            OtherConnection other(database);
            other.exec("PRAGMA wal_autocheckpoint=1");
            for (int n = 1; !stop.load(); ++n) {
                const QByteArray sql = "BEGIN IMMEDIATE; UPDATE baseinfo SET expand1 = '" + QByteArray::number(n) +
                                       "' WHERE flag = 4; INSERT INTO log(code, gn) VALUES ('writer', '" +
                                       QByteArray::number(n) + "'); COMMIT";
                if (other.exec(sql.constData()))
                    commits.fetch_add(1);
                else
                    other.exec("ROLLBACK");
            }
        });
        const auto stopWriter = qScopeGuard([&] {
            stop.store(true);
            writer.join();
        });
        int commitsMeanwhile = 0;
        for (int round = 0; round < 6; ++round) {
            const QString file = m_backups->filePath(QStringLiteral("during-%1.jbk").arg(round));
            const int before = commits.load();
            BackupWork worker(m_module->dm->connection, file, BackupWork::BackupMode, 1);
            WorkControl control([](int) {});
            QVERIFY2(worker.run(control), qPrintable(worker.failure()));
            commitsMeanwhile += commits.load() - before;
            QCOMPARE(valueIn(file, "PRAGMA integrity_check"), QStringLiteral("ok"));
            QCOMPARE(valueIn(file, "SELECT count(DISTINCT ifnull(expand1, '')) FROM baseinfo WHERE flag = 4"), "1");
            QCOMPARE(valueIn(file, "SELECT ifnull(max(CAST(gn AS INTEGER)), '') FROM log WHERE code = 'writer'"),
                     valueIn(file, "SELECT ifnull(max(expand1), '') FROM baseinfo WHERE flag = 4"));
        }
        QVERIFY(commitsMeanwhile > 0); // the writer went on while backups ran
    }

    void theDatabaseFileIsCopiedWhileTheProgramIsConnected()
    {
        // The program's own connection, with its shared objects open and changes in the log,
        // leaves the log to be emptied: the file is copied, and holds those changes.
        addBeds(30);
        QVERIFY(m_module->dm->operators.active());
        QVERIFY(QFileInfo(folder().file("ss.mdb-wal")).size() > 0);
        BackupWork worker(m_module->dm->connection, m_backups->filePath("a.jbk"), BackupWork::BackupMode, 1);
        WorkControl control([](int) {});
        QVERIFY2(worker.run(control), qPrintable(worker.failure()));
        QVERIFY(worker.copiedFile());
        QCOMPARE(countRows(m_backups->filePath("a.jbk"), "baseinfo"), 31);
    }

    void aReaderThatKeepsTheLogInUseLeavesThePageCopy()
    {
        BackupWork::busyDeadlineMs = 300;
        OtherConnection reader(folder().file("ss.mdb"));
        addBeds(10);
        QVERIFY(reader.exec("BEGIN; SELECT count(*) FROM baseinfo"));
        addBeds(20); // after the reader began: the log cannot be emptied while it reads, and the
                     // backup holds these too
        BackupWork worker(m_module->dm->connection, m_backups->filePath("a.jbk"), BackupWork::BackupMode, 1);
        WorkControl control([](int) {});
        QVERIFY2(worker.run(control), qPrintable(worker.failure()));
        QVERIFY(!worker.copiedFile());
        QCOMPARE(countRows(m_backups->filePath("a.jbk"), "baseinfo"), 31);
        QCOMPARE(valueIn(m_backups->filePath("a.jbk"), "PRAGMA journal_mode"), QStringLiteral("delete"));
        reader.exec("COMMIT");
    }

    void aLockedDatabaseEndsInAMessage()
    {
        BackupWork::busyDeadlineMs = 300;
        for (Dataset* dataset : m_module->dm->sharedDatasets())
            dataset->close();
        m_module->dm->connection.disconnect();
        OtherConnection locker(folder().file("ss.mdb"));
        QVERIFY2(locker.exec("PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; "
                             "INSERT INTO log(code, gn) VALUES ('locker', 'x')"),
                 sqlite3_errmsg(locker.db));
        BackupWork worker(m_module->dm->connection, m_backups->filePath("a.jbk"), BackupWork::BackupMode, 1);
        WorkControl control([](int) {});
        QElapsedTimer waited;
        waited.start();
        QVERIFY(!worker.run(control));
        QVERIFY(waited.elapsed() < 5000);
        QVERIFY2(worker.failure().contains(QStringLiteral("数据库正被其他程序占用")), qPrintable(worker.failure()));
        QVERIFY(QDir(m_backups->path()).isEmpty());
        locker.exec("ROLLBACK");
    }

    void leftoversOfAnInterruptedRunAreSweptAtTheNext()
    {
        addBeds(5);
        const QDateTime old = QDateTime::currentDateTime().addSecs(-3600);
        auto leave = [&old](const QString& path, bool stale) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("half a copy");
            file.flush();
            if (stale)
                QVERIFY(file.setFileTime(old, QFileDevice::FileModificationTime));
        };
        leave(m_backups->filePath("old.jbk-Ab12Cd.part"), true);
        leave(m_backups->filePath("running.jbk-Ef34Gh.part"), false); // another backup writing now
        leave(m_backups->filePath("notes.part"), true);               // not ours
        leave(folder().file("ss-restore-Ij56Kl.part"), true);
        QVERIFY(QDir(folder().path()).mkdir("ss-restore-Mn78Op.part")); // an archive's extraction
        leave(folder().file("ss-restore-Mn78Op.part/member.mdb"), true);
        const timespec times[2] = {{old.toSecsSinceEpoch(), 0}, {old.toSecsSinceEpoch(), 0}};
        QCOMPARE(
            ::utimensat(AT_FDCWD, QFile::encodeName(folder().file("ss-restore-Mn78Op.part")).constData(), times, 0), 0);
        backup(m_backups->filePath("a.jbk"));
        QCOMPARE(messages().lastText(), QStringLiteral("备份完毕！"));
        QCOMPARE(QDir(m_backups->path()).entryList(QDir::Files),
                 (QStringList{"a.jbk", "notes.part", "running.jbk-Ef34Gh.part"}));
        messages().clear();
        QSignalSpy& ended = restore(m_backups->filePath("a.jbk"), MsgAnswer::Ok);
        QCOMPARE(ended.count(), 1);
        QCOMPARE(QDir(folder().path()).entryList({"ss-restore-*"}, QDir::AllEntries | QDir::Hidden), QStringList());
    }

    void backupThroughTheToolbar()
    {
        ScriptedFileDialogs files;
        files.answerNext(m_backups->filePath("toolbar"));
        onModal<LoginDialog>([](LoginDialog* form) { QVERIFY(clickButton(form, "loginButton")); });
        ProgramShell shell;
        shell.mainWindow().resize(1280, 800);
        shell.mainWindow().show();
        QTRY_VERIFY(shell.mainWindow().currentChild());
        for (const char* name : {"passwordAction", "backupAction", "restoreAction"})
            QVERIFY(shell.mainWindow().action(name)->isEnabled());
        bool onBackupPage = false;
        onModal<MaintenanceDialog>([&onBackupPage](MaintenanceDialog* form) {
            onBackupPage = childOf<QStackedWidget>(form, "taskPages")->currentIndex() == 1 &&
                           form->windowTitle() == QStringLiteral("数据备份");
            QVERIFY(clickButton(form, "okButton"));
        });
        QVERIFY(triggerAction(shell.mainWindow().action("backupAction")));
        QTRY_VERIFY(onBackupPage);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QCOMPARE(messages().lastText(), QStringLiteral("备份完毕！"));
        QCOMPARE(countRows(m_backups->filePath("toolbar.jbk"), "baseinfo"), 1);
        QCOMPARE(Shared().currentFunctionCode, FunctionCode::HomePage);
    }

    void aBackupInProgressShowsTheAnimationAndHowFarItIs()
    {
        // About 100 MB: the backup lasts several frames of the picture.
        addBeds(30000, 1000);
        Shared().currentFunctionCode = FunctionCode::Backup;
        ScriptedFileDialogs files;
        files.answerNext(m_backups->filePath("big.jbk"));
        MaintenanceDialog form;
        form.setWindowTitle(QStringLiteral("数据备份"));
        form.show();
        saveScreenshot(&form, "maintenance-backup");
        auto* progress = childOf<QProgressBar>(&form, "workProgress");
        auto* animation = childOf<BackupAnimation>(&form, "backupAnimation");
        QList<int> seen;
        QList<int> frames;
        QTimer watch;
        watch.setInterval(5);
        connect(&watch, &QTimer::timeout, this, [&] {
            if (!progress->isVisible())
                return;
            if (seen.isEmpty() || seen.last() != progress->value())
                seen << progress->value();
            frames << animation->frame();
            if (seen.size() == 3 && animation->playing())
                saveScreenshot(&form, "maintenance-backup-running");
        });
        watch.start();
        QVERIFY(clickButton(&form, "okButton"));
        watch.stop();
        QCOMPARE(messages().texts(), QStringList{QStringLiteral("备份完毕！")});
        QVERIFY(!animation->isVisible() && !animation->playing());
        // Progress rose while the window kept handling events, and the picture moved.
        QVERIFY2(seen.size() >= 3, qPrintable(QString::number(seen.size())));
        QVERIFY(std::is_sorted(seen.begin(), seen.end()));
        QVERIFY(QSet<int>(frames.begin(), frames.end()).size() > 1);
        QCOMPARE(countRows(m_backups->filePath("big.jbk"), "baseinfo"), 30001);
    }

    void screenshotsOfThePages()
    {
        const QList<std::tuple<FunctionCode, QString, QString>> pages = {
            {FunctionCode::Password, QStringLiteral("更改密码"), "maintenance-password"},
            {FunctionCode::Restore, QStringLiteral("数据恢复"), "maintenance-restore"}};
        for (const auto& [code, caption, name] : pages) {
            Shared().currentFunctionCode = code;
            MaintenanceDialog form;
            form.setWindowTitle(caption);
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            QVERIFY(!saveScreenshot(&form, name).isEmpty());
        }
    }

private:
    TestFolder& folder() { return m_module->folder; }
    ScriptedMessages& messages() { return m_module->messages; }

    // Beds with a long note each: `noteLength` characters make a bed about three times as many bytes.
    void addBeds(int count, int noteLength = 200)
    {
        m_module->dm->connection.begin();
        for (int i = 0; i < count; ++i)
            m_module->dm->connection.execute(
                QStringLiteral("INSERT INTO baseinfo(id, flag, code, expand30) VALUES (%1, 4, 'B%1', '%2')")
                    .arg(100 + i)
                    .arg(QString(noteLength, QChar(u'床'))));
        m_module->dm->connection.commit();
    }

    void backup(const QString& chosen)
    {
        Shared().currentFunctionCode = FunctionCode::Backup;
        ScriptedFileDialogs files;
        files.answerNext(chosen);
        MaintenanceDialog form;
        form.show();
        QVERIFY(clickButton(&form, "okButton"));
        QVERIFY(!form.isVisible());
    }

    // Runs a restore of the file with the answer to the question; the spy counts the ends of
    // the program it asked for.
    std::unique_ptr<QSignalSpy> restoreSpy;
    QSignalSpy& restore(const QString& chosen, MsgAnswer answer)
    {
        Shared().currentFunctionCode = FunctionCode::Restore;
        ScriptedFileDialogs files;
        files.answerNext(chosen);
        messages().answerNext(answer);
        m_form = std::make_unique<MaintenanceDialog>();
        restoreSpy = std::make_unique<QSignalSpy>(m_form.get(), &MaintenanceDialog::programEndRequested);
        m_form->show();
        [&] { QVERIFY(clickButton(m_form.get(), "okButton")); }();
        return *restoreSpy;
    }

    std::unique_ptr<ConnectedModule> m_module;
    std::unique_ptr<MaintenanceDialog> m_form;
    std::unique_ptr<QTemporaryDir> m_backups;
};

QTEST_MAIN(BackupRestoreTest)
#include "tst_backuprestore.moc"
