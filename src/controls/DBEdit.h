#pragma once

#include "controls/FieldLink.h"

#include <QLineEdit>

class DataSource;

// A one-line edit bound to a field of a data source. It shows the field of the current record
// and is read-only unless the dataset is being edited or inserted. What is typed (or set by the
// window) is written into the field when the edit is left, when Return is pressed, and before
// the record is posted.
class DBEdit : public QLineEdit, public DataControl {
    Q_OBJECT
public:
    explicit DBEdit(QWidget* parent = nullptr);
    DBEdit(DataSource* source, const QString& fieldName, QWidget* parent = nullptr);

    void setTextColor(const QColor& color);
    void setPasswordMode(bool on) { setEchoMode(on ? QLineEdit::Password : QLineEdit::Normal); }
    // Shows a number with this many decimals ("150.00" for 2); -1, the default, shows it as stored.
    void setDecimals(int decimals) { m_decimals = decimals; }

    // Writes a changed text into the field now; false when the field refused it.
    bool writeValue() { return flush(false); }

signals:
    // The edit was left for another control of the window (not for a menu or another window).
    void exited();

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void showValue();
    bool flush(bool duringPost);

    int m_decimals = -1;
};
