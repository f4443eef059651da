#include "queries/StayLookup.h"

#include "data/connection/Connection.h"
#include "data/dataset/Dataset.h"
#include "data/engine/DatabaseError.h"
#include "data/engine/ValueConversion.h"

#include <QDateTime>

namespace {

// Rows remembered at most; a grid shows a few dozen, an export walks on row by row.
constexpr int kRemembered = 4096;

// Both are answered by the index on (xm, fwcode, rzrq), the order too; the day is a range so
// that a check-in stored with its time of day matches the date the check-out row carries.
const QString kExactStay = QStringLiteral("SELECT xl, xb, hj FROM client_into WHERE xm = ?1 AND fwcode = ?2"
                                          " AND rzrq >= ?3 AND rzrq < ?4 ORDER BY rzrq LIMIT 1");
const QString kLatestStayInBed = QStringLiteral("SELECT xl, xb, hj FROM client_into WHERE xm = ?1 AND fwcode = ?2"
                                                " ORDER BY rzrq DESC, %1 DESC LIMIT 1"); // %1: the row key

} // namespace

StayLookup::StayLookup(Connection& connection, Dataset& checkOuts) : m_connection(connection), m_checkOuts(&checkOuts)
{
    // Any change of the check-out rows may move or change a row.
    connect(&checkOuts, &Dataset::reset, this, &StayLookup::forgetAll);
    connect(&checkOuts, &Dataset::rowChanged, this, &StayLookup::forgetAll);
    connect(&checkOuts, &Dataset::rowInserted, this, &StayLookup::forgetAll);
    connect(&checkOuts, &Dataset::rowRemoved, this, &StayLookup::forgetAll);
}

StayLookup::~StayLookup() = default;

bool StayLookup::readStay(const QString& sql, const QVariantList& values, Stay& stay)
{
    // Asked while a grid paints, where nothing may throw: a database that cannot answer (a locked
    // file, a table of an older layout) leaves the cells empty.
    QVariantList row;
    try {
        row = m_connection.firstRow(sql, values);
    } catch (const DatabaseError&) {
        return false;
    }
    if (row.size() < 3)
        return false;
    stay = {row[0], row[1], row[2]};
    return true;
}

StayLookup::Stay StayLookup::find(int row)
{
    Stay stay;
    Dataset* rows = m_checkOuts;
    if (!rows || !rows->active() || row < 0 || row >= rows->recordCount())
        return stay;
    const auto value = [rows, row](const char* field) {
        const int column = rows->fieldIndex(QString::fromLatin1(field));
        return column >= 0 ? rows->valueAt(row, column) : QVariant();
    };
    const QVariant name = value("xm");
    if (name.isNull())
        return stay;
    // A name alone is no match: a common name would show a stranger's details.
    const QVariant bed = value("fwcode");
    if (bed.isNull())
        return stay;
    const QString nameText = ValueConversion::toText(name);
    const QString bedText = ValueConversion::toText(bed);
    const QVariant checkIn = value("rzrq");
    const QDate day = checkIn.typeId() == QMetaType::QDateTime
                          ? checkIn.toDateTime().date()
                          : ValueConversion::parseDateTime(ValueConversion::toText(checkIn)).date();
    if (day.isValid() && readStay(kExactStay,
                                  {nameText, bedText, day.toString(QStringLiteral("yyyy-MM-dd")),
                                   day.addDays(1).toString(QStringLiteral("yyyy-MM-dd"))},
                                  stay))
        return stay;
    readStay(kLatestStayInBed.arg(m_connection.rowKey()), {nameText, bedText}, stay);
    return stay;
}

QVariant StayLookup::value(int row, Detail detail)
{
    auto found = m_stays.constFind(row);
    if (found == m_stays.cend()) {
        if (m_stays.size() >= kRemembered)
            m_stays.clear();
        found = m_stays.insert(row, find(row));
    }
    switch (detail) {
    case Detail::Education: return found->education;
    case Detail::Sex: return found->sex;
    case Detail::HouseholdPlace: return found->householdPlace;
    }
    return {};
}
