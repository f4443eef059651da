// The demonstration office that the README's pictures are taken over: what the program checks
// holds in it (identity numbers, bed marks, settlements, the allocator), the overview's months
// are filled, the residents the walk needs are there, and the same day gives the same office.
#include "common/ConnectedModule.h"
#include "common/DemoOffice.h"
#include "data/DataModule.h"
#include "overview/OverviewFigures.h"
#include "support/IdentityNumbers.h"
#include "support/Settlement.h"

#include <QtTest>

// Checks the demonstration office that DemoOffice::fill writes into a fresh folder for a fixed
// day. Identity numbers must agree with the columns beside them, the overview figures must match
// the Facts that fill reports, and each former resident's stay must have one check-out row. The
// rows a walkthrough relies on must exist, and filling again for the same day must give identical
// tables. init builds a ConnectedModule whose callback runs fill and keeps its Facts in m_facts,
// so each test compares what is in the database, read through folder() or m_module->dm, with what
// m_facts says. cleanup drops the module, so each test gets its own office.
class DemoOfficeTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // The tests read m_facts right after init, so they rely on this callback having run by the
        // time the module is constructed; it captures this to write m_facts and read m_today.
        m_module = std::make_unique<ConnectedModule>(
            [this](TestFolder& prepared) { m_facts = DemoOffice::fill(prepared.path(), m_today); });
    }
    // Dropping the module between tests keeps rows written by one test out of the next.
    void cleanup() { m_module.reset(); }

    void identityNumbersTellWhatTheRowsSay()
    {
        RegionEntries regions;
        // The region file lets each row's hj cell be checked against the name its identity
        // number's region code maps to.
        QVERIFY(loadRegionCodeFile(folder().file("regioncode.dat"), regions));
        // Each row comes back as pipe-joined cells: identity number, birth date, sex, registered
        // region.
        const QStringList rows = folder().rows("select sfzh, csrq, xb, hj from client_into");
        // Every resident, current or former, has exactly one client_into row.
        QCOMPARE(rows.size(), m_facts.currentResidents + m_facts.formerResidents);
        QVERIFY(m_facts.currentResidents > 150 && m_facts.formerResidents > 150);
        for (const QString& row : rows) {
            const QStringList cells = row.split('|');
            IdentityInfo info;
            // The failing row is printed so the bad identity number can be found.
            QVERIFY2(parseIdentityNumber(cells[0], info) && info.checkState == 2, qPrintable(row));
            // Only the first ten characters are compared, so a time part stored after the date
            // does not matter.
            QCOMPARE(QDate::fromString(cells[1].left(10), "yyyy-MM-dd"), info.birthDate);
            QCOMPARE(cells[2], info.sex == 1 ? QStringLiteral("男") : QStringLiteral("女"));
            QCOMPARE(cells[3], regionNameIn(info.regionCode, regions));
        }
        IdentityInfo newcomer;
        // The newcomer's number is not in the table, but it must parse the same way and encode sex
        // 1.
        QVERIFY(parseIdentityNumber(m_facts.newcomerIdentityNumber, newcomer) && newcomer.checkState == 2);
        QCOMPARE(newcomer.sex, quint8(1));
    }

    void bedsAndResidentsAgreeAsTheOverviewCountsThem()
    {
        // Both ends of the overview range are the fixed day that the office was filled for.
        const OverviewFigures f = computeOverview(m_module->dm->connection, m_today, m_today);
        QCOMPARE(f.totalBeds, qint64(m_facts.beds));
        QCOMPARE(f.residents, qint64(m_facts.currentResidents));
        QCOMPARE(f.occupiedBeds, f.residents); // one resident a bed
        QVERIFY(f.vacantBeds > 0);
        // Neither mismatch may occur: no marked bed lacks a resident, and no resident sits on an
        // unmarked bed.
        QCOMPARE(f.markedWithoutResident, qint64(0));
        QCOMPARE(f.residentsOnUnmarkedBed, qint64(0));
        QVERIFY(f.byUnit.size() > 8 && f.byDepartment.size() > 5);
        // No count may be filed under OverviewNames::noUnit or noDepartment, so every counted
        // resident carries both a unit and a department.
        for (const QList<NamedCount>& counts : {f.byUnit, f.byDepartment})
            for (const NamedCount& count : counts)
                QVERIFY(count.name != OverviewNames::noUnit && count.name != OverviewNames::noDepartment);
        // Every whole month of the chart has people coming and going.
        QCOMPARE(f.movement.size(), 24);
        // The 24th month is left out, as it is not a whole month.
        for (const MonthMovement& month : f.movement.first(23))
            QVERIFY2(month.checkIns > 0 && month.checkOuts > 0, qPrintable(month.month.toString()));
        QCOMPARE(f.settlements.size(), 12);
    }

    void everyCheckOutEndsAStayWithItsSettlement()
    {
        // Each former resident has one check-out row for the stay, not before it began, whose
        // total is its parts.
        QStringList stays = folder().rows("select xm, fwcode, rzrq from client_into where istrue = false");
        QStringList ended;
        for (const QString& row : folder().rows("select xm, fwcode, rzrq, tfrq, zj, fields1, fields2, fields3,"
                                                " fields4, yj, hj from tf1")) {
            const QStringList cells = row.split('|');
            // The dates are compared as strings, so this relies on both being written in the same
            // year-first layout.
            QVERIFY2(cells[3] >= cells[2], qPrintable(row));
            // Settlement::total over the six part cells must equal its value over the hj cell
            // alone.
            QCOMPARE(Settlement::total(cells.mid(4, 6)), Settlement::total({cells[10]}));
            // The first three cells rebuild the same name|bed|check-in key as the stays query.
            ended << cells.mid(0, 3).join('|');
        }
        // Sorting both lists makes the comparison ignore row order, while still catching a stay
        // with no check-out or with two.
        stays.sort();
        ended.sort();
        QCOMPARE(ended, stays);
        QCOMPARE(stays.size(), m_facts.formerResidents);
    }

    void theWalkFindsWhatItNeeds()
    {
        // Gives the names of current residents on one bed.
        auto residents = [this](const QString& bed) {
            return folder().rows("select xm from client_into where istrue = true and fwcode = '" + bed + "'");
        };
        QVERIFY(residents(m_facts.vacantBed).isEmpty());
        // The vacant bed's baseinfo row must hold exactly the six amounts fill reported, in column
        // order, joined with | as rows() joins cells.
        QCOMPARE(folder().rows("select expand12, expand13, field1, field2, field3, field4 from baseinfo where flag = 4"
                               " and expand10 = false and code = '" +
                               m_facts.vacantBed + "'"),
                 QStringList{m_facts.vacantBedAmounts.join('|')});
        // The card resident's bed and the leaving resident's bed each hold exactly one current
        // resident.
        QCOMPARE(residents(m_facts.cardResidentBed).size(), 1);
        QCOMPARE(residents(m_facts.leavingResidentBed).size(), 1);
        // No row yet carries the newcomer's staff number in cph.
        QVERIFY(
            folder().rows("select id from client_into where cph = '" + m_facts.newcomerStaffNumber + "'").isEmpty());
        // One current resident has this name, and tf1 below holds a former one with the same name.
        QCOMPARE(folder().rows("select count(*) from client_into where istrue = true and xm = '张伟'"),
                 QStringList{"1"});
        const QDate lastMonth = m_today.addMonths(-1);
        // Both dates are cut to the first of their month, so any day of the previous month passes,
        // whatever day of the month m_today falls on.
        QCOMPARE(QDate(m_facts.namesakeCheckOut.year(), m_facts.namesakeCheckOut.month(), 1),
                 QDate(lastMonth.year(), lastMonth.month(), 1));
        QStringList leftOn;
        // tfrq is cut to ten characters to match the yyyy-MM-dd form of the fact.
        for (const QString& tfrq : folder().rows("select tfrq from tf1 where xm = '张伟'"))
            leftOn << tfrq.left(10);
        QVERIFY(leftOn.contains(m_facts.namesakeCheckOut.toString("yyyy-MM-dd")));
        // New rows get identifiers after the office's own.
        const int resident = m_module->dm->allocateId("client_into");
        QCOMPARE(folder().scalar("select count(*) from client_into where id >= " + QString::number(resident)).toInt(),
                 0);
        const int row = m_module->dm->allocateId("baseinfo");
        QCOMPARE(folder().scalar("select count(*) from baseinfo where id >= " + QString::number(row)).toInt(), 0);
    }

    void theSameDayGivesTheSameOffice()
    {
        TestFolder again;
        const DemoOffice::Facts facts = DemoOffice::fill(again.path(), m_today);
        QCOMPARE(facts.vacantBed, m_facts.vacantBed);
        QCOMPARE(facts.newcomerIdentityNumber, m_facts.newcomerIdentityNumber);
        // baseinfo rows with flag 9 are left out. select * compares whole rows, so the same day
        // must reproduce every column, ids included.
        for (const char* table : {"baseinfo where flag <> 9", "client_into", "tf1", "log"}) {
            const QString sql = QStringLiteral("select * from ") + table;
            QCOMPARE(again.rows(sql), folder().rows(sql));
        }
    }

private:
    // The folder belongs to the module, so the reference is valid only between init and cleanup.
    TestFolder& folder() { return m_module->folder; }

    // A fixed day makes the filled office and its month windows repeatable.
    const QDate m_today = QDate(2026, 3, 10);
    // Written by the fill callback in init.
    DemoOffice::Facts m_facts;
    std::unique_ptr<ConnectedModule> m_module;
};

QTEST_MAIN(DemoOfficeTest)
#include "tst_demooffice.moc"
