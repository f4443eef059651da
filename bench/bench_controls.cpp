#include "bench_controls.h"

#include "BenchFixtures.h"
#include "BenchReport.h"
#include "controls/AppFont.h"
#include "controls/DataGrid.h"
#include "data/connection/Connection.h"
#include "data/dataset/DataSource.h"
#include "data/dataset/Dataset.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTableView>
#include <functional>
#include <memory>
#include <sqlite3.h>

namespace {

constexpr int kRows = 100000;

// 100000 residents, with departments to look up.
QString makeDatabase()
{
    const QString folder = benchFolder() + "controls/";
    QDir().mkpath(folder);
    createDatabaseFile(folder + "ss.mdb");
    sqlite3* db = nullptr;
    sqlite3_open((folder + "ss.mdb").toUtf8().constData(), &db);
    registerRecordFunctions(db, false);
    const QByteArray fill =
        QStringLiteral(
            "BEGIN;"
            "INSERT INTO baseinfo(id, flag, code, name, main_tree) VALUES (3, 3, '3', '第一车间', 0), (4, 3, '4', "
            "'后勤部', 0);"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
            " INSERT INTO client_into(id, istrue, fwcode, xm, cph, dw, bm_id, xb, hj, xl, zw, sfzh, lxdh, yhzh, rzrq,"
            " yjqk, yj, zj, zdy1, zdy2, zdy3, zdy4) SELECT i, i % 4 <> 0, 'A' || i, '住户' || i, 'G' || i, '第一车间',"
            " 3 + i % 2, '男', '北京市东城区', '大专', '工人', '110101199003071234', '13800000000', '6222000011112222',"
            " '2026-01-05 08:30:00', '交', 200.0, 350.5, 10, 20, 30, 40 FROM n;"
            "COMMIT;")
            .arg(kRows)
            .toUtf8();
    sqlite3_exec(db, fill.constData(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return folder;
}

// The check-in browse grid: 23 columns, a look-up, a date column, a check box, footer counts
// and the row highlight, at the size of a browse window's grid. Not yet bound to its rows.
std::unique_ptr<DataGrid> makeGrid(DataSource* departments, PaintCounter* counter)
{
    auto grid = std::make_unique<DataGrid>();
    grid->setFont(programFont());
    grid->resize(800, 450);
    const char* plain[][2] = {{"fwcode", "铺位编号"}, {"xm", "姓名"}, {"cph", "工号"}};
    for (const auto& column : plain)
        grid->addColumn(column[0], QString::fromUtf8(column[1]), column[0]);
    grid->column("fwcode")->setFooterCount(QStringLiteral("记录数："));
    grid->column("xm")->setFooterCount();
    grid->addLookupColumn("bm", QStringLiteral("部门"), "bm_id", departments, "id", "name");
    const char* more[][2] = {
        {"zw", "职务"}, {"dw", "单位"}, {"sfzh", "身份证号"}, {"lxdh", "联系电话"}, {"yjqk", "押金情况"}};
    for (const auto& column : more)
        grid->addColumn(QString("c_") + column[0], QString::fromUtf8(column[1]), column[0]);
    const char* money[][2] = {{"yj", "押金"},   {"zj", "标准月租"}, {"zdy1", "水费"},
                              {"zdy2", "电费"}, {"zdy3", "网络费"}, {"zdy4", "卫生费"}};
    for (const auto& column : money)
        grid->addColumn(QString("c_") + column[0], QString::fromUtf8(column[1]), column[0], GridColumn::Kind::Money);
    const char* last[][2] = {{"xb", "性别"}, {"hj", "户籍"}, {"xl", "学历"}, {"yhzh", "账号"}};
    for (const auto& column : last)
        grid->addColumn(QString("c_") + column[0], QString::fromUtf8(column[1]), column[0]);
    grid->addColumn("rzrq", QStringLiteral("入住日期"), "rzrq", GridColumn::Kind::DateOnly);
    grid->addColumn("istrue", QStringLiteral("有效"), "istrue", GridColumn::Kind::CheckBox);
    grid->highlightRowsWhere("istrue");
    grid->view()->viewport()->installEventFilter(counter);
    return grid;
}

// Milliseconds of the fastest of `runs` runs of the work, each after an untimed preparation.
double bestOfRuns(int runs, const std::function<void()>& prepare, const std::function<void()>& work)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

// Lets the event loop lay the grid out and paint what is due, as it does on screen.
void settle()
{
    QApplication::processEvents();
}

} // namespace

void runControlsBench()
{
    const QString folder = makeDatabase();
    Connection connection;
    connection.setConnectionString("Data Source=" + folder + "ss.mdb");
    connection.connect();
    Dataset residents(connection, "residents");
    residents.setSql("select * from client_into");
    Dataset departments(connection, "departments");
    departments.setSql("select * from baseinfo where flag=3");
    departments.open();
    DataSource residentSource(&residents);
    DataSource departmentSource(&departments);
    PaintCounter counter;

    // Warm the file cache, the fonts and the glyphs once, outside the figures.
    {
        residents.open();
        auto warm = makeGrid(&departmentSource, &counter);
        warm->setDataSource(&residentSource);
        warm->show();
        settle();
        residents.close();
    }

    // A window with its grid has just been built and shown, empty; its statement is opened
    // and the grid shows the first screen of rows. Each run has a new grid, so nothing it
    // keeps of rows it painted before counts. The two are timed in turns, so that both meet
    // the same load of the machine; the best of 31 turns each, as a single run lasts only a few
    // milliseconds and is easily disturbed.
    std::unique_ptr<DataGrid> grid;
    bool painted = true;
    double openAlone = 1e300;
    double shown = 1e300;
    for (int run = 0; run < 31; ++run) {
        openAlone = std::min(openAlone, bestOfRuns(
                                            1, [&] { residents.close(); }, [&] { residents.open(); }));
        shown = std::min(shown, bestOfRuns(
                                    1,
                                    [&] {
                                        grid.reset();
                                        residents.close();
                                        grid = makeGrid(&departmentSource, &counter);
                                        grid->show();
                                        settle();
                                        counter.paints = 0;
                                    },
                                    [&] {
                                        residents.open();
                                        grid->setDataSource(&residentSource);
                                        settle();
                                        painted = painted && counter.paints > 0;
                                    }));
    }
    const double ratio = shown / openAlone;
    printFigure("grid over 100000 residents set up and painted vs opening the dataset alone", ratio, "x",
                QString("<= 1.5; %1 ms vs %2 ms%3")
                    .arg(shown, 0, 'f', 1)
                    .arg(openAlone, 0, 'f', 1)
                    .arg(painted ? "" : "; the grid did not paint"),
                ratio <= 1.5 && painted);

    // First to last with the grid following: every row handed to the view, the last selected,
    // scrolled to and painted. Each run starts from a fresh open (one batch of rows fetched).
    grid->setDataSource(&residentSource);
    painted = true;
    const double best = bestOfRuns(
        7,
        [&] {
            residents.close();
            residents.open();
            residents.first();
            settle();
            counter.paints = 0;
        },
        [&] {
            residents.last();
            settle();
            painted = painted && counter.paints > 0;
        });
    const bool followed = grid->view()->currentIndex().row() == kRows - 1 && painted;
    printFigure("moving the current record of a 100000-row grid from the first row to the last", best, "ms",
                followed ? "<= 10 ms" : "<= 10 ms; the grid did not follow", best <= 10 && followed);
}
