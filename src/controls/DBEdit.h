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
    // Shows the field as an amount of money (moneyText: "150.00"), right-aligned. While the user
    // types in it (it has the focus and can be changed) it holds the plain number instead.
    void setMoney(bool money);

    // Writes a changed text into the field now; false when the field refused it.
    bool writeValue() { return flush(false); }

signals:
    // The edit was left for another control of the window (not for a menu or another window).
    void exited();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void showValue();
    bool flush(bool duringPost);

    // Shows the value again for a change of focus or editability (money only), unless the user
    // typed something not written yet.
    void showAgainIfUntyped();

    bool m_money = false;
};
