// Where the records live: the choice of the data folder, the --data option, and the first
// start that fills a new folder from the installed templates.

#include "common/TestFolder.h"
#include "support/DataFolder.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using DataFolder::Source;

// Each slot makes its own TestFolder trees and passes the environment in by hand, so no result
// depends on the machine's real home, XDG variable or installation; in choice the TestFolder flag
// follows databaseBesideProgram, and true there gives the portable case.
class DataFolderTest : public QObject {
    Q_OBJECT

private slots:
    // The rows rank the sources: the option first, then a database beside the program, then
    // XDG_DATA_HOME if it is absolute, then the home folder's .local/share. Example: XDG_DATA_HOME
    // /srv/xdg gives /srv/xdg/qitang/, while the relative xdg falls back to
    // /home/clerk/.local/share/qitang/.
    void choice_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<bool>("databaseBesideProgram");
        QTest::addColumn<QString>("xdgDataHome");
        QTest::addColumn<QString>("expected"); // "<program>" stands for the program's folder
        QTest::addColumn<int>("source");
        QTest::newRow("no option, no database beside: the user's folder")
            << QString() << false << QString() << "/home/clerk/.local/share/qitang/" << int(Source::User);
        QTest::newRow("XDG_DATA_HOME set") << QString() << false << "/srv/xdg"
                                           << "/srv/xdg/qitang/" << int(Source::User);
        QTest::newRow("relative XDG_DATA_HOME is ignored") << QString() << false << "xdg"
                                                           << "/home/clerk/.local/share/qitang/" << int(Source::User);
        QTest::newRow("database beside the program: portable") << QString() << true << "/srv/xdg"
                                                               << "<program>" << int(Source::Portable);
        // The doubled slash in the option comes back as one, so the chosen path is cleaned and not
        // just copied, and the portable database present in this row still loses to the option.
        QTest::newRow("the option wins over a portable folder")
            << "/srv/office//records/" << true << QString() << "/srv/office/records/" << int(Source::Option);
    }
    void choice()
    {
        QFETCH(QString, option);
        QFETCH(bool, databaseBesideProgram);
        QFETCH(QString, xdgDataHome);
        QFETCH(QString, expected);
        QFETCH(int, source);
        TestFolder program(databaseBesideProgram);
        // The program folder's path is known only once TestFolder has made it, so the placeholder
        // is swapped in here.
        expected.replace(QStringLiteral("<program>"), program.path());
        // The second value of the brace list is the home folder; the expected user paths under
        // /home/clerk show it is taken from here and not from the process environment.
        const DataFolder::Choice choice =
            DataFolder::choose(option, program.path(), {xdgDataHome, QStringLiteral("/home/clerk")});
        QCOMPARE(choice.folder, expected);
        QCOMPARE(int(choice.source), source);
    }

    void relativeOptionIsTakenFromTheWorkingFolder()
    {
        TestFolder program(false);
        // An empty environment is passed because, with an option given, neither XDG_DATA_HOME nor
        // a home folder is needed. A relative option is resolved against the working folder, not
        // the program's folder, and gains a trailing '/'.
        const DataFolder::Choice choice = DataFolder::choose(QStringLiteral("records"), program.path(), {});
        QCOMPARE(choice.folder, QDir::current().absoluteFilePath(QStringLiteral("records")) + '/');
    }

    void dataOption_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<bool>("error");
        const QString p = QStringLiteral("qitang");
        // takeDataOption edits the list in place: it removes the --data forms and returns the
        // folder, leaving every other argument in order. Both the two-word form and the --data=
        // form are read, and a blank inside a one-word value stays part of the folder.
        QTest::newRow("none") << QStringList{p, "-x"} << QString() << QStringList{p, "-x"} << false;
        QTest::newRow("two words") << QStringList{p, "--data", "/d", "-x"} << "/d" << QStringList{p, "-x"} << false;
        QTest::newRow("one word") << QStringList{p, "--data=/d e"} << "/d e" << QStringList{p} << false;
        // A --data with nothing after it, or with an empty value, is still removed from the list,
        // returns an empty folder and fills the problem text.
        QTest::newRow("missing folder") << QStringList{p, "--data"} << QString() << QStringList{p} << true;
        QTest::newRow("empty folder") << QStringList{p, "--data="} << QString() << QStringList{p} << true;
        // The first element is taken as the program's name, so a --data there is never read as the
        // option.
        QTest::newRow("the program's name is not an option")
            << QStringList{"--data", "x"} << QString() << QStringList{"--data", "x"} << false;
    }
    void dataOption()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, folder);
        QFETCH(QStringList, left);
        QFETCH(bool, error);
        QString problem;
        QCOMPARE(DataFolder::takeDataOption(arguments, &problem), folder);
        QCOMPARE(arguments, left);
        // An error shows only as a non-empty problem text; the return value alone cannot tell a
        // failure from no option.
        QCOMPARE(!problem.isEmpty(), error);
    }

    void installedFilesBesideTheProgramOrUnderShare()
    {
        TestFolder tree(false);
        QVERIFY(QDir().mkpath(tree.file(QStringLiteral("usr/bin"))));
        // With nothing beside the program, the installed folder is share/qitang/ one level above
        // bin. Writing regioncode.dat beside the program turns the answer to the program's own
        // folder.
        QCOMPARE(DataFolder::installedFolder(tree.file(QStringLiteral("usr/bin"))),
                 tree.file(QStringLiteral("usr/share/qitang/")));
        tree.writeBytes(QStringLiteral("usr/bin/regioncode.dat"), "110000 北京市\n");
        QCOMPARE(DataFolder::installedFolder(tree.file(QStringLiteral("usr/bin"))),
                 tree.file(QStringLiteral("usr/bin/")));
    }

    void manualBesideTheProgramThenInstalled()
    {
        TestFolder tree(false);
        const QString bin = tree.file(QStringLiteral("usr/bin"));
        QVERIFY(QDir().mkpath(bin));
        QStringList searched;
        // searched receives the candidates in the order tried, the program's manual folder before
        // share/qitang/manual/, and an empty result means none of them held the manual.
        QCOMPARE(DataFolder::manualFolder(bin, &searched), QString());
        QCOMPARE(searched, (QStringList{tree.file(QStringLiteral("usr/bin/manual/")),
                                        tree.file(QStringLiteral("usr/share/qitang/manual/"))}));
        // An installed folder without the index is not the manual, and the documentation folder
        // (which some systems leave out) is none of its places.
        QVERIFY(QDir().mkpath(tree.file(QStringLiteral("usr/share/qitang/manual"))));
        tree.writeBytes(QStringLiteral("usr/share/qitang/manual/manual.css"), "x");
        QVERIFY(QDir().mkpath(tree.file(QStringLiteral("usr/share/doc/qitang"))));
        tree.writeBytes(QStringLiteral("usr/share/doc/qitang/index.html"), "<html></html>");
        // A stylesheet without index.html does not make a folder the manual, and the index.html
        // under share/doc is not one of the places looked at.
        QCOMPARE(DataFolder::manualFolder(bin), QString());
        tree.writeBytes(QStringLiteral("usr/share/qitang/manual/index.html"), "<html></html>");
        QCOMPARE(DataFolder::manualFolder(bin), tree.file(QStringLiteral("usr/share/qitang/manual/")));
        // A build tree's copy beside the program comes first.
        QVERIFY(QDir().mkpath(tree.file(QStringLiteral("usr/bin/manual"))));
        tree.writeBytes(QStringLiteral("usr/bin/manual/index.html"), "<html></html>");
        // bin is given here with a trailing slash and still yields the same folder, and once
        // usr/bin/manual has its index it wins over the installed one.
        QCOMPARE(DataFolder::manualFolder(bin + QStringLiteral("/")), tree.file(QStringLiteral("usr/bin/manual/")));
    }

    void firstStartCopiesTheTemplatesAndKeepsWhatIsThere()
    {
        TestFolder installed(false);
        installed.writeBytes(QStringLiteral("login_sd.ini"), "[login1]\r\njsr=25\r\n");
        installed.writeBytes(QStringLiteral("fields.ini"), "[Ffield]\r\nfield1=a\r\n");
        TestFolder home(false);
        const QString data = home.file(QStringLiteral("deep/qitang/"));
        QString problem;
        // prepare makes the nested data folder itself and copies each template byte for byte, CRLF
        // line ends included.
        QVERIFY2(DataFolder::prepare(data, installed.path(), &problem), qPrintable(problem));
        QCOMPARE(home.readBytes(QStringLiteral("deep/qitang/login_sd.ini")), QByteArray("[login1]\r\njsr=25\r\n"));
        QCOMPARE(home.readBytes(QStringLiteral("deep/qitang/fields.ini")), QByteArray("[Ffield]\r\nfield1=a\r\n"));
        QVERIFY(!QFile::exists(data + QStringLiteral("fields.ini.part")));

        // An office's own settings are never replaced by the templates.
        home.writeBytes(QStringLiteral("deep/qitang/login_sd.ini"), "[login1]\r\njsr=5\r\n");
        // A second prepare keeps the edited login_sd.ini, jsr=5 stays, yet copies fields.ini
        // again: only files missing from the data folder are filled from the templates.
        QFile::remove(data + QStringLiteral("fields.ini"));
        QVERIFY(DataFolder::prepare(data, installed.path(), &problem));
        QCOMPARE(home.readBytes(QStringLiteral("deep/qitang/login_sd.ini")), QByteArray("[login1]\r\njsr=5\r\n"));
        QCOMPARE(home.readBytes(QStringLiteral("deep/qitang/fields.ini")), QByteArray("[Ffield]\r\nfield1=a\r\n"));
    }

    void firstStartFailuresAreTold_data()
    {
        QTest::addColumn<bool>("folderBlocked");
        QTest::addColumn<QString>("told");
        QTest::newRow("folder cannot be made") << true << QStringLiteral("无法创建数据文件夹");
        QTest::newRow("template missing") << false << QStringLiteral("找不到设置文件的模板");
    }
    void firstStartFailuresAreTold()
    {
        QFETCH(bool, folderBlocked);
        QFETCH(QString, told);
        TestFolder installed(false);
        TestFolder home(false);
        // A plain file named blocked stands where prepare must make a folder, so in the blocked
        // row creating blocked/qitang/ fails; in the other row the home folder already exists and
        // the empty installed folder leaves every template missing.
        home.writeBytes(QStringLiteral("blocked"), "a file where a folder should be");
        const QString data = folderBlocked ? home.file(QStringLiteral("blocked/qitang/")) : home.path();
        QString problem;
        // prepare reports a failure by returning false and putting a message into problem, and the
        // row's text must be part of it.
        QVERIFY(!DataFolder::prepare(data, installed.path(), &problem));
        QVERIFY2(problem.contains(told), qPrintable(problem));
    }

    void ownFileBeforeTheInstalledOne()
    {
        TestFolder data(false);
        TestFolder installed(false);
        // The installed path is returned even though the installed folder holds no such file, as
        // long as the data folder has none either.
        QCOMPARE(DataFolder::dataOrInstalledFile(data.path(), installed.path(), QStringLiteral("regioncode.dat")),
                 installed.file(QStringLiteral("regioncode.dat")));
        // Once the data folder has its own copy, that copy is chosen over the installed one.
        data.writeBytes(QStringLiteral("regioncode.dat"), "x");
        QCOMPARE(DataFolder::dataOrInstalledFile(data.path(), installed.path(), QStringLiteral("regioncode.dat")),
                 data.file(QStringLiteral("regioncode.dat")));
    }
};

// Runs the slots under a QCoreApplication, without any GUI.
QTEST_GUILESS_MAIN(DataFolderTest)
#include "tst_datafolder.moc"
