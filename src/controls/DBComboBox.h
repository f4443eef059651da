#pragma once

#include "controls/FieldLink.h"

#include <QComboBox>

class DataSource;

// A drop-down list bound to a text field: the items are suggestions, and a value typed outside
// them is accepted as it is (unless the box is held to its items: setListOnly). Read-only (no
// list, no typing, no stepping through the items) unless the dataset is being edited or
// inserted. A picked item is written at once; a typed value when the box is left and before the
// record is posted.
class DBComboBox : public QComboBox, public DataControl {
    Q_OBJECT
public:
    explicit DBComboBox(QWidget* parent = nullptr);
    DBComboBox(DataSource* source, const QString& fieldName, const QStringList& items, QWidget* parent = nullptr);

    QString text() const { return currentText(); }
    void setText(const QString& text) { setEditText(text); }
    bool isReadOnly() const { return !m_link.editable(); }

    bool writeValue() { return flush(false); }

    // Only the items can be picked, nothing typed. A record whose value is empty shows the item
    // `emptyShows` (what the empty value means), and keeps its empty value until one is picked.
    void setListOnly(const QString& emptyShows);

    void showPopup() override;

signals:
    void exited();

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void showValue();
    bool flush(bool duringPost);

    bool m_listOnly = false;
    QString m_emptyShows;
};
