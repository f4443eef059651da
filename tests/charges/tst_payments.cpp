// Cash payments and arrears on either engine, against months posted from a register: payments
// go to the oldest month first, money beyond what is charged is kept as credit for the months
// posted later, wage residents owe nothing, adjustments count, a resident who left stays owing,
// receipt numbers stay apart under two connections, and a refused payment writes nothing.
#include "charges/Arrears.h"
#include "charges/ChargeSheets.h"
#include "charges/Payments.h"
#include "common/CashResidents.h"
#include "common/TestEngines.h"
#include "common/TestFolder.h"
#include "data/connection/Connection.h"
#include "data/engine/DatabaseError.h"
#include "data/engine/WorkingOperator.h"

#include <QSet>
#include <QtTest>
#include <numeric>
#include <thread>

using namespace CashResidents;

namespace {

// Builds the receipt expected for today's nth payment: "SK", today's date as yyyyMMdd, a dash,
// then the number padded with zeros to at least three digits, so 7 becomes 007 while 1000 keeps
// all four digits.
QString todaysReceipt(int number)
{
    return QStringLiteral("SK%1-%2")
        .arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")))
        .arg(number, 3, 10, QLatin1Char('0'));
}

// Keeps the accounts' order, so comparing the result also checks the order the owing list is
// sorted in.
QList<qint64> idsOf(const QList<Arrears::Account>& accounts)
{
    QList<qint64> ids;
    for (const Arrears::Account& account : accounts)
        ids << account.residentId;
    return ids;
}

// One amount per owed month, in the account's month order; the tests read it as October, November,
// December.
QList<qint64> paidByMonth(const Arrears::Account& account)
{
    QList<qint64> paid;
    for (const Arrears::OwedMonth& month : account.months)
        paid << month.paid;
    return paid;
}

} // namespace

// Each slot runs once per engine row. init gives every test a fresh filled folder and its own
// connection, and cleanup tears both down, so no test sees another's payments or postings.
class PaymentsTest : public QObject {
    Q_OBJECT

private slots:
    // Adds the engine rows that make every test below run once per engine.
    void initTestCase_data() { TestEngines::addRows(); }
    void init()
    {
        QITANG_ENGINE_OR_SKIP();
        // The operator code stays set for the whole test and is cleared again in cleanup.
        WorkingOperator::setCode(QStringLiteral("clerk1"));
        m_folder = std::make_unique<TestFolder>();
        fill(*m_folder);
        // The folder is filled before it moves, so a server run starts from the same residents as
        // a local one.
        if (TestEngines::onServer())
            m_folder->moveToServer();
        // Connects only after any move, so databaseSource names wherever the database now lives.
        m_connection = connectAgain();
    }
    void cleanup()
    {
        // The connection goes first, so nothing still has the database open when the folder is
        // removed.
        m_connection.reset();
        m_folder.reset();
        WorkingOperator::setCode({});
    }

    void aPaymentIsRecordedWithItsReceipt();
    void paymentsGoToTheOldestMonthFirst_data();
    void paymentsGoToTheOldestMonthFirst();
    void creditGoesToTheMonthPostedNext();
    void theMethodAtPostingDecides();
    void adjustmentsChangeWhatIsOwed();
    void theListKeepsThoseWhoLeftOwing();
    void twoConnectionsGetDistinctReceipts();
    void aRefusedPaymentWritesNothing_data();
    void aRefusedPaymentWritesNothing();

private:
    // Opens another Connection on the same database; the concurrency test uses two of these beside
    // m_connection.
    std::unique_ptr<Connection> connectAgain() const
    {
        auto connection = std::make_unique<Connection>();
        connection->setConnectionString(QStringLiteral("Data Source=") + m_folder->databaseSource());
        connection->connect();
        return connection;
    }
    // Records a payment with a fixed past payment day and clerk1 as operator, so tests only choose
    // the resident, the amount and the memo.
    Payments::Payment pay(qint64 resident, qint64 cents, const QString& memo = {})
    {
        return Payments::record(*m_connection, resident, cents, QDate(2025, 12, 20), memo, QStringLiteral("clerk1"));
    }
    // today defaults to the real date; daysOverdue is counted up to it.
    Arrears::Account account(qint64 resident, QDate today = QDate::currentDate())
    {
        return Arrears::accountOf(*m_connection, resident, today);
    }
    // Reads the first value of a query as a number, for row counts.
    qint64 count(const QString& sql) const { return m_connection->firstValue(sql).toLongLong(); }

    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<Connection> m_connection;
};

void PaymentsTest::aPaymentIsRecordedWithItsReceipt()
{
    // The memo's surrounding spaces are dropped, and the first payment recorded today takes number
    // 1.
    const Payments::Payment first = Payments::record(*m_connection, Cash, 10000, QDate(2025, 12, 10),
                                                     QStringLiteral("  十二月  "), QStringLiteral("clerk1"));
    QCOMPARE(first.receipt, todaysReceipt(1));
    QCOMPARE(first.memo, QStringLiteral("十二月"));
    QCOMPARE(first.recorded.date(), QDate::currentDate());
    // Paid earlier, recorded later: listed by the day paid.
    Payments::record(*m_connection, Cash, 5025, QDate(2025, 12, 1), {}, QStringLiteral("clerk2"));
    // Listed by the day paid, not by receipt: the second payment recorded, receipt 2, comes first
    // because it was paid earlier.
    const QList<Payments::Payment> listed = Payments::ofResident(*m_connection, Cash);
    QCOMPARE(listed.size(), 2);
    QCOMPARE(listed[0].date, QDate(2025, 12, 1));
    QCOMPARE(listed[0].amount, 5025);
    QCOMPARE(listed[0].receipt, todaysReceipt(2));
    QCOMPARE(listed[0].operatorCode, QStringLiteral("clerk2"));
    QCOMPARE(listed[1].amount, 10000);
    QCOMPARE(listed[1].memo, QStringLiteral("十二月"));
    QCOMPARE(listed[1].recorded, first.recorded);
    // The wage resident has no payments of its own.
    QVERIFY(Payments::ofResident(*m_connection, Wages).isEmpty());

    // Numbers count on as numbers past 999; a number this program did not give is passed over.
    m_connection->run(QStringLiteral("INSERT INTO payments(clientid, amount, receipt) VALUES (99, 1, ?1), (99, 1, ?2)"),
                      {todaysReceipt(999), todaysReceipt(1).chopped(3) + QStringLiteral("X5000")});
    // 999 is the highest number already used, so the next receipt is 1000; the entry ending in
    // X5000 does not read as a number and so does not push the count to 5001.
    QCOMPARE(pay(Cash, 100).receipt, todaysReceipt(1000));
    // Payments are only added to.
    if (!TestEngines::onServer()) {
        // Checked only on the local engine; on the server these statements are not tried.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, m_connection->run(QStringLiteral("UPDATE payments SET amount = 0")));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, m_connection->run(QStringLiteral("DELETE FROM payments")));
    }
    // Five inserts: two through Payments::record, the two raw rows, and one through pay, so rows
    // written directly are logged too.
    QCOMPARE(count("SELECT count(*) FROM changes WHERE tablename = 'payments' AND kind = 'INSERT'"), 5);
}

// Each posted month charges this resident 32050. For example, 30000 then 10000 make 40000: October
// takes 32050 and November the remaining 7950. Paying 100000 against 3 × 32050 = 96150 leaves 3850
// as credit.
void PaymentsTest::paymentsGoToTheOldestMonthFirst_data()
{
    QTest::addColumn<QList<qint64>>("payments");
    QTest::addColumn<QList<qint64>>("paid"); // October, November, December
    QTest::addColumn<qint64>("credit");
    // Compared with the account's oldest unpaid month through value_or(0).
    QTest::addColumn<int>("oldestUnpaid"); // 0: none
    QTest::newRow("nothing paid") << QList<qint64>{} << QList<qint64>{0, 0, 0} << qint64(0) << october();
    QTest::newRow("part of the oldest") << QList<qint64>{10000} << QList<qint64>{10000, 0, 0} << qint64(0) << october();
    QTest::newRow("the oldest exactly") << QList<qint64>{32050} << QList<qint64>{32050, 0, 0} << qint64(0)
                                        << november();
    QTest::newRow("two payments over two months")
        << QList<qint64>{30000, 10000} << QList<qint64>{32050, 7950, 0} << qint64(0) << november();
    QTest::newRow("everything and more") << QList<qint64>{100000} << QList<qint64>{32050, 32050, 32050} << qint64(3850)
                                         << 0;
    // 50000 taken back in full leaves only the 10000, which goes to October.
    QTest::newRow("a mistaken payment taken back")
        << QList<qint64>{50000, -50000, 10000} << QList<qint64>{10000, 0, 0} << qint64(0) << october();
}

void PaymentsTest::paymentsGoToTheOldestMonthFirst()
{
    QFETCH(QList<qint64>, payments);
    QFETCH(QList<qint64>, paid);
    QFETCH(qint64, credit);
    QFETCH(int, oldestUnpaid);
    post(*m_connection, {october(), november(), december()});
    for (const qint64 cents : payments)
        pay(Cash, cents, cents < 0 ? QStringLiteral("记错了住户") : QString());

    // Every month is posted today, so viewing the account 40 days ahead makes any unpaid month 40
    // days overdue.
    const QDate today = QDate::currentDate().addDays(40);
    const Arrears::Account cash = account(Cash, today);
    QCOMPARE(cash.name, QStringLiteral("现金甲"));
    QCOMPARE(cash.department, QStringLiteral("织造部"));
    QCOMPARE(paidByMonth(cash), paid);
    // Three months at 32050 each.
    QCOMPARE(cash.charged, 96150);
    // paid is the plain sum of payments, reversals included.
    QCOMPARE(cash.paid, std::accumulate(payments.cbegin(), payments.cend(), qint64(0)));
    // Owed is the charge less what was applied to the months; credit is not subtracted, so paying
    // 100000 leaves owed at 0, not -3850.
    QCOMPARE(cash.owed, 96150 - std::accumulate(paid.cbegin(), paid.cend(), qint64(0)));
    QCOMPARE(cash.credit, credit);
    QCOMPARE(cash.oldestUnpaidMonth.value_or(0), oldestUnpaid);
    // Every month was posted today.
    QCOMPARE(cash.daysOverdue, oldestUnpaid ? 40 : 0);
    for (const Arrears::OwedMonth& month : cash.months) {
        QCOMPARE(month.charged, 32050);
        QCOMPARE(month.owed, month.charged - month.paid);
        QCOMPARE(month.posted.date(), QDate::currentDate());
    }
    // The resident is on the owing list exactly when some month is still unpaid.
    QCOMPARE(idsOf(Arrears::owing(*m_connection)).contains(Cash), oldestUnpaid != 0);
}

void PaymentsTest::creditGoesToTheMonthPostedNext()
{
    post(*m_connection, {october(), november()});
    const Arrears::Account before = account(Cash);
    // Two months at 32050.
    QCOMPARE(before.owed, 64100);
    // What a payment would settle, and what is left over as credit.
    const QList<Arrears::Settled> part = Arrears::settles(before, 40000);
    QCOMPARE(part.size(), 2);
    QCOMPARE(part[0].month, october());
    QVERIFY(part[0].settlesMonth());
    QCOMPARE(part[1].month, november());
    QCOMPARE(part[1].amount, 7950);
    QVERIFY(!part[1].settlesMonth());
    // 70000 is more than is owed, yet still touches only the two months; the excess is not listed
    // as settling anything.
    QCOMPARE(Arrears::settles(before, 70000).size(), 2);
    // A negative amount settles no month.
    QVERIFY(Arrears::settles(before, -100).isEmpty());

    pay(Cash, 70000);
    Arrears::Account paid = account(Cash);
    QCOMPARE(paid.owed, 0);
    // 70000 − 64100 leaves 5900 as credit.
    QCOMPARE(paid.credit, 5900);
    QVERIFY(!paid.oldestUnpaidMonth);
    // With nothing owed, no payment settles anything.
    QVERIFY(Arrears::settles(paid, 100).isEmpty());

    post(*m_connection, {december()});
    paid = account(Cash);
    QCOMPARE(paid.months.size(), 3);
    // The credit goes to the month posted next: December owes 32050 − 5900 = 26150, and the credit
    // falls to 0.
    QCOMPARE(paid.months[2].paid, 5900);
    QCOMPARE(paid.owed, 26150);
    QCOMPARE(paid.credit, 0);
    QCOMPARE(paid.oldestUnpaidMonth, std::optional(december()));
}

void PaymentsTest::theMethodAtPostingDecides()
{
    post(*m_connection, {october()});
    const Arrears::Account wages = account(Wages);
    // The resident paid through wages gets no months to pay in cash at all.
    QVERIFY(wages.months.isEmpty());
    QCOMPARE(wages.owed, 0);
    QVERIFY(!idsOf(Arrears::owing(*m_connection)).contains(Wages));

    // The two swap their ways of paying: October stays as posted, November follows the change.
    m_connection->run(QStringLiteral("UPDATE client_into SET fkfs = ?1 WHERE id = ?2"),
                      {QStringLiteral("现金"), Wages});
    m_connection->run(QStringLiteral("UPDATE client_into SET fkfs = '' WHERE id = ?1"), {Cash});
    post(*m_connection, {november()});
    const Arrears::Account cash = account(Cash);
    QCOMPARE(cash.months.size(), 1);
    // October stays owed as posted; November is not charged to the resident who no longer pays
    // cash.
    QCOMPARE(cash.months[0].month, october());
    QCOMPARE(cash.owed, 32050);
    const Arrears::Account nowCash = account(Wages);
    QCOMPARE(nowCash.months.size(), 1);
    QCOMPARE(nowCash.months[0].month, november());
    QCOMPARE(nowCash.owed, 32050);
}

void PaymentsTest::adjustmentsChangeWhatIsOwed()
{
    post(*m_connection, {october()});
    const ChargeSheet sheet = *ChargeSheets::posted(*m_connection, october());
    // Finds a resident's line on October's posted sheet, or returns a default line if the resident
    // has none.
    const auto lineOf = [&sheet](qint64 resident) {
        for (const ChargeLine& line : sheet.lines)
            if (line.residentId == resident)
                return line;
        return ChargeLine{};
    };
    ChargeSheets::addAdjustment(*m_connection, october(), lineOf(Cash), -2050, QStringLiteral("网费退回"), "clerk1");
    // 32050 − 2050 = 30000.
    QCOMPARE(account(Cash).owed, 30000);
    ChargeSheets::addAdjustment(*m_connection, october(), lineOf(Cash), 5000, QStringLiteral("补收水费"), "clerk1");
    // 30000 + 5000 = 35000.
    QCOMPARE(account(Cash).owed, 35000);
    ChargeSheets::addAdjustment(*m_connection, october(), lineOf(Wages), 5000, QStringLiteral("补收水费"), "clerk1");
    // Adjusting the wage resident's line still leaves nothing owed in cash.
    QCOMPARE(account(Wages).owed, 0);

    // Given back more than the month charged: the month owes nothing, the rest is credit, which
    // the next month posted takes.
    ChargeSheets::addAdjustment(*m_connection, october(), lineOf(Cash), -40000, QStringLiteral("多收退回"), "clerk1");
    Arrears::Account cash = account(Cash);
    // 35000 − 40000 makes the month's charge −5000; owed stops at 0 and the 5000 becomes credit.
    QCOMPARE(cash.months[0].charged, -5000);
    QCOMPARE(cash.months[0].owed, 0);
    QCOMPARE(cash.owed, 0);
    QCOMPARE(cash.credit, 5000);
    post(*m_connection, {november()});
    cash = account(Cash);
    QCOMPARE(paidByMonth(cash), (QList<qint64>{0, 5000}));
    // November's 32050 less the 5000 credit is 27050.
    QCOMPARE(cash.owed, 27050);
    QCOMPARE(cash.credit, 0);
}

void PaymentsTest::theListKeepsThoseWhoLeftOwing()
{
    post(*m_connection, {october(), november(), december()});
    // Seen three days after posting, so October counts as three days overdue.
    const QList<Arrears::Account> all = Arrears::owing(*m_connection, {}, {}, QDate::currentDate().addDays(3));
    // By unit, department and staff number; the one who left owes October and November.
    QCOMPARE(idsOf(all), (QList<qint64>{Small, Cash, Left}));
    // The resident who left is no longer current but stays listed while owing.
    QCOMPARE(all[2].current, false);
    QCOMPARE(all[2].months.size(), 2);
    QCOMPARE(all[2].owed, 64100);
    QCOMPARE(all[2].oldestUnpaidMonth, std::optional(october()));
    QCOMPARE(all[2].daysOverdue, 3);
    QCOMPARE(all[0].owed, 60000);
    QCOMPARE(all[0].unit, QStringLiteral("一车间"));
    QCOMPARE(all[0].bed, QStringLiteral("A104"));

    // Filtering by unit keeps the list's order.
    QCOMPARE(idsOf(Arrears::owing(*m_connection, QStringLiteral("一车间"))), (QList<qint64>{Small, Cash}));
    QCOMPARE(idsOf(Arrears::owing(*m_connection, {}, 3)), QList<qint64>{Left});
    QVERIFY(Arrears::owing(*m_connection, QStringLiteral("二车间"), 2).isEmpty());
    // The unit must match in full: a name that only begins the same matches no one.
    QVERIFY(Arrears::owing(*m_connection, QStringLiteral("一车")).isEmpty());

    // A resident who has left may still pay, and is off the list once paid.
    pay(Left, 64100);
    // Once fully paid, the resident who left drops off the list.
    QCOMPARE(idsOf(Arrears::owing(*m_connection)), (QList<qint64>{Small, Cash}));
}

void PaymentsTest::twoConnectionsGetDistinctReceipts()
{
    constexpr int kEach = 10;
    // Each clerk has its own connection, so the receipt numbers are drawn on two connections at
    // once.
    std::unique_ptr<Connection> clerks[2] = {connectAgain(), connectAgain()};
    QString failures[2];
    // Errors are kept in failures rather than checked inside the lambda, because a QCOMPARE in the
    // other thread would not fail this test.
    const auto payMany = [&clerks, &failures](int clerk) {
        try {
            for (int i = 0; i < kEach; ++i)
                Payments::record(*clerks[clerk], Cash, 100, QDate::currentDate(), {},
                                 QStringLiteral("clerk%1").arg(clerk));
        } catch (const DatabaseError& error) {
            failures[clerk] = error.message();
        }
    };
    // The second clerk pays on a thread while the first pays here.
    std::thread other(payMany, 1);
    payMany(0);
    other.join();
    QCOMPARE(failures[0], QString());
    QCOMPARE(failures[1], QString());
    QSet<QString> receipts;
    for (const Payments::Payment& payment : Payments::ofResident(*m_connection, Cash))
        receipts << payment.receipt;
    QSet<QString> expected;
    for (int i = 1; i <= 2 * kEach; ++i)
        expected << todaysReceipt(i);
    // Twenty receipts numbered exactly 1 to 20: none given twice and none skipped.
    QCOMPARE(receipts, expected);
}

void PaymentsTest::aRefusedPaymentWritesNothing_data()
{
    QTest::addColumn<qint64>("resident");
    QTest::addColumn<qint64>("cents");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QString>("message");
    const QDate today = QDate::currentDate();
    QTest::newRow("no such resident") << qint64(999) << qint64(100) << today << ""
                                      << "没有编号为 999 的住户";
    QTest::newRow("nothing paid") << qint64(Cash) << qint64(0) << today << ""
                                  << "收款金额不能为 0";
    // 100'000'000'000 cents is 1000000000.00 yuan.
    QTest::newRow("a typing mistake's amount") << qint64(Cash) << qint64(100'000'000'000) << today << ""
                                               << "收款金额 1000000000.00 元太大";
    QTest::newRow("no date") << qint64(Cash) << qint64(100) << QDate() << ""
                             << "收款日期无效";
    QTest::newRow("tomorrow") << qint64(Cash) << qint64(100) << today.addDays(1) << ""
                              << "晚于今天";
    // A memo of spaces alone counts as giving no reason.
    QTest::newRow("taken back without a reason") << qint64(Cash) << qint64(-100) << today << "  "
                                                 << "请在备注里写明原因";
    // The 5000 paid during setup is less than the 5001 being taken back.
    QTest::newRow("taken back beyond what was paid") << qint64(Cash) << qint64(-5001) << today << "冲减"
                                                     << "这位住户的收款合计只有 50.00 元，不能冲减 50.01 元";
    // One character over the 255 allowed.
    QTest::newRow("a memo too long") << qint64(Cash) << qint64(100) << today << QString(256, u'注')
                                     << "备注最多 255 个字";
}

void PaymentsTest::aRefusedPaymentWritesNothing()
{
    QFETCH(qint64, resident);
    QFETCH(qint64, cents);
    QFETCH(QDate, date);
    QFETCH(QString, memo);
    QFETCH(QString, message);
    // One payment first, so a taking-back has a total to be checked against.
    pay(Cash, 5000);
    try {
        Payments::record(*m_connection, resident, cents, date, memo, QStringLiteral("clerk1"));
        // Reached only if record did not throw.
        QFAIL("the payment was recorded");
    } catch (const DatabaseError& error) {
        // The message need only contain the expected text, so the failing value may appear around
        // it.
        QVERIFY2(error.message().contains(message), qPrintable(error.message()));
    }
    // Only the setup payment is in the table.
    QCOMPARE(count("SELECT count(*) FROM payments"), 1);
    // The next payment takes the next number: nothing was given to the refused one.
    QCOMPARE(pay(Cash, 100).receipt, todaysReceipt(2));
}

QTEST_GUILESS_MAIN(PaymentsTest)
#include "tst_payments.moc"
