/*
 * Runs one statement through a PostgresEngine and reads its rows as the callers of EngineStatement
 * expect from SQLite. bind turns each value into text in m_values, one optional per parameter, and
 * marks the statement pending. step sends the run with engine.roundTrip, keeps the whole result
 * and takes the changed-row count from the command tag. After that it only moves m_row through the
 * rows. stepWithNext hands the run to the engine's holdBack inside an open transaction instead, so
 * no result is kept. The readers convert the server's text cells, booleans as 1/0 and numbers by
 * their leading part.
 */
#include "data/postgres/PostgresStatement.h"

#include "data/engine/ValueConversion.h"
#include "data/postgres/PostgresText.h"

#include <QDateTime>
#include <cmath>
#include <libpq-fe.h>

namespace {

// A value as the server reads it from text into the column's type: a yes/no as 1 or 0, a date
// as "yyyy-MM-dd hh:mm:ss", a number in its shortest exact form.
std::optional<QByteArray> textOf(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    switch (value.typeId()) {
    // Bound as 1/0, the same form text() gives back for a boolean column.
    case QMetaType::Bool: return QByteArray(value.toBool() ? "1" : "0");
    case QMetaType::Int:
    case QMetaType::LongLong: return QByteArray::number(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULongLong: return QByteArray::number(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        // Spelled the way PostgreSQL's float input reads them.
        if (std::isnan(number))
            return QByteArray("NaN");
        if (std::isinf(number))
            return QByteArray(number > 0 ? "Infinity" : "-Infinity");
        return QByteArray::number(number, 'g', QLocale::FloatingPointShortest);
    }
    case QMetaType::QDateTime: return ValueConversion::dateTimeToStorage(value.toDateTime()).toUtf8();
    // Any other type goes as its toString text, in UTF-8.
    default: return value.toString().toUtf8();
    }
}

// The number a text starts with, as SQLite reads a text as a number: "2024-02-29" as 2024,
// "12.5 元" as 12.5, a text without one as 0.
QByteArray leadingNumber(QByteArrayView text)
{
    qsizetype end = 0;
    const auto digits = [&] {
        const qsizetype from = end;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9')
            ++end;
        return end > from;
    };
    // Only spaces are skipped before the number, not tabs or line breaks.
    while (end < text.size() && text[end] == ' ')
        ++end;
    if (end < text.size() && (text[end] == '+' || text[end] == '-'))
        ++end;
    bool any = digits();
    if (end < text.size() && text[end] == '.') {
        ++end;
        // A dot counts when digits stand on either side: ".5" and "5." are numbers, a lone "." or
        // "+" gives "0".
        any = digits() || any;
    }
    if (!any)
        return "0";
    const qsizetype mantissa = end;
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        ++end;
        if (end < text.size() && (text[end] == '+' || text[end] == '-'))
            ++end;
        // An exponent without digits is cut off: "1e" gives "1", "2e+x" gives "2", while
        // "-3.0e2kg" gives "-3.0e2".
        if (!digits())
            end = mantissa;
    }
    return text.first(end).toByteArray();
}

bool changesRows(const char* status)
{
    // Only these tags count, so a SELECT's row count in PQcmdTuples is never reported as changes.
    for (const char* command : {"INSERT ", "UPDATE ", "DELETE ", "MERGE "})
        if (qstrncmp(status, command, qstrlen(command)) == 0)
            return true;
    return false;
}

} // namespace

// All parameters start empty; the first keyword is kept for stepWithNext's transaction check.
PostgresStatement::PostgresStatement(PostgresEngine& engine, Plan plan, QString shown)
    : m_engine(engine), m_plan(std::move(plan)), m_shown(std::move(shown)), m_keyword(firstKeyword(m_plan.text)),
      m_values(std::size_t(m_plan.parameters))
{
}

void PostgresStatement::bind(int index, const QVariant& value)
{
    // A parameter the statement does not have is ignored, as SQLite does.
    if (index < 1 || index > m_plan.parameters)
        return;
    // The statement runs again at the next step, even when the last result was not read to its
    // end.
    m_values[std::size_t(index - 1)] = textOf(value);
    m_pending = true;
}

void PostgresStatement::bindInteger(int index, qint64 value)
{
    if (index < 1 || index > m_plan.parameters)
        return;
    m_values[std::size_t(index - 1)] = QByteArray::number(value);
    m_pending = true;
}

PostgresCommand PostgresStatement::command() const
{
    // An unkept statement is sent with its text each time; a kept one by its name. The command
    // points at m_values, so it is good only while this statement lives.
    if (m_plan.name.isEmpty())
        return {PostgresCommand::Kind::Run, {}, m_plan.text, m_plan.parameters, &m_values};
    return {PostgresCommand::Kind::RunPrepared, m_plan.name, {}, m_plan.parameters, &m_values};
}

const PostgresColumns& PostgresStatement::columns() const
{
    if (!m_plan.columns) {
        // Describing needs a round trip of its own: asking for columns before the first step costs
        // one exchange. results[1] is the Describe.
        const std::vector<PostgresResult> results = m_engine.roundTrip(
            {{PostgresCommand::Kind::Prepare, {}, m_plan.text}, {PostgresCommand::Kind::Describe, {}, {}}}, m_shown);
        m_plan.columns = std::make_shared<const PostgresColumns>(m_engine.columnsOfResult(results[1].get()));
    }
    return *m_plan.columns;
}

bool PostgresStatement::step()
{
    if (m_pending) {
        m_result.reset();
        m_changes = 0;
        // After this branch m_plan.columns is set, so later runs of an unkept statement take the
        // else branch and send their text alone.
        if (!m_plan.columns && m_plan.name.isEmpty()) {
            // The first run: prepared, described and run in one exchange.
            std::vector<PostgresResult> results =
                m_engine.roundTrip({{PostgresCommand::Kind::Prepare, {}, m_plan.text},
                                    {PostgresCommand::Kind::Describe, {}, {}},
                                    {PostgresCommand::Kind::RunPrepared, {}, {}, m_plan.parameters, &m_values}},
                                   m_shown, m_keyword);
            m_plan.columns = std::make_shared<const PostgresColumns>(m_engine.columnsOfResult(results[1].get()));
            // results[2] is the run itself; results[0] and results[1] answer the Prepare and the
            // Describe.
            m_result = std::move(results[2]);
        } else {
            std::vector<PostgresResult> results = m_engine.roundTrip({command()}, m_shown, m_keyword);
            m_result = std::move(results.front());
        }
        m_pending = false;
        // The cursor starts before the first row; the increment below brings it to row 0.
        m_row = -1;
        const char* status = PQcmdStatus(m_result.get());
        // "UPDATE 3" gives 3; any other tag gives 0.
        m_changes = changesRows(status) ? QByteArray(PQcmdTuples(m_result.get())).toLongLong() : 0;
    }
    if (!m_result)
        return false;
    const int rows = PQntuples(m_result.get());
    // The cursor stops at the row count. With 2 rows the steps return true, true, false, and stay
    // false until the statement runs again.
    if (m_row < rows)
        ++m_row;
    return m_row < rows;
}

void PostgresStatement::stepWithNext()
{
    // Outside a transaction, or for BEGIN, COMMIT and the like, the statement runs at once.
    if (!m_engine.inTransaction() || controlsTransaction(m_keyword)) {
        step();
        return;
    }
    m_engine.holdBack(command(), m_values, m_shown);
    // Nothing is pending and no result is kept: step returns false and changes gives 0 until the
    // next bind or reset.
    m_result.reset();
    m_changes = 0;
    m_pending = false;
    m_row = -1;
}

void PostgresStatement::reset()
{
    // Every parameter is empty again, and the next step runs the statement anew.
    std::fill(m_values.begin(), m_values.end(), std::nullopt);
    m_result.reset();
    m_pending = true;
    m_row = -1;
}

QString PostgresStatement::columnName(int column) const
{
    // columnCount goes through columns(), so an undescribed statement asks the server here.
    if (column < 0 || column >= columnCount())
        return {};
    return QString::fromUtf8(columns()[std::size_t(column)].name);
}

QString PostgresStatement::columnOrigin(int column) const
{
    if (column < 0 || column >= columnCount())
        return {};
    return columns()[std::size_t(column)].origin;
}

QString PostgresStatement::columnDeclaredType(int column) const
{
    if (column < 0 || column >= columnCount())
        return {};
    return columns()[std::size_t(column)].declaredType;
}

bool PostgresStatement::hasValue(int column) const
{
    // A null cell counts as no value, so kind gives Null and the readers give 0 or an empty text.
    return m_result && m_row >= 0 && m_row < PQntuples(m_result.get()) && column >= 0 && column < columnCount() &&
           column < PQnfields(m_result.get()) && !PQgetisnull(m_result.get(), m_row, column);
}

ValueKind PostgresStatement::kind(int column) const
{
    return hasValue(column) ? columns()[std::size_t(column)].kind : ValueKind::Null;
}

qint64 PostgresStatement::integer(int column) const
{
    if (!hasValue(column))
        return 0;
    const PostgresColumn& described = columns()[std::size_t(column)];
    const char* value = PQgetvalue(m_result.get(), m_row, column);
    // A boolean cell's text starts with 't' or 'f'.
    if (described.boolean)
        return value[0] == 't' ? 1 : 0;
    const QByteArray number = leadingNumber(QByteArrayView(value, PQgetlength(m_result.get(), m_row, column)));
    bool whole = false;
    const qint64 integer = number.toLongLong(&whole);
    // A non-whole number is truncated: "12.9" fails toLongLong and becomes 12; "2024-02-29" gives
    // 2024.
    return whole ? integer : qint64(number.toDouble());
}

double PostgresStatement::real(int column) const
{
    if (!hasValue(column))
        return 0;
    const PostgresColumn& described = columns()[std::size_t(column)];
    const char* value = PQgetvalue(m_result.get(), m_row, column);
    if (described.boolean)
        return value[0] == 't' ? 1 : 0;
    if (described.kind == ValueKind::Real)
        return QByteArray::fromRawData(value, PQgetlength(m_result.get(), m_row, column)).toDouble(); // NaN too
    return leadingNumber(QByteArrayView(value, PQgetlength(m_result.get(), m_row, column))).toDouble();
}

QByteArrayView PostgresStatement::text(int column) const
{
    if (!hasValue(column))
        return {};
    const char* value = PQgetvalue(m_result.get(), m_row, column);
    if (columns()[std::size_t(column)].boolean)
        return value[0] == 't' ? QByteArrayView("1") : QByteArrayView("0");
    // The view points into the libpq result and holds only until the next run or reset.
    return QByteArrayView(value, PQgetlength(m_result.get(), m_row, column));
}
