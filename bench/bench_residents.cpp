#include "bench_residents.h"

#include "BareWrites.h"
#include "BenchReport.h"
#include "ResidentsFigures.h"
#include "controls/AppFont.h"
#include "controls/DBEdit.h"
#include "data/DataModule.h"
#include "data/QueryRunner.h"
#include "residents/ResidentRegisterWindow.h"
#include "stays/ResidentStatements.h"
#include "support/MessageService.h"
#include "support/SharedHelpers.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <memory>
#include <numeric>
#include <sqlite3.h>

namespace {

constexpr int kRows = 100000;
constexpr int kRuns = 11;
constexpr int kSaveRounds = 201;

// Lets the event loop lay the window out and paint what is due, as it does on screen.
void settle()
{
    QApplication::processEvents();
}

double plainLikeMs(const QString& path, const QString& name)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    const QByteArray sql = QStringLiteral("SELECT rowid FROM client_into WHERE istrue=1 AND ifnull(fwcode,'') LIKE "
                                          "'%%' AND ifnull(xm,'') LIKE '%%1%' AND ifnull(cph,'') LIKE '%%' AND "
                                          "ifnull(dw,'') LIKE '%%'")
                               .arg(name)
                               .toUtf8();
    int found = 0;
    const double ms = bestOfMs(kRuns, [&] {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr);
        found = 0;
        while (sqlite3_step(statement) == SQLITE_ROW)
            ++found;
        sqlite3_finalize(statement);
    });
    sqlite3_close(db);
    return found > 0 ? ms : 1e300;
}

} // namespace

void runResidentsBench()
{
    QuietMessages quiet;
    setMessageService(&quiet);
    const QString full = makeResidentsDatabase("residents", kRows);
    const QString empty = makeResidentsDatabase("residents-empty", 0);

    // Opening: the window over the full list, against opening its dataset alone plus the same
    // window shown over an empty list (its fixed layout and paint).
    printRegisterOpening(measureRegisterOpening(full, empty), QString());

    DataModule module(full, full);
    module.connectDatabase(QString());
    ResidentRegisterWindow window;
    window.setFont(programFont());
    window.show();
    settle();

    // A quick-find by name, list shown again, against the same LIKE run by plain sqlite3.
    window.findChild<QLineEdit*>("quickFindNameEdit")->setText(QStringLiteral("张"));
    const double find = bestOfMs(kRuns, [&] {
        window.search();
        settle();
    });
    const int found = module.residents.recordCount();
    const double plainFind = plainLikeMs(full + "ss.mdb", QStringLiteral("张"));
    const double findRatio = find / plainFind;
    printFigure(
        QString("quick-find by name over 100000 residents (%1 found) vs the same like in plain sqlite3").arg(found),
        findRatio, "x", QString("<= 3; %1 ms vs %2 ms").arg(find, 0, 'f', 1).arg(plainFind, 0, 'f', 1),
        findRatio <= 3 && found == kRows / 5);

    // Saving a check-in with its bed's mark (one commit), against its own writes run bare: the
    // bed's mark and the same record inserted into a copy of the database, taken in turns.
    // Entering the check-in (入住 and typing) is not timed; its identifier's commit is made on
    // the copy too, untimed, so that both logs grow alike.
    window.showAll();
    BareWrites bare(makeResidentsDatabase("residents-bare", kRows) + "ss.mdb");
    const std::string insertCheckIn = insertOfEveryColumn(module.connection.handle(), "client_into");
    WalPages saveLog({module.connection.handle()});
    WalPages bareLog({bare.handle()});
    std::vector<double> savePages;
    std::vector<double> barePages;
    bool saved = true;
    const TurnMedians save = medianInTurns(
        kSaveRounds,
        [&] {
            enterCheckIn(window, QStringLiteral("NEW1"));
            saveLog.take(); // the identifier's own commit belongs to 入住
            const double ms = timedMs([&] { window.save(); });
            const std::vector<double> pages = saveLog.take();
            savePages.insert(savePages.end(), pages.begin(), pages.end());
            saved = saved && pages.size() == 1 && !module.residents.isEditing();
            return ms;
        },
        [&] {
            const QVariantList record =
                storedRow(module.connection, "client_into", sqlite3_last_insert_rowid(module.connection.handle()));
            bare.commitMs({{"INSERT INTO maxvalue(tablename, id) VALUES (?1, ?2)",
                            {QStringLiteral("client_into"), record.value(0)}}});
            bareLog.take();
            const double ms = bare.commitMs(
                {{"UPDATE baseinfo SET expand10 = ?1 WHERE flag = ?2 AND code = ?3", {1, 4, QStringLiteral("NEW1")}},
                 {insertCheckIn.c_str(), record}});
            const std::vector<double> pages = bareLog.take();
            barePages.insert(barePages.end(), pages.begin(), pages.end());
            return ms;
        });
    const double savedPages = std::accumulate(savePages.begin(), savePages.end(), 0.0);
    const double bareWritten = std::accumulate(barePages.begin(), barePages.end(), 0.0);
    printFigure("check-in saved with its bed mark vs its writes bare in one commit (median ratio of rounds in turns)",
                save.ratio, "x",
                QString("<= 1.2, no more log pages; medians %1 ms vs %2 ms; log pages a commit %3 vs %4, in all "
                        "%5 vs %6%7")
                    .arg(save.work, 0, 'f', 3)
                    .arg(save.baseline, 0, 'f', 3)
                    .arg(medianOf(savePages))
                    .arg(medianOf(barePages))
                    .arg(savedPages)
                    .arg(bareWritten)
                    .arg(saved ? "" : "; not saved in one commit each time"),
                save.ratio <= 1.2 && saved && savedPages <= bareWritten);

    // The same save with the record of changes and without it, in turns on the same connection.
    printRecordingCost(measureRecordingCost(module, window, kSaveRounds), false);
    setMessageService(nullptr);
}
