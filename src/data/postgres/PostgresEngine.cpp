#include "data/postgres/PostgresEngine.h"

#include "data/engine/DatabaseError.h"
#include "data/engine/SqlQuote.h"
#include "data/postgres/PostgresReason.h"
#include "data/postgres/PostgresStatement.h"
#include "data/postgres/PostgresText.h"

#include <QDeadlineTimer>
#include <cerrno>
#include <libpq-fe.h>
#include <poll.h>

namespace {

// How much longer than its statements' limit a silent server is waited for before the
// connection is given up (the server's own cancel comes first when it is alive).
constexpr int silenceGraceMs = 2000;

// What happened when the connection was lost (lose() adds what the clerk may do).
const QString cutOff = QStringLiteral("与数据库服务器的连接断开了");

constexpr const char* guardName = "qitang_statement";

// The kind of values of a built-in type: integers, yes/no read as 1 or 0, floating and
// exact numbers as reals, everything else text.
std::pair<ValueKind, bool> builtinKind(Oid type)
{
    switch (type) {
    case 16: return {ValueKind::Integer, true};  // boolean
    case 20:                                     // bigint
    case 21:                                     // smallint
    case 23:                                     // integer
    case 26: return {ValueKind::Integer, false}; // oid
    case 700:                                    // real
    case 701:                                    // double precision
    case 1700: return {ValueKind::Real, false};  // numeric
    default: return {ValueKind::Text, false};
    }
}

// Types the server defines itself (below FirstNormalObjectId) are never domains.
bool isBuiltin(Oid type)
{
    return type < 16384;
}

quint64 originKey(Oid table, int column)
{
    return quint64(table) << 16 | quint64(column & 0xffff);
}

// After a guarded statement failed inside a transaction: the statement alone is undone, and
// the transaction goes on with the earlier writes. True when the undo was sent.
bool undoGuardedStatement(PGconn* c)
{
    if (PQtransactionStatus(c) != PQTRANS_INERROR)
        return false;
    const PostgresResult undone(PQexec(c, QByteArray("ROLLBACK TO SAVEPOINT ")
                                              .append(guardName)
                                              .append("; RELEASE SAVEPOINT ")
                                              .append(guardName)
                                              .constData()));
    return true;
}

// Checked before anything is sent: the server keeps no null character in a text.
void refuseNullCharacters(const PostgresValues* values, const QString& shown)
{
    if (!values)
        return;
    for (const std::optional<QByteArray>& value : *values)
        if (value && value->contains('\0'))
            throw DatabaseError(QStringLiteral("%1\r\n数据中有空字符（\\0），数据库服务器不能保存").arg(shown), shown);
}

// A commit of a transaction the server had given up on ends it as a rollback: told, not passed
// as saved.
void refuseRolledBackCommit(const QByteArray& keyword, const pg_result* last, const QString& shown)
{
    if ((keyword == "COMMIT" || keyword == "END") &&
        qstrcmp(PQcmdStatus(const_cast<pg_result*>(last)), "ROLLBACK") == 0)
        throw DatabaseError(
            QStringLiteral("%1\r\n数据库服务器已撤销这个事务，其中的修改没有保存，请再试一次").arg(shown), shown);
}

} // namespace

void PostgresResultFree::operator()(pg_result* result) const
{
    PQclear(result);
}

void PostgresSessionClose::operator()(pg_conn* session) const
{
    PQfinish(session);
}

PostgresEngine::PostgresEngine(PostgresLogin login) : m_login(std::move(login))
{
    m_connection = openSession(m_login).release();
    m_roundTrips = 2; // the connection's start-up and the session's settings
}

void PostgresEngine::setAnswerDeadline(int milliseconds)
{
    m_answerMs = std::max(0, milliseconds);
    execute(QStringLiteral("SET statement_timeout = %1").arg(statementLimitMs()));
}

void PostgresEngine::setChangesRecorded(bool recorded)
{
    execute(recorded ? QStringLiteral("RESET qitang.recording") : QStringLiteral("SET qitang.recording = off"));
}

bool PostgresEngine::isWrite(const QByteArray& text)
{
    static const QList<QByteArray> reading{"SELECT", "SHOW", "SET",      "LISTEN", "VALUES",    "BEGIN",  "START",
                                           "COMMIT", "END",  "ROLLBACK", "ABORT",  "SAVEPOINT", "RELEASE"};
    return !reading.contains(firstKeyword(text));
}

bool PostgresEngine::changesTables(const QByteArray& keyword)
{
    return keyword == "CREATE" || keyword == "ALTER" || keyword == "DROP" || keyword == "DO";
}

QDeadlineTimer PostgresEngine::answerDeadline() const
{
    return m_answerMs > 0 ? QDeadlineTimer(m_answerMs + silenceGraceMs) : QDeadlineTimer(QDeadlineTimer::Forever);
}

pg_result* PostgresEngine::nextResult(const QDeadlineTimer& deadline, const QString& shown)
{
    PGconn* c = m_connection;
    while (PQisBusy(c) && PQstatus(c) == CONNECTION_OK) {
        pollfd wait{PQsocket(c), POLLIN, 0};
        const qint64 left = deadline.remainingTime();
        const int ready = poll(&wait, 1, left < 0 ? -1 : int(std::min<qint64>(left, 60000)));
        if (ready < 0 && errno != EINTR)
            break;
        if (ready == 0 && deadline.hasExpired())
            lose(shown,
                 QStringLiteral("数据库服务器 %1 秒内没有应答，已断开与它的连接").arg((m_answerMs + 999) / 1000));
        if (ready > 0 && PQconsumeInput(c) == 0)
            break; // the connection broke: PQgetResult tells
    }
    return PQgetResult(c);
}

PostgresEngine::~PostgresEngine()
{
    PQfinish(m_connection);
}

QString PostgresEngine::description() const
{
    const QString host = QString::fromUtf8(PQhost(m_connection));
    return QStringLiteral("数据库服务器 %1:%2 上的数据库 %3")
        .arg(host, QString::fromUtf8(PQport(m_connection)), QString::fromUtf8(PQdb(m_connection)));
}

QByteArray PostgresEngine::keptText(const QByteArray& name) const
{
    for (const KeptPlan& plan : m_kept)
        if (plan.name == name)
            return plan.text;
    return name;
}

void PostgresEngine::countRoundTrip(const QByteArray& sent) const
{
    ++m_roundTrips;
    if (m_roundTripLog)
        m_roundTripLog->append(sent);
}

void PostgresEngine::fail(const pg_result* result, const QString& shown) const
{
    throw DatabaseError(QStringLiteral("%1\r\n%2").arg(shown, postgresReason(m_connection, result)), shown);
}

std::vector<PostgresResult> PostgresEngine::roundTrip(const std::vector<PostgresCommand>& commands,
                                                      const QString& shown, const QByteArray& keyword)
{
    requireSession(shown);
    PGconn* c = m_connection;
    for (const PostgresCommand& command : commands)
        refuseNullCharacters(command.values, shown);
    // What was held back goes first: the transaction's BEGIN and the writes that wait for a
    // statement to travel with.
    const bool opening = std::exchange(m_beginHeld, false);
    const std::vector<HeldWrite> held = std::exchange(m_held, {});
    const bool inside = opening || PQtransactionStatus(c) == PQTRANS_INTRANS;
    const bool guarded = inside && m_undoneAlone && !commands.empty() && !controlsTransaction(keyword);

    // The parts sent, in order: each gives its results back in the same order. A held write
    // and the commands run each in a savepoint of their own inside a transaction.
    struct Part {
        const PostgresCommand* command = nullptr; // null for a plain statement without values
        const PostgresValues* values = nullptr;
        QByteArray plain;
        const QString* shown = nullptr; // what a failure of this part names
        bool guarded = false;           // sent inside the savepoint undone on its failure
        int result = -1;                // the command's place among those asked for
        bool transactionId = false;     // answers the transaction's id
    };
    const QByteArray openGuard = QByteArray("SAVEPOINT ") + guardName;
    const QByteArray closeGuard = QByteArray("RELEASE SAVEPOINT ") + guardName;
    // A kept statement not prepared on this session (a new one after a lost connection) is
    // prepared again just before it runs.
    std::vector<PostgresCommand> preparedAgain;
    preparedAgain.reserve(held.size() + commands.size());
    const auto prepareAgain = [&](const PostgresCommand& command, std::vector<Part>& into, const QString* named) {
        if (command.kind != PostgresCommand::Kind::RunPrepared || command.name.isEmpty() ||
            m_prepared.contains(command.name))
            return;
        preparedAgain.push_back({PostgresCommand::Kind::Prepare, command.name, keptText(command.name)});
        into.push_back({&preparedAgain.back(), nullptr, {}, named});
        m_prepared.insert(command.name);
    };
    const bool runsUnnamed = std::any_of(commands.begin(), commands.end(), [](const PostgresCommand& command) {
        return command.kind == PostgresCommand::Kind::RunPrepared && command.name.isEmpty();
    });
    m_writeOutsideTransaction =
        !inside && std::any_of(commands.begin(), commands.end(), [this, runsUnnamed](const PostgresCommand& command) {
            // The unnamed statement is prepared and run in the same exchange: told by its text.
            return ((command.kind == PostgresCommand::Kind::Run ||
                     (command.kind == PostgresCommand::Kind::Prepare && command.name.isEmpty() && runsUnnamed)) &&
                    isWrite(command.text)) ||
                   (command.kind == PostgresCommand::Kind::RunPrepared && !command.name.isEmpty() &&
                    isWrite(keptText(command.name)));
        });
    std::vector<Part> parts;
    // The transaction's id comes with its BEGIN: a commit whose answer is lost is found out by it.
    if (opening) {
        parts.push_back({nullptr, nullptr, "BEGIN", &shown});
        parts.push_back({nullptr, nullptr, "SELECT txid_current()", &shown, false, -1, true});
    }
    for (const HeldWrite& write : held) {
        prepareAgain(write.command, parts, &write.shown);
        if (m_undoneAlone)
            parts.push_back({nullptr, nullptr, openGuard, &write.shown, true});
        parts.push_back({&write.command, &write.values, {}, &write.shown, m_undoneAlone});
        if (m_undoneAlone)
            parts.push_back({nullptr, nullptr, closeGuard, &write.shown, true});
    }
    for (const PostgresCommand& command : commands)
        prepareAgain(command, parts, &shown);
    if (guarded)
        parts.push_back({nullptr, nullptr, openGuard, &shown, true});
    for (std::size_t i = 0; i < commands.size(); ++i)
        parts.push_back({&commands[i], commands[i].values, {}, &shown, guarded, int(i)});
    if (guarded)
        parts.push_back({nullptr, nullptr, closeGuard, &shown, true});

    std::vector<std::vector<const char*>> values(parts.size());
    for (std::size_t i = 0; i < parts.size(); ++i)
        if (parts[i].values)
            for (const std::optional<QByteArray>& value : *parts[i].values)
                values[i].push_back(value ? value->constData() : nullptr);

    if (PQenterPipelineMode(c) != 1)
        fail(nullptr, shown);
    bool sent = true;
    for (std::size_t i = 0; sent && i < parts.size(); ++i) {
        if (!parts[i].command) {
            sent = PQsendQueryParams(c, parts[i].plain.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
            continue;
        }
        const PostgresCommand& command = *parts[i].command;
        const int count = int(values[i].size());
        switch (command.kind) {
        case PostgresCommand::Kind::Prepare:
            sent = PQsendPrepare(c, command.name.constData(), command.text.constData(), 0, nullptr) == 1;
            break;
        case PostgresCommand::Kind::Describe: sent = PQsendDescribePrepared(c, command.name.constData()) == 1; break;
        case PostgresCommand::Kind::Run:
            sent = PQsendQueryParams(c, command.text.constData(), count, nullptr, values[i].data(), nullptr, nullptr,
                                     0) == 1;
            break;
        case PostgresCommand::Kind::RunPrepared:
            sent = PQsendQueryPrepared(c, command.name.constData(), count, values[i].data(), nullptr, nullptr, 0) == 1;
            break;
        }
    }
    if (sent)
        sent = PQpipelineSync(c) == 1;
    if (m_roundTripLog) {
        QByteArrayList texts;
        for (const Part& part : parts) {
            if (!part.command) {
                if (part.plain == "BEGIN")
                    texts << part.plain;
                continue;
            }
            const PostgresCommand& command = *part.command;
            texts << (command.kind == PostgresCommand::Kind::Describe      ? "DESCRIBE " + command.name
                      : command.kind == PostgresCommand::Kind::RunPrepared ? "EXECUTE " + keptText(command.name)
                                                                           : command.text);
        }
        countRoundTrip(texts.join(" | "));
    } else {
        countRoundTrip({});
    }

    // Each part's results end with a null; the sync's result ends the round trip.
    const QDeadlineTimer deadline = answerDeadline();
    std::vector<PostgresResult> results(commands.size());
    std::size_t answered = 0;
    PostgresResult failure;
    const Part* failed = nullptr;
    for (; sent && answered < parts.size() && PQstatus(c) == CONNECTION_OK; ++answered) {
        const int own = parts[answered].result;
        while (PGresult* result = nextResult(deadline, shown)) {
            const ExecStatusType status = PQresultStatus(result);
            if ((status == PGRES_FATAL_ERROR || status == PGRES_NONFATAL_ERROR) && !failure) {
                failure.reset(result);
                failed = &parts[answered];
            } else if (own >= 0 && !results[std::size_t(own)] && status != PGRES_PIPELINE_ABORTED) {
                results[std::size_t(own)].reset(result);
            } else {
                if (parts[answered].transactionId && status == PGRES_TUPLES_OK && PQntuples(result) == 1)
                    m_transactionId = QByteArray(PQgetvalue(result, 0, 0)).toLongLong();
                PQclear(result);
            }
            if (PQstatus(c) != CONNECTION_OK)
                break;
        }
    }
    for (int nulls = 0; sent && nulls < 2 && PQstatus(c) == CONNECTION_OK;) {
        PGresult* result = nextResult(deadline, shown);
        if (!result) {
            ++nulls;
            continue;
        }
        const bool synced = PQresultStatus(result) == PGRES_PIPELINE_SYNC;
        PQclear(result);
        if (synced)
            break;
    }
    PQexitPipelineMode(c);

    // A server that went (restarted, its session ended) undid whatever was open.
    if (PQstatus(c) != CONNECTION_OK)
        lose(failed ? *failed->shown : shown, failure ? postgresReason(c, failure.get()) : cutOff);
    if (failure || !sent || answered < parts.size()) {
        // The part that failed is undone alone; the transaction goes on with what came before.
        if ((failed ? failed->guarded : guarded) && undoGuardedStatement(c))
            countRoundTrip("ROLLBACK TO SAVEPOINT");
        fail(failure.get(), failed ? *failed->shown : shown);
    }
    // A commit of a transaction the server had given up on ends it as a rollback.
    if (!results.empty() && results.back())
        refuseRolledBackCommit(keyword, results.back().get(), shown);
    return results;
}

void PostgresEngine::holdBack(const PostgresCommand& command, const PostgresValues& values, const QString& shown)
{
    refuseNullCharacters(&values, shown);
    PostgresCommand kept = command;
    kept.values = nullptr; // the held copy's own values are sent
    m_held.push_back({kept, values, shown});
}

std::unique_ptr<EngineStatement> PostgresEngine::prepare(const QString& sql, const QString& shown, bool kept)
{
    const QString named = shown.isEmpty() ? sql : shown;
    if (kept) {
        const auto found = m_kept.constFind(sql);
        if (found != m_kept.constEnd())
            return std::make_unique<PostgresStatement>(
                *this, PostgresStatement::Plan{found->name, found->text, found->parameters, found->columns}, named);
    }
    const PostgresText text = postgresText(sql);
    if (changesTables(firstKeyword(text.text)))
        m_tableColumns.clear();
    // A statement not kept is prepared and described with its first run, in the same exchange.
    if (!kept)
        return std::make_unique<PostgresStatement>(*this, PostgresStatement::Plan{{}, text.text, text.parameters, {}},
                                                   named);
    const QByteArray name = kept ? QByteArray("qitang_kept_") + QByteArray::number(++m_keptCount) : QByteArray();
    const std::vector<PostgresResult> results = roundTrip(
        {{PostgresCommand::Kind::Prepare, name, text.text}, {PostgresCommand::Kind::Describe, name, {}}}, named);
    const pg_result* description = results[1].get();
    const int parameters = std::max(text.parameters, PQnparams(description));
    auto columns = std::make_shared<const PostgresColumns>(columnsOfResult(description));
    if (kept) {
        m_kept.insert(sql, {name, text.text, parameters, columns});
        m_prepared.insert(name);
    }
    return std::make_unique<PostgresStatement>(*this, PostgresStatement::Plan{name, text.text, parameters, columns},
                                               named);
}

qint64 PostgresEngine::execute(const QString& sql, const QString& shown)
{
    const QString named = shown.isEmpty() ? sql : shown;
    const QByteArray script = sql.toUtf8();
    const QByteArray keyword = firstKeyword(script);
    // A rollback may undo a change of the tables the columns were read after.
    if (changesTables(keyword) || keyword == "ROLLBACK" || keyword == "ABORT")
        m_tableColumns.clear();
    if (keyword == "ROLLBACK" || keyword == "ABORT") {
        // Writes held back are undone unsent: a savepoint rolled back to was sent before them.
        m_held.clear();
        if (std::exchange(m_beginHeld, false))
            return 0; // a transaction that sent nothing
        if (!m_connection || m_lostInTransaction) {
            // The server undid the transaction with the lost session; its end is the caller's
            // rollback, not one to a savepoint.
            if (!script.contains(" TO "))
                m_lostInTransaction = false;
            return 0;
        }
        if (!script.contains(" TO "))
            m_transactionId = 0;
    }
    requireSession(named);
    PGconn* c = m_connection;
    if (!m_held.empty())
        roundTrip({}, named);
    const bool opening = std::exchange(m_beginHeld, false);
    const bool guarded =
        (opening || PQtransactionStatus(c) == PQTRANS_INTRANS) && m_undoneAlone && !controlsTransaction(keyword);
    m_writeOutsideTransaction = !opening && PQtransactionStatus(c) == PQTRANS_IDLE && isWrite(script);
    QByteArray sent =
        guarded ? QByteArray("SAVEPOINT ") + guardName + ";\n" + script + "\n;RELEASE SAVEPOINT " + guardName : script;
    if (opening)
        sent.prepend("BEGIN;\nSELECT txid_current();\n");
    if (PQsendQuery(c, sent.constData()) != 1) {
        if (PQstatus(c) != CONNECTION_OK)
            lose(named, cutOff);
        fail(nullptr, shown);
    }
    countRoundTrip(script);
    std::vector<PostgresResult> results;
    PostgresResult failure;
    const QDeadlineTimer deadline = answerDeadline();
    while (PGresult* result = nextResult(deadline, named)) {
        const ExecStatusType status = PQresultStatus(result);
        if (status == PGRES_FATAL_ERROR || status == PGRES_NONFATAL_ERROR) {
            if (!failure)
                failure.reset(result);
            else
                PQclear(result);
        } else {
            results.emplace_back(result);
        }
    }
    if (PQstatus(c) != CONNECTION_OK)
        lose(named, failure ? postgresReason(c, failure.get()) : cutOff);
    if (failure) {
        if (guarded && undoGuardedStatement(c))
            countRoundTrip("ROLLBACK TO SAVEPOINT");
        fail(failure.get(), named);
    }
    if (opening && results.size() >= 2 && PQntuples(results[1].get()) == 1)
        m_transactionId = QByteArray(PQgetvalue(results[1].get(), 0, 0)).toLongLong();
    if (guarded)
        results.pop_back();
    if (results.empty())
        return 0;
    const pg_result* last = results.back().get();
    refuseRolledBackCommit(keyword, last, named);
    return QByteArray(PQcmdTuples(const_cast<pg_result*>(last))).toLongLong();
}

bool PostgresEngine::inTransaction() const
{
    const PGTransactionStatusType status = PQtransactionStatus(m_connection);
    return m_beginHeld || m_lostInTransaction || status == PQTRANS_INTRANS || status == PQTRANS_INERROR;
}

void PostgresEngine::begin()
{
    if (inTransaction())
        execute(QStringLiteral("BEGIN")); // the server's warning, as before
    else
        m_beginHeld = true;
}

void PostgresEngine::commit()
{
    if (m_beginHeld && m_held.empty()) {
        m_beginHeld = false; // nothing was sent: nothing to keep
        return;
    }
    const QString shown = QStringLiteral("COMMIT");
    refuseWhileCommitUnsettled(shown);
    const qint64 transaction = std::exchange(m_transactionId, 0);
    try {
        roundTrip({{PostgresCommand::Kind::Run, {}, "COMMIT"}}, shown, "COMMIT");
    } catch (const DatabaseError& error) {
        if (!error.connectionLost() || transaction == 0)
            throw;
        settleCutOffCommit(transaction, shown);
    }
}

void PostgresEngine::rollback()
{
    execute(QStringLiteral("ROLLBACK"));
}

qint64 PostgresEngine::sessionId() const
{
    return PQbackendPID(m_connection);
}

int PostgresEngine::clientsConnected()
{
    // Sessions of other roles show their database and program name to every role.
    const auto count = prepare(QStringLiteral("SELECT count(*) FROM pg_stat_activity"
                                              " WHERE datname = current_database() AND application_name = 'qitang'"));
    return count->step() ? int(count->integer(0)) : -1;
}

QStringList PostgresEngine::takeChangedTables()
{
    if (!m_connection)
        return {};
    // What arrived meanwhile; a connection found broken here is lost as after a statement.
    if (PQconsumeInput(m_connection) == 0 && PQstatus(m_connection) != CONNECTION_OK) {
        dropSession();
        return {};
    }
    if (std::exchange(m_missedNotices, false))
        return tableNames();
    QStringList tables;
    const qint64 own = sessionId();
    while (PGnotify* notice = PQnotifies(m_connection)) {
        const QString table = QString::fromUtf8(notice->extra);
        if (notice->be_pid != own && !tables.contains(table))
            tables << table;
        PQfreemem(notice);
    }
    return tables;
}

void PostgresEngine::lockForWriting(const QString& table)
{
    // Conflicts with itself and with every write, not with reading: the other clerks' lists
    // stay open while one hands out identifiers.
    execute(QStringLiteral("LOCK TABLE %1 IN SHARE ROW EXCLUSIVE MODE").arg(quotedIdentifier(table)));
}

void PostgresEngine::keysWritten(const QString& table)
{
    const auto next = prepare(QStringLiteral("SELECT setval(pg_get_serial_sequence(?1, 'row_key'),"
                                             " coalesce((SELECT max(row_key) FROM %1), 0) + 1, false)")
                                  .arg(quotedIdentifier(table)));
    next->bind(1, quotedIdentifier(table));
    next->step();
}

std::vector<QStringList> PostgresEngine::catalog(const char* sql, const QStringList& values)
{
    PostgresValues texts;
    for (const QString& value : values)
        texts.push_back(value.toUtf8());
    const QString shown = QString::fromUtf8(sql);
    const std::vector<PostgresResult> results =
        roundTrip({{PostgresCommand::Kind::Run, {}, QByteArray(sql), int(texts.size()), &texts}}, shown);
    pg_result* result = results.front().get();
    std::vector<QStringList> rows;
    for (int row = 0; row < PQntuples(result); ++row) {
        QStringList columns;
        for (int column = 0; column < PQnfields(result); ++column)
            columns << QString::fromUtf8(PQgetvalue(result, row, column), PQgetlength(result, row, column));
        rows.push_back(columns);
    }
    return rows;
}

QStringList PostgresEngine::tableNames()
{
    QStringList names;
    for (const QStringList& row : catalog("SELECT lower(c.relname) FROM pg_class c JOIN pg_namespace n ON n.oid = "
                                          "c.relnamespace WHERE c.relkind IN ('r', 'p') AND n.nspname = "
                                          "current_schema() ORDER BY 1",
                                          {}))
        names << row.value(0);
    return names;
}

QList<TableColumn> PostgresEngine::columnsOf(const QString& table)
{
    // Asked once a session for each table (the translation of the windows' statements asks at
    // each): a change of the tables through this engine forgets what was read.
    const QString key = table.toLower();
    if (const auto known = m_tableColumns.constFind(key); known != m_tableColumns.constEnd())
        return *known;
    // The hidden key column is not one of the table's columns for the program. The session's
    // own temporary tables come first, as in its statements.
    const std::vector<QStringList> rows = catalog(
        "SELECT a.attname, format_type(a.atttypid, a.atttypmod), coalesce(pg_get_expr(d.adbin, d.adrelid), '') "
        "FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid LEFT JOIN pg_attrdef d ON d.adrelid = "
        "a.attrelid AND d.adnum = a.attnum WHERE c.relnamespace = (SELECT n.oid FROM pg_namespace n JOIN pg_class t "
        "ON t.relnamespace = n.oid WHERE (n.oid = pg_my_temp_schema() OR n.nspname = current_schema()) AND "
        "t.relkind IN ('r', 'p', 'v') AND lower(t.relname) = lower($1) ORDER BY n.oid = pg_my_temp_schema() DESC "
        "LIMIT 1) AND c.relkind IN ('r', 'p', 'v') AND lower(c.relname) = lower($1) AND a.attnum > 0 AND NOT "
        "a.attisdropped AND a.attname <> $2 ORDER BY a.attnum",
        {table, rowKeyColumn()});
    QList<TableColumn> columns;
    for (const QStringList& row : rows)
        columns << TableColumn{row.value(0), row.value(1), row.value(2)};
    m_tableColumns.insert(key, columns);
    return columns;
}

bool PostgresEngine::hasIndex(const QString& name)
{
    return !catalog("SELECT 1 FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace WHERE c.relkind IN "
                    "('i', 'I') AND n.nspname = current_schema() AND lower(c.relname) = lower($1)",
                    {name})
                .empty();
}

std::pair<ValueKind, bool> PostgresEngine::kindOfType(unsigned int type)
{
    if (isBuiltin(type))
        return builtinKind(type);
    return m_typeKinds.value(type, {ValueKind::Text, false});
}

void PostgresEngine::lookUpTypes(const std::vector<unsigned int>& types)
{
    QStringList oids;
    for (unsigned int type : types)
        oids << QString::number(type);
    // A domain's values are those of its base type, through domains of domains.
    const std::vector<QStringList> rows =
        catalog("WITH RECURSIVE chain(start, type) AS (SELECT oid, oid FROM pg_type WHERE oid = ANY($1::oid[]) "
                "UNION ALL SELECT chain.start, t.typbasetype FROM chain JOIN pg_type t ON t.oid = chain.type WHERE "
                "t.typtype = 'd') SELECT chain.start, chain.type FROM chain JOIN pg_type t ON t.oid = chain.type "
                "WHERE t.typtype <> 'd'",
                {'{' + oids.join(',') + '}'});
    for (unsigned int type : types)
        m_typeKinds.insert(type, {ValueKind::Text, false});
    for (const QStringList& row : rows)
        m_typeKinds.insert(row.value(0).toUInt(), builtinKind(row.value(1).toUInt()));
}

void PostgresEngine::lookUpTables(const std::vector<unsigned int>& tables)
{
    QStringList oids;
    for (unsigned int table : tables)
        oids << QString::number(table);
    const std::vector<QStringList> rows =
        catalog("SELECT attrelid, attnum, attname, format_type(atttypid, atttypmod) FROM pg_attribute WHERE "
                "attrelid = ANY($1::oid[]) AND attnum > 0 AND NOT attisdropped",
                {'{' + oids.join(',') + '}'});
    for (const QStringList& row : rows)
        m_origins.insert(originKey(row.value(0).toUInt(), row.value(1).toInt()), {row.value(2), row.value(3)});
    for (unsigned int table : tables)
        m_tablesKnown.insert(table, true);
}

PostgresColumns PostgresEngine::columnsOfResult(const pg_result* description)
{
    const int count = PQnfields(description);
    std::vector<unsigned int> tables;
    std::vector<unsigned int> types;
    for (int i = 0; i < count; ++i) {
        const Oid table = PQftable(description, i);
        if (table != InvalidOid && !m_tablesKnown.contains(table) &&
            std::find(tables.begin(), tables.end(), table) == tables.end())
            tables.push_back(table);
        const Oid type = PQftype(description, i);
        if (!isBuiltin(type) && !m_typeKinds.contains(type) &&
            std::find(types.begin(), types.end(), type) == types.end())
            types.push_back(type);
    }
    if (!tables.empty())
        lookUpTables(tables);
    if (!types.empty())
        lookUpTypes(types);
    PostgresColumns columns;
    for (int i = 0; i < count; ++i) {
        PostgresColumn column;
        column.name = PQfname(description, i);
        const Oid table = PQftable(description, i);
        if (table != InvalidOid) {
            const Origin origin = m_origins.value(originKey(table, PQftablecol(description, i)));
            column.origin = origin.name;
            column.declaredType = origin.declaredType;
        }
        std::tie(column.kind, column.boolean) = kindOfType(PQftype(description, i));
        columns.push_back(column);
    }
    return columns;
}
