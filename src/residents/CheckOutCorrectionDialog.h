#pragma once

#include "residents/CheckOutPanel.h"

#include <QDialog>
#include <QTime>

// The correction of a recorded check-out: the current row of the data module's shared
// check-out query, edited by hand (nothing is computed) and saved by 确认退房. Closing it any
// other way drops the changes.
class CheckOutCorrectionDialog : public QDialog {
    Q_OBJECT
public:
    explicit CheckOutCorrectionDialog(QWidget* parent = nullptr);
    ~CheckOutCorrectionDialog() override;

    void prepareForShow();
    void save();

private:
    CheckOutPanel m_panel;
    // The query's current row is in edit state for this window.
    bool m_editing = false;
    // The recorded check-out's time of day, kept when only its day is changed.
    QTime m_storedTime{0, 0};
};
