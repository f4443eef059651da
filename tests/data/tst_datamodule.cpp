// The data module: settings read at creation, the connection, the shared query objects.
#include "common/ScriptedMessages.h"
#include "common/TestFolder.h"
#include "data/DataModule.h"
#include "support/IniAndLogFiles.h"
#include "support/SharedHelpers.h"
#include "support/SharedValues.h"

#include <QtTest>

class DataModuleTest : public QObject {
    Q_OBJECT

private slots:
    // The shared values are global, so each test starts from empty ones and none of them sees
    // settings that an earlier test read.
    void init() { resetSharedValues(); }

    void creationReadsTheSettingsWithoutConnecting()
    {
        TestFolder folder;
        // The settings files are written GBK-encoded with CRLF line ends; fields.ini leaves out
        // field3, so its caption must come back empty.
        folder.writeGbk("login_sd.ini", QStringLiteral("[login1]\r\nip=宿舍服务器\r\njsr=25\r\n"));
        folder.writeGbk("fields.ini", QStringLiteral("[Ffield]\r\nfield1=水费\r\nfield2=电费\r\nfield4=卫生费\r\n"));
        DataModule dm(folder.path(), folder.path());
        QCOMPARE(Shared().serverName, QStringLiteral("宿舍服务器"));
        QCOMPARE(Shared().settlementDay, QStringLiteral("25"));
        QCOMPARE(Shared().chargeCaption1, QStringLiteral("水费"));
        QCOMPARE(Shared().chargeCaption3, QString());
        QCOMPARE(Shared().chargeCaption4, QStringLiteral("卫生费"));
        // Each shared dataset is listed as "name: sql" in the order sharedDatasets gives them;
        // lookups has no statement of its own.
        QStringList statements;
        for (const Dataset* dataset : dm.sharedDatasets())
            statements << dataset->name() + ": " + dataset->sql();
        QCOMPARE(statements,
                 (QStringList{"operators: select * from baseinfo where flag = 9", "lookups: ",
                              "scratch: select * from baseinfo where id=0", "beds: select * from baseinfo where flag=4",
                              "residents: select * from client_into where istrue=1", "checkOuts: select * from tf1",
                              "operationLog: select * from log", "departments: select * from baseinfo where flag=3",
                              "contacts: select * from baseinfo where flag=33",
                              "events: select * from baseinfo where flag=10"}));
        // Creating the module only reads settings: no connection is made and no dataset is opened.
        QVERIFY(!dm.connection.connected());
        for (Dataset* dataset : dm.sharedDatasets())
            QVERIFY(!dataset->active());
    }

    void withoutSettingsFilesTheValuesAreEmpty()
    {
        TestFolder folder;
        DataModule dm(folder.path(), folder.path());
        QCOMPARE(Shared().serverName, QString());
        QCOMPARE(Shared().chargeCaption1, QString());
    }

    void connectingOpensTheTagZeroObjectsAndWritesLoginIni()
    {
        TestFolder folder;
        ScriptedMessages messages;
        DataModule dm(folder.path(), folder.path());
        // Any server name is accepted here; it is written to login.ini under [login1] ip, and
        // afterwards only the datasets with tag 0 are open.
        QVERIFY(dm.connectDatabase(QStringLiteral("任何服务器")));
        QVERIFY(messages.shown().isEmpty());
        for (Dataset* dataset : dm.sharedDatasets())
            QCOMPARE(dataset->active(), dataset->tag() == 0);
        QCOMPARE(IniAndLogFiles().readIniString(folder.file("login.ini"), "login1", "ip"),
                 QStringLiteral("任何服务器"));
        QVERIFY(dm.connection.connectionString().endsWith(";User ID=Admin;Jet OLEDB:Database Password=" +
                                                          DataModule::databasePassword));
        // Only the length of the password is checked, not its value.
        QCOMPARE(DataModule::databasePassword.size(), 8);
        // A second connection reopens them.
        dm.beds.close();
        QVERIFY(dm.connectDatabase(QString()));
        QVERIFY(dm.beds.active());
    }

    void aMissingTableStopsTheOpeningAtItsObject()
    {
        TestFolder folder;
        // Dropping the log table makes the operationLog dataset fail when it is opened.
        folder.execSqlite("DROP TABLE log");
        ScriptedMessages messages;
        DataModule dm(folder.path(), folder.path());
        // The connect still reports success; the failing set is named in one message, the sets
        // opened before it stay open, and those after it, such as departments, are never opened.
        QVERIFY(dm.connectDatabase(QString()));
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("operationLog数据集错误！")});
        QCOMPARE(messages.shown().first().title, QStringLiteral("提示信息"));
        QVERIFY(dm.operators.active());
        QVERIFY(dm.beds.active());
        QVERIFY(!dm.departments.active());
    }

    void aFileThatIsNotADatabaseIsRefused()
    {
        // The folder starts without a database, so ss.mdb holds only the text written next.
        TestFolder folder(false);
        folder.writeBytes("ss.mdb", "not a database");
        ScriptedMessages messages;
        DataModule dm(folder.path(), folder.path());
        // A failed connect writes no login.ini and leaves the file exactly as it was.
        QVERIFY(!dm.connectDatabase(QString()));
        QVERIFY(!QFile::exists(folder.file("login.ini")));
        QCOMPARE(folder.readBytes("ss.mdb"), QByteArray("not a database"));
    }
};

QTEST_MAIN(DataModuleTest)
#include "tst_datamodule.moc"
