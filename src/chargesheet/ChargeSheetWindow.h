#pragma once

#include "charges/ChargeSheet.h"

#include <QDialog>
#include <QTimer>
#include <optional>

class BitButton;
class ChargeSheetModel;
class QDateEdit;
class QLabel;
class QTableView;

// 月度收费: the month's charge sheet for payroll. The month chosen (at first the latest whose
// period has ended) is read as posted or computed from the register, off the user-interface
// thread, and shown by unit and department with their subtotals and the grand total; 确认入账
// posts it once, 调整 corrects a posted month's resident with a line of its own, 导出数据 writes
// it to the export workbook and 打印 shows it in the papers' preview.
class ChargeSheetWindow : public QDialog {
    Q_OBJECT
public:
    explicit ChargeSheetWindow(QWidget* parent = nullptr);
    ~ChargeSheetWindow() override;

    void prepareForShow();
    // Shows the month's sheet now (the month picker follows).
    void showMonth(int month);
    // Reads the chosen month's sheet again.
    void reload();
    void post();
    void adjust();
    void exportSheet();
    void printSheet();

    // The month shown; std::nullopt while none is (no valid settlement day, or still reading).
    std::optional<int> shownMonth() const { return m_shown; }
    const ChargeSheetModel& model() const { return *m_model; }

private:
    QWidget* buildToolbar();
    int chosenMonth() const;
    void load(int month);
    void showSheet(const ChargeSheet& sheet);
    void showNoSheet(const QString& reason);
    void enableButtons();
    // The settlement day as configured, or the reason there is none.
    std::optional<int> settlementDay(QString* reason) const;

    QDateEdit* monthEdit;
    BitButton* refreshButton;
    BitButton* postButton;
    BitButton* adjustButton;
    BitButton* exportButton;
    BitButton* printButton;
    BitButton* closeButton;
    QLabel* statusLabel;
    QTableView* sheetGrid;

    ChargeSheetModel* m_model;
    QStringList m_captions;
    std::optional<int> m_shown;
    bool m_loading = false;
    bool m_loadAgain = false;
    std::optional<ChargeLine> m_newAdjustment; // to be made the current row once shown
    // The month picker reads the sheet once typing or stepping pauses.
    QTimer m_pickPause;
};
