/*
 * Builds the charge sheet's fixture, for SQLite or for the server, and measures
 * ChargeSheets::compute for 2026-12 against one plain StatementRows reading the same residents'
 * columns. chargeFixtureStatements gives the same five inserts in either dialect, the rows of each
 * drawn from generate_series on the server and from a recursive CTE on SQLite. makeChargesDatabase
 * builds the SQLite file once per run and hands back the same folder afterwards.
 * measureChargeComputing computes once to warm, then alternates the sheet and the plain read
 * through medianInTurns; printChargeComputing passes when the sheet's lines equal the rows read
 * and the ratio is at most 3.
 */
#include "ChargeFigures.h"

#include "charges/ChargeSheets.h"
#include "data/connection/Connection.h"
#include "data/connection/StatementRows.h"
#include "support/RentPeriods.h"

#include <QFileInfo>
#include <cstdio>
#include <sqlite3.h>

namespace {

// The columns ChargeSheets reads of each resident.
const QString kStayColumns = QStringLiteral("c.id, c.dw, c.bm_id, c.cph, c.xm, c.fwcode, c.yhzh, c.rzrq, c.mzrq,"
                                            " c.zj, c.zdy1, c.zdy2, c.zdy3, c.zdy4");
// The day after the settlement date of 2026-12.
const QString kDayAfter = QStringLiteral("2026-12-26");

} // namespace

QStringList chargeFixtureStatements(bool server)
{
    // i runs 1..kChargeResidents; the check-in is day i % 1100 from 2024-01-01 (to 2027-01-05).
    const QString numbers =
        server ? QStringLiteral("generate_series(1, %1) i").arg(kChargeResidents) : QStringLiteral("n");
    // Each statement runs on its own, so the WITH clause is put before each INSERT ... SELECT that
    // reads i; the maxvalue insert needs no rows.
    const QString with = server ? QString()
                                : QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n"
                                                 " WHERE i < %1) ")
                                      .arg(kChargeResidents);
    // On the server date plus integer gives a date and plus a time a timestamp; SQLite builds the
    // text 'yyyy-mm-dd 08:30:00'. i = 1105 gives offset 5, 2024-01-06 08:30.
    const auto day = [server](const QString& offset) {
        return server ? QStringLiteral("(date '2024-01-01' + (%1)) + time '08:30'").arg(offset)
                      : QStringLiteral("date('2024-01-01', '+' || (%1) || ' days') || ' 08:30:00'").arg(offset);
    };
    const QString checkIn = day("i % 1100");
    // Where i is a multiple of 4 the second date lies 60 days after check-in; otherwise both dates
    // are equal.
    const QString freeRentEnd = day("i % 1100 + CASE WHEN i % 4 = 0 THEN 60 ELSE 0 END");
    // The server needs the boolean cast to an integer; in SQLite the comparison already yields 0
    // or 1. Every i but multiples of 50 is current.
    const QString current = server ? QStringLiteral("(i % 50 <> 0)::int") : QStringLiteral("i % 50 <> 0");
    const QString concat = QStringLiteral("||");
    return {
        with + QStringLiteral("INSERT INTO baseinfo(id, flag, code, name) SELECT 1 + i, 3, 'D' || i, '部门' || i"
                              " FROM %1 WHERE i <= 20")
                   .arg(numbers),
        with + QStringLiteral("INSERT INTO baseinfo(id, flag, code, name, expand10, field5, field6) SELECT"
                              " 100 + i, 4, 'B' || i, '', 1, 1.5, 2 FROM %1")
                   .arg(numbers),
        with + QStringLiteral("INSERT INTO client_into(id, istrue, fwcode, xm, cph, dw, bm_id, yhzh, rzrq, mzrq,"
                              " zj, zdy1, zdy2, zdy3, zdy4) SELECT i, %2, 'B' || i,"
                              " substr('张王李赵钱', 1 + i % 5, 1) || '住户' || i, 'G' || i, '单位' || (i % 10),"
                              " 2 + i % 20, '6222' || i, %3, %4, 350.5, 10, 20, 30, 40 FROM %1")
                   .arg(numbers, current, checkIn, freeRentEnd),
        with +
            QStringLiteral("INSERT INTO tf1(xm, fwcode, rzrq, tfrq, zj) SELECT"
                           " substr('张王李赵钱', 1 + i % 5, 1) %2 '住户' %2 i, 'B' %2 i, %3, %4, 0 FROM %1"
                           " WHERE i % 50 = 0")
                .arg(numbers, concat, day("i % 1100"),
                     server ? QStringLiteral("timestamp '2026-12-28 10:00'") : QStringLiteral("'2026-12-28 10:00:00'")),
        QStringLiteral("INSERT INTO maxvalue(tablename, id) VALUES ('client_into', %1), ('baseinfo', %2)")
            .arg(kChargeResidents)
            .arg(kChargeResidents + 100),
    };
}

QString makeChargesDatabase()
{
    const QString folder = benchFolder() + "charges/";
    // An existing file means this run already built it, and it is reused.
    if (QFileInfo::exists(folder + "ss.mdb"))
        return folder;
    sqlite3* db = newBenchDatabase(folder);
    for (const QString& statement : chargeFixtureStatements(false))
        execOrDie(db, statement.toUtf8().constData());
    execOrDie(db, "COMMIT");
    sqlite3_close(db);
    return folder;
}

ChargeComputing measureChargeComputing(Connection& connection, int rounds)
{
    const int month = RentPeriods::monthNumber(2026, 12);
    ChargeComputing computing;
    // This first compute lies outside any timer, so the timed turns start with warm caches.
    computing.lines = int(ChargeSheets::compute(connection, month, 25).lines.size()); // warms the caches
    // Text comparison selects check-ins before the 26th: offset 1089 gives '2026-12-25 08:30:00',
    // inside; offset 1090 gives '2026-12-26 08:30:00', not less than '2026-12-26', so excluded.
    const QString plain = QStringLiteral("SELECT %1 FROM client_into c WHERE c.rzrq < ?1").arg(kStayColumns);
    computing.times = medianInTurns(
        rounds,
        [&] {
            return timedMs([&] {
                const ChargeSheet sheet = ChargeSheets::compute(connection, month, 25);
                computing.lines = int(sheet.lines.size());
            });
        },
        [&] {
            return timedMs([&] {
                StatementRows rows(connection, plain, {kDayAfter});
                int read = 0;
                qint64 integers = 0;
                double reals = 0;
                qsizetype characters = 0;
                while (rows.next()) {
                    for (int column = 0; column < rows.columnCount(); ++column) {
                        // Each value is read through the accessor of its kind and summed, so every
                        // column is actually fetched.
                        switch (rows.kind(column)) {
                        case StatementRows::Kind::Null: break;
                        case StatementRows::Kind::Integer: integers += rows.integer(column); break;
                        case StatementRows::Kind::Real: reals += rows.real(column); break;
                        case StatementRows::Kind::Text: characters += rows.text(column).size(); break;
                        }
                    }
                    ++read;
                }
                // Set on each turn; the count from the last turn is the one reported.
                computing.residents = read;
                if (integers == 0 && reals == 0 && characters == 0)
                    std::puts("charges: the plain query read nothing");
            });
        });
    return computing;
}

void printChargeComputing(const ChargeComputing& computing, const QString& where)
{
    // Matching counts show the plain query read exactly the residents the sheet has lines for.
    const bool same = computing.lines == computing.residents;
    printFigure(QStringLiteral("charge sheet of %1 residents computed vs one query reading their columns%2")
                    .arg(computing.lines)
                    .arg(where),
                computing.times.ratio, "x",
                QStringLiteral("<= 3; %1 ms vs %2 ms, %3 rows read%4")
                    .arg(computing.times.work, 0, 'f', 1)
                    .arg(computing.times.baseline, 0, 'f', 1)
                    .arg(computing.residents)
                    .arg(same ? QString() : QStringLiteral(", NOT the sheet's lines")),
                same && computing.times.ratio <= 3);
}
