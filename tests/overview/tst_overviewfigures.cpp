// The overview's figures over a dormitory with known counts, as of today and as of earlier
// days, and the lists behind the clickable figures, on both engines.
#include "common/ConnectedModule.h"
#include "common/TestEngines.h"
#include "overview/OverviewFigures.h"
#include "overview/OverviewFixture.h"

#include <QtTest>

namespace {

QString named(const QList<NamedCount>& counts)
{
    QStringList parts;
    for (const NamedCount& entry : counts)
        parts << QStringLiteral("%1:%2").arg(entry.name).arg(entry.count);
    return parts.join(u' ');
}

// The months that had movement, "yyyy-MM:n".
QString moving(const QList<MonthMovement>& months, bool checkIns)
{
    QStringList parts;
    for (const MonthMovement& month : months)
        if (const qint64 n = checkIns ? month.checkIns : month.checkOuts; n > 0)
            parts << QStringLiteral("%1:%2").arg(month.month.toString("yyyy-MM")).arg(n);
    return parts.join(u' ');
}

QString amounts(const QList<MonthAmount>& months)
{
    QStringList parts;
    for (const MonthAmount& month : months)
        if (month.amount != 0)
            parts << QStringLiteral("%1:%2").arg(month.month.toString("yyyy-MM")).arg(month.amount);
    return parts.join(u' ');
}

// A value with every number as a number, so that SQLite's "500.0" and the server's "500" read
// alike; a null is empty.
QString numberAsNumber(const QString& cell)
{
    bool ok = false;
    const double number = cell.toDouble(&ok);
    return ok ? QString::number(number, 'g', 17) : cell;
}

QStringList listRows(Connection& connection, const OverviewList& list)
{
    QStringList rows;
    const auto statement = connection.engine().prepare(list.sql);
    while (statement->step()) {
        QStringList values;
        for (int c = 0; c < statement->columnCount(); ++c)
            values << numberAsNumber(QString::fromUtf8(statement->text(c)));
        rows << values.join(u'|');
    }
    return rows;
}

} // namespace

class OverviewFiguresTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase_data() { TestEngines::addRows(); }
    void init()
    {
        QITANG_ENGINE_OR_SKIP();
        if (TestEngines::onServer() && QByteArray(QTest::currentTestFunction()) == "topWithOthers")
            QSKIP("no database involved");
        m_module = std::make_unique<ConnectedModule>(OverviewFixture::fill, TestEngines::current());
    }
    void cleanup() { m_module.reset(); }

    void figuresAsOf_data()
    {
        QTest::addColumn<QDate>("asOf");
        QTest::addColumn<bool>("fromMarks");
        QTest::addColumn<QList<qint64>>("beds"); // total, occupied, vacant, marked empty, unmarked
        QTest::addColumn<qint64>("residents");
        QTest::addColumn<QString>("units");
        QTest::addColumn<QString>("departments");
        QTest::addColumn<QString>("checkIns");
        QTest::addColumn<QString>("checkOuts");
        QTest::addColumn<qint64>("leavers");
        QTest::addColumn<double>("averageStay");  // -1: none
        QTest::addColumn<QList<double>>("money"); // rent, charge 1..4, deposits held, deposit amount
        QTest::addColumn<QString>("settlements");

        QTest::newRow("today: marks, Jet's yes, a check-in of this morning")
            << OverviewFixture::today << true << QList<qint64>{10, 7, 3, 2, 2} << qint64(7)
            << QStringLiteral("甲公司:3 乙公司:2 丙公司:1 （未填单位）:1")
            << QStringLiteral("生产部:3 行政部:2 （未填部门）:2")
            << QStringLiteral("2025-01:1 2025-08:1 2026-02:1 2026-03:1 2026-04:1 2026-05:1 2026-06:2")
            << QStringLiteral("2026-02:1 2026-06:1") << qint64(2) << (193.0 + 761.5) / 2
            << QList<double>{1700, 10, 0, 5, 0, 4, 1700} << QStringLiteral("2026-02:800 2026-06:1200.5");
        QTest::newRow("a later day counts as today")
            << OverviewFixture::today.addDays(10) << true << QList<qint64>{10, 7, 3, 2, 2} << qint64(7)
            << QStringLiteral("甲公司:3 乙公司:2 丙公司:1 （未填单位）:1")
            << QStringLiteral("生产部:3 行政部:2 （未填部门）:2")
            << QStringLiteral("2025-01:1 2025-08:1 2026-02:1 2026-03:1 2026-04:1 2026-05:1 2026-06:2")
            << QStringLiteral("2026-02:1 2026-06:1") << qint64(2) << (193.0 + 761.5) / 2
            << QList<double>{1700, 10, 0, 5, 0, 4, 1700} << QStringLiteral("2026-02:800 2026-06:1200.5");
        QTest::newRow("the day before: this morning's check-in not yet there, Z99 is no bed")
            << OverviewFixture::today.addDays(-1) << false << QList<qint64>{10, 5, 5, 0, 0} << qint64(6)
            << QStringLiteral("甲公司:3 丙公司:1 乙公司:1 （未填单位）:1")
            << QStringLiteral("生产部:3 （未填部门）:2 行政部:1")
            << QStringLiteral("2025-01:1 2025-08:1 2026-02:1 2026-03:1 2026-04:1 2026-05:1 2026-06:1")
            << QStringLiteral("2026-02:1 2026-06:1") << qint64(2) << (193.0 + 761.5) / 2
            << QList<double>{1450, 10, 0, 5, 0, 4, 1700} << QStringLiteral("2026-02:800 2026-06:1200.5");
        QTest::newRow("March: those who left since count, by their department's name")
            << QDate(2026, 3, 10) << false << QList<qint64>{10, 4, 6, 0, 0} << qint64(4)
            << QStringLiteral("甲公司:3 丁公司:1") << QStringLiteral("生产部:3 行政部:1")
            << QStringLiteral("2024-05:1 2025-01:1 2025-08:1 2026-02:1 2026-03:1") << QStringLiteral("2026-02:1")
            << qint64(1) << 193.0 << QList<double>{900, 10, 0, 5, 0, 3, 1400} << QStringLiteral("2026-02:800");
        QTest::newRow("2024: only a stay that ended later, a year without settlements but one")
            << QDate(2024, 6, 1) << false << QList<qint64>{10, 1, 9, 0, 0} << qint64(1) << QStringLiteral("丁公司:1")
            << QStringLiteral("行政部:1") << QStringLiteral("2024-05:1") << QStringLiteral("2024-01:1") << qint64(1)
            << 379.0 << QList<double>{0, 0, 0, 0, 0, 0, 0} << QStringLiteral("2024-01:100");
    }
    void figuresAsOf()
    {
        QFETCH(QDate, asOf);
        QFETCH(bool, fromMarks);
        QFETCH(QList<qint64>, beds);
        QFETCH(qint64, residents);
        QFETCH(QString, units);
        QFETCH(QString, departments);
        QFETCH(QString, checkIns);
        QFETCH(QString, checkOuts);
        QFETCH(qint64, leavers);
        QFETCH(double, averageStay);
        QFETCH(QList<double>, money);
        QFETCH(QString, settlements);

        const OverviewFigures f = computeOverview(m_module->dm->connection, asOf, OverviewFixture::today);
        QCOMPARE(f.asOf, asOf);
        QCOMPARE(f.fromMarks, fromMarks);
        QCOMPARE((QList<qint64>{f.totalBeds, f.occupiedBeds, f.vacantBeds, f.markedWithoutResident,
                                f.residentsOnUnmarkedBed}),
                 beds);
        QCOMPARE(f.residents, residents);
        QCOMPARE(named(f.byUnit), units);
        QCOMPARE(named(f.byDepartment), departments);
        QCOMPARE(f.movement.size(), 24); // months without movement are there with 0
        QCOMPARE(f.movement.last().month, QDate(asOf.year(), asOf.month(), 1));
        QCOMPARE(f.movement.first().month, QDate(asOf.year(), asOf.month(), 1).addMonths(-23));
        QCOMPARE(moving(f.movement, true), checkIns);
        QCOMPARE(moving(f.movement, false), checkOuts);
        QCOMPARE(f.leaversInYear, leavers);
        QVERIFY(f.averageStayDays.has_value());
        QVERIFY(qAbs(*f.averageStayDays - averageStay) < 1e-6);
        QCOMPARE((QList<double>{f.monthlyRent, f.charges[0], f.charges[1], f.charges[2], f.charges[3],
                                double(f.depositsHeld), f.depositAmount}),
                 money);
        QCOMPARE(f.settlements.size(), 12);
        QCOMPARE(f.settlements.last().month, QDate(asOf.year(), asOf.month(), 1));
        QCOMPARE(amounts(f.settlements), settlements);
    }

    // Nobody left in the year: no average, rather than an average of nothing.
    void noDeparturesNoAverage()
    {
        const OverviewFigures f = computeOverview(m_module->dm->connection, QDate(2025, 6, 1), OverviewFixture::today);
        QCOMPARE(f.leaversInYear, 0);
        QVERIFY(!f.averageStayDays.has_value());
        QCOMPARE(moving(f.movement, false), QStringLiteral("2024-01:1"));
    }

    void emptyDatabase()
    {
        ConnectedModule empty({}, TestEngines::current());
        const OverviewFigures f = computeOverview(empty.dm->connection, OverviewFixture::today, OverviewFixture::today);
        QCOMPARE(f.totalBeds + f.occupiedBeds + f.vacantBeds + f.residents, 0);
        QVERIFY(f.byUnit.isEmpty() && f.byDepartment.isEmpty());
        QCOMPARE(f.movement.size(), 24);
        QCOMPARE(f.rentRoll(), 0.0);
        QVERIFY(!f.averageStayDays);
    }

    // A unit with a quote in its name is grouped and named like any other.
    void namesWithQuotes()
    {
        m_module->folder.execSqlite("INSERT INTO client_into(id, istrue, fwcode, xm, dw, rzrq)"
                                    " VALUES (50, 1, 'A10', 'x', 'O''Neil 公司', '2026-01-01 00:00:00')");
        const OverviewFigures f =
            computeOverview(m_module->dm->connection, OverviewFixture::today, OverviewFixture::today);
        QVERIFY(f.byUnit.contains(NamedCount{QStringLiteral("O'Neil 公司"), 1}));
        QCOMPARE(f.residents, 8);
    }

    // Bed numbers compare without regard to letter case, as everywhere: a resident on "a06"
    // lives in bed A06, which is then no longer empty; a number is not a prefix of a longer one.
    void bedNumbersIgnoreLetterCase()
    {
        m_module->folder.execSqlite("INSERT INTO client_into(id, istrue, fwcode, xm, rzrq) VALUES"
                                    " (60, 1, 'a06', 'x', '2026-01-01 00:00:00'),"
                                    " (61, 1, 'A0', 'y', '2026-01-01 00:00:00'), (62, 1, NULL, 'z', NULL)");
        const OverviewFigures f =
            computeOverview(m_module->dm->connection, OverviewFixture::today, OverviewFixture::today);
        QCOMPARE(f.markedWithoutResident, 1);
        QCOMPARE(f.residentsOnUnmarkedBed, 4);
        QCOMPARE(f.residents, 10); // a stay without a date counts
        // As of an earlier day as well: "a06" lived in A06 (A0 and the stay without a bed in none).
        const OverviewFigures march =
            computeOverview(m_module->dm->connection, QDate(2026, 3, 10), OverviewFixture::today);
        QCOMPARE(march.occupiedBeds, 5);
        QCOMPARE(march.residents, 7);
    }

    // A department tree that loops (damaged rows) or names a missing parent still rolls up:
    // the climb ends where it cannot go on.
    void brokenDepartmentTrees()
    {
        m_module->folder.execSqlite(
            "INSERT INTO baseinfo(id, flag, code, name, expand1, main_tree) VALUES"
            " (200, 3, '200', '甲环', '2', 201), (201, 3, '201', '乙环', '2', 200), (202, 3, '202', '孤儿', '2', 999);"
            " INSERT INTO client_into(id, istrue, fwcode, xm, bm_id, rzrq) VALUES"
            " (70, 1, 'A10', 'x', 200, NULL), (71, 1, 'A10', 'y', 202, NULL)");
        const OverviewFigures f =
            computeOverview(m_module->dm->connection, OverviewFixture::today, OverviewFixture::today);
        QCOMPARE(f.residents, 9);
        qint64 loop = 0;
        for (const NamedCount& entry : f.byDepartment)
            if (entry.name == QStringLiteral("甲环") || entry.name == QStringLiteral("乙环"))
                loop += entry.count;
        QCOMPARE(loop, 1);
        QVERIFY(f.byDepartment.contains(NamedCount{QStringLiteral("孤儿"), 1}));
    }

    void topWithOthers_data()
    {
        QTest::addColumn<QString>("counts");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("expected");
        QTest::newRow("fewer than shown") << "a:5 b:3" << 3 << "a:5 b:3";
        QTest::newRow("one over: shown by its name") << "a:5 b:3 c:2 d:1" << 3 << "a:5 b:3 c:2 d:1";
        QTest::newRow("the rest summed") << "a:5 b:3 c:2 d:1 e:1" << 3 << "a:5 b:3 c:2 其他:2";
        QTest::newRow("nothing") << "" << 3 << "";
    }
    void topWithOthers()
    {
        QFETCH(QString, counts);
        QFETCH(int, shown);
        QFETCH(QString, expected);
        QList<NamedCount> list;
        for (const QString& part : counts.split(u' ', Qt::SkipEmptyParts))
            list.append({part.section(u':', 0, 0), part.section(u':', 1).toLongLong()});
        QCOMPARE(named(::topWithOthers(list, shown)), expected);
    }

    void listsBehindTheFigures_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QDate>("asOf");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("vacant beds today: not marked")
            << 0 << OverviewFixture::today << QStringList{"A08|500|300|", "A09|400|300|", "A10|500|300|"};
        QTest::newRow("vacant beds in March: nobody lived there")
            << 0 << QDate(2026, 3, 10) << QStringList{"A03|500|250|", "A04|500|250|", "A06|500|300|",
                                                      "A07|300|200|", "A08|500|300|", "A10|500|300|"};
        QTest::newRow("marked, nobody there")
            << 1 << OverviewFixture::today << QStringList{"A05|500|300|", "A06|500|300|"};
        QTest::newRow("residents on beds not marked")
            << 2 << OverviewFixture::today
            << QStringList{QStringLiteral("A09|甲三||甲公司|2026-02-01|未标记入住"),
                           QStringLiteral("Z99|丙一||丙公司|2026-06-01|无此铺位")};
    }
    void listsBehindTheFigures()
    {
        QFETCH(int, which);
        QFETCH(QDate, asOf);
        QFETCH(QStringList, rows);
        const bool fromMarks = asOf >= OverviewFixture::today;
        const OverviewList list = which == 0   ? OverviewLists::vacantBeds(asOf, fromMarks)
                                  : which == 1 ? OverviewLists::markedWithoutResident()
                                               : OverviewLists::residentsOnUnmarkedBed();
        QCOMPARE(listRows(m_module->dm->connection, list), rows);
        QVERIFY(!list.title.isEmpty());
        QCOMPARE(list.captions.size(), rows.first().count(u'|') + 1);
        // The list holds as many rows as the figure that opens it.
        const OverviewFigures f = computeOverview(m_module->dm->connection, asOf, OverviewFixture::today);
        QCOMPARE(qint64(rows.size()), which == 0   ? f.vacantBeds
                                      : which == 1 ? f.markedWithoutResident
                                                   : f.residentsOnUnmarkedBed);
    }

private:
    std::unique_ptr<ConnectedModule> m_module;
};

QTEST_MAIN(OverviewFiguresTest)
#include "tst_overviewfigures.moc"
