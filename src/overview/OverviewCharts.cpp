/*
 * Builds the overview's Qt Charts bar charts. Each public function gathers category names and bar
 * values from its figure list, puts them into bar sets and a series, and attaches a category axis
 * and a value axis scaled by valueAxis from the extreme values. viewOf then applies the shared
 * white, unanimated styling and wraps the chart in a QChartView. The chart owns its series and
 * axes, the series owns its sets, the view owns the chart, and the parent owns the view.
 */
#include "overview/OverviewCharts.h"

#include "controls/AppFont.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QHorizontalBarSeries>
#include <QLegendMarker>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace OverviewCharts {

namespace {

const QColor kInk(0x30, 0x30, 0x30);
const QColor kGrid(0xd8, 0xd8, 0xd8);

// A copy of programFont() with its size and weight set, so chart text shares the program's face.
QFont chartFont(int pointSize, bool bold = false)
{
    QFont font = programFont();
    font.setPointSize(pointSize);
    font.setBold(bold);
    return font;
}

// The view takes ownership of the chart; the returned view belongs to parent.
QChartView* viewOf(QChart* chart, const QString& name, QWidget* parent)
{
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(6, 4, 6, 4));
    chart->setTitleFont(chartFont(11, true));
    chart->setTitleBrush(kInk);
    chart->legend()->setFont(chartFont(9));
    chart->setBackgroundBrush(Qt::white);
    chart->setBackgroundPen(QPen(QColor(0xb8, 0xc4, 0xd0)));
    auto* view = new QChartView(chart, parent);
    view->setObjectName(name);
    view->setFrameShape(QFrame::NoFrame);
    view->setBackgroundBrush(Qt::white);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumHeight(200);
    return view;
}

// A value axis from a round figure below the lowest value (0 unless a value is below it) to one
// above the largest, in whole steps, so that 0 is a tick and a bar below zero hangs under it.
QValueAxis* valueAxis(double lowest, double largest, bool whole)
{
    auto* axis = new QValueAxis;
    double bottom = std::min(lowest, 0.0);
    double top = std::max(largest, 0.0);
    // The span is at least 4 for counts or 1 for amounts, so an empty or tiny chart still gets a
    // usable scale.
    const double span = std::max(top - bottom, whole ? 4.0 : 1.0);
    if (top - bottom < span && bottom == 0)
        top = span; // small values (or none): the least scale, above the line
    // The step is the first of 0.2, 0.25, 0.5, 1 or 2 times the span's power of ten that gives at
    // most 6 steps. For largest 37 and whole values: magnitude 10, and 37/10 = 3.7 ≤ 6 gives step
    // 10, range 0–40 with 5 ticks. With no values: span 4, step 1, range 0–4.
    const double magnitude = std::pow(10.0, std::floor(std::log10(span)));
    double step = magnitude;
    for (double candidate : {0.2, 0.25, 0.5, 1.0, 2.0})
        if (span / (magnitude * candidate) <= 6) {
            step = magnitude * candidate;
            break;
        }
    // Counts cannot have fractional ticks, so the step is rounded and kept at least 1.
    if (whole)
        step = std::max(1.0, std::round(step));
    top = std::ceil(top / step) * step;
    // Below zero, the bottom is rounded down to a whole step so that 0 remains a tick. Lowest −120
    // and largest 950 give span 1070 and step 200 (1070/200 = 5.35), range −200 to 1000 with 7
    // ticks.
    bottom = std::floor(bottom / step) * step;
    if (top == bottom)
        top = bottom + step;
    axis->setRange(bottom, top);
    axis->setTickCount(int(std::lround((top - bottom) / step)) + 1);
    // Fractional labels appear only when a non-whole step is below 1.
    axis->setLabelFormat(whole || step >= 1 ? QStringLiteral("%.0f") : QStringLiteral("%.1f"));
    axis->setLabelsFont(chartFont(8));
    axis->setLabelsBrush(kInk);
    axis->setGridLineColor(kGrid);
    return axis;
}

QBarCategoryAxis* categoryAxis(const QStringList& names)
{
    auto* axis = new QBarCategoryAxis;
    axis->append(names);
    axis->setLabelsFont(chartFont(8));
    axis->setLabelsBrush(kInk);
    axis->setGridLineVisible(false);
    // Long names are kept whole rather than elided.
    axis->setTruncateLabels(false);
    return axis;
}

QBarSet* solidSet(const QString& name)
{
    auto* set = new QBarSet(name);
    set->setColor(QColor(0x4a, 0x5d, 0x73));
    set->setBorderColor(kInk);
    set->setLabelColor(kInk);
    set->setLabelFont(chartFont(8));
    return set;
}

QBarSet* hatchedSet(const QString& name)
{
    auto* set = new QBarSet(name);
    set->setBrush(QBrush(kInk, Qt::BDiagPattern));
    set->setBorderColor(kInk);
    set->setLabelColor(kInk);
    set->setLabelFont(chartFont(8));
    return set;
}

// A month's name on the axis; names of a category axis must differ, so the year is in each.
QString monthName(const QDate& month)
{
    // The two-digit year keeps 24 months distinct: March of two years gives "24-03" and "25-03".
    return month.toString(QStringLiteral("yy-MM"));
}

// A series of months: the months' names along the bottom, turned upright, the values on the left.
void addMonthSeries(QChart* chart, QBarSeries* series, const QStringList& months, QValueAxis* values)
{
    // The series and both axes must be in the chart before attachAxis can join them, hence this
    // order.
    chart->addSeries(series);
    QBarCategoryAxis* axis = categoryAxis(months);
    axis->setLabelsAngle(-90);
    chart->addAxis(axis, Qt::AlignBottom);
    chart->addAxis(values, Qt::AlignLeft);
    series->attachAxis(axis);
    series->attachAxis(values);
}

} // namespace

QChartView* residentsChart(const QString& name, const QString& title, const QList<NamedCount>& counts, QWidget* parent)
{
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->legend()->hide();
    QBarSet* set = solidSet(QStringLiteral("人数"));
    QStringList names;
    double largest = 0;
    // Horizontal bars run from the bottom up: the largest goes in last to stand at the top.
    for (auto it = counts.crbegin(); it != counts.crend(); ++it) {
        names << it->name;
        *set << double(it->count);
        largest = std::max(largest, double(it->count));
    }
    auto* series = new QHorizontalBarSeries;
    series->append(set);
    series->setBarWidth(0.7);
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    series->setLabelsFormat(QStringLiteral("@value"));
    chart->addSeries(series);
    QBarCategoryAxis* nameAxis = categoryAxis(names);
    chart->addAxis(nameAxis, Qt::AlignLeft);
    // Room beyond the longest bar for its figure.
    QValueAxis* values = valueAxis(0, largest * 1.15, true);
    chart->addAxis(values, Qt::AlignBottom);
    series->attachAxis(nameAxis);
    series->attachAxis(values);
    // With no counts the axis still spans 0–4, and the title says there is no one to show.
    if (counts.isEmpty())
        chart->setTitle(title + QStringLiteral("（无在住人员）"));
    return viewOf(chart, name, parent);
}

QChartView* movementChart(const QList<MonthMovement>& months, QWidget* parent)
{
    auto* chart = new QChart;
    chart->setTitle(QStringLiteral("近24个月入住与退房人数"));
    QBarSet* in = solidSet(QStringLiteral("入住"));
    QBarSet* out = hatchedSet(QStringLiteral("退房"));
    QStringList names;
    double largest = 0;
    for (const MonthMovement& month : months) {
        names << monthName(month.month);
        *in << double(month.checkIns);
        *out << double(month.checkOuts);
        // One axis serves both sets, so its top follows the larger of check-ins and check-outs in
        // any month.
        largest = std::max({largest, double(month.checkIns), double(month.checkOuts)});
    }
    auto* series = new QBarSeries;
    series->append(in);
    series->append(out);
    series->setBarWidth(0.8);
    QValueAxis* values = valueAxis(0, largest, true);
    values->setTitleText(QStringLiteral("人数"));
    values->setTitleFont(chartFont(8));
    addMonthSeries(chart, series, names, values);
    chart->legend()->setAlignment(Qt::AlignTop);
    return viewOf(chart, QStringLiteral("movementChart"), parent);
}

QChartView* settlementChart(const QList<MonthAmount>& months, QWidget* parent)
{
    auto* chart = new QChart;
    chart->setTitle(QStringLiteral("近12个月退房结算金额（元）"));
    chart->legend()->hide();
    QBarSet* set = solidSet(QStringLiteral("结算金额"));
    QStringList names;
    // Both extremes start at 0, so the axis always includes zero whatever the amounts.
    double lowest = 0;
    double largest = 0;
    for (const MonthAmount& month : months) {
        names << monthName(month.month);
        *set << month.amount;
        // A month that paid back more than it took in is below zero.
        lowest = std::min(lowest, month.amount);
        largest = std::max(largest, month.amount);
    }
    auto* series = new QBarSeries;
    series->append(set);
    series->setBarWidth(0.7);
    addMonthSeries(chart, series, names, valueAxis(lowest, largest, false));
    return viewOf(chart, QStringLiteral("settlementsChart"), parent);
}

} // namespace OverviewCharts
