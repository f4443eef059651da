#pragma once

#include "controls/FieldLink.h"

#include <QCheckBox>

class DataSource;

// A check box bound to a boolean field: checked is true, unchecked (or a null field) false.
// A click changes the field at once while the dataset is being edited or inserted and does
// nothing otherwise.
class DBCheckBox : public QCheckBox, public DataControl {
    Q_OBJECT
public:
    explicit DBCheckBox(QWidget* parent = nullptr);
    DBCheckBox(const QString& caption, DataSource* source, const QString& fieldName, QWidget* parent = nullptr);

    bool isReadOnly() const { return !m_link.editable(); }

signals:
    void exited();

protected:
    void nextCheckState() override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void showValue();
};
