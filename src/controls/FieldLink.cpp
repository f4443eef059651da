/*
 * Keeps one control in step with one field of a data source's current record and carries the
 * control's values back into it. bind, setDataSource and setFieldName reset the cached field index
 * and what was last shown. reconnect then subscribes to the source, turning its signals into
 * refreshNeeded, editableChanged (through checkEditable) or flushNeeded. column() resolves the
 * field name lazily, and every other query goes through it. show() records what the control
 * displayed, so a row written back with that same value is not shown again. write and writePending
 * turn a refused value into a message or, during a post, into the dataset's pending error.
 */
#include "controls/FieldLink.h"

#include "controls/GuardedApplication.h"
#include "data/dataset/DataSource.h"
#include "data/dataset/Dataset.h"
#include "data/dataset/Field.h"
#include "data/engine/DatabaseError.h"

FieldLink::FieldLink(QObject* parent) : QObject(parent) {}

void FieldLink::bind(DataSource* source, const QString& fieldName)
{
    // Clearing the cached dataset makes column() look the name up again, even when the same
    // dataset is bound again.
    m_fieldName = fieldName;
    m_indexedDataset = nullptr;
    m_shownColumn = -1;
    setDataSource(source);
}

void FieldLink::setDataSource(DataSource* source)
{
    // The old source's connections to this link go first; otherwise signals from both sources
    // would reach the link.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    // With no value recorded as shown, showsCurrentValue() is false until the next show().
    m_shownColumn = -1;
    reconnect();
}

void FieldLink::setFieldName(const QString& fieldName)
{
    m_fieldName = fieldName;
    m_indexedDataset = nullptr;
    m_shownColumn = -1;
    // editableChanged is emitted before refreshNeeded, so the control knows its editability when
    // it fills itself again.
    checkEditable();
    emit refreshNeeded();
}

void FieldLink::reconnect()
{
    // With no source, only the last two steps run: column() is -1, so the control becomes
    // read-only and is asked to show an empty value.
    if (m_source) {
        auto refresh = [this] { emit refreshNeeded(); };
        auto refreshAndCheck = [this] {
            checkEditable();
            emit refreshNeeded();
        };
        connect(m_source, &DataSource::datasetChanged, this, refreshAndCheck);
        connect(m_source, &DataSource::reset, this, refreshAndCheck);
        // Every change of state that changes values comes with its own signal (reset, the record
        // moved, a row changed); entering edit shows the same values. A value typed and not
        // written is still dropped, as the stored one is shown again.
        connect(m_source, &DataSource::stateChanged, this, [this] {
            checkEditable();
            // Only a value typed and not yet written needs the stored value shown again; otherwise
            // the control already shows it.
            if (m_pending)
                emit refreshNeeded();
        });
        connect(m_source, &DataSource::currentChanged, this, refresh);
        connect(m_source, &DataSource::fieldChanged, this, [this](int changed) {
            if (changed == column())
                emit refreshNeeded();
        });
        connect(m_source, &DataSource::rowChanged, this, [this](int row) {
            // After a post that writes back what the control already shows, showsCurrentValue() is
            // true and the control is not filled again.
            if (dataset() && row == dataset()->recNo() && !showsCurrentValue())
                emit refreshNeeded();
        });
        // The control hands over its pending value before the record is written, so a refused
        // value can still stop the post.
        connect(m_source, &DataSource::beforePost, this, &FieldLink::flushNeeded);
    }
    checkEditable();
    emit refreshNeeded();
}

DataSource* FieldLink::dataSource() const
{
    return m_source;
}

Dataset* FieldLink::dataset() const
{
    return m_source ? m_source->dataset() : nullptr;
}

int FieldLink::column() const
{
    const Dataset* data = dataset();
    // A closed dataset, no dataset or an empty field name all give -1, without touching the cache.
    if (!data || !data->active() || m_fieldName.isEmpty())
        return -1;
    // The cache is keyed by the dataset pointer and its columns version. Reopening with other
    // columns bumps the version and forces a new lookup. A name that is not found is cached as -1
    // too.
    if (data != m_indexedDataset || data->columnsVersion() != m_indexedVersion) {
        m_index = data->fieldIndex(m_fieldName);
        m_indexedDataset = data;
        m_indexedVersion = data->columnsVersion();
    }
    return m_index;
}

FieldType FieldLink::fieldType() const
{
    const int index = column();
    // Text stands in as the type when there is no field.
    return index >= 0 ? dataset()->fieldType(index) : FieldType::Text;
}

QVariant FieldLink::value() const
{
    const int index = column();
    return index >= 0 ? dataset()->currentValue(index) : QVariant();
}

bool FieldLink::editable() const
{
    return !m_locked && column() >= 0 && dataset()->isEditing();
}

void FieldLink::setLocked(bool locked)
{
    m_locked = locked;
    checkEditable();
}

void FieldLink::checkEditable()
{
    const bool now = editable();
    // The signal fires only on a real change, so repeated state signals stay quiet.
    if (now == m_editable)
        return;
    m_editable = now;
    emit editableChanged(now);
}

bool FieldLink::write(const std::function<void(Field&)>& assign, bool duringPost)
{
    const int index = column();
    if (index < 0 || !dataset()->isEditing())
        return true; // nothing to write into: the control only shows
    try {
        Field field = dataset()->field(index);
        assign(field);
        return true;
    } catch (const DatabaseError& error) {
        // During a post the message goes to the dataset, so the post is refused with it. Outside a
        // post it is shown at once.
        if (duringPost)
            dataset()->reportPendingValueError(error.message());
        else
            showEscapedError(error.message());
    }
    return false;
}

void FieldLink::show(const std::function<void()>& fill)
{
    // While fill runs, noteChange() does not mark the value pending, so filling the control never
    // counts as typing.
    m_showing = true;
    fill();
    m_showing = false;
    m_pending = false;
    m_shownColumn = column();
    m_shownValue = value();
}

bool FieldLink::showsCurrentValue() const
{
    if (m_pending || m_shownColumn < 0 || m_shownColumn != column())
        return false;
    const QVariant now = value();
    // The null check separates values that compare equal otherwise. For example, a shown null
    // integer against a current 0 of the same type gives false, so the control is filled again.
    return now.typeId() == m_shownValue.typeId() && now.isNull() == m_shownValue.isNull() && now == m_shownValue;
}

bool FieldLink::writePending(const std::function<void(Field&)>& assign, bool duringPost)
{
    if (!m_pending || !editable())
        return true;
    // On failure m_pending stays set, so the next flush tries the value again.
    if (!write(assign, duringPost))
        return false;
    m_pending = false;
    return true;
}
