// The program's first start: a new user's records made in their data folder from the
// installed templates, a portable folder used as it is, and --data obeyed.

#include "app/ProgramFolders.h"
#include "common/TestFolder.h"

#include <QDir>
#include <QFile>
#include <QtTest>

class ProgramFoldersTest : public QObject {
    Q_OBJECT

private:
    // A program folder laid out as the build lays it out: the installed files beside the program.
    static void layOutInstallation(const TestFolder& program)
    {
        for (const char* name : {"login_sd.ini", "fields.ini", "regioncode.dat"})
            QVERIFY(QFile::copy(QStringLiteral(QITANG_INSTALL_DIR "/") + QLatin1String(name),
                                program.file(QLatin1String(name))));
    }

private slots:
    void newUserGetsADatabaseInTheirDataFolder()
    {
        TestFolder program(false);
        layOutInstallation(program);
        TestFolder home(false);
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
        QVERIFY(home.readBytes(QStringLiteral("qitang/ss.mdb")).startsWith("SQLite format 3"));
        QCOMPARE(QDir(folders.data).entryList({QStringLiteral("*.part"), QStringLiteral("*.new")}, QDir::Files),
                 QStringList());

        // A second start keeps the records it finds.
        const QByteArray before = home.readBytes(QStringLiteral("qitang/ss.mdb"));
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
        QVERIFY(QDir(home.path()).isEmpty());

        TestFolder chosen(false);
        arguments = {QStringLiteral("qitang"), QStringLiteral("--data"), chosen.file(QStringLiteral("office"))};
        QVERIFY(setUpProgramFolders(arguments, program.path(), folders, problem));
        QCOMPARE(folders.data, chosen.file(QStringLiteral("office/")));
        QVERIFY(QFile::exists(chosen.file(QStringLiteral("office/ss.mdb"))));
        QCOMPARE(arguments, QStringList{QStringLiteral("qitang")});
    }
};

QTEST_GUILESS_MAIN(ProgramFoldersTest)
#include "tst_programfolders.moc"
