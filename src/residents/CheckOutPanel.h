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
    DBDateEdit* DBDateTimeEditEh1 = nullptr; // tfrq
    QGroupBox* RzGroupBox1 = nullptr;        // 费用框
    DBEdit* RzDBEdit3 = nullptr;             // zj, rent
    DBEdit* RzDBEdit5 = nullptr;             // yj, deposit paid back
    DBEdit* RzDBEdit4 = nullptr;             // fields1
    DBEdit* RzDBEdit2 = nullptr;             // fields2
    DBEdit* RzDBEdit15 = nullptr;            // fields3
    DBEdit* RzDBEdit6 = nullptr;             // fields4
    DBEdit* RzDBEdit1 = nullptr;             // hj, total
    DBMemo* RzDBMemo1 = nullptr;             // memo1
    BitButton* btnSave = nullptr;
    QList<QLabel*> chargeLabels; // lab_field1..4

    // The edits whose leaving recomputes the total, in tab order: rent, deposit, charges 1..4.
    QList<DBEdit*> amountEdits() const { return {RzDBEdit3, RzDBEdit5, RzDBEdit4, RzDBEdit2, RzDBEdit15, RzDBEdit6}; }
    // Captions the four charge labels with the configured charge names followed by "：".
    void showChargeCaptions() const;
};

// Builds the panel into the window, over the source; bedCaption labels the bed number
// ("铺位编号：" or "房号："). The window is sized by the caller; the panel takes its width.
CheckOutPanel buildCheckOutPanel(QDialog* window, DataSource* source, const QString& bedCaption);
