#pragma once

#include "controls/Tagged.h"
#include "data/connection/Connection.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>

class DataSource;
class Dataset;
class Field;

// The tie between one data-aware control and one field of a data source. It tells the control
// when to show the value again (the record moved, the rows were reopened, the field was set)
// and when its editability changes (the dataset entered or left edit / insert state), and it
// writes the control's value into the current record, turning a refused value into a message
// or, while the record is being posted, into the dataset's pending error.
class FieldLink : public QObject {
    Q_OBJECT
public:
    explicit FieldLink(QObject* parent = nullptr);

    void bind(DataSource* source, const QString& fieldName);
    void setDataSource(DataSource* source);
    DataSource* dataSource() const;
    void setFieldName(const QString& fieldName);
    const QString& fieldName() const { return m_fieldName; }

    Dataset* dataset() const;
    // Index of the field in the open dataset, -1 when closed or missing.
    int column() const;
    FieldType fieldType() const;
    // The value of the field in the current record; null when there is none.
    QVariant value() const;
    // True while the dataset is being edited or inserted and has the field, and the control is
    // not locked.
    bool editable() const;
    // A locked control takes no input even while its dataset is being edited: the window that
    // holds it is not in edit mode (see TaggedGroupBox).
    void setLocked(bool locked);
    bool locked() const { return m_locked; }

    // Hands a value to the field with the given assignment. Returns false when the field
    // refused it: outside a post the message is shown, during a post it becomes the dataset's
    // pending error so that the post is refused with it. Never throws.
    bool write(const std::function<void(Field&)>& assign, bool duringPost);

    // The value the control holds and has not written yet. What the control changes while it
    // shows the field (inside show()) is not pending; what the user or the window changes is.
    void show(const std::function<void()>& fill);
    bool showing() const { return m_showing; }
    void noteChange()
    {
        if (!m_showing)
            m_pending = true;
    }
    void setPending() { m_pending = true; }
    bool pending() const { return m_pending; }
    // Writes a pending value with the assignment (as write()); true when nothing was pending.
    bool writePending(const std::function<void(Field&)>& assign, bool duringPost);

signals:
    // Show the field's value again.
    void refreshNeeded();
    void editableChanged(bool editable);
    // The record is about to be posted: hand over what the control holds.
    void flushNeeded();

private:
    void reconnect();
    void checkEditable();
    // The control shows the field's current value as show() left it, with nothing typed since:
    // a row written back (a post) usually holds just that, and is not shown again.
    bool showsCurrentValue() const;

    QPointer<DataSource> m_source;
    QString m_fieldName;
    bool m_editable = false;
    bool m_locked = false;
    bool m_pending = false;
    bool m_showing = false;
    // The field's index, found once for each opening of the dataset: controls ask for it at
    // every value they show.
    mutable const Dataset* m_indexedDataset = nullptr;
    mutable quint64 m_indexedVersion = 0;
    mutable int m_index = -1;
    // What show() last showed: the field's index (-1: nothing) and its value.
    int m_shownColumn = -1;
    QVariant m_shownValue;
};

// What every data-aware control has: its link to a field of a data source and its tag. A
// control class lists it as its second base after the Qt widget.
class DataControl : public Tagged {
public:
    explicit DataControl(QObject* self) : Tagged(self) {}

    void bind(DataSource* source, const QString& fieldName) { m_link.bind(source, fieldName); }
    DataSource* dataSource() const { return m_link.dataSource(); }
    QString fieldName() const { return m_link.fieldName(); }
    void setLocked(bool locked) { m_link.setLocked(locked); }

protected:
    FieldLink m_link;
};
