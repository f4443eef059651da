#include "ResidentsFigures.h"

#include "BenchReport.h"
#include "controls/AppFont.h"
#include "controls/DBEdit.h"
#include "data/DataModule.h"
#include "data/QueryRunner.h"
#include "residents/ResidentRegisterWindow.h"
#include "residents/ResidentStatements.h"
#include "support/SharedHelpers.h"
#include "support/SharedValues.h"

#include <QApplication>
#include <QElapsedTimer>
#include <sqlite3.h>

namespace {

constexpr int kRuns = 11;

// Lets the event loop lay the window out and paint what is due, as it does on screen.
void settle()
{
    QApplication::processEvents();
}

double registerShownMs(const QString& folder, const QString& server)
{
    DataModule module(folder, folder);
    connectModule(module, server);
    double best = 1e300;
    for (int run = 0; run < kRuns; ++run) {
        module.residents.close();
        QElapsedTimer timer;
        timer.start();
        ResidentRegisterWindow window;
        window.setFont(programFont());
        window.show();
        settle();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace

void connectModule(DataModule& module, const QString& server)
{
    Shared().databaseUrl = server;
    module.connectDatabase(QString());
}

QString makeResidentsDatabase(const QString& name, int rows)
{
    const QString folder = benchFolder() + name + "/";
    sqlite3* db = newBenchDatabase(folder);
    execOrDie(db, "INSERT INTO baseinfo(id, flag, code, name) VALUES (2, 3, 'D1', '第一车间'), (3, 3, 'D2', '后勤部')");
    const QByteArray fill =
        QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 WHERE %1 > 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
            " INSERT INTO client_into(id, istrue, fwcode, xm, cph, dw, bm_id, xb, hj, xl, zw, sfzh, lxdh, yhzh, rzrq,"
            " mzrq, yjqk, fyqk, yj, zj, zdy1, zdy2, zdy3, zdy4, wx, fk, wyls_gtf) SELECT i, 1, 'A' || i,"
            " substr('张王李赵钱', 1 + i % 5, 1) || '住户' || i, 'G' || i, '第一车间', 2 + i % 2, '男', '北京市东城区',"
            " '大专', '工人', '110101199003071233', '13800000000', '6222000011112222', '2026-01-05 08:30:00',"
            " '2026-01-05 08:30:00', '交', '应交', 200.0, 350.5, 10, 20, 30, 40, 0, 0, 0 FROM n")
            .arg(rows)
            .toUtf8();
    execOrDie(db, fill.constData());
    const QByteArray beds =
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 WHERE %1 > 0 UNION ALL SELECT i + 1 FROM n "
                       "WHERE i < %1) INSERT INTO baseinfo(id, flag, code, name, expand10) SELECT "
                       "10 + i, 4, 'A' || i, '', 1 FROM n")
            .arg(rows)
            .toUtf8();
    execOrDie(db, beds.constData());
    const QByteArray last =
        QStringLiteral("INSERT INTO maxvalue(tablename, id) VALUES ('client_into', %1), ('baseinfo', %2)")
            .arg(rows)
            .arg(rows + 10)
            .toUtf8();
    execOrDie(db, last.constData());
    execOrDie(db, "INSERT INTO baseinfo(id, flag, code, name, expand10) VALUES (5, 4, 'NEW1', '', 0)");
    execOrDie(db, "COMMIT");
    sqlite3_close(db);
    return folder;
}

RegisterOpening measureRegisterOpening(const QString& fullFolder, const QString& emptyFolder, const QString& fullServer,
                                       const QString& emptyServer)
{
    RegisterOpening opening;
    opening.shown = registerShownMs(fullFolder, fullServer);
    opening.fixed = registerShownMs(emptyFolder, emptyServer);
    DataModule module(fullFolder, fullFolder);
    connectModule(module, fullServer);
    opening.openAlone = bestOfMs(kRuns, [&] {
        SharedHelpers::get<QueryRunner>().openQuery(ResidentStatements::allCurrent(), module.residents);
    });
    return opening;
}

void printRegisterOpening(const RegisterOpening& opening, const QString& where)
{
    printFigure("register over 100000 residents shown and painted vs its dataset opened plus the empty register" +
                    where,
                opening.ratio(), "x",
                QString("<= 1.5; %1 ms vs %2 + %3 ms")
                    .arg(opening.shown, 0, 'f', 1)
                    .arg(opening.openAlone, 0, 'f', 1)
                    .arg(opening.fixed, 0, 'f', 1),
                opening.ratio() <= 1.5);
}

void enterCheckIn(ResidentRegisterWindow& window, const QString& bed)
{
    window.checkIn();
    window.findChild<DBEdit*>("bedNumberEdit")->setText(bed);
    window.findChild<DBEdit*>("nameEdit")->setText(QStringLiteral("新住户"));
}
