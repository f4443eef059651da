// A batch of ten thousand beds on the server beside the same rows inserted bare through libpq,
// with the exchanges the batch takes: what a batch costs the other clerks on the server.
#include "BenchReport.h"
#include "ServerBenchDatabase.h"
#include "ServerFigures.h"
#include "data/connection/Connection.h"
#include "data/postgres/PostgresEngine.h"
#include "premises/BatchBeds.h"

#include <QByteArray>
#include <libpq-fe.h>

namespace {

constexpr int kBeds = 10000;
constexpr int kExchangesTarget = 60;

QStringList bedNumbers(const QString& prefix)
{
    QStringList numbers;
    for (int i = 1; i <= kBeds; ++i)
        numbers << prefix + QString::number(i);
    return numbers;
}

// The same rows as the batch writes, one prepared insert a row in one transaction, each its own
// exchange: what a program that writes bed by bed would do.
double bareInsertsMs(const ServerBenchDatabase& database, const QStringList& numbers)
{
    pg_conn* plain = database.plain();
    return timedMs([&] {
        PQclear(PQexec(plain, "BEGIN"));
        PQclear(PQprepare(plain, "bare_bed",
                          "INSERT INTO baseinfo(id, code, expand12, expand13, field1, field2, field3, field4, expand30,"
                          " flag) VALUES ($1, $2, 200, 350.5, 10, 0, 0, 0, '新楼三层', 4)",
                          2, nullptr));
        for (int i = 0; i < numbers.size(); ++i) {
            const QByteArray id = QByteArray::number(100000 + i);
            const QByteArray code = numbers[i].toUtf8();
            const char* values[] = {id.constData(), code.constData()};
            PQclear(PQexecPrepared(plain, "bare_bed", 2, values, nullptr, nullptr, 0));
        }
        PQclear(PQexec(plain, "COMMIT"));
    });
}

} // namespace

void runServerBatchFigures()
{
    ServerBenchDatabase database(QStringLiteral("batch"));
    Connection connection;
    connection.setConnectionString(database.connectionString());
    connection.connect();
    auto* server = dynamic_cast<PostgresEngine*>(&connection.engine());
    BedCharges charges;
    charges.deposit = 200;
    charges.rent = 350.5;
    charges.custom[0] = 10;
    charges.description = QStringLiteral("新楼三层");

    const QStringList numbers = bedNumbers(QStringLiteral("S"));
    const qint64 before = server->roundTrips();
    BatchOutcome outcome;
    const double batchMs = timedMs([&] { outcome = createBeds(connection, numbers, charges); });
    const qint64 exchanges = server->roundTrips() - before;
    const double bareMs = bareInsertsMs(database, bedNumbers(QStringLiteral("T")));
    const bool created = outcome.created.size() == kBeds;
    printFigure(QStringLiteral("exchanges of a batch of %1 beds on the server").arg(kBeds), double(exchanges),
                "exchanges",
                QStringLiteral("<= %1%2").arg(kExchangesTarget).arg(created ? "" : "; not every bed created"),
                exchanges <= kExchangesTarget && created);
    printFigure(
        QStringLiteral("a batch of %1 beds on the server vs the same rows inserted bare, a row an exchange").arg(kBeds),
        batchMs / bareMs, "x", QStringLiteral("<= 1; %1 ms vs %2 ms").arg(batchMs, 0, 'f', 1).arg(bareMs, 0, 'f', 1),
        batchMs <= bareMs);
}
