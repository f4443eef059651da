// Automatic backups: written and verified at closing and at a login when due, the newest kept,
// failures reported at the next login until a success, the status bar's age of the newest
// backup, and the restore's list of automatic backups.
#include "app/LoginDialog.h"
#include "app/StartUp.h"
#include "common/ConnectedModule.h"
#include "common/DatabaseFiles.h"
#include "common/ModalDriver.h"
#include "common/ScriptedFileDialogs.h"
#include "common/WindowSteps.h"
#include "maintenance/AutoBackup.h"
#include "maintenance/AutoBackupDialog.h"
#include "maintenance/BackupAgeLabel.h"
#include "maintenance/BackupOwner.h"
#include "maintenance/BackupRecord.h"
#include "maintenance/MaintenanceDialog.h"
#include "premises/BedRegisterWindow.h"
#include "support/LongWork.h"
#include "support/SharedValues.h"

#include <QDir>
#include <QLockFile>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QtTest>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kStamp = QStringLiteral("yyyyMMdd-HHmmss");

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// The status bar's panel once its look at the backups (off the interface thread) has ended.
BackupAgeLabel* settled(BackupAgeLabel* label)
{
    if (!QTest::qWaitFor([label] { return !label->looking(); }, 5000))
        qWarning("the backup age panel is still looking after five seconds");
    return label;
}

} // namespace

class AutoBackupTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { initProgramResources(); }
    void init()
    {
        m_module = std::make_unique<ConnectedModule>();
        Shared().operatorName = QStringLiteral("系统管理员");
    }
    void cleanup()
    {
        AutoBackup::Writer::lockWaitMs = 60000;
        m_shell.reset();
        m_module.reset();
    }

    void backupsRotateAndLeaveOtherFilesAlone()
    {
        Shared().backupsKeptSetting = QStringLiteral("3");
        const QStringList old = {"ss-20240101-080000.jbk", "ss-20240102-080000.jbk", "ss-20240103-080000.jbk",
                                 "ss-20240104-080000.jbk"};
        for (const QString& name : old)
            placeBackup(name);
        // Databases named almost like a backup, and a file named like one that is no database:
        // never removed, never counted.
        const QStringList others = {"ss-20200101-000000.jbk.bak", "ss-20200101-000000.Jbk", "ss-2020-01-01.jbk",
                                    "ss-before-restore-20200101-000000.mdb", "ss-20991231-235959.jbk"};
        for (const QString& name : others.mid(0, 4))
            QVERIFY(QFile::copy(backupFolder() + old.first(), backupFolder() + name));
        writeFile(backupFolder() + others.last(), "not a backup");
        addBeds(7);

        const AutoBackup::Outcome outcome = runAutomaticBackup();
        QVERIFY2(outcome.written, qPrintable(outcome.failure));
        const QString made = QFileInfo(outcome.file).fileName();
        QVERIFY(AutoBackup::madeAt(made).has_value());
        QVERIFY(qAbs(AutoBackup::madeAt(made)->secsTo(QDateTime::currentDateTime())) < 60);
        QCOMPARE(countRows(outcome.file, "baseinfo"), 8); // the operator and every bed
        QStringList expected = others + QStringList{made, "ss-20240103-080000.jbk", "ss-20240104-080000.jbk"};
        expected.sort();
        QStringList present = filesIn(backupFolder());
        present.removeAll(".ss-autobackup.lock");
        present.removeIf([](const QString& name) { return name.endsWith(".owner"); }); // whose they are
        QCOMPARE(present, expected);
        QVERIFY(!AutoBackup::lastFailure(folder().path()).has_value());
    }

    void aFailedBackupKeepsTheOlderOnesAndIsReportedAtTheNextLogin_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("verification fails") << "check" << QStringLiteral("数据库检查未通过");
        QTest::newRow("folder is a file") << "file" << QStringLiteral("不能建立备份文件夹");
        QTest::newRow("read-only folder") << "read-only" << QStringLiteral("不能在");
        QTest::newRow("another program backs up") << "locked" << QStringLiteral("另一个程序正在");
    }
    void aFailedBackupKeepsTheOlderOnesAndIsReportedAtTheNextLogin()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        Shared().backupsKeptSetting = QStringLiteral("2");
        const QStringList old = {"ss-20240101-080000.jbk", "ss-20240102-080000.jbk", "ss-20240103-080000.jbk"};
        for (const QString& name : old)
            placeBackup(name);
        addBeds(3);
        AutoBackup::Outcome outcome;
        if (kind == "check") {
            RefusedPragma refused("quick_check");
            outcome = runAutomaticBackup();
        } else if (kind == "file") {
            writeFile(folder().file("plain"), "a file");
            Shared().backupFolderSetting = folder().file("plain") + "/inner";
            outcome = runAutomaticBackup();
            Shared().backupFolderSetting.clear();
        } else if (kind == "read-only") {
            QVERIFY(QFile::setPermissions(backupFolder(), QFile::ReadOwner | QFile::ExeOwner));
            const bool refuses = !QFile(backupFolder() + "probe").open(QIODevice::WriteOnly);
            if (refuses)
                outcome = runAutomaticBackup();
            QFile::remove(backupFolder() + "probe");
            QFile::setPermissions(backupFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            if (!refuses)
                QSKIP("this user may write into any folder");
        } else {
            QLockFile other(backupFolder() + ".ss-autobackup.lock");
            QVERIFY(other.tryLock(0));
            AutoBackup::Writer::lockWaitMs = 300;
            outcome = runAutomaticBackup();
        }
        QVERIFY(!outcome.written);
        QVERIFY2(outcome.failure.contains(reason), qPrintable(outcome.failure));
        // Nothing new, nothing removed, nothing half-written.
        QStringList present = filesIn(backupFolder());
        present.removeAll(".ss-autobackup.lock");
        present.removeIf([](const QString& name) { return name.endsWith(".owner"); }); // whose they are
        QCOMPARE(present, old);
        const std::optional<AutoBackup::Failure> failure = AutoBackup::lastFailure(folder().path());
        QVERIFY(failure.has_value());
        QVERIFY(failure->reason.contains(reason));
        QVERIFY(qAbs(failure->when.secsTo(QDateTime::currentDateTime())) < 60);

        // The next login tells of it; the newest backup being old, a new one is made there, and
        // its success clears the failure and thins the folder out.
        login();
        QCOMPARE(messages().shown().size(), 1);
        QVERIFY2(messages().lastText().startsWith(QStringLiteral("上次自动备份没有成功（") +
                                                  failure->when.toString("yyyy-MM-dd HH:mm:ss")),
                 qPrintable(messages().lastText()));
        QVERIFY(messages().lastText().contains(reason));
        QVERIFY(!AutoBackup::lastFailure(folder().path()).has_value());
        const QList<AutoBackup::Backup> kept = AutoBackup::list(backupFolder());
        QCOMPARE(kept.size(), 2);
        QCOMPARE(QFileInfo(kept[1].path).fileName(), old.last());
        QCOMPARE(countRows(kept[0].path, "baseinfo"), 4);
        QCOMPARE(ageLabel()->text(), QStringLiteral("最近备份：今天 ") + kept[0].made.toString("HH:mm"));

        // Reported once: a later login has nothing to say.
        m_shell.reset();
        messages().clear();
        login();
        QVERIFY(messages().shown().isEmpty());
    }

    void aClockSetBackKeepsTheNewBackup_data()
    {
        QTest::addColumn<int>("kept");
        QTest::newRow("thirty kept") << 30;
        QTest::newRow("one kept") << 1;
    }
    void aClockSetBackKeepsTheNewBackup()
    {
        // Thirty backups made while the clock ran a year ahead; the clock is right again.
        QFETCH(int, kept);
        Shared().backupsKeptSetting = QString::number(kept);
        const QDateTime ahead = QDateTime::currentDateTime().addYears(1);
        QStringList future;
        for (int i = 0; i < 30; ++i)
            future << AutoBackup::fileName(ahead.addDays(i));
        placeBackup(future.first());
        for (const QString& name : future.mid(1))
            QVERIFY(QFile::copy(backupFolder() + future.first(), backupFolder() + name));
        const QString lastFuture = ahead.addDays(29).toString("yyyy-MM-dd");

        // Dated in the future, they make no backup look fresh: the login backs up.
        addBeds(2);
        login();
        const QList<AutoBackup::Backup> backups = AutoBackup::list(backupFolder(), folder().path());
        QCOMPARE(backups.size(), kept);
        QVERIFY(!backups.first().future);
        QCOMPARE(countRows(backups.first().path, "baseinfo"), 3);
        // Kept beyond the newest, they stay and the status bar says that the clock needs
        // looking at; one kept, they go as older than the new one.
        const QString today = QStringLiteral("最近备份：今天 ") + backups.first().made.toString("HH:mm");
        QCOMPARE(ageLabel()->text(),
                 kept > 1 ? today + QStringLiteral("；有备份的日期在将来（%1），请检查电脑时钟").arg(lastFuture)
                          : today);
        QVERIFY(!ageLabel()->overdue());

        // Each later backup keeps its place too, and so does the one before it while there is room.
        const QString firstNew = backups.first().path;
        const AutoBackup::Outcome next = runAutomaticBackup();
        QVERIFY2(next.written, qPrintable(next.failure));
        const QList<AutoBackup::Backup> after = AutoBackup::list(backupFolder(), folder().path());
        QCOMPARE(after.size(), kept);
        QCOMPARE(QFileInfo(after.first().path), QFileInfo(next.file));
        QCOMPARE(QFileInfo::exists(firstNew), kept > 1);

        // With only the future ones left, the age is unknown and overdue.
        QFile::remove(next.file);
        QFile::remove(firstNew);
        if (kept > 1) {
            ageLabel()->refresh();
            QCOMPARE(ageLabel()->text(),
                     QStringLiteral("尚无备份；有备份的日期在将来（%1），请检查电脑时钟").arg(lastFuture));
            QVERIFY(ageLabel()->overdue());
        }
    }

    void aLockLeftByAnotherComputerIsTakenOverWhenOld_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<int>("minutesOld");
        QTest::addColumn<bool>("takenOver");
        const QByteArray otherHost = "4242\nqitang\nother-office-pc\n";
        QTest::newRow("another computer's, left for ten minutes") << otherHost << 10 << true;
        QTest::newRow("another computer's, just renewed") << otherHost << 0 << false;
        QTest::newRow("unreadable, left for ten minutes") << QByteArray("\x01garbled") << 10 << true;
    }
    void aLockLeftByAnotherComputerIsTakenOverWhenOld()
    {
        // After a power cut on the other computer its lock stays in the shared folder.
        QFETCH(QByteArray, contents);
        QFETCH(int, minutesOld);
        QFETCH(bool, takenOver);
        AutoBackup::Writer::lockWaitMs = 500;
        const QString lockPath = backupFolder() + ".ss-autobackup.lock";
        writeFile(lockPath, contents);
        QFile lockFile(lockPath);
        QVERIFY(lockFile.open(QIODevice::ReadOnly));
        QVERIFY(lockFile.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-60 * minutesOld),
                                     QFileDevice::FileModificationTime));
        lockFile.close();

        const AutoBackup::Outcome outcome = runAutomaticBackup();
        QCOMPARE(outcome.written, takenOver);
        if (!takenOver) {
            QVERIFY2(outcome.failure.contains(QStringLiteral("另一个程序正在")), qPrintable(outcome.failure));
            QFile kept(lockPath);
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), contents);
        }
    }

    void aLoginBacksUpOnlyWhenTheNewestIsADayOld_data()
    {
        QTest::addColumn<int>("hoursOld");
        QTest::addColumn<bool>("backsUp");
        QTest::newRow("none yet") << -1 << true;
        QTest::newRow("an hour old") << 1 << false;
        QTest::newRow("two days old") << 48 << true;
    }
    void aLoginBacksUpOnlyWhenTheNewestIsADayOld()
    {
        QFETCH(int, hoursOld);
        QFETCH(bool, backsUp);
        if (hoursOld >= 0)
            placeBackup(AutoBackup::fileName(QDateTime::currentDateTime().addSecs(-3600 * hoursOld)));
        login();
        QCOMPARE(AutoBackup::list(backupFolder()).size(), (hoursOld >= 0 ? 1 : 0) + (backsUp ? 1 : 0));
        QVERIFY(messages().shown().isEmpty());
    }

    void closingTheProgramWritesABackup_data()
    {
        QTest::addColumn<bool>("windowOpen");
        QTest::newRow("from the main window") << false;
        QTest::newRow("with a function window open") << true;
    }
    void closingTheProgramWritesABackup()
    {
        QFETCH(bool, windowOpen);
        placeBackup(AutoBackup::fileName(QDateTime::currentDateTime().addSecs(-3600)));
        login();
        QCOMPARE(AutoBackup::list(backupFolder()).size(), 1);
        addBeds(4);
        if (windowOpen) {
            // The register's unsaved entry is not in the database, nor in the backup; the close
            // waits for the backup, then the window goes.
            bool closed = false;
            onModal<BedRegisterWindow>([&](BedRegisterWindow* beds) {
                m_shell->mainWindow().close();
                closed = !m_shell->mainWindow().isVisible();
                beds->reject();
                beds->close();
            });
            QVERIFY(triggerAction(m_shell->mainWindow().action("bedsAction")));
            QTRY_VERIFY(closed);
        } else {
            QVERIFY(triggerAction(m_shell->mainWindow().action("exitAction")));
            QTRY_VERIFY(!m_shell->mainWindow().isVisible());
        }
        const QList<AutoBackup::Backup> backups = AutoBackup::list(backupFolder());
        QCOMPARE(backups.size(), 2);
        QCOMPARE(countRows(backups.first().path, "baseinfo"), 5);
        QVERIFY(messages().shown().isEmpty());
        QVERIFY(!AutoBackup::lastFailure(folder().path()).has_value());
        QVERIFY(m_module->dm->connection.connected());
    }

    void theBackupAtClosingCanBeSkipped()
    {
        // Another program holds the backup folder (on a share, say); the operator who closes
        // the program does not wait for it.
        login();
        const int before = AutoBackup::list(backupFolder()).size();
        QLockFile other(backupFolder() + ".ss-autobackup.lock");
        QVERIFY(other.tryLock(0));
        onModal<AutoBackupDialog>([](AutoBackupDialog* window) {
            saveScreenshot(window, "auto-backup-waiting");
            QVERIFY(clickButton(window, "skipButton"));
        });
        QVERIFY(triggerAction(m_shell->mainWindow().action("exitAction")));
        QTRY_VERIFY(!m_shell->mainWindow().isVisible());
        QCOMPARE(AutoBackup::list(backupFolder()).size(), before);
        QVERIFY(AutoBackup::lastSkipped(folder().path()).has_value());
        QVERIFY(!AutoBackup::lastFailure(folder().path()).has_value());
        QVERIFY(messages().shown().isEmpty());
        other.unlock();

        // The next login tells of it once.
        m_shell.reset();
        login();
        QCOMPARE(messages().shown().size(), 1);
        QVERIFY2(messages().lastText().startsWith(QStringLiteral("上次的自动备份（")),
                 qPrintable(messages().lastText()));
        QVERIFY(!AutoBackup::lastSkipped(folder().path()).has_value());
    }

    void aBackupFolderThatHangsDoesNotHoldTheClose()
    {
        // The backup folder's lock file is a pipe that nobody writes: reading it hangs inside
        // the system as a share that stopped answering does. The skipped backup is left to it.
        login();
        QDir().mkpath(backupFolder());
        const QByteArray lockFile = QFile::encodeName(backupFolder() + ".ss-autobackup.lock");
        QCOMPARE(::mkfifo(lockFile.constData(), 0600), 0);
        const int grace = AutoBackupDialog::stuckGraceMs;
        AutoBackupDialog::stuckGraceMs = 500;
        onModal<AutoBackupDialog>([](AutoBackupDialog* window) {
            QTest::qWait(300); // the work is in the pipe by now
            QVERIFY(clickButton(window, "skipButton"));
        });
        QVERIFY(triggerAction(m_shell->mainWindow().action("exitAction")));
        QTRY_VERIFY(!m_shell->mainWindow().isVisible());
        AutoBackupDialog::stuckGraceMs = grace;
        QCOMPARE(LongWork::abandoned(), 1);
        QVERIFY(AutoBackup::lastSkipped(folder().path()).has_value());
        QVERIFY(!AutoBackup::lastFailure(folder().path()).has_value());

        // The share answers again: the work left behind ends by itself.
        const int writer = ::open(lockFile.constData(), O_RDWR | O_NONBLOCK);
        QVERIFY(writer >= 0);
        QVERIFY(QFile::remove(QFile::decodeName(lockFile)));
        ::close(writer);
        QTRY_COMPARE_WITH_TIMEOUT(LongWork::abandoned(), 0, 10000);
    }

    void twoDataFoldersKeepApartInOneBackupFolder()
    {
        // East's office backs up into the same shared folder; its backups are newer than ours.
        QTemporaryDir shared;
        Shared().backupFolderSetting = shared.path();
        Shared().backupsKeptSetting = QStringLiteral("2");
        Shared().officeName = QStringLiteral("西区宿舍办公室");
        const QString east = QStringLiteral("0123456789ab");
        const QDateTime now = QDateTime::currentDateTime();
        QStringList eastBackups;
        for (int hours = 1; hours <= 3; ++hours)
            eastBackups << AutoBackup::fileName(now.addSecs(-60 * hours), east);
        for (const QString& name : eastBackups)
            placeBackup(name);
        QVERIFY(AutoBackup::describeOwner(shared.path(), east, QStringLiteral("东区宿舍办公室"), "/srv/east"));

        // Theirs make ours no fresher: the status bar has none of ours yet, and a login makes one.
        {
            MainWindow frame;
            frame.show();
            QCOMPARE(settled(childOf<BackupAgeLabel>(&frame, "backupAgeLabel"))->text(), QStringLiteral("尚无备份"));
        }
        addBeds(3);
        login();
        for (int i = 0; i < 2; ++i)
            QVERIFY(runAutomaticBackup().written);

        // Ours rotate among themselves; theirs all stay.
        const QList<AutoBackup::Backup> ours = AutoBackup::list(shared.path(), folder().path());
        QCOMPARE(ours.size(), 2);
        for (const QString& name : eastBackups)
            QVERIFY2(QFile::exists(shared.filePath(name)), qPrintable(name));
        QCOMPARE(AutoBackup::list(shared.path()).size(), 5);

        // The restore lists ours alone; East's, chosen as a file, is named before anything happens.
        Shared().currentFunctionCode = FunctionCode::Restore;
        MaintenanceDialog form;
        form.show();
        QCOMPARE(childOf<QTreeWidget>(&form, "automaticBackupsGrid")->topLevelItemCount(), 2);
        const QByteArray before = folder().readBytes("ss.mdb");
        ScriptedFileDialogs files;
        files.answerNext(shared.filePath(eastBackups.first()));
        messages().clear();
        messages().answerNext(MsgAnswer::Cancel);
        QVERIFY(clickButton(&form, "chooseFileButton"));
        QCOMPARE(messages().shown().size(), 1);
        QVERIFY2(
            messages().lastText().startsWith(QStringLiteral("所选的备份不是本数据库的，它属于“东区宿舍办公室”（电脑 ")),
            qPrintable(messages().lastText()));
        QVERIFY(messages().lastText().contains(QDir::toNativeSeparators("/srv/east")));
        QCOMPARE(folder().readBytes("ss.mdb"), before);
        QVERIFY(m_module->dm->connection.connected());
        Shared().backupFolderSetting.clear();
    }

    void theStatusBarShowsTheAgeOfTheNewestBackup_data()
    {
        QTest::addColumn<int>("daysOld");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("red");
        QTest::newRow("none") << -1 << QStringLiteral("尚无备份") << true;
        QTest::newRow("today") << 0 << QStringLiteral("最近备份：今天 %1") << false;
        QTest::newRow("three days") << 3 << QStringLiteral("最近备份：3天前") << false;
        QTest::newRow("six days") << 6 << QStringLiteral("最近备份：6天前") << false;
        QTest::newRow("eight days") << 8 << QStringLiteral("最近备份：8天前") << true;
    }
    void theStatusBarShowsTheAgeOfTheNewestBackup()
    {
        QFETCH(int, daysOld);
        QFETCH(QString, text);
        QFETCH(bool, red);
        const QDateTime made = QDateTime::currentDateTime().addDays(-qMax(daysOld, 0));
        // An older automatic backup does not decide it; a file that is no database is none.
        if (daysOld >= 0) {
            placeBackup(AutoBackup::fileName(made));
            placeBackup("ss-20200101-080000.jbk");
        }
        writeFile(backupFolder() + "ss-20991231-235959.jbk", "not a backup");
        MainWindow frame;
        frame.show();
        auto* label = settled(childOf<BackupAgeLabel>(&frame, "backupAgeLabel"));
        QCOMPARE(settled(label)->text(), text.contains("%1") ? text.arg(made.toString("HH:mm")) : text);
        QCOMPARE(settled(label)->overdue(), red);
        QCOMPARE(label->palette().color(QPalette::WindowText).red() > 150 &&
                     label->palette().color(QPalette::WindowText).green() < 80,
                 red);

        // A backup by hand, anywhere, counts from now on, and the panel learns of it at once.
        QTemporaryDir elsewhere;
        ScriptedFileDialogs files;
        files.answerNext(elsewhere.filePath("by hand.jbk"));
        Shared().currentFunctionCode = FunctionCode::Backup;
        MaintenanceDialog form;
        form.show();
        QVERIFY(clickButton(&form, "okButton"));
        QCOMPARE(messages().lastText(), QStringLiteral("备份完毕！"));
        QVERIFY(settled(label)->text().startsWith(QStringLiteral("最近备份：今天 ")));
        QVERIFY(!settled(label)->overdue());
        // Gone from where it was saved, it no longer counts.
        QVERIFY(QFile::remove(elsewhere.filePath("by hand.jbk")));
        label->refresh();
        QCOMPARE(settled(label)->text(), text.contains("%1") ? text.arg(made.toString("HH:mm")) : text);
    }

    void theMinutelyLookReadsNoBackupItHasSeen()
    {
        const QDateTime made = QDateTime::currentDateTime().addSecs(-60);
        const QString name = AutoBackup::fileName(made);
        placeBackup(name);
        MainWindow frame;
        frame.show();
        auto* label = settled(childOf<BackupAgeLabel>(&frame, "backupAgeLabel"));
        const QString seen = QStringLiteral("最近备份：今天 ") + made.toString("HH:mm");
        QCOMPARE(settled(label)->text(), seen);

        // Its first bytes changed behind the program's back, size and time kept: not read again.
        const QString path = backupFolder() + name;
        const QDateTime modified = QFileInfo(path).lastModified();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        file.write(QByteArray(100, '\0'));
        QVERIFY(file.flush());
        QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
        file.close();
        label->refresh();
        QCOMPARE(settled(label)->text(), seen);

        // A file that changes is read again.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(modified.addSecs(5), QFileDevice::FileModificationTime));
        file.close();
        label->refresh();
        QCOMPARE(settled(label)->text(), QStringLiteral("尚无备份"));
    }

    void aLookThatHangsLeavesTheWindowAlone()
    {
        // The backups' record is a pipe nobody writes: reading it hangs inside the system as a
        // share that stopped answering does. The window is made and answers all the same.
        placeBackup(AutoBackup::fileName(QDateTime::currentDateTime().addDays(-3)));
        const QByteArray record = QFile::encodeName(folder().file(AutoBackup::kRecordFile));
        QCOMPARE(::mkfifo(record.constData(), 0600), 0);
        MainWindow frame;
        frame.show();
        auto* label = childOf<BackupAgeLabel>(&frame, "backupAgeLabel");
        QTest::qWait(200);
        QVERIFY(label->looking());
        label->refresh(); // asked again meanwhile: one more look follows the one under way

        // The record answers again.
        const int writer = ::open(record.constData(), O_RDWR | O_NONBLOCK);
        QVERIFY(writer >= 0);
        QVERIFY(QFile::remove(QFile::decodeName(record)));
        ::close(writer);
        QCOMPARE(settled(label)->text(), QStringLiteral("最近备份：3天前"));
    }

    void theRestoreListsTheAutomaticBackupsAndRestoresThePickedOne_data()
    {
        QTest::addColumn<bool>("damaged");
        QTest::newRow("a sound backup") << false;
        QTest::newRow("a damaged backup is refused") << true;
    }
    void theRestoreListsTheAutomaticBackupsAndRestoresThePickedOne()
    {
        QFETCH(bool, damaged);
        addBeds(5);
        const AutoBackup::Outcome five = runAutomaticBackup();
        QVERIFY(five.written);
        QVERIFY(QFile::rename(five.file, backupFolder() + "ss-20240301-093000.jbk"));
        addBeds(6, 200);
        QVERIFY(runAutomaticBackup().written);
        QFile::copy(backupFolder() + "ss-20240301-093000.jbk", backupFolder() + "ss-20240101-080000.jbk");
        if (damaged) {
            // The header stays sound, so the list shows it; the restore's check refuses it.
            QFile file(backupFolder() + "ss-20240301-093000.jbk");
            QVERIFY(file.open(QIODevice::ReadWrite));
            file.seek(file.size() / 2);
            file.write(QByteArray(4096, '\xA5'));
        }
        const QByteArray before = folder().readBytes("ss.mdb");

        Shared().currentFunctionCode = FunctionCode::Restore;
        MaintenanceDialog form;
        QSignalSpy ended(&form, &MaintenanceDialog::programEndRequested);
        form.setWindowTitle(QStringLiteral("数据恢复"));
        form.show();
        auto* list = childOf<QTreeWidget>(&form, "automaticBackupsGrid");
        QCOMPARE(list->topLevelItemCount(), 3);
        QStringList times;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            times << list->topLevelItem(i)->text(0);
        QVERIFY(times[0].startsWith(QDate::currentDate().toString("yyyy-MM-dd")));
        QCOMPARE(times.mid(1), (QStringList{"2024-03-01 09:30:00", "2024-01-01 08:00:00"}));
        QVERIFY(list->topLevelItem(1)->text(1).endsWith(" KB"));
        QVERIFY(list->selectedItems().isEmpty());
        if (!damaged)
            saveScreenshot(&form, "maintenance-restore-list");

        ScriptedFileDialogs files; // asked nothing: the list's pick is the file
        list->setCurrentItem(list->topLevelItem(1));
        QVERIFY(clickButton(&form, "okButton"));
        QVERIFY(files.asked().isEmpty());
        QCOMPARE(messages().texts().first(), QStringLiteral("确定要恢复 2024-03-01 09:30:00 的自动备份吗？"));
        if (damaged) {
            QCOMPARE(ended.count(), 0);
            QVERIFY2(messages().lastText().startsWith(QStringLiteral("不能恢复所选的文件，当前数据库没有任何改动。")),
                     qPrintable(messages().lastText()));
            QVERIFY(m_module->dm->connection.connected());
            QCOMPARE(folder().readBytes("ss.mdb"), before);
            return;
        }
        QCOMPARE(ended.count(), 1);
        QVERIFY(messages().lastText().startsWith(QStringLiteral("数据恢复完毕！")));
        QCOMPARE(countRows(folder().file("ss.mdb"), "baseinfo"), 6);
        QVERIFY(QFile::exists(backupFolder() + "ss-20240301-093000.jbk")); // the backup stays
    }

    void theRestoreStillChoosesAFile()
    {
        placeBackup("ss-20240101-080000.jbk");
        Shared().currentFunctionCode = FunctionCode::Restore;
        MaintenanceDialog form;
        form.show();
        ScriptedFileDialogs files; // cancelled
        QVERIFY(clickButton(&form, "chooseFileButton"));
        QCOMPARE(files.asked().size(), 1);
        QVERIFY(messages().shown().isEmpty());
        QVERIFY(m_module->dm->connection.connected());
    }

private:
    TestFolder& folder() { return m_module->folder; }
    ScriptedMessages& messages() { return m_module->messages; }
    QString backupFolder() const { return Shared().backupFolder(); }

    void addBeds(int count, int first = 100)
    {
        m_module->dm->connection.begin();
        for (int i = 0; i < count; ++i)
            m_module->dm->connection.execute(
                QStringLiteral("INSERT INTO baseinfo(id, flag, code) VALUES (%1, 4, 'B%1')").arg(first + i));
        m_module->dm->connection.commit();
    }

    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // A real backup of the database as it is now, under the name given in the backup folder.
    void placeBackup(const QString& name)
    {
        AutoBackup::Writer writer(m_module->dm->connection, folder().file("staging"), 1000);
        WorkControl control([](int) {});
        const AutoBackup::Outcome outcome = writer.run(control);
        QVERIFY2(outcome.written, qPrintable(outcome.failure));
        QDir().mkpath(backupFolder());
        QVERIFY(QFile::rename(outcome.file, backupFolder() + name));
    }

    static AutoBackup::Outcome runAutomaticBackup()
    {
        AutoBackupDialog window;
        return window.run();
    }

    void login()
    {
        onModal<LoginDialog>([](LoginDialog* form) { QVERIFY(clickButton(form, "loginButton")); });
        m_shell = std::make_unique<ProgramShell>();
        m_shell->mainWindow().resize(1280, 800);
        m_shell->mainWindow().show();
        QTRY_VERIFY(m_shell->mainWindow().currentChild());
        QTRY_VERIFY(!QApplication::activeModalWidget());
    }

    BackupAgeLabel* ageLabel() { return settled(childOf<BackupAgeLabel>(&m_shell->mainWindow(), "backupAgeLabel")); }

    std::unique_ptr<ConnectedModule> m_module;
    std::unique_ptr<ProgramShell> m_shell;
};

QTEST_MAIN(AutoBackupTest)
#include "tst_autobackup.moc"
