// The composed year-month(-day) date test of the browse windows, translated as a range on the
// date column, against the same test evaluated row by row: the same rows for every operator
// and literal over awkward dates, the index in use, and every other shape left as written, on
// both engines.

#include "common/TestEngines.h"
#include "common/TestFolder.h"
#include "data/connection/Connection.h"
#include "data/engine/DatabaseError.h"
#include "data/sql/JetSql.h"
#include "data/sqlite/SqliteEngine.h"

#include <QtTest>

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

// The keys of the rows the statement selects, in ascending order.
QString rowKeys(Connection& connection, const QString& sql)
{
    QList<qint64> ids;
    try {
        const auto rows = connection.engine().prepare(sql);
        while (rows->step())
            ids << rows->integer(0);
    } catch (const DatabaseError& error) {
        return QStringLiteral("error: ") + error.message();
    }
    std::sort(ids.begin(), ids.end()); // the set, not the order an index yields (datasets sort by key)
    QStringList texts;
    for (const qint64 id : ids)
        texts << QString::number(id);
    return texts.join(u' ');
}

// Each line of the plan the engine chooses for the statement; on the server with sequential
// scans discouraged, which it would choose for so few rows.
QString queryPlan(Connection& connection, const QString& sql)
{
    const bool server = connection.dialect() == SqlDialect::Postgres;
    if (server)
        connection.execute(QStringLiteral("SET enable_seqscan = off"));
    QStringList details;
    const auto plan = connection.engine().prepare((server ? "EXPLAIN " : "EXPLAIN QUERY PLAN ") + sql);
    while (plan->step())
        details << QString::fromUtf8(plan->text(server ? 0 : 3));
    if (server)
        connection.execute(QStringLiteral("RESET enable_seqscan"));
    return details.join(QStringLiteral("; "));
}

} // namespace

class DateRangeTest : public QObject {
    Q_OBJECT

    // A database per engine holding the awkward dates, made for the first test that runs on it.
    std::unique_ptr<TestFolder> m_folders[2];
    std::unique_ptr<Connection> m_connections[2];

    Connection& db() { return *m_connections[int(TestEngines::current())]; }

    QString translated(const QString& jet, JetDateTests tests)
    {
        return translateJet(jet, TestEngines::current(), {}, tests).sql;
    }

    // Whether the translation takes the year of each row's date rather than a range.
    static bool testsEachRow(const QString& sql)
    {
        return sql.contains(QLatin1String("jet_year")) || sql.contains(QLatin1String("EXTRACT(YEAR"));
    }

    // The statement with the engine's key column in place of "rowid".
    QString keyed(QString sql) { return sql.replace(QLatin1String("rowid"), db().rowKey()); }

    void fill(Connection& connection)
    {
        for (const QString& table : {QStringLiteral("tf1"), QStringLiteral("client_into")}) {
            const QString column = table == u"tf1" ? QStringLiteral("tfrq") : QStringLiteral("rzrq");
            QStringList values{QStringLiteral("(NULL)")};
            for (const QString& date : awkwardDates)
                values << QStringLiteral("('%1')").arg(date);
            connection.execute(QStringLiteral("INSERT INTO %1(%2) VALUES %3").arg(table, column, values.join(u',')));
        }
    }

private slots:
    void initTestCase_data() { TestEngines::addRows(); }

    void init()
    {
        QITANG_ENGINE_OR_SKIP();
        const int engine = int(TestEngines::current());
        if (m_connections[engine])
            return;
        m_folders[engine] = std::make_unique<TestFolder>();
        if (TestEngines::onServer())
            m_folders[engine]->moveToServer();
        m_connections[engine] = std::make_unique<Connection>();
        m_connections[engine]->setConnectionString(QStringLiteral("Data Source=") +
                                                   m_folders[engine]->databaseSource());
        m_connections[engine]->connect();
        fill(*m_connections[engine]);
    }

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
        QCOMPARE(!testsEachRow(ranges), rewritten);
        const QString expected = rowKeys(db(), keyed(asWritten));
        QVERIFY2(!expected.startsWith(QLatin1String("error")), qPrintable(expected));
        QCOMPARE(rowKeys(db(), keyed(ranges)), expected);
    }

    // The fixture tells the operators apart: a few spot checks of what the test selects.
    void selectsTheDatesMeant_data()
    {
        QTest::addColumn<QString>("jet");
        QTest::addColumn<QStringList>("dates");
        const QString month = composed(QStringLiteral("tfrq"), false);
        const QString day = composed(QStringLiteral("tfrq"), true);
        QTest::newRow("March") << QStringLiteral("%1 = '202403'").arg(month)
                               << QStringList{"2024-03-01 00:00:00", "2024-03-01 00:00:00", "2024-03-14 23:59:59",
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
        QVERIFY(!testsEachRow(sql));
        const auto rows = db().engine().prepare(sql);
        QStringList found;
        while (rows->step()) {
            // A date stored without its time reads with it from the server.
            const QString date = QString::fromUtf8(rows->text(0));
            found << (date.size() == 10 ? date + QStringLiteral(" 00:00:00") : date);
        }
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
                                         << "tf1_tfrq_stay";
        QTest::newRow("check-in days")
            << QStringLiteral("select * from client_into where istrue=true and iif(isnull(fwcode),'',fwcode) like "
                              "'%%' and iif(isnull(xm),'',xm) like '%' and %1 >='20240301' and %1 <='20240315'")
                   .arg(day)
            << "client_into_rzrq";
        // The register's list of current residents, from a partial index of them.
        QTest::newRow("current residents")
            << QStringLiteral("select * from client_into where istrue=true and iif(isnull(xm),'',xm) like '%张%'")
            << "client_into_current";
    }

    void rangesUseTheIndex()
    {
        QFETCH(QString, jet);
        QFETCH(QString, index);
        const QString plan = queryPlan(db(), translated(jet, JetDateTests::AsRanges));
        // A range on the date, not a test of each row.
        const QString used =
            TestEngines::onServer() ? "(Index Scan using|Bitmap Index Scan on) " + index : "USING INDEX " + index;
        QVERIFY2(plan.contains(QRegularExpression(used)), qPrintable(plan));
        if (index != u"client_into_current")
            QVERIFY2(plan.contains(TestEngines::onServer() ? "Index Cond" : ">? AND"), qPrintable(plan));
    }

    // A database made before the date index existed gets it when the program connects.
    void connectingAddsTheDateIndex()
    {
        TestFolder folder;
        if (TestEngines::onServer())
            folder.moveToServer();
        // Whether the index is there, read without the program's connection (which would add it);
        // it is dropped afterwards.
        auto indexed = [&] {
            if (const ServerDatabase* server = folder.server()) {
                const auto found =
                    server->run("SELECT count(*) FROM pg_indexes WHERE indexname = 'client_into_rzrq'").firstColumn;
                server->execute({"DROP INDEX IF EXISTS client_into_rzrq"});
                return found == QStringList{"1"};
            }
            const auto engine = SqliteEngine::open(folder.databaseSource());
            const bool found = engine->hasIndex(QStringLiteral("client_into_rzrq"));
            engine->execute(QStringLiteral("DROP INDEX IF EXISTS client_into_rzrq"));
            return found;
        };
        QVERIFY(indexed()); // a new database has it; now it is dropped
        QVERIFY(!indexed());
        Connection connection;
        connection.setConnectionString(QStringLiteral("Provider=x;Data Source=") + folder.databaseSource());
        connection.connect();
        connection.disconnect();
        QVERIFY(indexed());
    }
};

QTEST_GUILESS_MAIN(DateRangeTest)
#include "tst_daterange.moc"
