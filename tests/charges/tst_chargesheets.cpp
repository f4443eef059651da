// The monthly charge sheet read from the register on either engine: who is on it by the dates,
// the rent for the days after the chargeable start, the charges and the bed's shared fees, the
// marks of short lines; posting once, in one transaction, refused a second time by any
// connection; adjustments on a posted month; an older database given the tables.
#include "charges/ChargeSheets.h"
#include "common/TestEngines.h"
#include "common/TestFolder.h"
#include "data/connection/Connection.h"
#include "data/engine/DatabaseError.h"
#include "data/engine/WorkingOperator.h"
#include "support/RentPeriods.h"
#include "support/Settlement.h"

#include <QtTest>

namespace {

// Day of the month that closes a rent period, so the December period runs from 26 November to 25
// December, 30 days.
constexpr int kSettlementDay = 25;
// Month number of December 2025, which every computation and posting here uses unless it asks for
// another month.
const int kDecember = RentPeriods::monthNumber(2025, 12);

// name, bed, check-in, free rent until, current, check-out (empty: none)
struct Stay {
    const char* name;
    const char* bed;
    const char* checkIn;
    const char* freeRentEnd;
    // A non-empty check-out also makes fill write a check-out row and mark the bed and the stay
    // with 0 instead of 1.
    const char* checkOut;
};

// Settlement day 25, rent 300, custom charges 20 and 0.5; bed A101 shares 5.50 and 3.00.
const Stay kStays[] = {
    {"整月", "A101", "2025-10-03 09:00:00", "2025-10-03 09:00:00", ""},
    {"月中入住", "A102", "2025-11-26 10:00:00", "2025-11-26 10:00:00", ""},
    {"结算日入住", "A103", "2025-12-25 10:00:00", "2025-12-25 10:00:00", ""},
    {"免租期满", "A104", "2025-11-20 10:00:00", "2025-12-05 00:00:00", ""},
    {"结算日后退房", "A105", "2025-09-01 10:00:00", "2025-09-01 10:00:00", "2025-12-28 11:00:00"},
    {"结算日退房", "A106", "2025-09-01 10:00:00", "2025-09-01 10:00:00", "2025-12-25 16:00:00"},
    {"下期入住", "A107", "2025-12-26 08:00:00", "2025-12-26 08:00:00", ""},
    {"免租未满", "A108", "2025-12-01 08:00:00", "2026-01-10 00:00:00", ""},
};

// Returns the first line of the sheet with that resident name, or nullptr when none matches; the
// pointer points into sheet.lines and is only good while that sheet lives.
const ChargeLine* lineNamed(const ChargeSheet& sheet, const QString& name)
{
    for (const ChargeLine& line : sheet.lines)
        if (line.name == name)
            return &line;
    return nullptr;
}

} // namespace

class ChargeSheetsTest : public QObject {
    Q_OBJECT

private slots:
    // Each test runs once per engine row that TestEngines adds.
    void initTestCase_data() { TestEngines::addRows(); }
    void init()
    {
        QITANG_ENGINE_OR_SKIP();
        // The operator code is set before any data is written and cleared again in cleanup, so
        // each test starts with its operator.
        WorkingOperator::setCode(QStringLiteral("clerk1"));
        m_folder = std::make_unique<TestFolder>();
        // On a server engine the folder's database is moved there first, so the connection and
        // every fill land on the server.
        if (TestEngines::onServer())
            m_folder->moveToServer();
        m_connection = connectAgain();
        fill(*m_connection);
    }
    void cleanup()
    {
        // The connection is closed before the folder that holds its database goes away.
        m_connection.reset();
        m_folder.reset();
        WorkingOperator::setCode({});
    }

    void theSheetFollowsTheDates_data();
    void theSheetFollowsTheDates();
    void subtotalsByUnitAndDepartment();
    void aMonthIsPostedOnce();
    void anotherConnectionCannotPostTheMonthAgain();
    void anAdjustmentShowsOnItsMonth();
    void aPeriodNotEndedIsNotPosted();
    void aRegisterChangedSinceIsLookedAtAgain();
    void eachStayOfADayHasItsOwnCheckOut();
    void aCheckOutCountsAfterThePostedMonth();
    void anAmountThatIsNoNumberStopsThePosting();
    void anOlderDatabaseGetsTheTables();

private:
    // Opens a new, separate connection to the same database, used as a second clerk and to reopen
    // after tables are dropped.
    std::unique_ptr<Connection> connectAgain() const
    {
        auto connection = std::make_unique<Connection>();
        connection->setConnectionString(QStringLiteral("Data Source=") + m_folder->databaseSource());
        connection->connect();
        return connection;
    }
    static void fill(Connection& connection);
    // Reads the first value of a query, such as a count(*), as an integer.
    qint64 count(const QString& sql) const { return m_connection->firstValue(sql).toLongLong(); }

    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<Connection> m_connection;
};

// Writes two departments (ids 2 and 3), then one bed, one stay and, for the stays that left, one
// check-out row for each of kStays; stay ids run 10 to 17, beds 110 to 117.
void ChargeSheetsTest::fill(Connection& connection)
{
    connection.run(QStringLiteral("INSERT INTO baseinfo(id, flag, code, name) VALUES (2, 3, '2', '织造部')"));
    connection.run(QStringLiteral("INSERT INTO baseinfo(id, flag, code, name) VALUES (3, 3, '3', '后勤部')"));
    int id = 10;
    for (const Stay& stay : kStays) {
        const QString bed = QString::fromUtf8(stay.bed);
        // Only bed A101 carries the shared fees 5.50 and 3.00, which are added to its resident's
        // total.
        const bool shared = bed == u"A101";
        connection.run(QStringLiteral("INSERT INTO baseinfo(id, flag, code, expand10, field5, field6)"
                                      " VALUES (?1, 4, ?2, ?3, ?4, ?5)"),
                       {100 + id, bed, *stay.checkOut ? 0 : 1, shared ? QVariant(5.5) : QVariant(),
                        shared ? QVariant(3) : QVariant()});
        // The first three in 一车间/织造部, the rest in 二车间/后勤部.
        const bool first = id < 13;
        // Every stay has rent 300 and custom charges 20 and 0.5; the unit, department and account
        // come from the id, so id 11 gets account 622211.
        connection.run(QStringLiteral("INSERT INTO client_into(id, istrue, fwcode, xm, cph, dw, bm_id, yhzh, rzrq,"
                                      " mzrq, zj, zdy1, zdy2) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, 300,"
                                      " 20, 0.5)"),
                       {id, *stay.checkOut ? 0 : 1, bed, QString::fromUtf8(stay.name), QStringLiteral("G%1").arg(id),
                        first ? QStringLiteral("一车间") : QStringLiteral("二车间"), first ? 2 : 3,
                        QStringLiteral("6222%1").arg(id), QString::fromLatin1(stay.checkIn),
                        QString::fromLatin1(stay.freeRentEnd)});
        // The check-out row keeps only the date of check-in (its first ten characters) and the
        // full time of leaving.
        if (*stay.checkOut)
            connection.run(QStringLiteral("INSERT INTO tf1(xm, fwcode, rzrq, tfrq, zj) VALUES (?1, ?2, ?3, ?4, 0)"),
                           {QString::fromUtf8(stay.name), bed, QString::fromLatin1(stay.checkIn).left(10),
                            QString::fromLatin1(stay.checkOut)});
        ++id;
    }
}

void ChargeSheetsTest::theSheetFollowsTheDates_data()
{
    QTest::addColumn<QString>("name");
    // Rent and total are compared as the text that Settlement::centsText gives; reason is the mark
    // the sheet puts on a short line.
    QTest::addColumn<int>("days"); // -1: not on the sheet
    QTest::addColumn<QString>("rent");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("reason");
    // 30 days at 300 give 300.00; the total adds 20 + 0.5 + the bed's 5.50 + 3.00, so 329.00.
    QTest::newRow("a whole period") << "整月" << 30 << "300.00"
                                    << "329.00"
                                    << "";
    // Checked in on 26 November, the first day of the period, yet 29 days are charged: 300 × 29 /
    // 30 = 290.00, plus 20.50 in charges is 310.50.
    QTest::newRow("arrived after the last settlement date") << "月中入住" << 29 << "290.00"
                                                            << "310.50"
                                                            << "2025-11-26 入住";
    // Checked in on the period's last day: no rent days, and the total stays 0.00 without the
    // charges.
    QTest::newRow("arrived on the settlement date: nothing due") << "结算日入住" << 0 << "0.00"
                                                                 << "0.00"
                                                                 << "2025-12-25 入住（结算日）";
    // Free rent ends 5 December, so 6 to 25 December are charged: 20 days, 200.00, plus 20.50 is
    // 220.50.
    QTest::newRow("free rent ended inside the period") << "免租期满" << 20 << "200.00"
                                                       << "220.50"
                                                       << "2025-12-05 免租期满";
    QTest::newRow("left after the settlement date: still on it") << "结算日后退房" << 30 << "300.00"
                                                                 << "320.50"
                                                                 << "";
    // Left on the settlement date, so the stay is absent from the sheet, while the one who left on
    // the 28th is still on it.
    QTest::newRow("left on the settlement date: the check-out charged it") << "结算日退房" << -1 << ""
                                                                           << ""
                                                                           << "";
    QTest::newRow("arrived in the next period") << "下期入住" << -1 << ""
                                                << ""
                                                << "";
    // Free rent runs past 25 December: no rent days, but the two charges still give 20.50.
    QTest::newRow("free rent past the period: the charges only") << "免租未满" << 0 << "0.00"
                                                                 << "20.50"
                                                                 << "免租至 2026-01-10";
}

void ChargeSheetsTest::theSheetFollowsTheDates()
{
    QFETCH(QString, name);
    QFETCH(int, days);
    QFETCH(QString, rent);
    QFETCH(QString, total);
    QFETCH(QString, reason);
    // The sheet is computed fresh from the register for each row; the period bounds come from the
    // month and the settlement day.
    const ChargeSheet sheet = ChargeSheets::compute(*m_connection, kDecember, kSettlementDay);
    QCOMPARE(sheet.periodFirstDay, QDate(2025, 11, 26));
    QCOMPARE(sheet.periodLastDay, QDate(2025, 12, 25));
    const ChargeLine* line = lineNamed(sheet, name);
    // A negative day count in the row means the name must not be on the sheet at all.
    if (days < 0) {
        QVERIFY2(!line, qPrintable(name));
        return;
    }
    QVERIFY2(line, qPrintable(name));
    QCOMPARE(line->days, days);
    QCOMPARE(Settlement::centsText(line->rent), rent);
    QCOMPARE(Settlement::centsText(line->total), total);
    QCOMPARE(line->reason, reason);
    // No row here has a problem mark.
    QVERIFY(line->problem.isEmpty());
}

void ChargeSheetsTest::subtotalsByUnitAndDepartment()
{
    const ChargeSheet sheet = ChargeSheets::compute(*m_connection, kDecember, kSettlementDay);
    // Eight stays less the two that are not on it (left on the settlement date, arrived in the
    // next period) leave six lines.
    QCOMPARE(sheet.lines.size(), 6);
    QStringList shown;
    // The grouped rows list each department's lines, then that department's subtotal, then the
    // unit's subtotal, and a grand total at the end.
    for (const ChargeSheetRow& row : groupedRows(sheet)) {
        switch (row.kind) {
        case ChargeSheetRow::Kind::Line: shown << row.line->name; break;
        case ChargeSheetRow::Kind::DepartmentSubtotal:
            shown << QStringLiteral("%1/%2 %3 行 %4")
                         .arg(row.unit, row.department)
                         .arg(row.sums.lines)
                         .arg(Settlement::centsText(row.sums.total));
            break;
        case ChargeSheetRow::Kind::UnitSubtotal:
            shown << QStringLiteral("%1 %2").arg(row.unit, Settlement::centsText(row.sums.total));
            break;
        case ChargeSheetRow::Kind::GrandTotal:
            shown << QStringLiteral("合计 %1").arg(Settlement::centsText(row.sums.total));
            break;
        }
    }
    // 329.00 + 310.50 + 0.00 = 639.50 for the first unit; 220.50 + 320.50 + 20.50 = 561.50 for the
    // second; 1201.00 in all.
    QCOMPARE(shown,
             (QStringList{"整月", "月中入住", "结算日入住", "一车间/织造部 3 行 639.50", "一车间 639.50", "免租期满",
                          "结算日后退房", "免租未满", "二车间/后勤部 3 行 561.50", "二车间 561.50", "合计 1201.00"}));
    QCOMPARE(Settlement::centsText(sheet.total()), QStringLiteral("1201.00"));
}

void ChargeSheetsTest::aMonthIsPostedOnce()
{
    ChargeSheet sheet = ChargeSheets::compute(*m_connection, kDecember, kSettlementDay);
    QVERIFY(!ChargeSheets::posted(*m_connection, kDecember));
    ChargeSheets::post(*m_connection, sheet, QStringLiteral("clerk1"));
    QVERIFY(sheet.posted);
    // Posting writes one month row and one row for each of the six lines.
    QCOMPARE(count("SELECT count(*) FROM chargemonths WHERE period = '2025-12'"), 1);
    QCOMPARE(count("SELECT count(*) FROM chargelines WHERE period = '2025-12'"), 6);

    // What was posted is read back as it was, whatever the register says since.
    m_connection->run(QStringLiteral("UPDATE client_into SET zj = 999"));
    const std::optional<ChargeSheet> stored = ChargeSheets::posted(*m_connection, kDecember);
    QVERIFY(stored);
    QCOMPARE(stored->postedBy, QStringLiteral("clerk1"));
    QCOMPARE(stored->lines.size(), sheet.lines.size());
    QCOMPARE(stored->total(), sheet.total());
    const ChargeLine* arrived = lineNamed(*stored, QStringLiteral("月中入住"));
    QVERIFY(arrived);
    QCOMPARE(arrived->days, 29);
    QCOMPARE(Settlement::centsText(arrived->rent), QStringLiteral("290.00"));
    // Charges are held in cents: the 0.5 custom charge reads back as 50.
    QCOMPARE(arrived->charges[1], 50);
    QCOMPARE(arrived->department, QStringLiteral("织造部"));
    QCOMPARE(arrived->account, QStringLiteral("622211"));
    QCOMPARE(arrived->reason, QStringLiteral("2025-11-26 入住"));
    // load gives the posted sheet's total even though the register's rent has since been set to
    // 999.
    QCOMPARE(ChargeSheets::load(*m_connection, kDecember, kSettlementDay).total(), sheet.total());

    // A second posting of the same month is refused and writes nothing.
    ChargeSheet again = ChargeSheets::compute(*m_connection, kDecember, kSettlementDay);
    try {
        ChargeSheets::post(*m_connection, again, QStringLiteral("clerk1"));
        QFAIL("posted twice");
    } catch (const DatabaseError& error) {
        QCOMPARE(error.message(), QStringLiteral("2025年12月的收费已经入账，不能重复入账！"));
    }
    // The refused posting leaves the sheet unmarked, and the line count stays at the first
    // posting's six.
    QVERIFY(!again.posted);
    QCOMPARE(count("SELECT count(*) FROM chargelines"), 6);
    // Nor are the posted lines changed or deleted behind the program's back (on a server the
    // groups have no right to; tst_operatorroles).
    if (!TestEngines::onServer()) {
        // On the local engine the database itself refuses changes to posted lines and months, so
        // the one month row remains.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, m_connection->run(QStringLiteral("UPDATE chargelines SET hj = 0")));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, m_connection->run(QStringLiteral("DELETE FROM chargemonths")));
        QCOMPARE(count("SELECT count(*) FROM chargemonths"), 1);
    }
    // The posting is in the record of changes, with its operator.
    QCOMPARE(count("SELECT count(*) FROM changes WHERE tablename = 'chargemonths' AND kind = 'INSERT'"), 1);
}

// Both clerks compute before either posts; the other connection posts first, as clerk2.
void ChargeSheetsTest::anotherConnectionCannotPostTheMonthAgain()
{
    const std::unique_ptr<Connection> other = connectAgain();
    ChargeSheet mine = ChargeSheets::compute(*m_connection, kDecember, kSettlementDay);
    ChargeSheet theirs = ChargeSheets::compute(*other, kDecember, kSettlementDay);
    ChargeSheets::post(*other, theirs, QStringLiteral("clerk2"));
    // The first connection's sheet is refused even though it was computed before the other posted.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, ChargeSheets::post(*m_connection, mine, QStringLiteral("clerk1")));
    // Past the program's own check, the database itself keeps one posting a month.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, m_connection->run(QStringLiteral(
                                                "INSERT INTO chargemonths(period, linecount) VALUES ('2025-12', 0)")));
    // Only the first posting's month row and six lines exist, and they name clerk2.
    QCOMPARE(count("SELECT count(*) FROM chargemonths"), 1);
    QCOMPARE(count("SELECT count(*) FROM chargelines"), 6);
    QCOMPARE(ChargeSheets::posted(*m_connection, kDecember)->postedBy, QStringLiteral("clerk2"));
}

void ChargeSheetsTest::anAdjustmentShowsOnItsMonth()
{
    ChargeSheet sheet = ChargeSheets::compute(*m_connection, kDecember, kSettlementDay);
    const ChargeLine resident = *lineNamed(sheet, QStringLiteral("免租期满"));
    // An adjustment before the month is posted is refused, as is one with a blank reason after
    // posting; -2050 is in cents, so -20.50.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, ChargeSheets::addAdjustment(*m_connection, kDecember, resident, -2050,
                                                                        QStringLiteral("水费多收"), "clerk1"));
    ChargeSheets::post(*m_connection, sheet, QStringLiteral("clerk1"));
    QVERIFY_THROWS_EXCEPTION(DatabaseError, ChargeSheets::addAdjustment(*m_connection, kDecember, resident, -2050,
                                                                        QStringLiteral("  "), "clerk1"));
    // The adjustment is kept apart from the six lines and carries the resident's name and unit
    // with its own reason.
    ChargeSheets::addAdjustment(*m_connection, kDecember, resident, -2050, QStringLiteral("水费多收"), "clerk1");
    const ChargeSheet stored = *ChargeSheets::posted(*m_connection, kDecember);
    QCOMPARE(stored.lines.size(), 6);
    QCOMPARE(stored.adjustments.size(), 1);
    const ChargeLine& adjustment = stored.adjustments.first();
    QCOMPARE(adjustment.kind, ChargeLine::Kind::Adjustment);
    QCOMPARE(adjustment.name, QStringLiteral("免租期满"));
    QCOMPARE(adjustment.unit, QStringLiteral("二车间"));
    QCOMPARE(adjustment.reason, QStringLiteral("水费多收"));
    // 1201.00 − 20.50 = 1180.50.
    QCOMPARE(Settlement::centsText(stored.total()), QStringLiteral("1180.50"));
    // It shows with its resident's unit and department, inside their subtotals.
    QStringList shown;
    for (const ChargeSheetRow& row : groupedRows(stored))
        if (row.kind == ChargeSheetRow::Kind::UnitSubtotal || row.kind == ChargeSheetRow::Kind::GrandTotal)
            shown << Settlement::centsText(row.sums.total);
    // The second unit drops from 561.50 to 541.00, the first stays at 639.50, and the grand total
    // is 1180.50.
    QCOMPARE(shown, (QStringList{"639.50", "541.00", "1180.50"}));
    // Another month is not touched.
    QVERIFY(!ChargeSheets::posted(*m_connection, kDecember + 1));
}

void ChargeSheetsTest::aPeriodNotEndedIsNotPosted()
{
    // The period after today's ends in the future whatever day the test runs.
    const int month = RentPeriods::periodOf(QDate::currentDate(), kSettlementDay) + 1;
    ChargeSheet sheet = ChargeSheets::compute(*m_connection, month, kSettlementDay);
    try {
        ChargeSheets::post(*m_connection, sheet, QStringLiteral("clerk1"));
        QFAIL("a period not ended was posted");
    } catch (const DatabaseError& error) {
        QVERIFY2(error.message().contains(QStringLiteral("结束以后才能入账")), qPrintable(error.message()));
    }
    QCOMPARE(count("SELECT count(*) FROM chargemonths"), 0);
}

void ChargeSheetsTest::aRegisterChangedSinceIsLookedAtAgain()
{
    // The sheet is computed, then a second connection changes the rent of 整月 to 350 before this
    // one posts, so the posting must be refused with a request to refresh.
    ChargeSheet sheet = ChargeSheets::compute(*m_connection, kDecember, kSettlementDay);
    // Another clerk corrects a rent while this one looks at the sheet.
    connectAgain()->run(QStringLiteral("UPDATE client_into SET zj = 350 WHERE xm = '整月'"));
    try {
        ChargeSheets::post(*m_connection, sheet, QStringLiteral("clerk1"));
        QFAIL("a sheet computed before a change was posted");
    } catch (const DatabaseError& error) {
        QVERIFY2(error.message().contains(QStringLiteral("请刷新")), qPrintable(error.message()));
    }
    // A refused posting leaves neither a month row nor any line, so nothing is half written.
    QCOMPARE(count("SELECT count(*) FROM chargemonths"), 0);
    QCOMPARE(count("SELECT count(*) FROM chargelines"), 0);
    ChargeSheet fresh = ChargeSheets::compute(*m_connection, kDecember, kSettlementDay);
    ChargeSheets::post(*m_connection, fresh, QStringLiteral("clerk1"));
    // A sheet computed after the change posts, with the new rent of 350.00 for the whole 30 days.
    QCOMPARE(Settlement::centsText(lineNamed(fresh, QStringLiteral("整月"))->rent), QStringLiteral("350.00"));
}

void ChargeSheetsTest::eachStayOfADayHasItsOwnCheckOut()
{
    // Checked in by mistake and out again the same afternoon, then in for good that evening
    // until after the settlement date: one line, the second stay's.
    m_connection->run(QStringLiteral("INSERT INTO client_into(id, istrue, fwcode, xm, dw, rzrq, mzrq, zj) VALUES"
                                     " (30, 0, 'B201', '李四', '三车间', '2025-12-01 10:00:00', '2025-12-01 10:00:00',"
                                     " 300), (31, 0, 'B201', '李四', '三车间', '2025-12-01 16:00:00',"
                                     " '2025-12-01 16:00:00', 300)"));
    // Both check-outs carry the same check-in day with no time, so the day alone does not tell
    // which stay each one closes; the 15:00 one must close stay 30 and the 28 December one stay
    // 31, leaving only stay 31 on the sheet.
    m_connection->run(QStringLiteral("INSERT INTO tf1(xm, fwcode, rzrq, tfrq) VALUES ('李四', 'B201',"
                                     " '2025-12-01 00:00:00', '2025-12-01 15:00:00'), ('李四', 'B201',"
                                     " '2025-12-01 00:00:00', '2025-12-28 09:00:00')"));
    const ChargeSheet sheet = ChargeSheets::compute(*m_connection, kDecember, kSettlementDay);
    QList<qint64> stays;
    for (const ChargeLine& line : sheet.lines)
        if (line.name == u"李四")
            stays << line.residentId;
    // Stay ids of every line named 李四; only 31 may be there.
    QCOMPARE(stays, QList<qint64>{31});
}

void ChargeSheetsTest::aCheckOutCountsAfterThePostedMonth()
{
    // Stay 10 is 整月; nothing is charged for it before a posting.
    QVERIFY(!ChargeSheets::chargedUntil(*m_connection, 10));
    ChargeSheet sheet = ChargeSheets::compute(*m_connection, kDecember, kSettlementDay);
    ChargeSheets::post(*m_connection, sheet, QStringLiteral("clerk1"));
    // After the December posting it is charged until the period's last day, 25 December; stay 16,
    // not on the sheet, still has no such date.
    QCOMPARE(ChargeSheets::chargedUntil(*m_connection, 10), std::optional(QDate(2025, 12, 25)));
    // Not on the posted sheet: nothing charged for it yet.
    QVERIFY(!ChargeSheets::chargedUntil(*m_connection, 16));
    // An adjustment is no charge of days.
    ChargeSheets::addAdjustment(*m_connection, kDecember, *lineNamed(sheet, QStringLiteral("整月")), 100,
                                QStringLiteral("补收"), "clerk1");
    // An adjustment of 100 cents on the same stay leaves the charged-until date as it was.
    QCOMPARE(ChargeSheets::chargedUntil(*m_connection, 10), std::optional(QDate(2025, 12, 25)));
}

void ChargeSheetsTest::anAmountThatIsNoNumberStopsThePosting()
{
    if (TestEngines::onServer())
        QSKIP("a server's amount column holds numbers only");
    // A text in an amount column makes the sheet report one problem that quotes the text, and
    // posting it is refused with nothing written.
    m_connection->run(QStringLiteral("UPDATE client_into SET zdy3 = '一百' WHERE xm = '整月'"));
    ChargeSheet sheet = ChargeSheets::compute(*m_connection, kDecember, kSettlementDay);
    QCOMPARE(sheet.problems().size(), 1);
    QVERIFY(sheet.problems().first().contains(QStringLiteral("一百")));
    QVERIFY_THROWS_EXCEPTION(DatabaseError, ChargeSheets::post(*m_connection, sheet, QStringLiteral("clerk1")));
    QCOMPARE(count("SELECT count(*) FROM chargemonths"), 0);
    QCOMPARE(count("SELECT count(*) FROM chargelines"), 0);
}

void ChargeSheetsTest::anOlderDatabaseGetsTheTables()
{
    if (TestEngines::onServer())
        QSKIP("the server's upgrade is the tables' owner's; tst_serverschema covers it");
    // The connection is closed before the two tables are dropped straight from the SQLite file,
    // then a new connection opens the older database.
    m_connection.reset();
    m_folder->execSqlite(QStringLiteral("DROP TABLE chargelines"));
    m_folder->execSqlite(QStringLiteral("DROP TABLE chargemonths"));
    m_connection = connectAgain();
    ChargeSheet sheet = ChargeSheets::compute(*m_connection, kDecember, kSettlementDay);
    ChargeSheets::post(*m_connection, sheet, QStringLiteral("clerk1"));
    QCOMPARE(count("SELECT count(*) FROM chargelines"), 6);
    // The tables the posting needs are there again, and each of the six posted lines is in the
    // record of changes.
    QCOMPARE(count("SELECT count(*) FROM changes WHERE tablename = 'chargelines'"), 6);
}

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(ChargeSheetsTest)
#include "tst_chargesheets.moc"
