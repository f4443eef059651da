/*
 * Builds the occupancy overview dialog: a toolbar with the as-of day, export, print and close,
 * above a white page of figure cards and a two-by-two grid of charts. recompute calls
 * computeOverview on first show and on every change of the day. It keeps the result in m_figures,
 * which showFigures writes into labels and buttons found by object name in m_labels, m_buttons and
 * m_captions. The detail lists and the export reuse the same stored figures. Those maps are filled
 * while buildPage runs, so the page must exist before showFigures.
 */
#include "overview/OverviewWindow.h"

#include "controls/AppFont.h"
#include "controls/BitButton.h"
#include "controls/Guarded.h"
#include "controls/WindowHelpers.h"
#include "data/DataModule.h"
#include "overview/OverviewCharts.h"
#include "overview/OverviewExport.h"
#include "overview/OverviewListDialog.h"
#include "overview/OverviewPrinting.h"
#include "support/MessageService.h"
#include "support/SharedValues.h"

#include <QChartView>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPrinter>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

QString money(double amount)
{
    // Two decimals, with the grouping of the Chinese (China) locale.
    return QLocale(QLocale::Chinese, QLocale::China).toString(amount, 'f', 2);
}

QString count(qint64 value)
{
    return QLocale(QLocale::Chinese, QLocale::China).toString(value);
}

// The rules are chosen by the dynamic properties card, cardTitle, figure and warning. Because
// warning changes after a widget is first styled, showFigures must repolish it.
const char* const kPageStyle = "QWidget#pagePanel { background: white; }"
                               "QFrame[card=\"true\"] { background: #f6f8fa; border: 1px solid #b8c4d0;"
                               " border-radius: 4px; }"
                               "QLabel[cardTitle=\"true\"] { color: #203040; font-weight: bold; padding-bottom: 2px;"
                               " border-bottom: 1px solid #b8c4d0; }"
                               "QLabel[figure=\"true\"] { color: #101820; font-weight: bold; }"
                               "QPushButton[figure=\"true\"] { color: #0b4f9c; font-weight: bold;"
                               " text-decoration: underline; border: none; background: transparent;"
                               " text-align: left; padding: 0; }"
                               "QPushButton[figure=\"true\"]:hover { color: #c0392b; }"
                               "QPushButton[warning=\"true\"] { color: #b03020; }";

// A figure's caption is named after the figure: totalBedsLabel's is totalBedsCaptionLabel.
QString captionName(QString figureName)
{
    // Only the first matching suffix is cut: vacantBedsButton gives vacantBedsCaptionLabel, and a
    // name with neither suffix is kept whole before CaptionLabel is added.
    for (const QLatin1StringView kind : {QLatin1StringView("Label"), QLatin1StringView("Button")})
        if (figureName.endsWith(kind)) {
            figureName.chop(kind.size());
            break;
        }
    return figureName + QStringLiteral("CaptionLabel");
}

} // namespace

OverviewWindow::OverviewWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("OverviewWindow"));
    setWindowTitle(QStringLiteral("入住概况"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setFont(programFont());
    resize(1220, 760);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    // The toolbar goes first because it creates closeButton, which the constructor focuses below.
    layout->addWidget(buildToolbar());
    // Stretch 1 gives all spare height to the page.
    layout->addWidget(buildPage(), 1);

    closeButton->setFocus(); // not the day: its text would show selected
    // prepareForShow is handed to runOnFirstShow instead of being called here, so building the
    // window runs no query.
    runOnFirstShow(this, [this] { prepareForShow(); });
}

QWidget* OverviewWindow::buildToolbar()
{
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    // Starts on today, so the first figures use the beds' marks.
    asOfDateEdit = new QDateEdit(QDate::currentDate(), bar);
    asOfDateEdit->setObjectName(QStringLiteral("asOfDateEdit"));
    asOfDateEdit->setCalendarPopup(true);
    asOfDateEdit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    asOfDateEdit->setMinimumWidth(120);
    exportButton = new BitButton(QStringLiteral("导出数据"), bar);
    exportButton->setObjectName(QStringLiteral("exportButton"));
    printButton = new BitButton(QStringLiteral("打印"), bar);
    printButton->setObjectName(QStringLiteral("printButton"));
    closeButton = new BitButton(QStringLiteral("关闭"), bar);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    row->addWidget(captionLabel(QStringLiteral("统计日期："), bar, asOfDateEdit));
    row->addWidget(asOfDateEdit);
    row->addStretch();
    row->addWidget(exportButton);
    row->addWidget(printButton);
    row->addWidget(closeButton);

    // Each change of the day, typed or picked, runs every overview query again.
    connect(asOfDateEdit, &QDateEdit::dateChanged, this, guarded([this] { recompute(); }));
    connect(exportButton, &QPushButton::clicked, this, guarded([this] { exportFigures(); }));
    connect(printButton, &QPushButton::clicked, this, guarded([this] { printPage(); }));
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    return bar;
}

// Registers the label in m_labels under its object name, which showFigures relies on. The figure
// property selects its style rule.
QLabel* OverviewWindow::figureLabel(const QString& name)
{
    auto* label = new QLabel(this);
    label->setObjectName(name);
    label->setProperty("figure", true);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_labels.insert(name, label);
    return label;
}

// Registered in m_buttons by name. buildPage connects the click handlers through these names.
QPushButton* OverviewWindow::figureButton(const QString& name)
{
    auto* button = new QPushButton(this);
    button->setObjectName(name);
    button->setProperty("figure", true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFlat(true);
    button->setToolTip(QStringLiteral("单击查看明细"));
    m_buttons.insert(name, button);
    return button;
}

QWidget* OverviewWindow::card(const QString& title, const QList<QPair<QString, QWidget*>>& lines)
{
    // Uses pagePanel as parent, so buildPage must create pagePanel before calling card.
    auto* frame = new QFrame(pagePanel);
    frame->setProperty("card", true);
    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(10, 6, 10, 8);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(3);
    auto* heading = new QLabel(title, frame);
    heading->setProperty("cardTitle", true);
    grid->addWidget(heading, 0, 0, 1, 2);
    int row = 1;
    for (const auto& [caption, figure] : lines) {
        auto* label = new QLabel(caption, frame);
        // Each caption is named by captionName and stored in m_captions under its figure's name.
        // This lets showFigures rename the charge captions.
        label->setObjectName(captionName(figure->objectName()));
        m_captions.insert(figure->objectName(), label);
        grid->addWidget(label, row, 0);
        grid->addWidget(figure, row, 1, Qt::AlignRight);
        ++row;
    }
    // A stretch row after the last line keeps the lines at the top when cards of different heights
    // share one row.
    grid->setRowStretch(row, 1);
    // Column 0 takes the spare width, pushing the figures to the right edge.
    grid->setColumnStretch(0, 1);
    return frame;
}

QWidget* OverviewWindow::buildPage()
{
    pagePanel = new QWidget(this);
    pagePanel->setObjectName(QStringLiteral("pagePanel"));
    // Needed so the style sheet paints the white background of this plain QWidget.
    pagePanel->setAttribute(Qt::WA_StyledBackground);
    // Set on pagePanel so the rules reach every card, label and button on the page, and the
    // printed page looks the same.
    pagePanel->setStyleSheet(QString::fromLatin1(kPageStyle));
    auto* layout = new QVBoxLayout(pagePanel);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(8);

    auto* heading = new QHBoxLayout;
    titleLabel = new QLabel(pagePanel);
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    QFont titleFont = programFont();
    titleFont.setPointSize(14);
    titleFont.setBold(true);
    titleLabel->setFont(titleFont);
    bedNoteLabel = new QLabel(pagePanel);
    bedNoteLabel->setObjectName(QStringLiteral("bedNoteLabel"));
    bedNoteLabel->setStyleSheet(QStringLiteral("color: #4a5a6a;"));
    heading->addWidget(titleLabel);
    heading->addStretch();
    heading->addWidget(bedNoteLabel);
    layout->addLayout(heading);

    auto* cards = new QHBoxLayout;
    cards->setSpacing(8);
    cards->addWidget(
        card(QStringLiteral("铺位"),
             {{QStringLiteral("铺位总数"), figureLabel(QStringLiteral("totalBedsLabel"))},
              {QStringLiteral("已入住"), figureLabel(QStringLiteral("occupiedBedsLabel"))},
              {QStringLiteral("空闲铺位"), figureButton(QStringLiteral("vacantBedsButton"))},
              {QStringLiteral("标记已入住但无人居住"), figureButton(QStringLiteral("markedEmptyButton"))},
              {QStringLiteral("在住人员的铺位未标记"), figureButton(QStringLiteral("unmarkedResidentsButton"))}}),
        3);
    cards->addWidget(card(QStringLiteral("人员"),
                          {{QStringLiteral("在住人数"), figureLabel(QStringLiteral("residentsLabel"))},
                           {QStringLiteral("本月入住"), figureLabel(QStringLiteral("monthCheckInsLabel"))},
                           {QStringLiteral("本月退房"), figureLabel(QStringLiteral("monthCheckOutsLabel"))},
                           {QStringLiteral("近12个月退房人数"), figureLabel(QStringLiteral("leaversLabel"))},
                           {QStringLiteral("退房者平均居住"), figureLabel(QStringLiteral("averageStayLabel"))}}),
                     3);
    // The four charge lines start with empty captions. showFigures fills them from the shared
    // field captions each time the figures are shown.
    QList<QPair<QString, QWidget*>> rent = {{QStringLiteral("标准月租"), figureLabel(QStringLiteral("rentLabel"))}};
    for (int i = 0; i < 4; ++i)
        rent.append({QString(), figureLabel(QStringLiteral("charge%1Label").arg(i + 1))});
    rent.append({QStringLiteral("每月应收合计"), figureLabel(QStringLiteral("rentRollLabel"))});
    cards->addWidget(card(QStringLiteral("每月租费（在住人员）"), rent), 3);
    cards->addWidget(card(QStringLiteral("押金"),
                          {{QStringLiteral("押金在押人数"), figureLabel(QStringLiteral("depositCountLabel"))},
                           {QStringLiteral("押金在押金额"), figureLabel(QStringLiteral("depositAmountLabel"))}}),
                     2);
    layout->addLayout(cards);

    // The chart grid starts empty. Each showFigures call fills its four cells through placeChart.
    m_charts = new QGridLayout;
    m_charts->setSpacing(8);
    m_charts->setColumnStretch(0, 1);
    m_charts->setColumnStretch(1, 1);
    m_charts->setRowStretch(0, 1);
    m_charts->setRowStretch(1, 1);
    layout->addLayout(m_charts, 1);

    // These names must match the ones passed to figureButton above, or the lookup inserts a null
    // entry.
    connect(m_buttons[QStringLiteral("vacantBedsButton")], &QPushButton::clicked, this,
            guarded([this] { showVacantBeds(); }));
    connect(m_buttons[QStringLiteral("markedEmptyButton")], &QPushButton::clicked, this,
            guarded([this] { showMarkedEmptyBeds(); }));
    connect(m_buttons[QStringLiteral("unmarkedResidentsButton")], &QPushButton::clicked, this,
            guarded([this] { showUnmarkedResidents(); }));
    return pagePanel;
}

void OverviewWindow::prepareForShow()
{
    recompute();
}

void OverviewWindow::recompute()
{
    // Today is read at each recompute, so a window left open past midnight judges the marks
    // against the new day.
    m_figures = computeOverview(dataModule().connection, asOfDateEdit->date(), QDate::currentDate());
    showFigures();
}

void OverviewWindow::showFigures()
{
    const OverviewFigures& f = m_figures;
    titleLabel->setText(QStringLiteral("入住概况　%1").arg(f.asOf.toString(QStringLiteral("yyyy年M月d日"))));
    bedNoteLabel->setText(f.fromMarks ? QStringLiteral("铺位按当前入住标记统计")
                                      : QStringLiteral("铺位按当日在住人员推算；租费、押金为至今仍在住者"));
    m_labels[QStringLiteral("totalBedsLabel")]->setText(count(f.totalBeds));
    // The share of beds in use, to one decimal: 45 of 60 beds shows 45（75.0%）. With no beds only
    // the count shows, which avoids a division by zero.
    m_labels[QStringLiteral("occupiedBedsLabel")]->setText(
        f.totalBeds > 0 ? QStringLiteral("%1（%2%）")
                              .arg(count(f.occupiedBeds))
                              .arg(100.0 * f.occupiedBeds / f.totalBeds, 0, 'f', 1)
                        : count(f.occupiedBeds));
    m_buttons[QStringLiteral("vacantBedsButton")]->setText(count(f.vacantBeds));
    for (const auto& [name, value] : {std::pair{QStringLiteral("markedEmptyButton"), f.markedWithoutResident},
                                      std::pair{QStringLiteral("unmarkedResidentsButton"), f.residentsOnUnmarkedBed}}) {
        QPushButton* button = m_buttons[name];
        // The marks hold only the present: as of an earlier day there is nothing to check.
        button->setEnabled(f.fromMarks && value > 0);
        button->setText(f.fromMarks ? count(value) : QStringLiteral("—"));
        button->setProperty("warning", f.fromMarks && value > 0);
        // Unpolish and polish make the style sheet read the changed warning property again.
        // Without them the colour would stay as it was.
        button->style()->unpolish(button);
        button->style()->polish(button);
    }

    m_labels[QStringLiteral("residentsLabel")]->setText(count(f.residents));
    // The movement runs oldest first up to the day's month, so its last entry is that month. An
    // empty list shows zeros.
    const MonthMovement thisMonth = f.movement.isEmpty() ? MonthMovement{} : f.movement.last();
    m_labels[QStringLiteral("monthCheckInsLabel")]->setText(count(thisMonth.checkIns));
    m_labels[QStringLiteral("monthCheckOutsLabel")]->setText(count(thisMonth.checkOuts));
    m_labels[QStringLiteral("leaversLabel")]->setText(count(f.leaversInYear));
    // With no leavers in the twelve months, averageStayDays is empty and a dash shows.
    m_labels[QStringLiteral("averageStayLabel")]->setText(
        f.averageStayDays ? QStringLiteral("%1 天").arg(*f.averageStayDays, 0, 'f', 1) : QStringLiteral("—"));

    m_labels[QStringLiteral("rentLabel")]->setText(money(f.monthlyRent));
    for (int i = 0; i < 4; ++i) {
        const QString name = QStringLiteral("charge%1Label").arg(i + 1);
        m_labels[name]->setText(money(f.charges[i]));
        // Charge i+1 takes its caption from the shared field captions, which are 1-based, here and
        // in the export.
        m_captions[name]->setText(Shared().fieldCaption(i + 1));
    }
    m_labels[QStringLiteral("rentRollLabel")]->setText(money(f.rentRoll()));
    m_labels[QStringLiteral("depositCountLabel")]->setText(count(f.depositsHeld));
    m_labels[QStringLiteral("depositAmountLabel")]->setText(money(f.depositAmount));

    // topWithOthers keeps the first kTopNames names and sums the rest into one 其他 entry.
    placeChart(0, 0,
               OverviewCharts::residentsChart(QStringLiteral("unitsChart"), QStringLiteral("在住人员按单位"),
                                              topWithOthers(f.byUnit, kTopNames), pagePanel));
    placeChart(0, 1,
               OverviewCharts::residentsChart(QStringLiteral("departmentsChart"),
                                              QStringLiteral("在住人员按部门（一级部门）"),
                                              topWithOthers(f.byDepartment, kTopNames), pagePanel));
    placeChart(1, 0, OverviewCharts::movementChart(f.movement, pagePanel));
    placeChart(1, 1, OverviewCharts::settlementChart(f.settlements, pagePanel));
}

void OverviewWindow::placeChart(int row, int column, QChartView* chart)
{
    // Replaces the chart in that cell. Removing the layout item does not delete its widget, so the
    // old view is deleted by hand, and charts do not pile up on each recompute.
    if (QLayoutItem* old = m_charts->itemAtPosition(row, column)) {
        QWidget* widget = old->widget();
        m_charts->removeItem(old);
        delete old;
        delete widget;
    }
    m_charts->addWidget(chart, row, column);
}

void OverviewWindow::openList(const OverviewList& list)
{
    // The dialog runs its statement while it is being built, so a failing statement throws out of
    // openList before anything is shown.
    OverviewListDialog dialog(dataModule().connection, list, this);
    centreOver(&dialog, this);
    dialog.exec();
}

void OverviewWindow::showVacantBeds()
{
    // Uses the day and bed mode stored with the figures, so the list matches the number on the
    // button.
    openList(OverviewLists::vacantBeds(m_figures.asOf, m_figures.fromMarks));
}

void OverviewWindow::showMarkedEmptyBeds()
{
    // These two lists take no day: they check the present marks, and showFigures only enables
    // their buttons when fromMarks holds.
    openList(OverviewLists::markedWithoutResident());
}

void OverviewWindow::showUnmarkedResidents()
{
    openList(OverviewLists::residentsOnUnmarkedBed());
}

void OverviewWindow::exportFigures()
{
    // Charge captions are read at export time, the same way showFigures reads them.
    std::array<QString, 4> captions;
    for (int i = 0; i < 4; ++i)
        captions[i] = Shared().fieldCaption(i + 1);
    // Exports the last computed figures, not a fresh query.
    exportOverview(dataModule().connection, overviewRows(m_figures, captions), this);
}

void OverviewWindow::printPage()
{
    // High resolution gives printWidget the printer's own resolution to measure the paint area.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDocName(QStringLiteral("入住概况"));
    // A cancelled choice ends quietly. Only a printer that fails to start brings up the warning.
    if (!OverviewPrinting::choosePrinter(printer, this))
        return;
    if (!OverviewPrinting::printWidget(printer, pagePanel))
        showWarning(QStringLiteral("无法打印，请检查打印机设置！"));
}
