#pragma once

#include "controls/FieldLink.h"

#include <QPlainTextEdit>

class DataSource;

// A multi-line text bound to a field, with a vertical scroll bar; Enter starts a new line and
// Tab moves on to the next control. Read-only unless the dataset is being edited or inserted;
// the text is written into the field when the memo is left and before the record is posted.
class DBMemo : public QPlainTextEdit, public DataControl {
    Q_OBJECT
public:
    explicit DBMemo(QWidget* parent = nullptr);
    DBMemo(DataSource* source, const QString& fieldName, QWidget* parent = nullptr);

    QString text() const { return toPlainText(); }
    void setText(const QString& text) { setPlainText(text); }

    bool writeValue() { return flush(false); }

signals:
    void exited();

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void showValue();
    bool flush(bool duringPost);
};
