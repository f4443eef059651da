// libFuzzer target for the list import: the input is a list saved as text, checked against a
// small office (two beds, a department) in a dry run. Every record read is either accepted or
// refused with a reason, the sample keeps at most what was asked for, and the import leaves no
// transaction open and writes nothing; a list it cannot take is a DatabaseError.

#include "data/connection/Connection.h"
#include "data/engine/DatabaseError.h"
#include "importer/CsvFile.h"
#include "importer/ListImport.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

struct Office {
    QTemporaryDir dir;
    Connection connection;

    Office()
    {
        const QString database = dir.filePath(QStringLiteral("ss.mdb"));
        createDatabaseFile(database);
        connection.setConnectionString(QStringLiteral("Data Source=") + Connection::quotedConnectionValue(database));
        connection.connect();
        connection.run(QStringLiteral("INSERT INTO baseinfo(id, flag, code) VALUES(1, 4, 'A1'), (2, 4, 'B2')"));
        connection.run(QStringLiteral("INSERT INTO baseinfo(id, flag, name) VALUES(3, 3, '行政部')"));
    }

    qint64 rows()
    {
        return connection
            .firstValue(QStringLiteral("SELECT (SELECT count(*) FROM baseinfo) + "
                                       "(SELECT count(*) FROM client_into) + (SELECT count(*) FROM maxvalue)"))
            .toLongLong();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Office office;
    static const qint64 before = office.rows();
    const QString path = office.dir.filePath(QStringLiteral("list.csv"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    ListImport::Options options;
    options.dryRun = true;
    options.sampleRecords = 3;
    options.chargeCaptions = {QStringLiteral("水费"), QStringLiteral("电费"), QStringLiteral("网络费"),
                              QStringLiteral("卫生费")};
    try {
        CsvFile list(path);
        const ListImport::Outcome outcome = ListImport::intoDatabase(office.connection, list, options);
        qint64 read = 0;
        for (const ImportReport::Table& table : outcome.report.tables)
            read += table.read;
        require(outcome.acceptable + outcome.report.refused.size() == read, "every record accepted or refused");
        require(outcome.sample.size() <= options.sampleRecords, "the sample keeps at most what was asked");
        require(!outcome.written, "a dry run writes nothing");
        for (const ImportReport::Refused& refused : outcome.report.refused)
            require(refused.row > 1 && !refused.reason.isEmpty(), "a refusal has a line below the header and a reason");
    } catch (const DatabaseError& error) {
        require(!error.message().isEmpty(), "a refusal has a message");
    }
    require(!office.connection.inTransaction(), "no transaction left open");
    require(office.rows() == before, "nothing written");
    return 0;
}
