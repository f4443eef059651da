// The data-access routines the windows share: query helper and error log, identifiers,
// operation log, code checks, operators, value checks; those that read or write the database
// run on both engines.
#include "common/ConnectedModule.h"
#include "common/TestEngines.h"
#include "data/DataChecks.h"
#include "data/QueryRunner.h"
#include "data/connection/StatementRows.h"
#include "data/engine/DatabaseError.h"
#include "support/IniAndLogFiles.h"
#include "support/IniFile.h"
#include "support/SharedHelpers.h"
#include "support/SharedValues.h"

#include <QtTest>
#include <thread>

class DataRoutinesTest : public QObject {
    Q_OBJECT

private slots:
    // Every test runs once for each engine row that TestEngines adds.
    void initTestCase_data() { TestEngines::addRows(); }

    void init()
    {
        QITANG_ENGINE_OR_SKIP();
        const QByteArray test = QTest::currentTestFunction();
        // These three tests touch no database, so on the server row they are skipped; they still
        // run on the local row.
        if (TestEngines::onServer() &&
            (test == "checkNumeric" || test == "emptyChecksShowOneMessage" || test == "padDateParts"))
            QSKIP("no database involved");
        // Each test gets a fresh connected module. m_folder and m_dm point into it and stay valid
        // only until cleanup resets m_module.
        m_module = std::make_unique<ConnectedModule>(std::function<void(TestFolder&)>(), TestEngines::current());
        m_folder = &m_module->folder;
        m_dm = m_module->dm.get();
    }
    // Releasing the module drops its connection and folder, so the next test starts from a new
    // database.
    void cleanup() { m_module.reset(); }

    void openQueryLogsAndRaisesTheStatement()
    {
        // The bad column name makes the statement fail; its Chinese character also checks that the
        // log is written and read back in GBK.
        const QString sql = QStringLiteral("select * from baseinfo where nosuchcolumn = '错'");
        try {
            helper().openQuery(sql, m_dm->lookups);
            QFAIL("opened");
        } catch (const DatabaseError& error) {
            // The error raised carries exactly the failing statement with a CRLF after it.
            QCOMPARE(error.message(), sql + "\r\n");
        }
        // A statement that succeeds writes nothing to the log, so the log ends up holding only the
        // two failing statements, each followed by CRLF.
        helper().openQuery("select * from baseinfo where flag = 9", m_dm->lookups);
        try {
            // The error from this failing statement is swallowed; only its log line matters here.
            helper().openQuery("select from", m_dm->lookups);
        } catch (const DatabaseError&) {
        }
        QCOMPARE(todaysLog(), sql + "\r\nselect from\r\n");
    }

    void execQueryReturnsFalseSilentlyButLogs()
    {
        ScriptedMessages messages;
        // execQuery reports success as true. A failing statement returns false without raising,
        // shows no message and is logged.
        QVERIFY(helper().execQuery("update baseinfo set name = 'x' where flag = 9", m_dm->scratch));
        QVERIFY(!helper().execQuery("update nosuchtable set a = 1", m_dm->scratch));
        QVERIFY(messages.shown().isEmpty());
        QCOMPARE(todaysLog(), QStringLiteral("update nosuchtable set a = 1\r\n"));
    }

    void allocateIdCountsUpPerTable()
    {
        // Each table has its own series starting at 1, and every identifier handed out leaves a
        // row in maxvalue.
        QCOMPARE(m_dm->allocateId("client_into"), 1);
        QCOMPARE(m_dm->allocateId("client_into"), 2);
        QCOMPARE(m_dm->allocateId("baseinfo"), 2);   // the new database's operator took 1
        QCOMPARE(m_dm->allocateId(" baseinfo "), 3); // blanks never start a second series
        QCOMPARE(m_folder->rows("select tablename, id from maxvalue order by tablename, id"),
                 (QStringList{"baseinfo|1", "baseinfo|2", "baseinfo|3", "client_into|1", "client_into|2"}));
        // A quote in the table name is stored as data, so "it's" starts its own series; the check
        // doubles the quote to match it.
        QCOMPARE(m_dm->allocateId("it's"), 1);
        QCOMPARE(m_folder->scalar("select count(*) from maxvalue where tablename = 'it''s'").toInt(), 1);

        // Several at once: each has its row, and the series goes on after them.
        QCOMPARE(DataModule::allocateIds(m_dm->connection, "client_into", 3), 3);
        QCOMPARE(m_dm->allocateId("client_into"), 6);
        QCOMPARE(m_folder->rows("select id from maxvalue where tablename = 'client_into' order by id"),
                 (QStringList{"1", "2", "3", "4", "5", "6"}));
    }

    // Two clerks' copies of the program save at the same moment: each identifier is handed out
    // once, whichever connection asks.
    void identifiersFromTwoConnectionsAtOnceNeverRepeat()
    {
        // The number of calls each thread makes.
        const int each = TestEngines::onServer() ? 1000 : 300;
        const QString connectionString = m_dm->connection.connectionString();
        // Each thread writes only its own slot, so the lists need no lock; they are read only
        // after both threads are joined.
        QList<qint64> handedOut[2];
        QString failures[2];
        std::vector<std::thread> clerks;
        for (int clerk = 0; clerk < 2; ++clerk)
            clerks.emplace_back([&, clerk] {
                try {
                    Connection own;
                    own.setConnectionString(connectionString);
                    own.connect();
                    for (int i = 0; i < each; ++i)
                        handedOut[clerk] << DataModule::allocateIds(own, QStringLiteral("client_into"), 1 + i % 2);
                } catch (const DatabaseError& error) {
                    failures[clerk] = error.message();
                }
            });
        for (std::thread& clerk : clerks)
            clerk.join();
        // Both messages are printed together if either thread failed.
        QVERIFY2(failures[0].isEmpty() && failures[1].isEmpty(), qPrintable(failures[0] + failures[1]));
        Connection reader;
        reader.setConnectionString(connectionString);
        reader.connect();
        QList<qint64> ids;
        StatementRows rows(reader,
                           QStringLiteral("SELECT id FROM maxvalue WHERE tablename = 'client_into' ORDER BY id"));
        while (rows.next())
            ids << rows.integer(0);
        // Each clerk makes each/2 calls for one id and each/2 for two, so each clerk gets each +
        // each/2 ids: with 300 calls that is 450 per clerk and 900 in all.
        QCOMPARE(ids.size(), 2 * (each + each / 2));
        QCOMPARE(QSet<qint64>(ids.begin(), ids.end()).size(), ids.size());
        // The largest id equals the count, so together with no duplicates the series runs from 1
        // with no gaps.
        QCOMPARE(ids.last(), ids.size());
        // Each caller got the first of the ids it was given, none another's.
        QList<qint64> firsts = handedOut[0] + handedOut[1];
        // The first ids returned by the two clerks must all differ: no block was handed to both
        // connections.
        QCOMPARE(QSet<qint64>(firsts.begin(), firsts.end()).size(), firsts.size());
    }

    void operationLogAppendsRowsOnlyWhenConnected()
    {
        Shared().operatorName = QStringLiteral("张三");
        // The operator name given is written to the code column and the text to gn.
        m_dm->writeOperationLog(Shared().operatorName, QStringLiteral("用户上线"));
        m_dm->writeOperationLog(Shared().operatorName, QStringLiteral("铺位信息"));
        QCOMPARE(m_folder->rows("select code, gn from log"), (QStringList{"张三|用户上线", "张三|铺位信息"}));
        // oprdate is read back as text in yyyy-MM-dd hh:mm:ss form; the time written must be
        // within a minute of now.
        const QDateTime written =
            QDateTime::fromString(m_folder->rows("select oprdate from log").first(), "yyyy-MM-dd hh:mm:ss");
        QVERIFY(qAbs(written.secsTo(QDateTime::currentDateTime())) < 60);
        // The shared operationLog dataset also shows both rows, not only the table.
        QCOMPARE(m_dm->operationLog.recordCount(), 2);
        m_dm->connection.disconnect();
        m_dm->writeOperationLog("x", "y"); // no connection: nothing, no error
    }

    void codeChecksLookAtOneFlagKindOnly()
    {
        // A bed and a contact, with different codes and flags.
        m_folder->exec("insert into baseinfo(id, flag, code) values(10, 4, 'A101')");
        m_folder->exec("insert into baseinfo(id, flag, code) values(11, 33, 'B1')");
        QVERIFY(!m_dm->isCodeFree(FlagKind::Bed, "A101"));
        // With the bed stored as A101, the lowercase form is not free.
        QVERIFY(!m_dm->isCodeFree(FlagKind::Bed, "a101")); // letter case does not make a new code
        // Only rows of the flag kind asked about count: A101 is free among contacts.
        QVERIFY(m_dm->isCodeFree(FlagKind::Contact, "A101"));
        // isCodeFreeExcept treats the record's own current code (the third argument) as free. B1
        // exists only as a contact, so it is free among beds. A101 belongs to another bed when the
        // record's own code is A102, so it is not free.
        QVERIFY(m_dm->isCodeFreeExcept(FlagKind::Bed, "A101", "A101"));
        QVERIFY(m_dm->isCodeFreeExcept(FlagKind::Bed, "B1", "A101"));
        QVERIFY(!m_dm->isCodeFreeExcept(FlagKind::Bed, "A101", "A102"));
    }

    void hostileValuesAreJustCharacters_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("quote") << "A'101";
        QTest::newRow("or clause") << "' or '1'='1";
        QTest::newRow("percent") << "%";
        QTest::newRow("comment") << "A101'--";
        QTest::newRow("statement end") << "'; delete from baseinfo; --";
        QTest::newRow("backslash") << "A\\'";
        QTest::newRow("chinese") << QStringLiteral("甲'乙");
    }
    // Each value must reach the database as plain data: it matches nothing, changes nothing and
    // breaks no statement.
    void hostileValuesAreJustCharacters()
    {
        QFETCH(QString, value);
        m_folder->exec("insert into baseinfo(id, flag, code) values(10, 4, 'A101')");
        QVERIFY(m_dm->isCodeFree(FlagKind::Bed, value));
        QVERIFY(m_dm->isCodeFreeExcept(FlagKind::Bed, value, value + "x"));
        QString date, name;
        int id = -1;
        m_dm->findOperator("system", value, date, name, id);
        QVERIFY(date.isEmpty());
        m_dm->findOperator(value, "", date, name, id);
        QVERIFY(date.isEmpty());
        // The return value is true when the old password given does not match and nothing changes,
        // and false when the change is made. The system operator starts with an empty password, so
        // the first call sets the value and the second, still giving "", is refused.
        QVERIFY(!m_dm->changeOperatorPassword("system", value, ""));
        QVERIFY(m_dm->changeOperatorPassword("system", value, ""));
        m_dm->findOperator("system", value, date, name, id);
        QVERIFY(!date.isEmpty());
        // The value is stored as a department's name, and hasNoChildNodes with it as the parent
        // finds no children.
        m_dm->saveTreeNode(20, "20", value, "1", 0, FlagKind::Department, 0, 0);
        QCOMPARE(m_folder->scalar("select name from baseinfo where id = 20").toString(), value);
        QVERIFY(m_dm->hasNoChildNodes(value, "3"));
        // Three rows remain: the system operator, the bed and the new department. Nothing was
        // deleted, inserted or duplicated.
        QCOMPARE(m_folder->scalar("select count(*) from baseinfo").toInt(), 3);
    }

    void findOperator_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("found");
        QTest::newRow("null password, empty typed") << QVariant() << "wang"
                                                    << "" << true;
        QTest::newRow("empty password, empty typed") << QVariant("") << "wang"
                                                     << "" << true;
        QTest::newRow("right password") << QVariant("Secret") << "wang"
                                        << "Secret" << true;
        QTest::newRow("password in other case") << QVariant("Secret") << "wang"
                                                << "sECRET" << true;
        QTest::newRow("code in other case") << QVariant("s") << "WANG"
                                            << "s" << true;
        QTest::newRow("wrong password") << QVariant("Secret") << "wang"
                                        << "Secre" << false;
        QTest::newRow("null password, text typed") << QVariant() << "wang"
                                                   << "x" << false;
        QTest::newRow("unknown code") << QVariant("s") << "li"
                                      << "s" << false;
        QTest::newRow("password with a quote") << QVariant("it's") << "wang"
                                               << "it's" << true;
    }
    void findOperator()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, code);
        QFETCH(QString, password);
        QFETCH(bool, found);
        // Turns the stored password into a SQL literal with doubled quotes, or into null for the
        // null case.
        const QString value = stored.isNull() ? "null" : "'" + stored.toString().replace("'", "''") + "'";
        m_folder->exec("insert into baseinfo(id, flag, code, name, expand1) values(5, 9, 'wang', '王五', " + value +
                       ")");
        // A bed sharing the operator's code, with text in expand1, shows that findOperator looks
        // at operator rows only.
        m_folder->exec("insert into baseinfo(id, flag, code, name, expand1) values(6, 4, 'wang', 'bed', 'x')");
        // The sentinels show what a lookup that fails touches: date is cleared, while name and id
        // keep their values.
        QString date = "unchanged", name = "unchanged";
        int id = -1;
        m_dm->findOperator(code, password, date, name, id);
        QCOMPARE(!date.isEmpty(), found);
        if (found) {
            // On success, date is today's date in yyyy-MM-dd form, and name and id come from the
            // operator row.
            QCOMPARE(date, QDate::currentDate().toString("yyyy-MM-dd"));
            QCOMPARE(name, QStringLiteral("王五"));
            QCOMPARE(id, 5);
        } else {
            QCOMPARE(name, QStringLiteral("unchanged"));
            QCOMPARE(id, -1);
        }
    }

    void changePasswordTouchesOnlyOperatorRows()
    {
        m_folder->exec("insert into baseinfo(id, flag, code, expand1) values(6, 4, 'system', 'bed')");
        QVERIFY(m_dm->changeOperatorPassword("system", "new", "wrong"));
        QCOMPARE(m_folder->scalar("select expand1 from baseinfo where flag = 9").toString(), QString());
        QVERIFY(!m_dm->changeOperatorPassword("system", "new", ""));
        QCOMPARE(m_folder->rows("select flag from baseinfo where expand1 = 'bed'"), QStringList{"4"});
        QVERIFY(m_dm->changeOperatorPassword("system", "newer", ""));
        QVERIFY(!m_dm->changeOperatorPassword("system", "newer", "new"));
    }

    void treeNodesAndChildren()
    {
        m_dm->saveTreeNode(7, " 7 ", QStringLiteral(" 生产部 "), "1", 0, FlagKind::Department, 0, 0);
        m_dm->saveTreeNode(8, "8", QStringLiteral("一车间"), "2", 7, FlagKind::Department, 0, 0);
        QCOMPARE(m_folder->rows(
                     "select id, code, name, expand1, flag, main_tree, bm_id from baseinfo where flag = 3 order by id"),
                 (QStringList{QStringLiteral("7|7|生产部|1|3|0|0"), QStringLiteral("8|8|一车间|2|3|7|0")}));
        QVERIFY(!m_dm->hasNoChildNodes("7", "3"));
        QVERIFY(m_dm->hasNoChildNodes("8", "3"));
        m_dm->saveTreeNode(8, "8", QStringLiteral("二车间"), "", 0, FlagKind::Department, 1, 0);
        QCOMPARE(m_folder->rows("select name, expand1, main_tree from baseinfo where id = 8"),
                 QStringList{QStringLiteral("二车间|2|7")});
    }

    void checkNumeric_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        // Empty text counts as 0, and blanks around a number are allowed. Blanks alone or inside a
        // number, separators, letters and full-width digits are refused.
        QTest::newRow("empty counts as 0") << "" << true;
        QTest::newRow("integer") << "350" << true;
        QTest::newRow("decimal") << "12.50" << true;
        QTest::newRow("signs") << "-3.5" << true;
        QTest::newRow("plus sign") << "+7" << true;
        QTest::newRow("leading point") << ".5" << true;
        QTest::newRow("exponent") << "1e3" << true;
        QTest::newRow("blanks around") << " 12 " << true;
        QTest::newRow("digits then a letter") << "12a" << false;
        QTest::newRow("thousands separator") << "1,000" << false;
        QTest::newRow("blank inside") << "1 000" << false;
        QTest::newRow("blanks only") << "   " << false;
        QTest::newRow("two points") << "1.2.3" << false;
        QTest::newRow("letters") << "abc" << false;
        QTest::newRow("full-width digits") << QStringLiteral("１２") << false;
    }
    void checkNumeric()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        ScriptedMessages messages;
        // The :: calls the free function, not this slot of the same name. A refusal shows exactly
        // one message.
        QCOMPARE(::checkNumeric(text), accepted);
        QCOMPARE(messages.texts(),
                 accepted ? QStringList() : QStringList{QStringLiteral("输入不正确，请输入数值型！")});
    }

    void emptyChecksShowOneMessage()
    {
        ScriptedMessages messages;
        // The text is trimmed before the check, so only blanks count as empty.
        QVERIFY(checkNotEmpty(" x ", QStringLiteral("姓名")));
        QVERIFY(!checkNotEmpty("   ", QStringLiteral("姓名")));
        // Two fields are empty, but only the first one, 姓名, is reported, in one message.
        QVERIFY(!checkAllNotEmpty({"a", "", ""},
                                  {QStringLiteral("铺位编号"), QStringLiteral("姓名"), QStringLiteral("工号")}));
        QCOMPARE(messages.texts(), (QStringList{QStringLiteral("姓名不能为空！"), QStringLiteral("姓名不能为空！")}));
        QCOMPARE(messages.shown().last().title, QStringLiteral("提示信息"));
        QVERIFY(checkAllNotEmpty({"a", "b"}, {"x", "y"}));
    }

    void padDateParts_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<QString>("expected");
        // Kind 0 with whole set gives yyyyMMdd: "15-3-7" gets year 2015, month 03 and day 07. Kind
        // 1 pads to two digits, and kind 5 leaves the text as it is.
        QTest::newRow("short date") << 0 << "15-3-7" << true << "20150307";
        QTest::newRow("full date") << 0 << "2026-12-11" << true << "20261211";
        QTest::newRow("two-digit year") << 0 << "26" << false << "2026";
        QTest::newRow("four-digit year") << 0 << "2026" << false << "2026";
        QTest::newRow("one-digit month") << 1 << "3" << false << "03";
        QTest::newRow("two-digit day") << 1 << "11" << false << "11";
        QTest::newRow("other kind") << 5 << "3" << false << "3";
    }
    void padDateParts()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(bool, whole);
        QFETCH(QString, expected);
        // The :: calls the free function rather than this slot.
        QCOMPARE(::padDateParts(kind, text, whole), expected);
    }

    void cancelSharedEditsLeavesBrowseState()
    {
        // Pending inserts on two shared datasets at once.
        m_dm->beds.insert();
        m_dm->departments.insert();
        // cancelSharedEdits returns both datasets to browsing without posting. baseinfo still
        // holds only the operator row.
        m_dm->cancelSharedEdits();
        QCOMPARE(m_dm->beds.state(), DatasetState::Browse);
        QCOMPARE(m_dm->departments.state(), DatasetState::Browse);
        QCOMPARE(m_folder->scalar("select count(*) from baseinfo").toInt(), 1);
    }

private:
    // The QueryRunner shared through SharedHelpers.
    static QueryRunner& helper() { return SharedHelpers::get<QueryRunner>(); }
    QString todaysLog() const
    {
        // The daily log file under the test folder, decoded from GBK. A missing file reads as an
        // empty string.
        QFile file(IniAndLogFiles::dailyLogPath(m_folder->path()));
        return file.open(QIODevice::ReadOnly) ? decodeGbk(file.readAll()) : QString();
    }

    // Owns the connected module. The two raw pointers below are views into it.
    std::unique_ptr<ConnectedModule> m_module;
    TestFolder* m_folder = nullptr;
    DataModule* m_dm = nullptr;
};

QTEST_MAIN(DataRoutinesTest)
#include "tst_dataroutines.moc"
