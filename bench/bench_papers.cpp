/*
 * Times writing settlement slips to PDF. It writes one slip first in the process, while fonts and
 * the renderer are still being set up, then the best of five later single slips over the same
 * file, then 1000 slips gathered into one file. Each slip comes from a fixed check-out row whose
 * number varies the name, room, plate and check-in date.
 */
#include "bench_papers.h"

#include "BenchReport.h"
#include "data/engine/ValueConversion.h"
#include "papers/Paper.h"
#include "papers/PaperRenderer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

namespace {

constexpr int kSlips = 1000;

// A check-out of the kind the office records: pro-rated rent, four charges, the deposit back.
Papers::Paper slip(int number)
{
    Papers::CheckOutRow row;
    row.xm = QStringLiteral("住户%1").arg(number);
    // Rooms cycle through A100..A499, so the 1000 slips share 400 rooms.
    row.fwcode = QStringLiteral("A%1").arg(100 + number % 400);
    // The number is zero-padded to five digits: slip 42 gives G00042.
    row.cph = QStringLiteral("G%1").arg(number, 5, 10, QLatin1Char('0'));
    row.flxz = QStringLiteral("公");
    row.dw = QStringLiteral("第一车间");
    row.bm = QStringLiteral("装配部");
    row.memo1 = QStringLiteral("钥匙已交回，床铺完好。");
    // Before the check-out's period, so that its rent counts from the settlement date: 15 days.
    row.rzrq = ValueConversion::naive(QDate(2025, 1 + number % 12, 1 + number % 28));
    row.tfrq = ValueConversion::naive(QDate(2026, 12, 16));
    row.zj = QStringLiteral("150");
    row.charges = {QStringLiteral("20"), QStringLiteral("35.5"), QString(), QStringLiteral("12")};
    row.yj = QStringLiteral("-500");
    row.hj = QStringLiteral("-282.5");
    return Papers::settlementSlip(
        {row,
         Papers::StayRent{QStringLiteral("300"), {}},
         QStringLiteral("1"),
         {QStringLiteral("水费"), QStringLiteral("电费"), QStringLiteral("网络费"), QStringLiteral("卫生费")},
         QStringLiteral("系统管理员"),
         QDate(2026, 12, 16),
         QStringLiteral("江东纺织厂宿舍办")});
}

double writeMs(const QString& path, const QList<Papers::Paper>& papers)
{
    QElapsedTimer timer;
    timer.start();
    // A failed write ends the process through qFatal, so no figure is ever printed for a file that
    // was not written.
    if (!Papers::writePdf(path, papers))
        qFatal("cannot write %s", qPrintable(path));
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

void runPapersBench()
{
    const QString folder = benchFolder() + "papers/";
    QDir().mkpath(folder);
    const QString one = folder + "slip.pdf";

    const double first = writeMs(one, {slip(1)});
    printFigure(QStringLiteral("one settlement slip to PDF, the first of the process"), first, "ms", "<= 200",
                first <= 200);
    const double best = bestOfMs(5, [&] { writeMs(one, {slip(2)}); });
    printFigure(QStringLiteral("one settlement slip to PDF (best of 5)"), best, "ms", "<= 200", best <= 200);

    QList<Papers::Paper> many;
    for (int i = 0; i < kSlips; ++i)
        many << slip(i);
    const QString all = folder + "slips.pdf";
    // writeMs gives milliseconds; dividing by 1000 gives seconds for the 30 s limit.
    const double seconds = writeMs(all, many) / 1000;
    printFigure(QStringLiteral("%1 settlement slips in one PDF (%2 KB)").arg(kSlips).arg(QFileInfo(all).size() / 1024),
                seconds, "s", "<= 30", seconds <= 30);
}
