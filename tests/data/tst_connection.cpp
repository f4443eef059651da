// Opening the database file: refused files are left exactly as they were.
#include "common/TestFolder.h"
#include "data/connection/Connection.h"
#include "data/engine/DatabaseError.h"
#include "data/sqlite/SqliteReason.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

// Each slot ending in _data fills a table of rows, and QtTest runs the slot of the same name once
// per row, fetching that row's columns with QFETCH.
class ConnectionTest : public QObject {
    Q_OBJECT

private slots:
    void refusesFilesThatAreNotADatabase_data()
    {
        // exists false leaves nothing at ss.mdb, so the test can check that connecting did not
        // create the file; content is what gets written and is later compared byte for byte.
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QByteArray>("content");
        // The "missing" row passes an empty content that is never written; only the file's
        // continued absence is checked.
        QTest::newRow("missing") << false << QByteArray();
        QTest::newRow("empty") << true << QByteArray();
        QTest::newRow("text file") << true << QByteArray("this is not a database\r\n");
        // A 4096-byte zero-filled buffer whose start is overwritten with the 15-character text, so
        // the zero filler that follows completes the SQLite magic header and the file passes a
        // magic check.
        QByteArray damaged(4096, '\0');
        damaged.replace(0, 16, "SQLite format 3");
        // In the SQLite file format, offsets 16 and 17 hold the page size; writing arbitrary bytes
        // there makes the header invalid past the magic.
        damaged[16] = char(0xff); // page size and the rest of the header are garbage
        damaged[17] = char(0x7f);
        QTest::newRow("damaged header") << true << damaged;
    }
    void refusesFilesThatAreNotADatabase()
    {
        QFETCH(bool, exists);
        QFETCH(QByteArray, content);
        // These rows must place their own file, or no file, at ss.mdb rather than work on a
        // database the folder supplies.
        TestFolder folder(false);
        if (exists)
            folder.writeBytes("ss.mdb", content);
        Connection connection;
        // The Data Source sits between other keys, in the same shape as the program's own strings
        // in dataSourceIsTakenFromTheConnectionString.
        connection.setConnectionString("Provider=x;Data Source=" + folder.file("ss.mdb") +
                                       ";Jet OLEDB:Database Password=x");
        // Each refused file must surface as a DatabaseError, leave the connection unconnected, and
        // keep the file's presence and bytes unchanged.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, connection.connect());
        QVERIFY(!connection.connected());
        QCOMPARE(QFile::exists(folder.file("ss.mdb")), exists);
        if (exists)
            QCOMPARE(folder.readBytes("ss.mdb"), content);
    }

    // Another program's SQLite file is refused before anything is written to it.
    void refusesAForeignDatabaseLeavingItAsItWas_data()
    {
        // Each row is raw SQL run through the SQLite C API to build a file that Connection did not
        // make.
        QTest::addColumn<QString>("setup");
        QTest::newRow("tables of another program") << "CREATE TABLE notes(id INTEGER, body TEXT);"
                                                      "INSERT INTO notes VALUES (1, 'x')";
        // Setting user_version writes the header without creating any table, so the file is
        // nonempty yet holds nothing of the program's.
        QTest::newRow("no tables at all") << "PRAGMA user_version = 7";
        // A single table with the program's name and columns is still not enough to be taken as
        // the program's database.
        QTest::newRow("one table of ours only") << "CREATE TABLE log(code TEXT, gn TEXT, oprdate DATETIME)";
    }
    void refusesAForeignDatabaseLeavingItAsItWas()
    {
        QFETCH(QString, setup);
        TestFolder folder(false);
        const QString path = folder.file("ss.mdb");
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db, setup.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        const QByteArray before = folder.readBytes("ss.mdb");
        QVERIFY(!before.isEmpty());
        Connection connection;
        connection.setConnectionString("Data Source=" + path);
        try {
            connection.connect();
            QFAIL("connected");
        } catch (const DatabaseError& e) {
            // The error must name the full path of the refused file.
            QVERIFY2(e.message().contains(path), qPrintable(e.message()));
        }
        QVERIFY(!connection.connected());
        QCOMPARE(folder.readBytes("ss.mdb"), before);
        // Only ss.mdb may remain, so no journal, -wal or -shm file can have been left behind by
        // the attempt.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"ss.mdb"});
    }

    // Permission bits do not stop root: run as an ordinary user to see these cases.
    void readOnlyFileOrFolderIsNamedAndLeftAsItWas_data()
    {
        // The four rows cross the journal mode with whether the file itself or its folder is made
        // read-only.
        QTest::addColumn<bool>("writeAheadLog");
        QTest::addColumn<bool>("readOnlyFile");
        QTest::newRow("read-only file") << false << true;
        QTest::newRow("read-only file in write-ahead mode") << true << true;
        QTest::newRow("read-only folder") << false << false;
        QTest::newRow("read-only folder, file in write-ahead mode") << true << false;
    }
    void readOnlyFileOrFolderIsNamedAndLeftAsItWas()
    {
        QFETCH(bool, writeAheadLog);
        QFETCH(bool, readOnlyFile);
        if (geteuid() == 0)
            QSKIP("permission bits do not stop root");
        TestFolder folder;
        const QString path = folder.file("ss.mdb");
        // The file is written in the requested journal mode before it is locked.
        folder.execSqlite(writeAheadLog ? "PRAGMA journal_mode=WAL" : "PRAGMA journal_mode=DELETE");
        const QString folderPath = QDir::cleanPath(folder.path());
        const QByteArray before = folder.readBytes("ss.mdb");
        // Byte 18 of a SQLite header is the write version, which is 2 for WAL, so this proves the
        // mode really took effect.
        QCOMPARE(before.at(18) == 2, writeAheadLog);
        // A read-only folder still lets the file be read but stops journal and WAL files from
        // being created beside it; a read-only file stops writes to the file itself.
        const QString locked = readOnlyFile ? path : folderPath;
        QVERIFY(::chmod(QFile::encodeName(locked).constData(), readOnlyFile ? 0444 : 0555) == 0);
        QString message;
        {
            // The inner scope destroys the connection before the permissions are restored, so
            // nothing is still open while the bits change.
            Connection connection;
            connection.setConnectionString("Data Source=" + path);
            try {
                connection.connect();
            } catch (const DatabaseError& e) {
                message = e.message();
            }
        }
        ::chmod(QFile::encodeName(locked).constData(), readOnlyFile ? 0644 : 0755);
        // The message must contain the locked path, either the file or the folder, followed by the
        // expected wording.
        QVERIFY2(message.contains(locked + QStringLiteral(" 是只读的")), qPrintable(message));
        QCOMPARE(folder.readBytes("ss.mdb"), before);
        // Neither the file nor the folder may have gained files from the refused attempt.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"ss.mdb"});
        // Once writable again it opens and takes writes.
        Connection connection;
        connection.setConnectionString("Data Source=" + path);
        connection.connect();
        QCOMPARE(connection.execute("INSERT INTO log(code) VALUES ('x')"), 1);
    }

    void dataSourceIsTakenFromTheConnectionString_data()
    {
        QTest::addColumn<QString>("connectionString");
        QTest::addColumn<QString>("expected");
        // The key is found among the other keys, and the blank inside the path survives.
        QTest::newRow("as the program composed it")
            << "Provider=Microsoft.Jet.OLEDB.4.0;Persist Security Info=False;Data Source="
               "/tmp/a b/ss.mdb;User ID=Admin;Jet OLEDB:Database Password=x"
            << "/tmp/a b/ss.mdb";
        // The key matches regardless of case, and blanks around both the key and the value are
        // trimmed.
        QTest::newRow("key in other case, blanks around") << " data source = /x/ss.mdb ;"
                                                          << "/x/ss.mdb";
        QTest::newRow("semicolon in double quotes") << "Provider=x;Data Source=\"/tmp/a;b/ss.mdb\";User ID=Admin"
                                                    << "/tmp/a;b/ss.mdb";
        // Inside double quotes, a doubled quote stands for a single one.
        QTest::newRow("doubled double quotes") << "Data Source=\"/tmp/say \"\"hi\"\"/ss.mdb\""
                                               << "/tmp/say \"hi\"/ss.mdb";
        QTest::newRow("semicolon in single quotes") << "Data Source='/tmp/a;b/ss.mdb';x=y"
                                                    << "/tmp/a;b/ss.mdb";
        // A Data Source inside another key's quoted value is not picked up; only the real key
        // counts.
        QTest::newRow("another key's quoted value holding a data source")
            << "Jet OLEDB:Database Password=\"p;Data Source=/evil\";Data Source=/x/ss.mdb"
            << "/x/ss.mdb";
        // With no Data Source key, the result is an empty string, not an error.
        QTest::newRow("none") << "Provider=x;User ID=Admin"
                              << "";
    }
    void dataSourceIsTakenFromTheConnectionString()
    {
        QFETCH(QString, connectionString);
        QFETCH(QString, expected);
        // dataSourceOf is static, so parsing is tested without a Connection object.
        QCOMPARE(Connection::dataSourceOf(connectionString), expected);
    }

    // A folder whose name holds a semicolon or quotes is quoted in the composed string and
    // read back as it was.
    void folderWithSemicolonOrQuotesOpens_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("semicolon") << "a;b";
        QTest::newRow("double quotes") << "say \"hi\";x";
        QTest::newRow("single quote") << "it's";
        QTest::newRow("blanks at both ends") << " pad ";
        // An equals sign inside a value must not be taken for the start of another key.
        QTest::newRow("equals sign") << "k=v";
    }
    void folderWithSemicolonOrQuotesOpens()
    {
        QFETCH(QString, name);
        TestFolder folder(false);
        // The awkward name is a subfolder, so the full path carries it through quoting and
        // parsing.
        QVERIFY(QDir(folder.path()).mkdir(name));
        const QString path = folder.file(name + "/ss.mdb");
        createDatabaseFile(path);
        const QString composed =
            "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + Connection::quotedConnectionValue(path) +
            ";User ID=Admin";
        QCOMPARE(Connection::dataSourceOf(composed), path);
        Connection connection;
        connection.setConnectionString(composed);
        connection.connect();
        QVERIFY(connection.connected());
    }

    void newDatabaseHasTheOperatorAndRefusesToOverwrite()
    {
        TestFolder folder;
        // rows joins columns with "|" and shows a null expand1 as an empty last field, so one
        // operator row with flag 9 must exist.
        QCOMPARE(folder.rows("select code, name, expand1 from baseinfo where flag = 9"),
                 QStringList{QStringLiteral("system|系统管理员|")});
        // The identifier series for baseinfo starts at 1, matching the operator row.
        QCOMPARE(folder.scalar("select max(id) from maxvalue where tablename = 'baseinfo'").toInt(), 1);
        const QByteArray before = folder.readBytes("ss.mdb");
        // Creating a database where a file already exists throws and leaves the old bytes
        // untouched.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, createDatabaseFile(folder.file("ss.mdb")));
        QCOMPARE(folder.readBytes("ss.mdb"), before);
    }

    void schemaDefaultsAndCaseInsensitiveText()
    {
        TestFolder folder;
        // The insert names only id and xm, so istrue comes from the column default, which must
        // read as true.
        folder.exec("insert into client_into(id, xm) values(1, 'Li')");
        folder.exec("insert into baseinfo(id, flag) values(2, 4)");
        QCOMPARE(folder.scalar("select istrue from client_into").toBool(), true);
        QCOMPARE(folder.scalar("select count(*) from client_into where istrue=true").toInt(), 1);
        // A row given only id and flag must get false for expand10.
        QCOMPARE(folder.scalar("select expand10 from baseinfo where id = 2").toBool(), false);
        // The operator's code is stored as lower-case system, so a count of 1 shows text
        // comparison ignores case.
        QCOMPARE(folder.scalar("select count(*) from baseinfo where code = 'SYSTEM'").toInt(), 1);
    }
    // Kept statements take their values bound, never as text, and are prepared anew on the
    // handle of a new connection; a statement that cannot be prepared leaves the rest usable.
    void keptStatementsBindValuesAndOutliveReconnecting()
    {
        TestFolder folder;
        Connection connection;
        connection.setConnectionString("Data Source=" + folder.file("ss.mdb"));
        connection.connect();
        const QString insert = QStringLiteral("insert into client_into(id, xm) values (?1, ?2)");
        const QString named = QStringLiteral("select 1 from client_into where xm = ?1");
        // The value holds quotes, a statement terminator and a comment marker; stored through
        // binding, it is never run as SQL.
        const QString awkward = QStringLiteral("O'Brien'); delete from client_into; --");
        QCOMPARE(connection.run(insert, {1, awkward}), 1);
        QVERIFY(connection.hasRow(named, {awkward}));
        // A lookup on the prefix must miss, which shows the whole string was stored as a single
        // value.
        QVERIFY(!connection.hasRow(named, {QStringLiteral("O'Brien")}));

        // After a reconnect, the same statement texts must work on the new handle.
        connection.disconnect();
        connection.connect();
        QCOMPARE(connection.run(insert, {2, QStringLiteral("李四")}), 1);
        QVERIFY(connection.hasRow(named, {QStringLiteral("李四")}));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, connection.run(QStringLiteral("insert into nosuch values (?1)"), {1}));
        QVERIFY(connection.hasRow(named, {awkward}));
        connection.disconnect();
        // Both rows are present with their exact text, so the delete inside the bound value never
        // ran.
        QCOMPARE(folder.rows("select id, xm from client_into order by id"),
                 (QStringList{QStringLiteral("1|") + awkward, QStringLiteral("2|李四")}));
    }
    // A failure is told in the user's words first, SQLite's after them in brackets; extended
    // codes are told as their kind.
    void failuresAreToldInTheUsersWords_data()
    {
        // Rows pair an SQLite result code, sometimes an extended one, with the full text expected
        // for it.
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("told");
        QTest::newRow("disk full") << SQLITE_FULL << QStringLiteral("磁盘已满");
        // An extended busy code must be told the same way as its primary kind, with no bracketed
        // part.
        QTest::newRow("busy snapshot") << int(SQLITE_BUSY_SNAPSHOT)
                                       << QStringLiteral("数据库正被其他程序占用，请关闭其他使用它的程序后再试");
        // The bracketed English is SQLite's own text for the code; some rows, such as disk full,
        // carry none.
        QTest::newRow("write error") << int(SQLITE_IOERR_WRITE) << QStringLiteral("读写磁盘出错（disk I/O error）");
        QTest::newRow("damaged") << SQLITE_CORRUPT
                                 << QStringLiteral("不是完好的数据库文件（database disk image is malformed）");
        QTest::newRow("moved read-only") << int(SQLITE_READONLY_DBMOVED)
                                         << QStringLiteral(
                                                "文件或文件夹不能写入（attempt to write a readonly database）");
    }

    void failuresAreToldInTheUsersWords()
    {
        QFETCH(int, code);
        QFETCH(QString, told);
        // With a null handle, the reason must come from the code alone, and the whole string is
        // compared.
        QCOMPARE(sqliteReason(nullptr, code), told);
    }

    // A statement refused by the database shows what refused it, after what kind of failure it is.
    void refusedStatementTellsWhy()
    {
        TestFolder folder;
        Connection connection;
        connection.setConnectionString("Data Source=" + folder.file("ss.mdb"));
        connection.connect();
        // The trigger aborts every insert into log with its own text, so the next insert must fail
        // with that text.
        connection.execute("CREATE TRIGGER refuse BEFORE INSERT ON log BEGIN SELECT RAISE(ABORT, '日志已封存'); END");
        try {
            connection.execute("INSERT INTO log(code) VALUES ('x')");
            QFAIL("the insert was not refused");
        } catch (const DatabaseError& error) {
            // The failure's kind comes first, with the trigger's text in brackets after it.
            QVERIFY2(error.message().contains(QStringLiteral("数据不符合数据库的要求（日志已封存）")),
                     qPrintable(error.message()));
        }
        try {
            // A missing column fails at prepare time, and SQLite's message appears in brackets
            // after the kind.
            connection.run(QStringLiteral("SELECT missing FROM log"));
            QFAIL("the select was not refused");
        } catch (const DatabaseError& error) {
            QVERIFY2(error.message().contains(QStringLiteral("语句执行出错（no such column: missing）")),
                     qPrintable(error.message()));
        }
    }

    // A database of an earlier version gets the current indexes; those another now serves are
    // dropped, and the rows stay as they were.
    void earlierIndexesGiveWayToTheirWiderOnes()
    {
        TestFolder folder;
        folder.exec("insert into client_into(id, xm) values(1, '张三')");
        // Replaces the current indexes with the narrower ones of an earlier layout to stand for an
        // older file.
        folder.execSqlite("DROP INDEX client_into_current_bed; DROP INDEX tf1_tfrq_stay; DROP INDEX baseinfo_bed_mark;"
                          "CREATE INDEX client_into_istrue ON client_into(istrue);"
                          "CREATE INDEX client_into_istrue_rzrq ON client_into(istrue, rzrq);"
                          "CREATE INDEX tf1_tfrq ON tf1(tfrq);"
                          "CREATE INDEX baseinfo_flag_code ON baseinfo(flag, code)");
        {
            // Connecting in an inner scope runs the upgrade and closes the file before the checks
            // read it.
            Connection connection;
            connection.setConnectionString("Data Source=" + folder.file("ss.mdb"));
            connection.connect();
        }
        const QString indexes = QStringLiteral("select name from sqlite_master where type = 'index' and name in "
                                               "('client_into_istrue', 'tf1_tfrq', 'baseinfo_flag_code', "
                                               "'client_into_istrue_rzrq', 'client_into_current_bed', "
                                               "'tf1_tfrq_stay', 'baseinfo_bed_mark') order by name");
        // Of the seven names, only the three current indexes may remain; the narrower ones must be
        // dropped.
        QCOMPARE(folder.rows(indexes), (QStringList{"baseinfo_bed_mark", "client_into_current_bed", "tf1_tfrq_stay"}));
        QCOMPARE(folder.rows("select id, xm from client_into"), QStringList{QStringLiteral("1|张三")});
    }

    // A database made before check-outs had a slip number gets the column, its rows kept and
    // without a number; the next connection finds it there.
    void earlierCheckOutTableGetsTheSlipNumber()
    {
        TestFolder folder;
        // Rebuilds tf1 with 17 columns and none for the slip number, holding one row whose hj is
        // -350.
        folder.execSqlite("DROP TABLE tf1; CREATE TABLE tf1 (xm TEXT(50) COLLATE NOCASE, fwcode TEXT(50) COLLATE "
                          "NOCASE, cph TEXT(50) COLLATE NOCASE, flxz TEXT(20) COLLATE NOCASE, dw TEXT(100) COLLATE "
                          "NOCASE, yhzh TEXT(50) COLLATE NOCASE, bm TEXT(100) COLLATE NOCASE, rzrq DATETIME, tfrq "
                          "DATETIME, zj DOUBLE, fields1 DOUBLE, fields2 DOUBLE, fields3 DOUBLE, fields4 DOUBLE, yj "
                          "DOUBLE, hj DOUBLE, memo1 LONGTEXT COLLATE NOCASE);"
                          "INSERT INTO tf1(xm, tfrq, hj) VALUES ('张三', '2020-05-01 10:00:00', -350)");
        // Connecting twice proves the first connection adds the columns and the second finds them
        // without adding them again, since the count stays 19.
        for (int connecting = 0; connecting < 2; ++connecting) {
            Connection connection;
            connection.setConnectionString("Data Source=" + folder.file("ss.mdb"));
            connection.connect();
            const auto columns = connection.columnsOf("tf1");
            // The two added columns come last: jsdh at index 17 and qf at index 18.
            QCOMPARE(int(columns.size()), 19);
            QCOMPARE(columns.at(17).name, QStringLiteral("jsdh"));
            QCOMPARE(columns.at(18).name, QStringLiteral("qf"));
        }
        // The kept row is unchanged, and its new jsdh is null, shown as an empty field.
        QCOMPARE(folder.rows("select xm, hj, jsdh from tf1"), QStringList{QStringLiteral("张三|-350|")});
    }
};

// QTEST_MAIN creates the application and runs every private slot, and the moc include supplies
// Q_OBJECT's code for a class defined in a .cpp file.
QTEST_MAIN(ConnectionTest)
#include "tst_connection.moc"
