/*
 * Turns the rows of a dataset over the changes table into ChangeRow texts on demand and keeps them
 * in two bounded caches: finished rows by index, and current main values looked up in the
 * database. row() is the entry point. It reads through read(), which decodes the stored columns
 * with ChangeTexts and asks currentMainValue when the write itself does not name the row. Dataset
 * signals empty the row cache. Until readNames has run, department columns show their identifiers
 * instead of names.
 */
#include "changes/ChangeRows.h"

#include "data/connection/Connection.h"
#include "data/connection/StatementRows.h"
#include "data/dataset/Dataset.h"
#include "data/engine/DatabaseError.h"
#include "data/engine/ValueConversion.h"
#include "support/FunctionCodes.h"

namespace {

// Rows remembered at most; a grid shows a few dozen, an export walks on row by row.
constexpr int kRemembered = 4096;

// The row as it is now, by its identifier (a check-out by its key, %1); each answered by an
// index of its table.
const QString kReferenceCode = QStringLiteral("SELECT code FROM baseinfo WHERE id = ?1 AND flag = ?2");
const QString kReferenceName = QStringLiteral("SELECT name FROM baseinfo WHERE id = ?1 AND flag = ?2");
const QString kResidentName = QStringLiteral("SELECT xm FROM client_into WHERE id = ?1");
const QString kCheckOutName = QStringLiteral("SELECT xm FROM tf1 WHERE %1 = ?1");

} // namespace

ChangeRows::ChangeRows(Connection& connection, Dataset& rows) : m_connection(connection), m_dataset(&rows)
{
    // Any change of the rows may move or change a row; the rows named may have changed too.
    const auto forget = [this] {
        forgetAll();
        // Only a reset drops the looked-up main values too; after an edit, insertion or removal
        // the names already looked up stay cached.
        m_mainValues.clear();
    };
    connect(&rows, &Dataset::reset, this, forget);
    connect(&rows, &Dataset::rowChanged, this, &ChangeRows::forgetAll);
    connect(&rows, &Dataset::rowInserted, this, &ChangeRows::forgetAll);
    connect(&rows, &Dataset::rowRemoved, this, &ChangeRows::forgetAll);
}

ChangeRows::~ChangeRows() = default;

void ChangeRows::readNames()
{
    m_names.departments.clear();
    // Department identifiers to names, used by valueText; rows with a null identifier are skipped.
    // Remembered rows are dropped afterwards because their item texts were built with the old
    // names.
    StatementRows departments(m_connection, QStringLiteral("SELECT id, name FROM baseinfo WHERE flag = ?1"),
                              {toInt(FlagKind::Department)});
    while (departments.next())
        if (!departments.isNull(0))
            m_names.departments.insert(departments.integer(0), departments.text(1));
    forgetAll();
}

const ChangeRow& ChangeRows::row(int index)
{
    Dataset* rows = m_dataset;
    // A dataset that is gone (the QPointer is then null), closed, or asked outside its rows yields
    // the shared m_none, whose fields keep their defaults such as -1 identifiers.
    if (!rows || !rows->active() || index < 0 || index >= rows->recordCount())
        return m_none;
    auto found = m_rows.constFind(index);
    if (found == m_rows.cend()) {
        // When full, the whole cache is dropped instead of one entry being evicted: with 4096
        // remembered, reading a 4097th distinct index empties it first, and a repainting grid
        // refills only the rows it needs.
        if (m_rows.size() >= kRemembered)
            m_rows.clear();
        found = m_rows.insert(index, read(index));
    }
    return *found;
}

ChangeRow ChangeRows::read(int index)
{
    Dataset& rows = *m_dataset;
    // A column the dataset lacks reads as a null value rather than failing; number then turns null
    // into -1, the same value ChangeRow uses for none.
    const auto value = [&rows, index](const char* field) {
        const int column = rows.fieldIndex(QString::fromLatin1(field));
        return column >= 0 ? rows.valueAt(index, column) : QVariant();
    };
    const auto number = [&value](const char* field) {
        const QVariant stored = value(field);
        return stored.isNull() ? qint64(-1) : stored.toLongLong();
    };
    ChangeRow row;
    const QVariant changed = value("changed");
    // The engine may hand back either a date-time or text, so text goes through parseDateTime.
    row.changed = changed.typeId() == QMetaType::QDateTime
                      ? changed.toDateTime()
                      : ValueConversion::parseDateTime(ValueConversion::toText(changed));
    row.operatorCode = ValueConversion::toText(value("operatorcode"));
    row.computer = ValueConversion::toText(value("computer"));
    // The table is lowered and the kind raised once here, so the ChangeTexts calls and
    // currentMainValue can compare them plainly.
    row.table = ValueConversion::toText(value("tablename")).toLower();
    row.flag = int(number("flag"));
    row.recordId = number("recordid");
    row.rowKey = number("rowkey");
    row.kind = ValueConversion::toText(value("kind")).toUpper();
    row.detail = ValueConversion::toText(value("detail"));
    row.category = ChangeTexts::caption(ChangeTexts::categoryOf(row.table, row.flag, row.kind));
    row.action = ChangeTexts::actionCaption(row.kind);
    if (!ChangeTexts::isEvent(row.kind)) {
        row.items = ChangeTexts::changedColumns(row.table, row.flag, row.kind, row.detail, m_names);
        row.record = ChangeTexts::mainValue(row.table, row.flag, row.kind, row.items);
        // The record name falls back in three steps: the main column as the write stored it, then
        // the row as it is now, then 编号 with the identifier. An update of only yj on client_into
        // id 42 whose lookup finds no name shows 编号 42.
        if (row.record.isEmpty())
            row.record = currentMainValue(row);
        if (row.record.isEmpty() && row.recordId >= 0)
            row.record = QStringLiteral("编号 %1").arg(row.recordId);
    }
    row.summary = ChangeTexts::summary(row.kind, row.items, row.detail);
    return row;
}

QString ChangeRows::currentMainValue(const ChangeRow& row)
{
    QString sql;
    QVariantList values;
    // Check-outs are looked up by the connection's row key column, the other two tables by
    // recordid, and baseinfo also by flag so the lookup stays within its kind of row.
    if (row.table == u"tf1" && row.rowKey >= 0) {
        sql = kCheckOutName.arg(m_connection.rowKey());
        values = {row.rowKey};
    } else if (row.table == u"client_into" && row.recordId >= 0) {
        sql = kResidentName;
        values = {row.recordId};
    } else if (row.table == u"baseinfo" && row.recordId >= 0) {
        const QString column = ChangeTexts::mainColumn(row.table, row.flag);
        if (column.isEmpty())
            return {};
        sql = column == u"code" ? kReferenceCode : kReferenceName;
        values = {row.recordId, row.flag};
    } else {
        return {};
    }
    // With flag -1 and identifier 42 a resident's key is client_into/-1/42. Empty names are cached
    // too, so a row that cannot be named is not queried again until a reset.
    const QString key = QStringLiteral("%1/%2/%3").arg(row.table).arg(row.flag).arg(values.first().toLongLong());
    auto found = m_mainValues.constFind(key);
    if (found != m_mainValues.cend())
        return *found;
    // Asked while a grid paints, where nothing may throw: a row that cannot be read is named by
    // its identifier.
    QString name;
    try {
        name = ValueConversion::toText(m_connection.firstValue(sql, values)).trimmed();
    } catch (const DatabaseError&) {
    }
    // Same bound and whole clearing as the row cache.
    if (m_mainValues.size() >= kRemembered)
        m_mainValues.clear();
    m_mainValues.insert(key, name);
    return name;
}
