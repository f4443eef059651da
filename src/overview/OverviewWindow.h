#pragma once

#include "overview/OverviewFigures.h"

#include <QDialog>
#include <QHash>

class BitButton;
class QChartView;
class QDateEdit;
class QGridLayout;
class QLabel;
class QPushButton;

// The occupancy overview: beds, residents by unit and department, check-ins and check-outs,
// rent and deposits, as of the chosen day, on one page. The figures come from
// computeOverview(); the window only shows them, opens the lists behind the bed figures,
// exports every figure and prints the page.
class OverviewWindow : public QDialog {
    Q_OBJECT
public:
    explicit OverviewWindow(QWidget* parent = nullptr);

    void prepareForShow();
    // Computes every figure again as of the day in the date picker.
    void recompute();
    // The lists behind the bed figures.
    void showVacantBeds();
    void showMarkedEmptyBeds();
    void showUnmarkedResidents();
    void exportFigures();
    void printPage();

    const OverviewFigures& figures() const { return m_figures; }
    // Bars shown per chart of residents; the rest is one bar "其他".
    static constexpr int kTopNames = 8;

private:
    QWidget* buildToolbar();
    QWidget* buildPage();
    QWidget* card(const QString& title, const QList<QPair<QString, QWidget*>>& lines);
    QLabel* figureLabel(const QString& name);
    QPushButton* figureButton(const QString& name);
    void showFigures();
    void placeChart(int row, int column, QChartView* chart);
    void openList(const OverviewList& list);

    QDateEdit* asOfDateEdit;
    BitButton* exportButton;
    BitButton* printButton;
    BitButton* closeButton;
    QWidget* pagePanel;
    QLabel* titleLabel;
    QLabel* bedNoteLabel;
    QHash<QString, QLabel*> m_labels;
    QHash<QString, QLabel*> m_captions;
    QHash<QString, QPushButton*> m_buttons;
    QGridLayout* m_charts;
    OverviewFigures m_figures;
};
