// qitang-admin pay, arrears and transfer run as processes on a folder's ss.mdb and on a server: a
// payment is recorded as qitang-admin and printed with its receipt and the months it settled,
// the owing residents are listed under a header, a resident is moved to another bed at its
// standard terms, and usage errors and refusals write nothing.
#include "common/CashResidents.h"
#include "common/TestEngines.h"
#include "common/TestFolder.h"
#include "data/connection/Connection.h"
#include "data/engine/WorkingOperator.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Outcome {
    int exit = -1;
    QString out;
    QString err;
};

// Builds the receipt number expected for today, zero-padding the count to three digits, so 1 gives
// SK followed by today's yyyyMMdd and -001.
QString todaysReceipt(int number)
{
    return QStringLiteral("SK%1-%2")
        .arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")))
        .arg(number, 3, 10, QLatin1Char('0'));
}

} // namespace

class AdminPayTest : public QObject {
    Q_OBJECT

private slots:
    // Qt runs every test below once per row added here, so each case is checked on every engine
    // that TestEngines lists.
    void initTestCase_data() { TestEngines::addRows(); }
    void init()
    {
        QITANG_ENGINE_OR_SKIP();
        // The rows checked below carry qitang-admin rather than this code, which shows the tool
        // records its own operator.
        WorkingOperator::setCode(QStringLiteral("clerk1"));
        m_folder = std::make_unique<TestFolder>();
        CashResidents::fill(*m_folder);
        // The residents are filled into the folder first and only then moved, so the server copy
        // starts from the same data.
        if (TestEngines::onServer())
            m_folder->moveToServer();
        Connection connection;
        connection.setConnectionString(QStringLiteral("Data Source=") + m_folder->databaseSource());
        connection.connect();
        // Posting October and November before each test leaves both months owing, which the
        // amounts in the pay and arrears checks depend on.
        CashResidents::post(connection, {CashResidents::october(), CashResidents::november()});
    }
    void cleanup()
    {
        // The folder is dropped before the operator code is cleared, the reverse of the order in
        // init.
        m_folder.reset();
        WorkingOperator::setCode({});
    }

    void paysAndPrintsWhatItSettled()
    {
        // 400.50 settles October's 320.50 and leaves 80.00 toward November, so November still owes
        // 240.50 and nothing is left as credit.
        const Outcome paid = run({"pay", place(), "10", "400.50", "--date", "2025-12-20", "--memo", "十二月 现金"});
        QCOMPARE(paid.err, QString());
        QCOMPARE(paid.exit, 0);
        QCOMPARE(paid.out.split(u'\n', Qt::SkipEmptyParts),
                 (QStringList{"收据号\t" + todaysReceipt(1), "住户\t10\t现金甲", "金额\t400.50",
                              "2025-10\t320.50\t结清", "2025-11\t80.00\t尚欠 240.50", "欠费\t240.50", "预收\t0.00"}));
        QCOMPARE(m_folder->rows("SELECT clientid, amount, operatorcode, memo FROM payments"),
                 QStringList{"10|400.5|qitang-admin|十二月 现金"});
        QCOMPARE(m_folder->scalar("SELECT paydate FROM payments").toString().left(10), QStringLiteral("2025-12-20"));

        // Paid beyond what is owed: the rest is credit.
        const Outcome more = run({"pay", place(), "10", "300"});
        QCOMPARE(more.exit, 0);
        QVERIFY2(more.out.contains(QStringLiteral("\n2025-11\t240.50\t结清\n欠费\t0.00\n预收\t59.50\n")),
                 qPrintable(more.out));
    }

    void listsWhoOwes()
    {
        // Resident 13 pays 200, so it owes one month of 200.00, while 10 and 12 each still owe
        // 641.00 over two months.
        QCOMPARE(run({"pay", place(), "13", "200"}).exit, 0);
        const Outcome listed = run({"arrears", place()});
        QCOMPARE(listed.exit, 0);
        QCOMPARE(
            listed.out.split(u'\n', Qt::SkipEmptyParts),
            (QStringList{"住户编号\t单位\t部门\t工号\t姓名\t铺位编号\t状态\t欠费月数\t欠费\t最早欠费月份\t欠费天数",
                         "13\t一车间\t织造部\tG09\t现金丁\tA104\t在住\t1\t200.00\t2025-11\t0",
                         "10\t一车间\t织造部\tG10\t现金甲\tA101\t在住\t2\t641.00\t2025-10\t0",
                         "12\t二车间\t后勤部\tG12\t已退丙\tA103\t已退房\t2\t641.00\t2025-10\t0"}));
        // The total is 200.00 + 641.00 + 641.00 = 1482.00. It is expected on standard error, so
        // standard output holds only the table.
        QVERIFY2(listed.err.contains(QStringLiteral("共 3 位住户欠费，合计 1482.00")), qPrintable(listed.err));
    }

    void refusesAndWritesNothing_data()
    {
        QTest::addColumn<QStringList>("arguments"); // after the command and the place
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        const QString usage = QStringLiteral("用法：");
        // Usage errors are expected to exit with 2, and refusals of a well-formed request with 1.
        QTest::newRow("no amount") << QStringList{"pay", "10"} << 2 << usage;
        QTest::newRow("a resident that is no number")
            << QStringList{"pay", "张三", "10"} << 2 << QStringLiteral("住户编号“张三”无效");
        QTest::newRow("an amount that is no number")
            << QStringList{"pay", "10", "十元"} << 2 << QStringLiteral("金额“十元”不是数字");
        QTest::newRow("a date that is none")
            << QStringList{"pay", "10", "5", "--date", "2026-02-30"} << 2 << QStringLiteral("日期“2026-02-30”无效");
        QTest::newRow("--date without a date")
            << QStringList{"pay", "10", "5", "--date"} << 2 << QStringLiteral("--date 后面应给出日期");
        QTest::newRow("an unknown option")
            << QStringList{"pay", "10", "5", "--force"} << 2 << QStringLiteral("不认识的选项 --force");
        QTest::newRow("arrears of what") << QStringList{"arrears", "2025-10"} << 2 << usage;
        QTest::newRow("no such resident")
            << QStringList{"pay", "999", "5"} << 1 << QStringLiteral("没有编号为 999 的住户");
        QTest::newRow("nothing paid") << QStringList{"pay", "10", "0"} << 1 << QStringLiteral("收款金额不能为 0");
        QTest::newRow("tomorrow") << QStringList{"pay", "10", "5", "--date",
                                                 QDate::currentDate().addDays(1).toString(Qt::ISODate)}
                                  << 1 << QStringLiteral("晚于今天");
        QTest::newRow("taken back without a reason")
            << QStringList{"pay", "10", "-5"} << 1 << QStringLiteral("请在备注里写明原因");
    }
    void refusesAndWritesNothing()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        // The place is inserted after the command so each row can leave it out and still name any
        // folder or server.
        arguments.insert(1, place());
        const Outcome outcome = run(arguments);
        QCOMPARE(outcome.exit, exitCode);
        QCOMPARE(outcome.out, QString());
        QVERIFY2(outcome.err.contains(message), qPrintable(outcome.err));
        // An empty payments table shows that no case, usage error or refusal, wrote anything.
        QCOMPARE(m_folder->scalar("SELECT count(*) FROM payments").toInt(), 0);
    }

    void transfersAResidentAtTheNewBedsTerms()
    {
        // Adds bed Z901 with 520 and 15 in the columns that the transfer is expected to copy into
        // the resident's zj and zdy1.
        m_folder->exec(QStringLiteral("INSERT INTO baseinfo(id, flag, code, expand10, expand13, field1) VALUES"
                                      " (900, 4, 'Z901', 0, 520, 15)"));
        // The old bed is read before the move so the message and the moves row can be checked
        // against it.
        const QString bed = m_folder->scalar("SELECT fwcode FROM client_into WHERE id = 10").toString();
        const Outcome moved =
            run({"transfer", place(), "10", "Z901", "--date", QDate::currentDate().toString(Qt::ISODate)});
        QCOMPARE(moved.err, QString());
        QCOMPARE(moved.exit, 0);
        QVERIFY2(moved.out.contains(QStringLiteral("从 %1 调到 Z901").arg(bed)), qPrintable(moved.out));
        // The resident now carries the new bed's terms, 520 and 15, taken from its baseinfo row.
        QCOMPARE(m_folder->rows("SELECT fwcode, zj, zdy1 FROM client_into WHERE id = 10"), QStringList{"Z901|520|15"});
        QCOMPARE(m_folder->rows("SELECT fromcode, tocode, operatorcode FROM moves"),
                 QStringList{bed + QStringLiteral("|Z901|qitang-admin")});

        // The same checks as the window: not back-dated into a posted month, not to its own bed.
        for (const QStringList& refused : {QStringList{"transfer", place(), "10", bed, "--date", "2025-11-01"},
                                           QStringList{"transfer", place(), "10", "Z901"}}) {
            const Outcome outcome = run(refused);
            QCOMPARE(outcome.exit, 1);
            QVERIFY(!outcome.err.isEmpty());
        }
        // A transfer without a target bed is a usage error.
        QCOMPARE(run({"transfer", place(), "10"}).exit, 2);
        // A single moves row shows the two refusals and the usage error wrote nothing.
        QCOMPARE(m_folder->scalar("SELECT count(*) FROM moves").toInt(), 1);
    }

private:
    // On a server the tool is pointed at the data source; otherwise it is pointed at the folder
    // path.
    QString place() const { return TestEngines::onServer() ? m_folder->databaseSource() : m_folder->path(); }

    Outcome run(const QStringList& arguments)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // HOME and XDG_DATA_HOME point at a temporary directory, so whatever the tool writes under
        // the user's home stays out of the real one.
        environment.insert("HOME", m_home.path());
        environment.insert("XDG_DATA_HOME", m_home.path());
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(m_home.path());
        process.start(QStringLiteral(QITANG_ADMIN), arguments);
        // Waits up to 120000 ms, two minutes. After a kill, the second wait lets the process be
        // cleaned up before returning.
        if (!process.waitForStarted() || !process.waitForFinished(120000)) {
            process.kill();
            process.waitForFinished();
            return {-1, {}, QStringLiteral("qitang-admin did not end")};
        }
        // A crash gives -1 instead of an exit code, which no case expects, so a crash always fails
        // the comparison.
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
    }

    QTemporaryDir m_home;
    std::unique_ptr<TestFolder> m_folder;
};

QTEST_GUILESS_MAIN(AdminPayTest)
#include "tst_adminpay.moc"
