#pragma once

#include "overview/OverviewFigures.h"

class QChartView;
class QWidget;

// The charts of the overview, drawn to read in black and white as well: dark bars, hatched
// bars for a second series, the figure written at each bar.
namespace OverviewCharts {

// Residents per name as horizontal bars, the largest at the top.
QChartView* residentsChart(const QString& name, const QString& title, const QList<NamedCount>& counts, QWidget* parent);
// Check-ins and check-outs per month, two series side by side.
QChartView* movementChart(const QList<MonthMovement>& months, QWidget* parent);
// Settlements per month.
QChartView* settlementChart(const QList<MonthAmount>& months, QWidget* parent);

} // namespace OverviewCharts
