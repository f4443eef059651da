#include "queries/StayLookup.h"

#include "data/Connection.h"
#include "data/Dataset.h"
#include "data/SqliteStatement.h"
#include "data/ValueConversion.h"

#include <QDateTime>
#include <sqlite3.h>

namespace {

// Rows remembered at most; a grid shows a few dozen, an export walks on row by row.
constexpr int kRemembered = 4096;

void bindText(sqlite3_stmt* statement, int index, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

QVariant textOf(sqlite3_stmt* statement, int column)
{
    if (sqlite3_column_type(statement, column) == SQLITE_NULL)
        return {};
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                             sqlite3_column_bytes(statement, column));
}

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

void StayLookup::prepare()
{
    sqlite3* db = m_connection.handle();
    if (db == m_preparedOn && m_exact)
        return;
    m_exact.reset();
    m_inBed.reset();
    m_preparedOn = db;
    if (!db)
        return;
    // Both are answered by the index on (xm, fwcode, rzrq), the order too; the day is a range so
    // that a check-in stored with its time of day matches the date the check-out row carries.
    m_exact = std::make_unique<SqliteStatement>(
        db, QStringLiteral("SELECT xl, xb, hj FROM client_into WHERE xm = ?1 AND fwcode = ?2 AND rzrq >= ?3"
                           " AND rzrq < ?4 ORDER BY rzrq LIMIT 1"));
    m_inBed = std::make_unique<SqliteStatement>(
        db, QStringLiteral("SELECT xl, xb, hj FROM client_into WHERE xm = ?1 AND fwcode = ?2"
                           " ORDER BY rzrq DESC, rowid DESC LIMIT 1"));
    // Asked while a grid paints, where nothing may throw: a database that cannot answer (a table
    // of an older layout) leaves the cells empty.
    if (!m_exact->prepared() || !m_inBed->prepared()) {
        m_exact.reset();
        m_inBed.reset();
    }
}

bool StayLookup::readStay(SqliteStatement& statement, Stay& stay)
{
    sqlite3_stmt* stmt = statement.get();
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW)
        stay = {textOf(stmt, 0), textOf(stmt, 1), textOf(stmt, 2)};
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return rc == SQLITE_ROW; // a failed read (a locked file) shows as no stay, as in a paint nothing may throw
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
    prepare();
    if (!m_exact)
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
    if (day.isValid()) {
        sqlite3_stmt* exact = m_exact->get();
        bindText(exact, 1, nameText);
        bindText(exact, 2, bedText);
        bindText(exact, 3, day.toString(QStringLiteral("yyyy-MM-dd")));
        bindText(exact, 4, day.addDays(1).toString(QStringLiteral("yyyy-MM-dd")));
        if (readStay(*m_exact, stay))
            return stay;
    }
    bindText(m_inBed->get(), 1, nameText);
    bindText(m_inBed->get(), 2, bedText);
    readStay(*m_inBed, stay);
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
