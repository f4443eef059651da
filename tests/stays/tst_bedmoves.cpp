// Moves between beds on either engine: the beds' marks, the moves table and the resident's row
// after each move; the month's sheet split at the move, each bed's days at its rent; the
// check-out's rent split the same way; refusals that write nothing; two clerks at once; and the
// rule that every chargeable day is charged once, at the rent of the bed slept in, as a property.
#include "charges/ChargeSheets.h"
#include "common/TestEngines.h"
#include "common/TestFolder.h"
#include "data/connection/Connection.h"
#include "data/engine/DatabaseError.h"
#include "data/engine/WorkingOperator.h"
#include "stays/BedMoves.h"
#include "support/RentPeriods.h"
#include "support/Settlement.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

constexpr int kSettlementDay = 25;
const int kDecember = RentPeriods::monthNumber(2025, 12);
constexpr qint64 kResident = 10;

// "bed:days:rent" for each line of the resident on a sheet.
QStringList linesOf(const ChargeSheet& sheet, qint64 residentId)
{
    QStringList lines;
    for (const ChargeLine& line : sheet.lines)
        if (line.residentId == residentId)
            lines << QStringLiteral("%1:%2:%3:%4")
                         .arg(line.bed)
                         .arg(line.days)
                         .arg(Settlement::centsText(line.rent), Settlement::centsText(line.total));
    return lines;
}

BedTerms termsOf(const QString& bed, const QString& rent, const QString& charge)
{
    return {bed, rent, {charge, QString(), QString(), QString()}};
}

} // namespace

class BedMovesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase_data() { TestEngines::addRows(); }
    void init()
    {
        QITANG_ENGINE_OR_SKIP();
        WorkingOperator::setCode(QStringLiteral("clerk1"));
        m_folder = std::make_unique<TestFolder>();
        if (TestEngines::onServer())
            m_folder->moveToServer();
        m_connection = connectAgain();
        fill(*m_connection);
    }
    void cleanup()
    {
        m_connection.reset();
        m_folder.reset();
        WorkingOperator::setCode({});
    }

    void movesSplitTheMonth_data();
    void movesSplitTheMonth();
    void refusalsWriteNothing_data();
    void refusalsWriteNothing();
    void aSecondClerkMovesFromWhereTheFirstLeftTheResident();
    void aMoveAfterTheMonthLeavesItOnTheOldBed();

private:
    std::unique_ptr<Connection> connectAgain() const
    {
        auto connection = std::make_unique<Connection>();
        connection->setConnectionString(QStringLiteral("Data Source=") + m_folder->databaseSource());
        connection->connect();
        return connection;
    }
    static void fill(Connection& connection);
    // As a clerk who agreed to share an occupied bed, unless told otherwise.
    BedMove moveTo(const QString& bed, QDate date, const QString& rent, bool intoOccupied = true)
    {
        return BedMoves::move(*m_connection, {kResident, bed, date, rent, {"30", {}, {}, {}}, "clerk1", intoOccupied});
    }
    bool marked(const QString& bed) const
    {
        return m_connection
            ->firstValue(QStringLiteral("SELECT expand10 FROM baseinfo WHERE flag = 4 AND code = ?1"), {bed})
            .toBool();
    }
    qint64 count(const QString& sql) const { return m_connection->firstValue(sql).toLongLong(); }

    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<Connection> m_connection;
};

// The resident on A101 since October at 300 a month and a charge of 20; another on B202; beds
// A101 (shared fees 5.50), B201 and B202 free or held.
void BedMovesTest::fill(Connection& connection)
{
    connection.run(QStringLiteral("INSERT INTO baseinfo(id, flag, code, expand10, field5) VALUES"
                                  " (1, 4, 'A101', 1, 5.5), (2, 4, 'B201', 0, NULL), (3, 4, 'B202', 1, NULL)"));
    connection.run(QStringLiteral("INSERT INTO client_into(id, istrue, fwcode, xm, dw, rzrq, mzrq, yj, zj, zdy1)"
                                  " VALUES (10, 1, 'A101', '调宿人', '一车间', '2025-10-03 09:00:00',"
                                  " '2025-10-03 09:00:00', 200, 300, 20),"
                                  " (11, 1, 'B202', '同屋人', '一车间', '2025-10-03 09:00:00',"
                                  " '2025-10-03 09:00:00', 200, 450, 0)"));
}

void BedMovesTest::movesSplitTheMonth_data()
{
    QTest::addColumn<QStringList>("moves");    // "bed date rent" in order
    QTest::addColumn<QStringList>("december"); // the resident's lines, "bed:days:rent:total"
    QTest::addColumn<QStringList>("heldBeds"); // beds marked occupied afterwards
    QTest::addColumn<QString>("checkOut");     // a check-out date in December's period, or empty
    QTest::addColumn<QString>("checkOutRent");
    // Places with settlement day 25: Nov 26 is 1, Dec 5 is 10, Dec 15 is 20, Dec 25 is 30.
    QTest::newRow("within one period, to a free bed")
        << QStringList{"B201 2025-12-05 450"} << QStringList{"A101:10:100.00:125.50", "B201:20:300.00:300.00"}
        << QStringList{"B201", "B202"} << "2025-12-20"
        << "325.00";
    QTest::newRow("on the settlement date: the new bed from the next period")
        << QStringList{"B201 2025-12-25 450"} << QStringList{"A101:30:300.00:325.50", "B201:0:0.00:0.00"}
        << QStringList{"B201", "B202"} << ""
        << "";
    QTest::newRow("to an occupied bed") << QStringList{"B202 2025-12-05 450"}
                                        << QStringList{"A101:10:100.00:125.50", "B202:20:300.00:300.00"}
                                        << QStringList{"B202"} << ""
                                        << "";
    QTest::newRow("back to the first bed")
        << QStringList{"B201 2025-12-05 450", "A101 2025-12-15 300"}
        << QStringList{"A101:10:100.00:125.50", "B201:10:150.00:150.00", "A101:10:100.00:100.00"}
        << QStringList{"A101", "B202"} << "2025-12-20"
        << "300.00";
    QTest::newRow("two moves on one day")
        << QStringList{"B201 2025-12-05 450", "A101 2025-12-05 300"}
        << QStringList{"A101:10:100.00:125.50", "B201:0:0.00:0.00", "A101:20:200.00:200.00"}
        << QStringList{"A101", "B202"} << ""
        << "";
}

void BedMovesTest::movesSplitTheMonth()
{
    QFETCH(QStringList, moves);
    QFETCH(QStringList, december);
    QFETCH(QStringList, heldBeds);
    QFETCH(QString, checkOut);
    QFETCH(QString, checkOutRent);
    QList<BedMove> made;
    for (const QString& move : moves) {
        const QStringList parts = move.split(u' ');
        made << moveTo(parts[0], QDate::fromString(parts[1], Qt::ISODate), parts[2]);
    }
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM moves WHERE clientid = 10")), moves.size());
    const QList<BedMove> stored = BedMoves::ofResident(*m_connection, kResident);
    QCOMPARE(stored.size(), moves.size());
    QCOMPARE(stored.first().before.bed, QStringLiteral("A101"));
    QCOMPARE(Settlement::cents(stored.first().before.rent), 30000);
    QCOMPARE(Settlement::cents(stored.first().before.charges[0]), 2000);
    QCOMPARE(stored.last().after.bed, made.last().after.bed);
    QCOMPARE(stored.last().operatorCode, QStringLiteral("clerk1"));
    // The stay goes on under its check-in row, with its deposit.
    const QVariantList row =
        m_connection->firstRow(QStringLiteral("SELECT istrue, fwcode, yj, zj, zdy1 FROM client_into WHERE id = 10"));
    QVERIFY(row[0].toBool());
    QCOMPARE(row[1].toString(), made.last().after.bed);
    QCOMPARE(row[2].toDouble(), 200.0);
    QCOMPARE(row[4].toDouble(), 30.0);
    for (const QString& bed : {QStringLiteral("A101"), QStringLiteral("B201"), QStringLiteral("B202")})
        QVERIFY2(marked(bed) == heldBeds.contains(bed), qPrintable(bed));

    const ChargeSheet sheet = ChargeSheets::compute(*m_connection, kDecember, kSettlementDay);
    QCOMPARE(linesOf(sheet, kResident), december);
    for (const ChargeLine& line : sheet.lines)
        if (line.residentId == kResident && sheet.lines.size() > 2)
            QVERIFY2(line.reason.contains(QStringLiteral("调宿")), qPrintable(line.reason));

    if (!checkOut.isEmpty()) {
        // The check-out's rent in the move's period, as the check-out window asks for it.
        qint64 rent = 0;
        for (const RentPiece& piece :
             BedMoves::rentPieces(stored, QDate(2025, 10, 3), QDate::fromString(checkOut, Qt::ISODate), kSettlementDay,
                                  termsOf(made.last().after.bed, made.last().after.rent, made.last().after.charges[0])))
            rent += Settlement::cents(*Settlement::rentForDays(piece.days, piece.terms.rent)).value();
        QCOMPARE(Settlement::centsText(rent), checkOutRent);
    }
}

void BedMovesTest::refusalsWriteNothing_data()
{
    QTest::addColumn<QString>("bed");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("rent");
    QTest::addColumn<QString>("setUp"); // a statement run first
    QTest::addColumn<QString>("message");
    const QDate day(2025, 12, 5);
    QTest::newRow("no longer current") << "B201" << day << "450"
                                       << "UPDATE client_into SET istrue = 0 WHERE id = 10"
                                       << "已不在住";
    QTest::newRow("its own bed, in other letters") << "a101" << day << "450"
                                                   << ""
                                                   << "现在的铺位";
    QTest::newRow("a bed that does not exist") << "Z999" << day << "450"
                                               << ""
                                               << "不存在";
    QTest::newRow("before the check-in") << "B201" << QDate(2025, 10, 1) << "450"
                                         << ""
                                         << "早于入住日期";
    QTest::newRow("after today") << "B201" << QDate::currentDate().addDays(1) << "450"
                                 << ""
                                 << "晚于今天";
    QTest::newRow("a rent that is no number") << "B201" << day << "四百"
                                              << ""
                                              << "不是数字";
    QTest::newRow("a posted month") << "B201" << day << "450"
                                    << "INSERT INTO chargemonths(period, settlementday) VALUES ('2025-12', 25)"
                                    << "已经按月入账";
    QTest::newRow("quoted text stays text") << "B201' OR '1'='1" << day << "450"
                                            << ""
                                            << "不存在";
    QTest::newRow("an occupied bed not agreed to") << "B202" << day << "450"
                                                   << ""
                                                   << "已有人住";
    QTest::newRow("the rent held now is no number") << "B201" << day << "450"
                                                    << "UPDATE client_into SET zj = '三百' WHERE id = 10"
                                                    << "现在的标准月租";
}

void BedMovesTest::refusalsWriteNothing()
{
    QFETCH(QString, bed);
    QFETCH(QDate, date);
    QFETCH(QString, rent);
    QFETCH(QString, setUp);
    QFETCH(QString, message);
    // A number column of a file holds text an older program wrote; a server's cannot.
    if (setUp.contains(QStringLiteral("三百")) && TestEngines::onServer())
        QSKIP("a server's number column holds no text");
    if (!setUp.isEmpty())
        m_connection->run(setUp);
    if (setUp.contains(QLatin1String("chargemonths")))
        m_connection->run(
            QStringLiteral("INSERT INTO chargelines(period, kind, clientid) VALUES ('2025-12', '入账', 10)"));
    try {
        moveTo(bed, date, rent, false);
        QFAIL("the move was not refused");
    } catch (const DatabaseError& error) {
        QVERIFY2(error.message().contains(message), qPrintable(error.message()));
    }
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM moves")), 0);
    QCOMPARE(m_connection->firstValue(QStringLiteral("SELECT fwcode FROM client_into WHERE id = 10")).toString(),
             QStringLiteral("A101"));
    QVERIFY(!marked(QStringLiteral("B201")));
}

void BedMovesTest::aSecondClerkMovesFromWhereTheFirstLeftTheResident()
{
    // The second clerk's list still shows A101: the move reads the resident's bed as it stands.
    std::unique_ptr<Connection> other = connectAgain();
    moveTo(QStringLiteral("B201"), QDate(2025, 12, 5), QStringLiteral("450"));
    try {
        BedMoves::move(*other, {kResident, "B201", QDate(2025, 12, 6), "450", {}, "clerk2"});
        QFAIL("a move to the bed the resident is on was not refused");
    } catch (const DatabaseError& error) {
        QVERIFY2(error.message().contains(QStringLiteral("现在的铺位")), qPrintable(error.message()));
    }
    const BedMove second = BedMoves::move(*other, {kResident, "A101", QDate(2025, 12, 6), "300", {}, "clerk2"});
    QCOMPARE(second.before.bed, QStringLiteral("B201"));
    QVERIFY(marked(QStringLiteral("A101")));
    QVERIFY(!marked(QStringLiteral("B201")));
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM moves")), 2);
}

void BedMovesTest::aMoveAfterTheMonthLeavesItOnTheOldBed()
{
    // December computed after a move in January's period: the old bed, its rent and charges.
    moveTo(QStringLiteral("B201"), QDate(2026, 1, 5), QStringLiteral("450"));
    const ChargeSheet december = ChargeSheets::compute(*m_connection, kDecember, kSettlementDay);
    QCOMPARE(linesOf(december, kResident), QStringList{"A101:30:300.00:325.50"});
    const ChargeSheet january = ChargeSheets::compute(*m_connection, kDecember + 1, kSettlementDay);
    QCOMPARE(linesOf(january, kResident), (QStringList{"A101:10:100.00:125.50", "B201:20:300.00:300.00"}));
    const ChargeSheet february = ChargeSheets::compute(*m_connection, kDecember + 2, kSettlementDay);
    QCOMPARE(linesOf(february, kResident), QStringList{"B201:30:450.00:480.00"});
}

// Every chargeable day is charged once, at the rent of the bed slept in: random stays with random
// moves, their sheets and check-out, against a walk over the calendar days.
class BedMovesPropertyTest : public QObject {
    Q_OBJECT
private slots:
    void everyDayIsChargedOnceOnItsBed();
};

void BedMovesPropertyTest::everyDayIsChargedOnceOnItsBed()
{
    QRandomGenerator random(4141);
    const int settlementDays[] = {0, 1, 15, 25, 28, 29, 30, 31};
    for (int round = 0; round < 3000; ++round) {
        const int day = settlementDays[random.bounded(8)];
        const QDate checkIn = QDate(2026, 1, 1).addDays(random.bounded(400));
        const QDate freeRentEnd = checkIn.addDays(random.bounded(3) == 0 ? random.bounded(40) : 0);
        const QDate checkOut = checkIn.addDays(random.bounded(1, 120));
        // Moves on days from the check-in to the check-out, beds numbered in order.
        QList<BedMove> moves;
        QDate last = checkIn;
        for (int n = random.bounded(4); n > 0; --n) {
            last = last.addDays(random.bounded(int(last.daysTo(checkOut)) + 1));
            BedMove move;
            move.date = last;
            move.before = termsOf(QStringLiteral("B%1").arg(moves.size()), QString(), QString());
            move.after = termsOf(QStringLiteral("B%1").arg(moves.size() + 1), QString(), QString());
            moves << move;
        }
        const BedTerms current = termsOf(QStringLiteral("B%1").arg(moves.size()), QString(), QString());

        // Expected: each calendar day after the chargeable start, up to the check-out, counts its
        // place less the day before's (0 on a period's first day) for the bed slept on.
        QHash<QString, int> expected;
        const QDate start = RentPeriods::chargeableStart(checkIn, freeRentEnd);
        for (QDate x = start.addDays(1); x <= checkOut; x = x.addDays(1)) {
            const bool firstOfPeriod = RentPeriods::periodOf(x, day) != RentPeriods::periodOf(x.addDays(-1), day);
            const int units = RentPeriods::placeInPeriod(x, day) -
                              (firstOfPeriod ? 0 : RentPeriods::placeInPeriod(x.addDays(-1), day));
            // The move day is slept on the old bed.
            const QString bed = BedMoves::termsOn(moves, x.addDays(-1), current).bed;
            expected[bed] += units;
            // A sheet counts its whole period 30 days where the settlement date's place is less
            // (settlement day 0 in a short month): the rest on the bed held at its end.
            const int month = RentPeriods::periodOf(x, day);
            if (x == RentPeriods::settlementDate(month, day) && RentPeriods::onSheet(checkIn, checkOut, month, day))
                expected[bed] += RentPeriods::kDaysInPeriod - RentPeriods::placeInPeriod(x, day);
        }

        QHash<QString, int> charged;
        QDate chargedUntil = start;
        for (int month = RentPeriods::periodOf(checkIn, day); month < RentPeriods::periodOf(checkOut, day); ++month) {
            if (!RentPeriods::onSheet(checkIn, checkOut, month, day))
                continue;
            const QDate end = RentPeriods::settlementDate(month, day);
            for (const RentPiece& piece : BedMoves::rentPieces(moves, start, end, day, current, true))
                charged[piece.terms.bed] += piece.days;
            chargedUntil = std::max(chargedUntil, end);
        }
        for (const RentPiece& piece : BedMoves::rentPieces(moves, chargedUntil, checkOut, day, current))
            charged[piece.terms.bed] += piece.days;
        for (auto it = charged.begin(); it != charged.end();)
            it = it.value() == 0 ? charged.erase(it) : std::next(it);
        for (auto it = expected.begin(); it != expected.end();)
            it = it.value() == 0 ? expected.erase(it) : std::next(it);
        QVERIFY2(charged == expected,
                 qPrintable(QStringLiteral("round %1, settlement day %2, check-in %3, out %4")
                                .arg(round)
                                .arg(day)
                                .arg(checkIn.toString(Qt::ISODate), checkOut.toString(Qt::ISODate))));
    }
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int status = 0;
    {
        BedMovesTest test;
        status |= QTest::qExec(&test, argc, argv);
    }
    {
        BedMovesPropertyTest test;
        status |= QTest::qExec(&test, argc, argv);
    }
    return status;
}

#include "tst_bedmoves.moc"
