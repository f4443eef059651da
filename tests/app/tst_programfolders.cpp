// The program's first start: a new user's records made in their data folder from the
// installed templates, a portable folder used as it is, and --data obeyed.

#include "app/ProgramFolders.h"
#include "common/OtherProgram.h"
#include "common/TestFolder.h"
#include "support/IniFile.h"
#include "support/ProgramLock.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QtTest>

class ProgramFoldersTest : public QObject {
    Q_OBJECT

private:
    // A program folder laid out as the build lays it out: the installed files beside the program.
    static void layOutInstallation(const TestFolder& program)
    {
        // Only these three installed files are copied; whether ss.mdb also lies beside the program
        // decides between a per-user start and a portable one.
        for (const char* name : {"login_sd.ini", "fields.ini", "regioncode.dat"})
            QVERIFY(QFile::copy(QStringLiteral(QITANG_INSTALL_DIR "/") + QLatin1String(name),
                                program.file(QLatin1String(name))));
    }

private slots:
    // The program folder is made with false, unlike the portable test's folder that holds ss.mdb,
    // so no database lies beside the program.
    void newUserGetsADatabaseInTheirDataFolder()
    {
        TestFolder program(false);
        layOutInstallation(program);
        TestFolder home(false);
        // XDG_DATA_HOME points the user's data location into a temporary folder, so the data
        // folder is expected at "qitang/" inside it.
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        QStringList arguments{QStringLiteral("qitang")};
        ProgramFolders folders;
        QString problem;
        QVERIFY2(setUpProgramFolders(arguments, program.path(), folders, problem), qPrintable(problem));
        QCOMPARE(folders.data, home.file(QStringLiteral("qitang/")));
        QCOMPARE(folders.installed, program.path());
        for (const char* name : {"ss.mdb", "login_sd.ini", "fields.ini"})
            QVERIFY2(QFile::exists(folders.data + QLatin1String(name)), name);
        QVERIFY(!QFile::exists(program.file(QStringLiteral("ss.mdb"))));
        // The new database must be an SQLite file, and no ".part" or ".new" files may remain
        // beside it after the start.
        QVERIFY(home.readBytes(QStringLiteral("qitang/ss.mdb")).startsWith("SQLite format 3"));
        QCOMPARE(QDir(folders.data).entryList({QStringLiteral("*.part"), QStringLiteral("*.new")}, QDir::Files),
                 QStringList());

        // A second start keeps the records it finds.
        const QByteArray before = home.readBytes(QStringLiteral("qitang/ss.mdb"));
        // The second call takes the same arguments and folder object; the database bytes must stay
        // exactly as they were.
        QVERIFY(setUpProgramFolders(arguments, program.path(), folders, problem));
        QCOMPARE(home.readBytes(QStringLiteral("qitang/ss.mdb")), before);
    }

    void portableFolderAndOption()
    {
        TestFolder program; // holds ss.mdb: a portable installation
        layOutInstallation(program);
        TestFolder home(false);
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        QStringList arguments{QStringLiteral("qitang")};
        ProgramFolders folders;
        QString problem;
        QVERIFY(setUpProgramFolders(arguments, program.path(), folders, problem));
        QCOMPARE(folders.data, program.path());
        // A portable start uses the program folder itself and leaves the user's data location
        // untouched.
        QVERIFY(QDir(home.path()).isEmpty());

        TestFolder chosen(false);
        // --data names a folder that does not yet exist; it is made, gets its own database, and is
        // returned with a trailing "/".
        arguments = {QStringLiteral("qitang"), QStringLiteral("--data"), chosen.file(QStringLiteral("office"))};
        QVERIFY(setUpProgramFolders(arguments, program.path(), folders, problem));
        QCOMPARE(folders.data, chosen.file(QStringLiteral("office/")));
        QVERIFY(QFile::exists(chosen.file(QStringLiteral("office/ss.mdb"))));
        // The option and its value are removed from the argument list, leaving only the program
        // name.
        QCOMPARE(arguments, QStringList{QStringLiteral("qitang")});
    }

    void aSecondProgramOnTheFolderIsRefused()
    {
        TestFolder program(false);
        layOutInstallation(program);
        TestFolder data;
        QStringList arguments{QStringLiteral("qitang"), QStringLiteral("--data"), data.path()};
        ProgramFolders folders;
        QString problem;
        {
            // Another copy of the program has the folder open, 王五 logged in there.
            OtherProgram other(data.path(), QStringLiteral(".qitang-program.lock"), QStringLiteral("王五"));
            QVERIFY(other.running());
            // The start is refused, and the problem names the folder, the other operator and this
            // machine's host name.
            QVERIFY(!setUpProgramFolders(arguments, program.path(), folders, problem));
            QVERIFY2(problem.startsWith(QStringLiteral("另一个栖棠居务程序正在使用数据文件夹 ")), qPrintable(problem));
            QVERIFY2(problem.contains(QStringLiteral("操作员 王五")), qPrintable(problem));
            QVERIFY2(problem.contains(QStringLiteral("电脑 ") + QSysInfo::machineHostName()), qPrintable(problem));
        }
        // Once it has ended the folder is free again, and held by this start.
        arguments = {QStringLiteral("qitang"), QStringLiteral("--data"), data.path()};
        problem.clear();
        QVERIFY2(setUpProgramFolders(arguments, program.path(), folders, problem), qPrintable(problem));
        // The folder's lock is now held by this start, so the folder does not count as held by
        // another.
        QVERIFY(folders.lock);
        QVERIFY(!ProgramLock::heldByAnother(data.path()));
        // The login names the operator for the next one who tries.
        ProgramLock::recordOperator(data.path(), QStringLiteral("李静"));
        QCOMPARE(IniFile(data.file(QStringLiteral(".qitang-program.ini"))).value("program", "operator"),
                 QStringLiteral("李静"));
    }

    void anImportCutShortLeavesNothingAfterTheNextStart()
    {
        TestFolder program(false);
        layOutInstallation(program);
        TestFolder data;
        // These three names follow the import's hidden temporary pattern, including a journal
        // file; the fourth file only shares the "ss-import" prefix.
        const QStringList left = {".ss-import-new-AbC123.mdb", ".ss-import-new-AbC123.mdb-journal",
                                  ".ss-import-contents-x9Y8z7.mdb"};
        for (const QString& name : left + QStringList{"ss-import-notes.txt"}) {
            data.writeBytes(name, "SQLite format 3");
            QFile file(data.file(name));
            QVERIFY(file.open(QIODevice::ReadWrite));
            // Each file is dated an hour back before the start runs.
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        }
        QStringList arguments{QStringLiteral("qitang"), QStringLiteral("--data"), data.path()};
        ProgramFolders folders;
        QString problem;
        QVERIFY2(setUpProgramFolders(arguments, program.path(), folders, problem), qPrintable(problem));
        for (const QString& name : left)
            QVERIFY2(!QFile::exists(data.file(name)), qPrintable(name));
        QVERIFY(QFile::exists(data.file("ss-import-notes.txt"))); // not named as the import names
    }
};

QTEST_GUILESS_MAIN(ProgramFoldersTest)
#include "tst_programfolders.moc"
