#pragma once

#include "data/engine/DatabaseEngine.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QSet>
#include <memory>
#include <optional>
#include <vector>

struct pg_conn;
struct pg_result;

struct PostgresResultFree {
    void operator()(pg_result* result) const;
};
using PostgresResult = std::unique_ptr<pg_result, PostgresResultFree>;

struct PostgresSessionClose {
    void operator()(pg_conn* session) const;
};
// A connection to the server, set up for the program (see PostgresEngine::openSession).
using PostgresSession = std::unique_ptr<pg_conn, PostgresSessionClose>;

// A statement's parameter values as sent: text, or nothing for null.
using PostgresValues = std::vector<std::optional<QByteArray>>;

// What a statement's result columns are, known before it runs.
struct PostgresColumn {
    QByteArray name;
    QString origin;
    QString declaredType;
    ValueKind kind = ValueKind::Text;
    bool boolean = false; // read as 1 or 0
};
using PostgresColumns = std::vector<PostgresColumn>;

// One command of a round trip to the server.
struct PostgresCommand {
    enum class Kind { Prepare, Describe, Run, RunPrepared } kind;
    QByteArray name; // of the prepared statement ("" for the unnamed one)
    QByteArray text; // the statement, for Prepare and Run
    int parameters = 0;
    const PostgresValues* values = nullptr; // for Run and RunPrepared
};

// A database on a PostgreSQL server, reached through libpq. Opened from a connection URI
// (postgresql://user@host:port/database?...) without a password: libpq finds one in ~/.pgpass,
// PGPASSFILE or a service file by itself.
//
// A statement that fails inside a transaction leaves the transaction open with the earlier
// writes, as on SQLite: each runs inside a savepoint sent in the same round trip.
//
// The connection can be lost: a server restarted, a network gone silent (found by TCP
// keepalives within about ten seconds), or, where an answer deadline is set, a server that
// stays silent past it, whose connection is then dropped. Statements then fail at once until
// resume() puts a new session in place (PostgresReconnection does, in the background). A
// commit whose answer was lost is found out from its transaction's id on a new session: kept,
// it counts as done; otherwise the failure says whether it was undone or is not known yet.
// The session's life (opening, losing, resuming, a cut-off commit) is defined in
// PostgresEngineSession.cpp, the exchanges over it in PostgresEngine.cpp.
// Where a session goes and as whom: the URI, and where an operator logs in as their own role,
// its name and password as typed at the login (never written into the URI, kept only in memory
// for the sessions that replace a lost one). Without a user the URI's (or libpq's default) is
// used, its password found by libpq (~/.pgpass).
struct PostgresLogin {
    QString uri;
    QString user;
    QString password;
};

class PostgresEngine : public DatabaseEngine {
public:
    // Connects and sets the session up; a server that cannot be reached, a refused login or a
    // missing database throw DatabaseError in Chinese (a wrong password and a role that may not
    // log in of their own kinds). Nothing is created on the server.
    explicit PostgresEngine(const QString& uri) : PostgresEngine(PostgresLogin{uri, {}, {}}) {}
    explicit PostgresEngine(PostgresLogin login);
    // Whether the URI names the role to log in as.
    static bool namesUser(const QString& uri);

    // A new session to the server of the URI, connected (waiting at most `connectSeconds`
    // unless the URI says otherwise), kept alive, set up for the program and listening for
    // other clerks' writes, its statements limited to `statementMs` by the server. Safe on any
    // thread; throws DatabaseError in Chinese.
    static PostgresSession openSession(const PostgresLogin& login, int statementMs = 120000, int connectSeconds = 10);
    const QString& uri() const { return m_login.uri; }
    const PostgresLogin& login() const { return m_login; }
    // After the role's password changed: the sessions that replace a lost one log in with it.
    void setLoginPassword(const QString& password) { m_login.password = password; }
    // The verifier the server stores for the role's password (SCRAM-SHA-256, made here: the
    // password itself never goes to the server). Throws DatabaseError.
    QString passwordVerifier(const QString& role, const QString& password);
    // The limit a new session for this engine sets on its statements.
    int statementLimitMs() const { return m_answerMs > 0 ? m_answerMs : 120000; }
    // Puts a session opened for this engine in place of a lost one. The kept statements are
    // prepared again at their next use, and the tables count as written by others (their
    // notices were lost meanwhile).
    void resume(PostgresSession session);
    // After a commit cut off whose outcome could not be found out at once: once a session is in
    // place, what became of it, in words for the clerk; empty while nothing is to be told.
    QString takeCommitNews();
    ~PostgresEngine() override;
    PostgresEngine(const PostgresEngine&) = delete;
    PostgresEngine& operator=(const PostgresEngine&) = delete;

    SqlDialect dialect() const override { return SqlDialect::Postgres; }
    QString description() const override;
    std::unique_ptr<EngineStatement> prepare(const QString& sql, const QString& shown = {}, bool kept = false) override;
    qint64 execute(const QString& sql, const QString& shown = {}) override;
    bool inTransaction() const override;
    // BEGIN goes with the transaction's first statement; a transaction that sent nothing ends
    // without a round trip.
    void begin() override;
    void commit() override;
    void rollback() override;
    void lockForWriting(const QString& table) override;
    void setStatementsUndoneAlone(bool alone) override { m_undoneAlone = alone; }
    QString rowKeyColumn() const override { return QStringLiteral("row_key"); }
    // The id of the transaction that wrote the row's current version.
    QString rowVersionColumn() const override { return QStringLiteral("xmin"); }
    void keysWritten(const QString& table) override;
    bool connectionLost() const override { return m_connection == nullptr; }
    // The server cancels a statement of the program's windows that runs longer; a server that
    // sends nothing for a little longer than that is given up and the connection dropped.
    void setAnswerDeadline(int milliseconds) override;
    // The server records the tables' owner's writes unless it says otherwise; another role's
    // "off" is not heeded (qitang_record_change()).
    void setChangesRecorded(bool recorded) override;
    qint64 sessionId() const override;
    int clientsConnected() override;
    QStringList takeChangedTables() override;
    QStringList tableNames() override;
    QList<TableColumn> columnsOf(const QString& table) override;
    bool hasIndex(const QString& name) override;

    // For its statements: sends the commands in one round trip and returns their results, or
    // throws DatabaseError naming `shown` for the first that failed. Inside a transaction the
    // commands run in a savepoint (unless `keyword` controls the transaction itself), undone
    // alone on a failure.
    std::vector<PostgresResult> roundTrip(const std::vector<PostgresCommand>& commands, const QString& shown,
                                          const QByteArray& keyword = {});
    // Inside a transaction: the write goes with the next round trip, before its commands, in a
    // savepoint of its own; its failure is thrown there and the round trip's commands do not
    // run.
    void holdBack(const PostgresCommand& command, const PostgresValues& values, const QString& shown);
    // The described result columns of a prepared statement (names, origins, declared types
    // and kinds), the catalog looked up once for each table and type.
    PostgresColumns columnsOfResult(const pg_result* description);

    // Exchanges with the server since the engine opened: its connection and session set-up,
    // each roundTrip() and execute(), and each undo of a failed guarded statement. What the
    // bench counts a window's work by. While a log is set, each exchange appends the texts it
    // sent (a kept statement's run by its text), in order.
    qint64 roundTrips() const { return m_roundTrips; }
    void setRoundTripLog(QList<QByteArray>* log) { m_roundTripLog = log; }

private:
    [[noreturn]] void fail(const pg_result* result, const QString& shown) const;
    // The session is gone: dropped, and the failure thrown for what was asked (`shown`).
    [[noreturn]] void lose(const QString& shown, const QString& why);
    void dropSession();
    // Whether a statement changes anything (by its first keyword).
    static bool isWrite(const QByteArray& text);
    // Whether a statement of the keyword may change the tables' columns (or make a temporary table).
    static bool changesTables(const QByteArray& keyword);
    // Throws the failure of a lost connection while no session is in place.
    void requireSession(const QString& shown) const;
    // The next result of what was sent, waiting at most until the deadline; a server silent
    // past it is given up (lose()).
    pg_result* nextResult(const QDeadlineTimer& deadline, const QString& shown);
    QDeadlineTimer answerDeadline() const;
    // Before a commit: one cut off before and not yet found out, or found kept, refuses this one
    // (rolled back), which could save the same entry again.
    void refuseWhileCommitUnsettled(const QString& shown);
    // A commit whose answer was lost: kept (returns) or not (throws), found out on a new session.
    void settleCutOffCommit(qint64 transaction, const QString& shown);
    // What the server says of the transaction: "committed", "aborted", "in progress" or empty
    // (too old to tell), waiting up to `waitMs` while it is in progress.
    QString transactionStatus(qint64 transaction, int waitMs);
    // The rows of a catalog question with text parameters, each row's columns as text.
    std::vector<QStringList> catalog(const char* sql, const QStringList& values);
    // The kind of values of a type, domains by their base type.
    std::pair<ValueKind, bool> kindOfType(unsigned int type);
    void lookUpTypes(const std::vector<unsigned int>& types);
    void lookUpTables(const std::vector<unsigned int>& tables);

    struct KeptPlan {
        QByteArray name;
        QByteArray text;
        int parameters = 0;
        std::shared_ptr<const PostgresColumns> columns;
    };
    struct Origin {
        QString name;
        QString declaredType;
    };

    // Counts one exchange and logs what it sent.
    void countRoundTrip(const QByteArray& sent) const;
    // A kept statement's text by its name on the server, for the log.
    QByteArray keptText(const QByteArray& name) const;

    struct HeldWrite {
        PostgresCommand command;
        PostgresValues values;
        QString shown;
    };

    PostgresLogin m_login;
    pg_conn* m_connection = nullptr;        // null while the connection is lost
    int m_answerMs = 0;                     // 0: no deadline
    qint64 m_transactionId = 0;             // of the open transaction, learned with its BEGIN
    qint64 m_unsettledCommit = 0;           // a commit cut off whose outcome is not known yet
    bool m_missedNotices = false;           // a new session: other clerks' notices were lost meanwhile
    bool m_writeOutsideTransaction = false; // the exchange under way writes without a transaction
    bool m_lostInTransaction = false;       // lost inside a transaction its caller has not ended yet
    QSet<QByteArray> m_prepared;            // kept statements prepared on the current session
    bool m_beginHeld = false;               // BEGIN waits for the transaction's first statement
    bool m_undoneAlone = true;              // statements in a transaction run in a savepoint each
    std::vector<HeldWrite> m_held;          // writes waiting for the next round trip
    mutable qint64 m_roundTrips = 0;
    QList<QByteArray>* m_roundTripLog = nullptr;
    QHash<QString, KeptPlan> m_kept; // by the statement as the data layer wrote it
    int m_keptCount = 0;
    QHash<quint64, Origin> m_origins; // by table oid << 16 | column number
    QHash<unsigned int, bool> m_tablesKnown;
    QHash<QString, QList<TableColumn>> m_tableColumns; // columnsOf() by lower-case table name
    QHash<unsigned int, std::pair<ValueKind, bool>> m_typeKinds;
};
