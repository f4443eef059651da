#pragma once

#include <QList>
#include <QString>

class BitButton;
class DBDateEdit;
class DBEdit;
class DBMemo;
class DataSource;
class QDialog;
class QGroupBox;
class QLabel;

// What the check-out window and the correction of a recorded check-out share: the upper panel of
// the stay's values (read-only), the editable check-out date, the group box "费用框" with the
// amounts and the notes, and the button "确认退房", all over one check-out row of the source.
struct CheckOutPanel {
    DBDateEdit* checkOutDateEdit = nullptr; // tfrq
    QGroupBox* chargesBox = nullptr;        // 费用框
    DBEdit* rentEdit = nullptr;             // zj
    DBEdit* depositEdit = nullptr;          // yj, the deposit paid back
    DBEdit* charge1Edit = nullptr;          // fields1..fields4
    DBEdit* charge2Edit = nullptr;
    DBEdit* charge3Edit = nullptr;
    DBEdit* charge4Edit = nullptr;
    DBEdit* owedEdit = nullptr;      // qf, read-only
    DBEdit* totalEdit = nullptr;     // hj
    DBMemo* stayNotesMemo = nullptr; // memo1
    BitButton* saveButton = nullptr; // 确认退房
    QList<QLabel*> chargeLabels;     // charge1Label..charge4Label

    // The edits whose leaving recomputes the total, in tab order: rent, deposit, charges 1..4.
    QList<DBEdit*> amountEdits() const
    {
        return {rentEdit, depositEdit, charge1Edit, charge2Edit, charge3Edit, charge4Edit};
    }
    // Captions the four charge labels with the configured charge names followed by "：".
    void showChargeCaptions() const;
};

// Builds the panel into the window, over the source; bedCaption labels the bed number
// ("铺位编号：" or "房号："). The window is sized by the caller; the panel takes its width.
CheckOutPanel buildCheckOutPanel(QDialog* window, DataSource* source, const QString& bedCaption);
