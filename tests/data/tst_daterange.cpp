// The composed year-month(-day) date test of the browse windows, translated as a range on the
// date column, against the same test evaluated row by row: the same rows for every operator
// and literal over awkward dates, the index in use, and every other shape left as written.

#include "common/TestFolder.h"
#include "data/Connection.h"
#include "data/JetFunctions.h"
#include "data/JetSql.h"
#include "data/Schema.h"

#include <QtTest>

#include <sqlite3.h>

namespace {

QString composed(const QString& column, bool withDay)
{
    QString text = QStringLiteral("Cstr(year(%1))+Cstr(iif(cint(month(%1))<10,'0'+cstr(month(%1)),cstr(month(%1))))");
    if (withDay)
        text += QStringLiteral("+Cstr(iif(cint(day(%1))<10,'0'+cstr(day(%1)),cstr(day(%1))))");
    return text.arg(column);
}

// Dates where a range could be off by one: ends of days, months and years, 29 February, a
// date without its time, years far from today, and no date at all.
const QStringList awkwardDates = {
    "1000-01-01 00:00:00", "1899-12-30 00:00:00", "1999-12-31 23:59:59", "2000-01-01 00:00:00", "2000-02-29 12:00:00",
    "2023-12-31 23:59:59", "2024-01-01 00:00:00", "2024-02-28 23:59:59", "2024-02-29 00:00:00", "2024-02-29 23:59:59",
    "2024-03-01 00:00:00", "2024-03-01",          "2024-03-14 23:59:59", "2024-03-15 00:00:00", "2024-03-15 23:59:59",
    "2024-03-16 00:00:00", "2024-03-31 23:59:59", "2024-04-01",          "2024-04-01 00:00:00", "2024-12-31 23:59:59",
    "2025-01-01 00:00:00", "2049-12-31 23:59:59", "2050-01-01 00:00:00", "2100-02-28 10:00:00", "9999-12-31 23:59:59",
};

// The rowids the statement selects, in ascending order.
QString rowids(sqlite3* db, const QString& sql)
{
    sqlite3_stmt* stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &stmt, nullptr) != SQLITE_OK)
        return QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(db));
    QList<qint64> ids;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        ids << sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    std::sort(ids.begin(), ids.end()); // the set, not the order an index yields (datasets sort by rowid)
    QStringList texts;
    for (const qint64 id : ids)
        texts << QString::number(id);
    return texts.join(u' ');
}

QString queryPlan(sqlite3* db, const QString& sql)
{
    sqlite3_stmt* stmt = nullptr;
    const QByteArray utf8 = ("EXPLAIN QUERY PLAN " + sql).toUtf8();
    if (sqlite3_prepare_v2(db, utf8.constData(), -1, &stmt, nullptr) != SQLITE_OK)
        return QString::fromUtf8(sqlite3_errmsg(db));
    QStringList details;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        details << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3)));
    sqlite3_finalize(stmt);
    return details.join(QStringLiteral("; "));
}

} // namespace

class DateRangeTest : public QObject {
    Q_OBJECT

    sqlite3* m_db = nullptr;

    QString translated(const QString& jet, JetDateTests tests) { return translateJet(jet, tests).sqlite; }

private slots:
    void initTestCase()
    {
        QCOMPARE(sqlite3_open(":memory:", &m_db), SQLITE_OK);
        QVERIFY(registerJetFunctions(m_db));
        for (const QString& sql : Schema::createStatements())
            QCOMPARE(sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        for (const QString& table : {QStringLiteral("tf1"), QStringLiteral("client_into")}) {
            const QString column = table == u"tf1" ? QStringLiteral("tfrq") : QStringLiteral("rzrq");
            QStringList values{QStringLiteral("(NULL)")};
            for (const QString& date : awkwardDates)
                values << QStringLiteral("('%1')").arg(date);
            const QString sql = QStringLiteral("INSERT INTO %1(%2) VALUES %3").arg(table, column, values.join(u','));
            QCOMPARE(sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        }
    }
    void cleanupTestCase() { sqlite3_close(m_db); }

    // Every operator with month and day literals: valid ones, ones naming no date (month 00 or
    // 13, 30 February, day 32), and ones whose year has not four digits, which stay as written.
    void sameRows_data()
    {
        QTest::addColumn<QString>("jet");
        QTest::addColumn<bool>("rewritten");
        const QStringList ops = {">=", "<=", ">", "<", "="};
        struct Literals {
            bool withDay;
            QStringList valid;  // a date has this key
            QStringList noDate; // no date has it
            QStringList asWritten;
        };
        const Literals literals[] = {
            {false,
             {"202403", "202402", "202401", "202412", "199912", "200002", "205001", "100001", "999812"},
             {"202400", "202413", "202499", "204999"},
             {"099912", "000001", "999901", "999913"}},
            {true,
             {"20240315", "20240229", "20240301", "20240331", "20241231", "19991231", "20500101", "21000228"},
             {"20230229", "20240230", "20240231", "20240232", "20240300", "20240001", "20241301", "20240399",
              "20241232", "20241300"},
             {"09991231", "99991231", "00000000"}},
        };
        for (const Literals& set : literals) {
            for (const QString& table : {QStringLiteral("tf1"), QStringLiteral("client_into")}) {
                const QString column = table == u"tf1" ? QStringLiteral("tfrq") : QStringLiteral("rzrq");
                for (const QString& op : ops) {
                    auto add = [&](const QString& literal, bool rewritten) {
                        const QString jet = QStringLiteral("select rowid from %1 where %2 %3 '%4'")
                                                .arg(table, composed(column, set.withDay), op, literal);
                        QTest::addRow("%s %s %s", qPrintable(column), qPrintable(op), qPrintable(literal))
                            << jet << rewritten;
                    };
                    for (const QString& literal : set.valid)
                        add(literal, true);
                    for (const QString& literal : set.noDate)
                        add(literal, op != u"=");
                    for (const QString& literal : set.asWritten)
                        add(literal, false);
                }
            }
        }
        // As the browse windows compose them, and under NOT.
        const QString month = composed(QStringLiteral("tfrq"), false);
        const QString day = composed(QStringLiteral("rzrq"), true);
        QTest::newRow("month range") << QStringLiteral("select rowid from tf1 where %1 >= '202402' and "
                                                       "iif(isnull(fwcode),'',fwcode) like '%' and %1 <= '202403'")
                                            .arg(month)
                                     << true;
        QTest::newRow("month range across a year")
            << QStringLiteral("select rowid from tf1 where %1 >= '202312' and %1 <= '202401'").arg(month) << true;
        QTest::newRow("day range")
            << QStringLiteral("select rowid from client_into where %1 >='20240229' and %1 <='20240315'").arg(day)
            << true;
        QTest::newRow("not") << QStringLiteral("select rowid from tf1 where not (%1 > '202403')").arg(month) << true;
    }

    void sameRows()
    {
        QFETCH(QString, jet);
        QFETCH(bool, rewritten);
        const QString ranges = translated(jet, JetDateTests::AsRanges);
        const QString asWritten = translated(jet, JetDateTests::AsWritten);
        QCOMPARE(!ranges.contains(QLatin1String("jet_year")), rewritten);
        const QString expected = rowids(m_db, asWritten);
        QVERIFY2(!expected.startsWith(QLatin1String("error")), qPrintable(expected));
        QCOMPARE(rowids(m_db, ranges), expected);
    }

    // The fixture tells the operators apart: a few spot checks of what the test selects.
    void selectsTheDatesMeant_data()
    {
        QTest::addColumn<QString>("jet");
        QTest::addColumn<QStringList>("dates");
        const QString month = composed(QStringLiteral("tfrq"), false);
        const QString day = composed(QStringLiteral("tfrq"), true);
        QTest::newRow("March") << QStringLiteral("%1 = '202403'").arg(month)
                               << QStringList{"2024-03-01",          "2024-03-01 00:00:00", "2024-03-14 23:59:59",
                                              "2024-03-15 00:00:00", "2024-03-15 23:59:59", "2024-03-16 00:00:00",
                                              "2024-03-31 23:59:59"};
        QTest::newRow("up to 29 February")
            << QStringLiteral("%1 <= '20240229' and %1 > '20231231'").arg(day)
            << QStringList{"2024-01-01 00:00:00", "2024-02-28 23:59:59", "2024-02-29 00:00:00", "2024-02-29 23:59:59"};
        QTest::newRow("after month 13") << QStringLiteral("%1 >= '204913'").arg(month)
                                        << QStringList{"2050-01-01 00:00:00", "2100-02-28 10:00:00",
                                                       "9999-12-31 23:59:59"};
    }

    void selectsTheDatesMeant()
    {
        QFETCH(QString, jet);
        QFETCH(QStringList, dates);
        const QString sql = translated(QStringLiteral("select tfrq from tf1 where ") + jet, JetDateTests::AsRanges);
        QVERIFY(!sql.contains(QLatin1String("jet_year")));
        sqlite3_stmt* stmt = nullptr;
        QCOMPARE(sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &stmt, nullptr), SQLITE_OK);
        QStringList found;
        while (sqlite3_step(stmt) == SQLITE_ROW)
            found << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
        found.sort(); // in the index's order
        QCOMPARE(found, dates);
    }

    // Anything but the composed text of one date column against a whole literal of 6 or 8
    // digits is translated as before.
    void otherShapesAsWritten_data()
    {
        QTest::addColumn<QString>("jet");
        const QString month = composed(QStringLiteral("tfrq"), false);
        const QString day = composed(QStringLiteral("tfrq"), true);
        auto where = [](const QString& condition) { return QStringLiteral("select * from tf1 where ") + condition; };
        QTest::newRow("not all digits") << where(month + " >= '2024-3'");
        QTest::newRow("blank in the literal") << where(month + " >= '2024 3'");
        QTest::newRow("month with 8 digits") << where(month + " >= '20240301'");
        QTest::newRow("day with 6 digits") << where(day + " >= '202403'");
        QTest::newRow("7 digits") << where(day + " >= '2024031'");
        QTest::newRow("a number") << where(month + " >= 202403");
        QTest::newRow("other way round") << where("'202403' <= " + month);
        QTest::newRow("not equal") << where(month + " <> '202403'");
        QTest::newRow("literal extended") << where(month + " >= '202403' + '1'");
        QTest::newRow("literal joined") << where(month + " >= '202403' & ''");
        QTest::newRow("month unpadded") << where("Cstr(year(tfrq))+Cstr(month(tfrq)) >= '202403'");
        QTest::newRow("two columns") << where(composed("tfrq", false).replace("month(tfrq)", "month(rzrq)") +
                                              " >= '202403'");
        QTest::newRow("a text column") << where(composed("fwcode", false) + " >= '202403'");
        QTest::newRow("qualified column") << where(composed("tf1.tfrq", false) + " >= '202403'");
        QTest::newRow("day of another column") << where(month + "+Cstr(iif(cint(day(rzrq))<10,'0'+cstr(day(rzrq)),"
                                                                "cstr(day(rzrq)))) >= '20240301'");
        QTest::newRow("in the select list") << "select " + month + " >= '202403' from tf1";
        QTest::newRow("column of another table")
            << QStringLiteral("select * from client_into where ") + month + " >= '202403'";
    }

    void otherShapesAsWritten()
    {
        QFETCH(QString, jet);
        QCOMPARE(translated(jet, JetDateTests::AsRanges), translated(jet, JetDateTests::AsWritten));
    }

    // The browse windows' statements as they compose them are answered from the date indexes.
    void rangesUseTheIndex_data()
    {
        QTest::addColumn<QString>("jet");
        QTest::addColumn<QString>("index");
        const QString month = composed(QStringLiteral("tfrq"), false);
        const QString day = composed(QStringLiteral("rzrq"), true);
        QTest::newRow("check-out month") << QStringLiteral("select * from tf1 where %1 >= '202403' and "
                                                           "iif(isnull(fwcode),'',fwcode) like '%' and %1 <= '202403'")
                                                .arg(month)
                                         << "USING INDEX tf1_tfrq_stay (tfrq>? AND tfrq<?)";
        QTest::newRow("check-in days")
            << QStringLiteral("select * from client_into where istrue=true and iif(isnull(fwcode),'',fwcode) like "
                              "'%%' and iif(isnull(xm),'',xm) like '%' and %1 >='20240301' and %1 <='20240315'")
                   .arg(day)
            << "USING INDEX client_into_rzrq (rzrq>? AND rzrq<?)";
        // The register's list of current residents, from a partial index of them.
        QTest::newRow("current residents")
            << QStringLiteral("select * from client_into where istrue=true and iif(isnull(xm),'',xm) like '%张%'")
            << "USING INDEX client_into_current";
    }

    void rangesUseTheIndex()
    {
        QFETCH(QString, jet);
        QFETCH(QString, index);
        const QString plan = queryPlan(m_db, translated(jet, JetDateTests::AsRanges));
        QVERIFY2(plan.contains(index), qPrintable(plan));
    }

    // A database made before the date index existed gets it when the program connects.
    void connectingAddsTheDateIndex()
    {
        TestFolder folder;
        const QByteArray path = folder.file("ss.mdb").toUtf8();
        // Whether the index is there, read without the program's connection (which would add it);
        // it is dropped afterwards.
        auto indexed = [&] {
            sqlite3* db = nullptr;
            sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
            const QString names = rowids(db, QStringLiteral("select count(*) from sqlite_master where type = 'index' "
                                                            "and name = 'client_into_rzrq'"));
            sqlite3_exec(db, "DROP INDEX IF EXISTS client_into_rzrq", nullptr, nullptr, nullptr);
            sqlite3_close(db);
            return names == u"1";
        };
        QVERIFY(indexed()); // a new database has it; now it is dropped
        QVERIFY(!indexed());
        Connection connection;
        connection.setConnectionString(QStringLiteral("Provider=x;Data Source=") + folder.file("ss.mdb"));
        connection.connect();
        connection.disconnect();
        QVERIFY(indexed());
    }
};

QTEST_GUILESS_MAIN(DateRangeTest)
#include "tst_daterange.moc"
