/*
 * Holds one grid column's settings and turns field values into what the column shows. Each setter
 * stores its value, emits captionChanged, layoutChanged or contentChanged according to what a view
 * must redo, and returns the column for chaining. A look-up column listens to another data source
 * and keeps a case-folded key-to-display cache. That cache is built on the first lookup after any
 * reset, reopen, row change or row removal there. shownValue and then shownText take a raw field
 * value to the cell: it is first looked up or cut to a date, then formatted by kind.
 */
#include "controls/GridColumn.h"

#include "controls/MoneyText.h"

#include "data/dataset/DataSource.h"
#include "data/engine/ValueConversion.h"

#include <QDateTime>
#include <QLocale>

GridColumn::GridColumn(const QString& name, const QString& caption, const QString& field, Kind kind, QObject* parent)
    : QObject(parent), m_caption(caption), m_field(field), m_kind(kind)
{
    // The name is kept as the object name, which is what a window addresses the column by.
    setObjectName(name);
}

GridColumn& GridColumn::setCaption(const QString& caption)
{
    m_caption = caption;
    emit captionChanged();
    return *this;
}

GridColumn& GridColumn::setKind(Kind kind)
{
    m_kind = kind;
    emit contentChanged();
    return *this;
}

GridColumn& GridColumn::setVisible(bool visible)
{
    m_visible = visible;
    emit layoutChanged();
    return *this;
}

GridColumn& GridColumn::setWidth(int width)
{
    m_width = width;
    emit layoutChanged();
    return *this;
}

Qt::Alignment GridColumn::alignment() const
{
    // An alignment set explicitly wins; otherwise the kind decides: money kinds right, check boxes
    // centred, the rest left.
    if (m_alignmentSet)
        return m_alignment;
    switch (m_kind) {
    case Kind::Currency:
    case Kind::Money: return Qt::AlignRight | Qt::AlignVCenter;
    case Kind::CheckBox: return Qt::AlignCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

GridColumn& GridColumn::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    m_alignmentSet = true;
    emit contentChanged();
    return *this;
}

GridColumn& GridColumn::setLookup(DataSource* source, const QString& keyField, const QString& displayField)
{
    // The previous source's connections are dropped, so its changes no longer clear this column's
    // cache.
    if (m_lookupSource)
        disconnect(m_lookupSource, nullptr, this, nullptr);
    // Setting a look-up always turns the column into a Lookup column, whatever kind it had.
    m_kind = Kind::Lookup;
    m_lookupSource = source;
    m_lookupKey = keyField;
    m_lookupDisplay = displayField;
    if (source) {
        connect(source, &DataSource::reset, this, &GridColumn::invalidateLookup);
        connect(source, &DataSource::datasetChanged, this, &GridColumn::invalidateLookup);
        connect(source, &DataSource::rowChanged, this, &GridColumn::invalidateLookup);
        connect(source, &DataSource::rowRemoved, this, &GridColumn::invalidateLookup);
    }
    // This also emits contentChanged, so views repaint with the new look-up rows.
    invalidateLookup();
    return *this;
}

GridColumn& GridColumn::setRowValue(RowValue value)
{
    m_rowValue = std::move(value);
    emit contentChanged();
    return *this;
}

DataSource* GridColumn::lookupSource() const
{
    return m_lookupSource;
}

void GridColumn::invalidateLookup()
{
    m_lookupValid = false;
    m_lookupCache.clear();
    emit contentChanged();
}

QVariant GridColumn::lookup(const QVariant& key) const
{
    // A null key, or no source (the QPointer also turns null when the source is destroyed), gives
    // an empty value without building the cache.
    if (key.isNull() || !m_lookupSource)
        return {};
    if (!m_lookupValid) {
        m_lookupCache.clear();
        Dataset* rows = m_lookupSource->dataset();
        if (rows && rows->active()) {
            const int keyColumn = rows->fieldIndex(m_lookupKey);
            const int displayColumn = rows->fieldIndex(m_lookupDisplay);
            if (keyColumn >= 0 && displayColumn >= 0) {
                // While the source is inserting, its last record is left out of the keys.
                const int count = rows->state() == DatasetState::Insert ? rows->recordCount() - 1 : rows->recordCount();
                for (int row = 0; row < count; ++row) {
                    const QVariant rowKey = rows->valueAt(row, keyColumn);
                    if (rowKey.isNull())
                        continue;
                    // Keys are compared as case-folded text, so a field holding "ab" finds the row
                    // keyed "AB".
                    const QString text = ValueConversion::toText(rowKey).toCaseFolded();
                    if (!m_lookupCache.contains(text)) // the first row with the key wins
                        m_lookupCache.insert(text, rows->valueAt(row, displayColumn));
                }
            }
        }
        // The cache is marked valid even when the source is closed or lacks a field. Every lookup
        // then returns empty until the next invalidation.
        m_lookupValid = true;
    }
    // An unknown key gives an invalid QVariant, which shows as an empty cell.
    return m_lookupCache.value(ValueConversion::toText(key).toCaseFolded());
}

GridColumn& GridColumn::setFooterCount(const QString& format)
{
    m_footer = true;
    m_footerFormat = format;
    emit contentChanged();
    return *this;
}

GridColumn& GridColumn::clearFooter()
{
    m_footer = false;
    m_footerFormat.clear();
    emit contentChanged();
    return *this;
}

QString GridColumn::footerText(int count) const
{
    if (!m_footer)
        return {};
    // With count 12: an empty format gives "12", "Rows: %1" gives "Rows: 12", and "Rows:" shows
    // just the label.
    if (m_footerFormat.isEmpty())
        return QString::number(count);
    if (m_footerFormat.contains(QLatin1String("%1")))
        return m_footerFormat.arg(count);
    return m_footerFormat;
}

QVariant GridColumn::shownValue(const QVariant& fieldValue) const
{
    switch (m_kind) {
    case Kind::Lookup: return lookup(fieldValue);
    case Kind::DateOnly: {
        if (fieldValue.isNull())
            return {};
        // A date-time value is taken as it is; any other value is converted to text and parsed.
        const QDateTime moment = fieldValue.typeId() == QMetaType::QDateTime
                                     ? fieldValue.toDateTime()
                                     : ValueConversion::parseDateTime(ValueConversion::toText(fieldValue));
        // A value that does not parse is shown unchanged, not emptied.
        return moment.isValid() ? QVariant(moment.date()) : fieldValue;
    }
    default: return fieldValue;
    }
}

QString GridColumn::shownText(const QVariant& fieldValue) const
{
    const QVariant shown = shownValue(fieldValue);
    if (shown.isNull())
        return {};
    switch (m_kind) {
    case Kind::Currency: {
        bool ok = false;
        const double amount = shown.toDouble(&ok);
        // A value that is not a number is shown as plain text rather than as money.
        if (!ok)
            return ValueConversion::toText(shown);
        // The locale is built once. Amounts get the given sign, the locale's thousands separators
        // and exactly two decimals.
        static const QLocale chinese(QLocale::Chinese, QLocale::China);
        return chinese.toCurrencyString(amount, QStringLiteral("¥"), 2);
    }
    case Kind::Money: return moneyText(shown);
    // Check-box cells have no text; the grid's delegate draws the mark from the cell value.
    case Kind::CheckBox: return {};
    default: return ValueConversion::toText(shown);
    }
}
