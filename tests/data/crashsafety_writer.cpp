// The writer that tst_crashsafety kills: it connects to the ss.mdb of the folder it is given and
// creates batches of beds through the program's own routine, one transaction each, printing
// "committed <batch>" after each commit returns, until it is killed.
// Usage: crashsafety_writer <application folder ending with "/"> <run>

#include "data/DataModule.h"
#include "premises/BatchBeds.h"
#include "support/SharedValues.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: crashsafety_writer <folder/> <run>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString run = QString::fromLocal8Bit(argv[2]);
    resetSharedValues();
    DataModule dm(folder, folder);
    if (!dm.connectDatabase(QString())) {
        std::fprintf(stderr, "cannot connect to %s\n", argv[1]);
        return 2;
    }
    for (int batch = 0;; ++batch) {
        const QString name = QStringLiteral("r%1b%2").arg(run).arg(batch);
        QStringList numbers;
        for (int i = 0; i < 8; ++i)
            numbers << name + QStringLiteral("n%1").arg(i);
        BedCharges charges;
        charges.deposit = batch;
        charges.rent = 100 + batch;
        charges.description = name;
        const BatchOutcome outcome = createBeds(dm.connection, numbers, charges);
        if (outcome.created != numbers) {
            std::fprintf(stderr, "batch %s: %lld of %lld beds created\n", qPrintable(name),
                         static_cast<long long>(outcome.created.size()), static_cast<long long>(numbers.size()));
            return 1;
        }
        std::printf("committed %s\n", qPrintable(name));
        std::fflush(stdout);
    }
}
