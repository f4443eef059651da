// The Jet statements the windows compose, translated and run on an in-memory database with
// the real schema: which rows they return or change, which texts are refused, and that
// quoted user values never change a statement's meaning. The tables of cases run again on a
// PostgreSQL test server (rows named "server: ..."), translated for it, with the same results.

#include "common/ServerDatabase.h"
#include "data/engine/DatabaseError.h"
#include "data/schema/Schema.h"
#include "data/sql/JetSql.h"
#include "data/sqlite/JetFunctions.h"

#include <QtTest>

#include <sqlite3.h>

namespace {

// What the windows do with a typed value: put it between single quotes, doubling the quotes.
QString q(QString value)
{
    // Doubles every single quote and then wraps the text in quotes. For example, O'Neil becomes
    // 'O''Neil', and a lone ' becomes ''''.
    return u'\'' + value.replace(u'\'', QStringLiteral("''")) + u'\'';
}

// The outcome of one statement, with only the first column kept. A failed statement leaves values
// and types holding whatever rows were read before the failure.
struct Result {
    QStringList values; // first column of every row, "NULL" for a null
    QStringList types;  // its SQLite storage class
    // Empty on success; otherwise SQLite's message followed by " in " and the statement text, so a
    // failed check shows both.
    QString error;
};

// Prepares one statement and binds the texts to ?1, ?2 and so on in order. It steps through every
// row, recording the first column's text and storage class.
Result run(sqlite3* db, const QString& sql, const QStringList& bindings = {})
{
    Result r;
    sqlite3_stmt* stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    // A statement that does not prepare leaves no handle to finalize, so the function returns
    // straight away with only the error set.
    if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &stmt, nullptr) != SQLITE_OK) {
        r.error = QString::fromUtf8(sqlite3_errmsg(db)) + QStringLiteral(" in ") + sql;
        return r;
    }
    // Parameter numbers in SQLite start at 1, hence i + 1. Any value beyond the statement's
    // parameter count is not checked here.
    for (int i = 0; i < bindings.size(); ++i) {
        const QByteArray value = bindings[i].toUtf8();
        // SQLITE_TRANSIENT makes SQLite take its own copy, because the QByteArray holding the
        // UTF-8 text dies at the end of this loop pass.
        sqlite3_bind_text(stmt, i + 1, value.constData(), int(value.size()), SQLITE_TRANSIENT);
    }
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        // A row with no columns has nothing to record, so it adds neither a value nor a type.
        if (sqlite3_column_count(stmt) == 0)
            continue;
        // Indexed by SQLite's type codes, from 1 for integer through 5 for null. Slot 0 is never
        // read for a valid column type.
        static const char* const names[] = {"", "integer", "real", "text", "blob", "null"};
        const int type = sqlite3_column_type(stmt, 0);
        r.types << QString::fromLatin1(names[type]);
        r.values << (type == SQLITE_NULL
                         ? QStringLiteral("NULL")
                         : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))));
    }
    // Any end other than SQLITE_DONE, such as a constraint failure in an insert or update, is
    // reported as an error. The rows gathered before it are kept.
    if (rc != SQLITE_DONE)
        r.error = QString::fromUtf8(sqlite3_errmsg(db)) + QStringLiteral(" in ") + sql;
    sqlite3_finalize(stmt);
    return r;
}

// Builds the check-in browse statement with each filter pasted between quotes as given, without
// doubling quotes. Callers therefore pass plain values only, and the dates as yyyymmdd texts.
QString checkInBrowse(const QString& bed, const QString& name, const QString& staff, const QString& unit,
                      const QString& start, const QString& end)
{
    // Turns rzrq into an eight-digit text, padding a month or day below 10 with '0'. For example,
    // 2026-03-05 08:30:00 gives 2026, 03 and 05, which join to "20260305". That text is then
    // compared as text with the start and end bounds.
    const QString date = QStringLiteral(
        "Cstr(year(rzrq))+Cstr(iif(cint(month(rzrq))<10,'0'+cstr(month(rzrq)),cstr(month(rzrq))))+Cstr(iif(cint("
        "day(rzrq))<10,'0'+cstr(day(rzrq)),cstr(day(rzrq))))");
    // Each text filter maps a null column to '' first, so an empty filter, giving like '%%', still
    // keeps rows whose column is null. For instance, id 2 has a null cph and dw.
    return QStringLiteral("select * from client_into where istrue=true and iif(isnull(fwcode),'',fwcode) like '%") +
           bed + QStringLiteral("%'") + QStringLiteral(" and iif(isnull(xm),'',xm) like '%") + name +
           QStringLiteral("%'") + QStringLiteral(" and iif(isnull(cph),'',cph) like '%") + staff +
           QStringLiteral("%'") + QStringLiteral(" and iif(isnull(dw),'',dw) like '%") + unit + QStringLiteral("%'") +
           QStringLiteral(" and ") + date + QStringLiteral(" >='") + start + QStringLiteral("'") +
           QStringLiteral(" and ") + date + QStringLiteral(" <='") + end + QStringLiteral("'");
}

// Like checkInBrowse, but it compares only year and month, as six digits. With tfrq 2026-05-03 the
// key is "202605", and a null tfrq fails both bounds.
QString checkOutBrowse(const QString& start, const QString& bed, const QString& end)
{
    return QStringLiteral(
               "select * from tf1 where "
               "Cstr(year(tfrq))+Cstr(iif(cint(month(tfrq))<10,'0'+cstr(month(tfrq)),cstr(month(tfrq)))) >= '") +
           start + QStringLiteral("' and iif(isnull(fwcode),'',fwcode) like '%") + bed +
           QStringLiteral(
               "%' and "
               "Cstr(year(tfrq))+Cstr(iif(cint(month(tfrq))<10,'0'+cstr(month(tfrq)),cstr(month(tfrq)))) <= '") +
           end + QStringLiteral("'");
}

// Login statement for operators (flag 9). It reads a null expand1 as '', so an empty password
// matches a row whose expand1 is null.
QString login(const QString& code, const QString& password)
{
    return QStringLiteral("select * from baseinfo where flag = 9 and code = '") + code +
           QStringLiteral("' and iif(isnull(expand1),'',expand1) ='") + password + QStringLiteral("'");
}

// Loaded into every fresh SQLite database and once into the server. Its counts are relied on
// below: baseinfo 11 rows, client_into 6, tf1 6, maxvalue 2 and log 1. log's single row makes each
// expression test yield exactly one value.
const QStringList fixture = {
    // operators: empty, mixed-case and null passwords
    "INSERT INTO baseinfo(id, flag, code, name, expand1) VALUES (1, 9, 'system', '系统管理员', '')",
    "INSERT INTO baseinfo(id, flag, code, name, expand1) VALUES (2, 9, 'Admin', '管理员', 'PassWord')",
    "INSERT INTO baseinfo(id, flag, code, name, expand1) VALUES (3, 9, 'guest', '来宾', NULL)",
    // beds, one occupied, one with a percent sign in its number, one without a number
    "INSERT INTO baseinfo(id, flag, code, expand10) VALUES (4, 4, 'A101', 0), (5, 4, 'a102', 1),"
    " (6, 4, 'B201', 0), (7, 4, '50%', 0), (8, 4, NULL, 0)",
    // departments and a contact sharing a bed's code
    "INSERT INTO baseinfo(id, flag, code, name, expand1, main_tree) VALUES (9, 3, '9', '总务部', '1', 0),"
    " (10, 3, '10', '后勤组', '2', 9)",
    "INSERT INTO baseinfo(id, flag, code, name) VALUES (11, 33, 'A101', '供电所')",
    "INSERT INTO maxvalue(tablename, id) VALUES ('baseinfo', 5), ('baseinfo', 11)",
    "INSERT INTO client_into(id, istrue, fwcode, xm, cph, dw, rzrq) VALUES"
    " (1, 1, 'A101', '张三', 'S001', '一厂', '2026-03-05 08:30:00'),"
    " (2, 1, 'a102', '李四', NULL, NULL, '2026-03-06 09:00:00'),"
    " (3, 0, 'B201', '王五', 'S003', '二厂', '2026-03-05 10:00:00'),"
    " (4, 1, NULL, 'Tom', 's004', 'Unit', NULL),"
    " (5, 1, 'B201', 'Ann', 'S005', '一厂', '2025-12-31 23:59:59'),"
    " (6, 1, 'C1', '赵六', 'S006', '三厂', '2026-10-15 07:00:00')",
    "INSERT INTO tf1(xm, fwcode, tfrq) VALUES ('退甲', 'A101', '2026-05-03 10:00:00'),"
    " ('退乙', 'a102', '2026-04-30 18:00:00'), ('退丙', NULL, '2026-05-31 09:00:00'),"
    " ('退丁', 'B201', '2025-12-15 09:00:00'), ('退戊', 'C1', '2026-12-01 09:00:00'), ('退己', 'A101', NULL)",
    "INSERT INTO log(code, gn, oprdate) VALUES ('系统管理员', '用户上线', '2026-03-05 08:00:00')",
};

// Every row of a table in the order the rows were added, each row's columns joined with "|";
// numbers as numbers, so that SQLite's "300.0" and the server's "300" read alike.
QString cellOf(QString value)
{
    // Any text that reads fully as a number is rewritten in the shortest form that round-trips it.
    // For example, "300.0" becomes "300" and "-379.5" stays "-379.5", while "A101" is not a number
    // and is left alone.
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? QString::number(number, 'g', 17) : value;
}

// Lists the columns by name from the schema rather than using *, so the SQLite and server lists
// hold the same columns in the same order.
QStringList tableRowsOnSqlite(sqlite3* db, const QString& table)
{
    QStringList names;
    for (const TableColumn& c : Schema::columnsOf(table))
        names << c.name;
    QStringList rows;
    sqlite3_stmt* stmt = nullptr;
    // Sorting by rowid gives the rows in the order they were stored, which is the order
    // tableRowsOnServer aims to match.
    const QByteArray sql = ("SELECT " + names.join(", ") + " FROM " + table + " ORDER BY rowid").toUtf8();
    // A prepare failure comes back as a one-element list holding the message. That list cannot
    // equal the other engine's rows, so the comparison fails and shows the message.
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
        return {QString::fromUtf8(sqlite3_errmsg(db))};
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        QStringList cells;
        for (int i = 0; i < names.size(); ++i)
            cells << (sqlite3_column_type(stmt, i) == SQLITE_NULL
                          ? QStringLiteral("NULL")
                          : cellOf(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)))));
        rows << cells.join(u'|');
    }
    sqlite3_finalize(stmt);
    return rows;
}

// The server counterpart of tableRowsOnSqlite. Its cells go through cellOf too, so numbers written
// differently by the two engines compare equal.
QStringList tableRowsOnServer(const ServerDatabase& server, const QString& table)
{
    QStringList names;
    for (const TableColumn& c : Schema::columnsOf(table))
        names << c.name;
    const ServerDatabase::Rows r =
        server.run("SELECT " + names.join(", ") + " FROM " + table + " ORDER BY " + Schema::serverRowKey());
    if (!r.error.isEmpty())
        return {r.error};
    QStringList rows;
    for (const QStringList& row : r.rows) {
        QStringList cells;
        for (const QString& cell : row)
            cells << cellOf(cell);
        rows << cells.join(u'|');
    }
    return rows;
}

// The dialects as plain ints, because they are stored in QTest data columns of type int. pieces()
// turns them back with SqlDialect(engine).
constexpr int kSqlite = int(SqlDialect::Sqlite);
constexpr int kServer = int(SqlDialect::Postgres);

// A row of a table of cases for each engine: the name as it stands for SQLite, with "server: "
// before it for the server.
QTestData& engineRow(int engine, const char* name)
{
    // newRow takes the name as it stands, while addRow formats it. The returned QTestData already
    // holds the engine as its first column, and callers append the remaining columns with <<.
    if (engine == kSqlite)
        return QTest::newRow(name) << engine;
    return QTest::addRow("server: %s", name) << engine;
}

// A yes stored as -1 (id 5), as Jet wrote it, read by the tests against true.
void truthRows(int engine)
{
    // truthTests has set id 5 to -1 before these run. Only the plain "istrue=true" form picks it
    // up, giving 1, 2, 4, 5 and 6, while the bracketed, numeric and summed forms give 1, 2, 4 and
    // 6.
    engineRow(engine, "= true") << "select id from client_into where istrue=true"
                                << QStringList{"1", "2", "4", "5", "6"};
    engineRow(engine, "<> true") << "select id from client_into where istrue <> true" << QStringList{"3"};
    engineRow(engine, "true in brackets")
        << "select id from client_into where (istrue = (true))" << QStringList{"1", "2", "4", "6"};
    engineRow(engine, "= 1 as written") << "select id from client_into where istrue=1"
                                        << QStringList{"1", "2", "4", "6"};
    engineRow(engine, "true in a sum") << "select id from client_into where istrue = true + 0"
                                       << QStringList{"1", "2", "4", "6"};
    engineRow(engine, "= false") << "select id from client_into where istrue=false" << QStringList{"3"};
    // The code comparison ignores case, so 'b201' meets ids 3 and 5. Id 3 has istrue 0, which
    // leaves only 5, the -1 row.
    engineRow(engine, "with other tests")
        << "select id from client_into where fwcode='b201' and istrue=true" << QStringList{"5"};
    engineRow(engine, "negated") << "select id from client_into where not istrue = true" << QStringList{"3"};
    engineRow(engine, "either") << "select id from client_into where istrue = true or id = 3"
                                << QStringList{"1", "2", "3", "4", "5", "6"};
    // Only id 3 comes back, so id 5 counts as a yes inside this chained comparison as well.
    engineRow(engine, "compared again") << "select id from client_into where istrue = true = 0" << QStringList{"3"};
    engineRow(engine, "true first") << "select id from client_into where true = istrue"
                                    << QStringList{"1", "2", "4", "6"};
    // xm is not a yes/no column, so comparing it with true keeps its plain meaning and matches no
    // row.
    engineRow(engine, "a text column") << "select id from client_into where xm = true" << QStringList{};
}

// Each statement runs on a fresh fixture; the check reads what it changed on SQLite, and on the
// server the changed table must hold what SQLite's does.
void changeRows(int engine)
{
    // Shared check for the two bed rows. In the fixture only id 5 has expand10 = 1.
    const QString occupied = "select id from baseinfo where expand10=1 order by id";
    // Marking A101 (id 4) as occupied adds it to id 5, which was already occupied.
    engineRow(engine, "bed occupied") << "update baseinfo set expand10=true where flag=4 and code='A101'" << occupied
                                      << QStringList{"4", "5"};
    // 'A102' matches the stored 'a102' (id 5) despite the case difference, so freeing it leaves no
    // bed occupied.
    engineRow(engine, "bed freed by number in other case")
        << "update baseinfo set expand10=false where flag=4 and code='A102'" << occupied << QStringList{};
    engineRow(engine, "resident checked out")
        << "update client_into set istrue=false where id=1"
        << "select id from client_into where istrue=0 order by id" << QStringList{"1", "3"};
    // 'ADMIN' matches only id 2. The doubled quote is stored as one quote, and the other operators
    // keep their '' and null.
    engineRow(engine, "password changed for that operator only")
        << "update baseinfo set expand1 = 'new''pw' where flag = 9 and code = 'ADMIN'"
        << "select id || ':' || ifnull(expand1, 'NULL') from baseinfo where flag=9 order by id"
        << QStringList{"1:", "2:new'pw", "3:NULL"};
    engineRow(engine, "department renamed")
        << "update baseinfo set code = '9',name = '综合部' where flag = 3 and id = 9"
        << "select name from baseinfo where flag=3 order by id" << QStringList{"综合部", "后勤组"};
    // typeof confirms that the id is stored as an integer, not as the text of one.
    engineRow(engine, "identifier handed out") << "insert into maxvalue(tablename, id) values('client_into',1)"
                                               << "select tablename || '|' || id || '|' || typeof(id) from maxvalue "
                                                  "where tablename='client_into'"
                                               << QStringList{"client_into|1|integer"};
    engineRow(engine, "department added")
        << "insert into baseinfo(id,code,name,expand1,flag,main_tree,bm_id) values(12,'12','保卫科','2',3,9,0)"
        << "select code||'|'||name||'|'||expand1||'|'||typeof(expand1)||'|'||main_tree||'|'||bm_id from baseinfo "
           "where id=12"
        << QStringList{"12|保卫科|2|text|9|0"};
    // The check shows 300 read back as 300.0 and .5 as 0.5. It also shows the doubled quotes in
    // the text stored as single quotes, and expand10 taking 0 when it is not given.
    engineRow(engine, "bed added with numbers, vacant by default")
        << "insert into baseinfo(id,code,expand12,expand13,field1,field2,field3,field4,expand30,flag) "
           "values(13,'C301',300,150.5,10,0,0,.5,'靠窗 ''南''',4)"
        << "select code||'|'||expand12||'|'||expand13||'|'||field4||'|'||expand30||'|'||expand10 from baseinfo "
           "where id=13"
        << QStringList{"C301|300.0|150.5|0.5|靠窗 '南'|0"};
    // -500 and 120.5 + -500 = -379.5 are stored as reals. cellOf lets the server's forms of these
    // numbers compare equal.
    engineRow(engine, "check-out with negative deposit")
        << "insert into tf1(xm, yj, hj) values('退庚', -500, 120.5 + -500)"
        << "select yj || '|' || hj from tf1 where xm='退庚'" << QStringList{"-500.0|-379.5"};
    // With no istrue given, the new row reads 1. The #...# date literal is stored as the text
    // yyyy-mm-dd hh:mm:ss.
    engineRow(engine, "check-in current by default")
        << "insert into client_into(id, fwcode, xm, rzrq) values(7, 'C1', '钱七', #2026-03-07 08:15:00#)"
        << "select istrue || '|' || rzrq from client_into where id=7" << QStringList{"1|2026-03-07 08:15:00"};
    // 11 fixture rows minus id 8 leaves 10.
    engineRow(engine, "row deleted") << "delete from baseinfo where flag = 4 and id = 8"
                                     << "select count(*) from baseinfo" << QStringList{"10"};
    // Jet's "DELETE *" form is accepted. 'a101' matches the two 'A101' rows of tf1, so 6 rows
    // become 4.
    engineRow(engine, "rows deleted with star") << "DELETE * FROM tf1 WHERE fwcode = 'a101'"
                                                << "select count(*) from tf1" << QStringList{"4"};
}

// Values a user may type.
void hostileRows(int engine)
{
    // Each value is matched, searched with like and inserted by hostileValues through q(). It must
    // come back exactly as typed and must never alter any other row.
    engineRow(engine, "quote inside") << "O'Neil";
    engineRow(engine, "single quote") << "'";
    engineRow(engine, "many quotes") << "'''";
    engineRow(engine, "always true") << "' or '1'='1";
    // If the quotes were not doubled, this would close the text and add a second statement.
    // Doubled, it stays one literal.
    engineRow(engine, "second statement") << "'); delete from baseinfo; --";
    engineRow(engine, "percent and underscore") << "100%_";
    engineRow(engine, "dashes and semicolon") << "--;";
    // Backslashes carry no escape meaning inside Jet texts, so only the quote in this value is
    // doubled.
    engineRow(engine, "backslashes") << "C:\\temp\\'x\\";
    engineRow(engine, "double quotes") << "\"x\"";
    engineRow(engine, "hashes") << "#2026-01-01#";
    engineRow(engine, "open bracket") << "[";
    engineRow(engine, "chinese") << "张三 李四";
    engineRow(engine, "line breaks") << "a\r\nb\tc";
}

// What "*" is on the server: the table's columns without the hidden key.
QString serverColumns(const QString& table)
{
    // The column list pieces() expects in place of * on the server. The names are joined with ", "
    // in schema order.
    QStringList names;
    for (const TableColumn& c : Schema::columnsOf(table))
        names << c.name;
    return names.join(QStringLiteral(", "));
}

} // namespace

// Starts a server row: skipped without a server, in a transaction rolled back at cleanup().
#define SERVER_ROW(engine)                                                                                             \
    if ((engine) == kServer) {                                                                                         \
        QITANG_SERVER_OR_SKIP();                                                                                       \
        QVERIFY2(m_server.isOpen() && m_serverError.isEmpty(), qPrintable(m_serverError));                             \
        QVERIFY(beginOnServer());                                                                                      \
    }

// Runs every table of cases on a fresh in-memory SQLite database per row, and, when a server is
// there, in a server transaction per row. Translation goes through translateJet, and results are
// compared as first-column texts.
class JetSqlTest : public QObject {
    Q_OBJECT

    sqlite3* m_db = nullptr;
    // Opened once in initTestCase and shared by every server row. Each row's changes are rolled
    // back at cleanup().
    ServerDatabase m_server;
    // Empty while the server is usable. Otherwise it holds the reason opening or loading the
    // schema failed, which SERVER_ROW reports.
    QString m_serverError;

    // Translates for the default dialect and runs the SQLite text on the current in-memory
    // database.
    Result runJet(const QString& jet) { return run(m_db, translateJet(jet).sqlite); }

    // Sends the statement to one engine. SQLite gets the .sqlite text, and the server gets the
    // .sql text of the Postgres translation.
    Result runJet(const QString& jet, int engine)
    {
        if (engine == kSqlite)
            return runJet(jet);
        return onServer(translateJet(jet, SqlDialect::Postgres).sql);
    }

    // Runs raw SQL on the server, with values bound to $1, $2 and so on. It copies the first
    // column, its types and the error into a Result, so both engines are checked alike.
    Result onServer(const QString& sql, const QStringList& values = {})
    {
        const ServerDatabase::Rows rows = m_server.run(sql, values);
        return {rows.firstColumn, rows.firstColumnTypes, rows.error};
    }

    // Each server row runs in a transaction rolled back afterwards, as each SQLite row runs on a
    // fresh database.
    bool beginOnServer()
    {
        // A failed BEGIN is logged and returns false, so the QVERIFY in SERVER_ROW stops the row
        // before it can change the shared server data.
        const QString error = m_server.execute({"BEGIN"});
        if (!error.isEmpty())
            qWarning("%s", qPrintable(error));
        return error.isEmpty();
    }

private slots:
    // The server schema and fixture are created once, outside any transaction. If the server is
    // unavailable or fails to open, m_server stays closed and the server rows do not run their
    // checks.
    void initTestCase()
    {
        if (!ServerDatabase::unavailable().isEmpty())
            return;
        if (!m_server.open(&m_serverError))
            return;
        // Schema and fixture go in as one batch. The first error, if any, is kept and fails every
        // server row in SERVER_ROW.
        m_serverError = m_server.execute(Schema::createStatements(SqlDialect::Postgres) + fixture);
    }

    // Each row gets a brand-new in-memory database, so changes made by one row never reach the
    // next.
    void init()
    {
        QCOMPARE(sqlite3_open(":memory:", &m_db), SQLITE_OK);
        // The Jet functions must be registered before any translated statement runs, since the
        // translations call them.
        QVERIFY(registerJetFunctions(m_db));
        for (const QString& sql : Schema::createStatements() + fixture) {
            const Result r = run(m_db, sql);
            QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        }
    }

    // Closing frees the in-memory database with all of the row's changes.
    void cleanup()
    {
        sqlite3_close(m_db);
        m_db = nullptr;
        // Undoes the row's BEGIN, including the index dropped in columnComparisonsUseIndex. The
        // result is not checked.
        if (m_server.isOpen())
            m_server.execute({"ROLLBACK"});
    }

    // The first column of the rows each statement returns; sorted unless the order matters.
    void selects_data()
    {
        // Each case becomes two rows, one per engine, with the same statement and expectation.
        QTest::addColumn<int>("engine");
        QTest::addColumn<QString>("jet");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("ordered");
        // ordered false means the result is sorted as text before comparing. So ids are listed as
        // "10" before "9".
        auto row = [](const char* name, const QString& jet, const QStringList& expected, bool ordered = false) {
            for (const int engine : {kSqlite, kServer})
                engineRow(engine, name) << jet << expected << ordered;
        };
        // Fixture rows with istrue 1. Id 3 is the only one with 0.
        const QStringList current = {"1", "2", "4", "5", "6"};
        row("current residents", "select * from client_into where istrue=true", current);
        row("current residents, numeric flag", "select * from client_into where istrue=1", current);
        row("all beds", "select * from baseinfo where flag=4", {"4", "5", "6", "7", "8"});
        row("vacant beds", "select * from baseinfo where flag=4 and expand10=false", {"4", "6", "7", "8"});

        // Operator codes and passwords are compared regardless of case. A null password matches
        // only the empty text, and an empty one matches nothing else.
        row("login, empty password", login("system", ""), {"1"});
        row("login, code and password in other case", login("ADMIN", "password"), {"2"});
        row("login, wrong password", login("Admin", "passwor"), {});
        row("login, null password read as empty", login("guest", ""), {"3"});
        row("login, null password is not any text", login("guest", "x"), {});
        row("login, empty password is not any text", login("system", "x"), {});

        // Only flag 4 rows take part, so contact 11, which also has code A101, stays out. 'a101'
        // meets the bed A101 (id 4).
        row("code taken, other case, other kinds ignored", "select * from baseinfo where flag = 4 and code = 'a101'",
            {"4"});
        row("code taken except itself in other case",
            "select * from baseinfo where flag = 4 and code = 'A101' and code <> 'a101'", {});
        row("code taken by another row", "select * from baseinfo where flag = 4 and code = 'B201' and code <> 'A101'",
            {"6"});
        row("child departments", "select * from baseinfo where flag = 3 and main_tree = 9", {"10"});
        // A number column against a text: compared as the number the text reads as, else the
        // text is above every number (the server would refuse to read it as a number).
        const QString departments = "select * from baseinfo where flag = 3 and main_tree ";
        // main_tree is 0 for id 9 and 9 for id 10. The text ' 9 ' and '9.0' read as the number 9,
        // while 'A''101' reads as no number and matches nothing.
        row("number column, a text with blanks around a number", departments + "= ' 9 '", {"10"});
        row("number column, a decimal text", departments + "= '9.0'", {"10"});
        row("number column, a text that is no number", departments + "= 'A''101'", {});
        // A text that is no number differs from every number and is above each one. So both rows
        // pass <> and <, none passes >=, and 'x' > main_tree holds for both.
        row("number column, unequal to a text", departments + "<> 'x'", {"10", "9"});
        row("number column, below a text", departments + "< 'x'", {"10", "9"});
        row("number column, never above a text", departments + ">= '1e'", {});
        row("text first, above a number column", "select * from baseinfo where flag = 3 and 'x' > main_tree",
            {"10", "9"});
        row("number column in texts and numbers", departments + "in ('x', '-1', 9)", {"10"});

        // Mapping a null code to '' lets '%%' list id 8, which has no code. '%a1%' ignores case
        // and finds A101 and a102.
        row("bed search", "select * from baseinfo where flag=4 and iif(isnull(code),'',code) like '%a1%'", {"4", "5"});
        row("bed search, empty text lists bed without number",
            "select * from baseinfo where flag=4 and iif(isnull(code),'',code) like '%%'", {"4", "5", "6", "7", "8"});
        // A typed % is a wildcard like the others, so '%%%' matches every bed. Inside brackets it
        // is literal, so only '50%' (id 7) matches.
        row("bed search, typed percent is a wildcard",
            "select * from baseinfo where flag=4 and iif(isnull(code),'',code) like '%%%'", {"4", "5", "6", "7", "8"});
        row("bed search, bracketed percent is literal",
            "select * from baseinfo where flag=4 and iif(isnull(code),'',code) like '%[%]%'", {"7"});

        // The bounds are yyyymmdd texts compared with the key built from rzrq. Id 4 has a null
        // rzrq and is never listed, and id 3 is left out by istrue.
        row("check-in browse, empty filters, one day", checkInBrowse("", "", "", "", "20260305", "20260305"), {"1"});
        row("check-in browse, month", checkInBrowse("", "", "", "", "20260301", "20260331"), {"1", "2"});
        row("check-in browse, from the sixth", checkInBrowse("", "", "", "", "20260306", "20261231"), {"2", "6"});
        // Ids 5 and 1 fall on 20251231 and 20260305. Id 2, on 20260306, lies past the end.
        row("check-in browse, across a year end", checkInBrowse("", "", "", "", "20251231", "20260305"), {"1", "5"});
        row("check-in browse, start after end", checkInBrowse("", "", "", "", "20260331", "20260301"), {});
        row("check-in browse, one character of a name", checkInBrowse("", "三", "", "", "20250101", "20261231"), {"1"});
        // 's00' ignores case and matches S001, S005 and S006. s004 (id 4) is left out by its null
        // rzrq, and S003 (id 3) by istrue.
        row("check-in browse, staff number in other case", checkInBrowse("", "", "s00", "", "20250101", "20261231"),
            {"1", "5", "6"});
        row("check-in browse, unit and bed", checkInBrowse("b2", "", "", "一厂", "20250101", "20261231"), {"5"});

        // A null fwcode reads as '', so 退丙 passes an empty bed filter. 退己, with a null tfrq, fails
        // both bounds.
        row("check-out browse, one month", checkOutBrowse("202605", "", "202605"), {"退丙", "退甲"});
        row("check-out browse, bed filter", checkOutBrowse("202604", "a1", "202605"), {"退乙", "退甲"});
        row("check-out browse, year range", checkOutBrowse("202512", "", "202612"),
            {"退丁", "退丙", "退乙", "退戊", "退甲"});

        // max over no rows gives one null row, read here as the text NULL.
        row("max id over no rows", "select max(id) from maxvalue where tablename = 'client_into'", {"NULL"});
        row("max id", "select max(id) from maxvalue where tablename = 'baseinfo'", {"11"});
        row("count", "select count(*) from client_into where istrue=true", {"5"});
        row("keywords and functions in any case",
            "SELECT * FROM BaseInfo WHERE FLAG = 4 AND IIF(ISNULL(Code),'',Code) LIKE '%A%'", {"4", "5"});
        row("bracketed names", "select [id], [baseinfo].[code] from [baseinfo] where [flag]=3;", {"10", "9"});
        // #10/15/2026# is read month first and means midnight, so id 6, at 07:00 that day, is not
        // below it. Only id 2 lies in range.
        row("date literals", "select * from client_into where rzrq >= #2026-03-06# and rzrq < #10/15/2026#", {"2"});
        row("in and not", "select * from client_into where fwcode in ('a101','b201') and not istrue", {"3"});
        row("is null", "select * from client_into where cph is null or dw is null", {"2"});
        row("between", "select * from baseinfo where id between 2 and 4", {"2", "3", "4"});

        // Two hundred ANDed terms, none of which excludes a bed. This checks that long flat chains
        // are not refused the way deep nesting is.
        QString longCondition = QStringLiteral("select * from baseinfo where flag=4");
        for (int i = 0; i < 200; ++i)
            longCondition += QStringLiteral(" and id <> %1").arg(1000 + i);
        row("condition of 200 terms", longCondition, {"4", "5", "6", "7", "8"});
        QString longChoice = QStringLiteral("select * from baseinfo where id = 4");
        for (int i = 0; i < 200; ++i)
            longChoice += QStringLiteral(" or id = %1").arg(1000 + i);
        row("choice of 200 terms", longChoice, {"4"});
        // The counts are flag 4 with 5 rows, 9 with 3, 3 with 2 and 33 with 1. Ordering by count
        // descending gives 4, 9, 3, 33, and the rows are compared unsorted.
        row("aggregate order of a grouped select",
            "select flag from baseinfo group by flag order by count(*) desc, flag", {"4", "9", "3", "33"}, true);
        row("having after group by", "select flag from baseinfo group by flag having count(*) > 2", {"4", "9"});

        // Descending without regard to case gives B201, a102, A101, 50%, and then the null code
        // last.
        row("order by text column ignores case", "select * from baseinfo where flag=4 order by code desc",
            {"6", "5", "4", "7", "8"}, true);
        // The expression sorts the null code as '', which comes first. Then come '50%', A101 and
        // a102, which sort as equals of a different case, and finally B201.
        row("order by expression ignores case",
            "select * from baseinfo where flag=4 order by iif(isnull(code),'',code), id", {"8", "7", "4", "5", "6"},
            true);
    }

    // SERVER_ROW has to come before any statement runs, so that a server row runs inside its own
    // transaction.
    void selects()
    {
        QFETCH(int, engine);
        QFETCH(QString, jet);
        QFETCH(QStringList, expected);
        QFETCH(bool, ordered);
        SERVER_ROW(engine);
        Result r = runJet(jet, engine);
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        // Ordered rows keep the engine's order, and all others are sorted as text on both sides.
        if (!ordered)
            r.values.sort();
        QCOMPARE(r.values, expected);
    }

    // A yes stored as -1, as Jet wrote it, is a yes to "= true" as to every reader of the
    // column; other forms, and columns that are not yes/no, keep the plain meaning.
    void truthTests_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<QString>("jet");
        QTest::addColumn<QStringList>("expected");
        for (const int engine : {kSqlite, kServer})
            truthRows(engine);
    }
    // The -1 is written with raw SQL on the engine under test, not through translation, so it
    // imitates a value Jet stored directly.
    void truthTests()
    {
        QFETCH(int, engine);
        QFETCH(QString, jet);
        QFETCH(QStringList, expected);
        SERVER_ROW(engine);
        const QString minusOne = "UPDATE client_into SET istrue = -1 WHERE id = 5";
        // Either SQLite or the server is written, whichever engine the row is for.
        QVERIFY((engine == kSqlite ? run(m_db, minusOne) : onServer(minusOne)).error.isEmpty());
        Result r = runJet(jet, engine);
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        r.values.sort();
        QCOMPARE(r.values, expected);
    }

    // Each statement runs on a fresh fixture; the check reads what it changed.
    void changes_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<QString>("jet");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QStringList>("expected");
        for (const int engine : {kSqlite, kServer})
            changeRows(engine);
    }
    // The SQLite run happens on both kinds of row. On a server row its outcome is the reference
    // that the server's changed table must equal.
    void changes()
    {
        QFETCH(int, engine);
        QFETCH(QString, jet);
        QFETCH(QString, check);
        QFETCH(QStringList, expected);
        SERVER_ROW(engine);
        const Result changed = runJet(jet);
        QVERIFY2(changed.error.isEmpty(), qPrintable(changed.error));
        // Server rows ignore check and expected. Instead they compare every row of the changed
        // table on the two engines, after cellOf.
        if (engine == kServer) {
            const Result onServer = runJet(jet, engine);
            QVERIFY2(onServer.error.isEmpty(), qPrintable(onServer.error));
            // The changed table is taken from the SQLite translation, which names the same table
            // as the server one.
            const QString table = translateJet(jet).table;
            QCOMPARE(tableRowsOnServer(m_server, table), tableRowsOnSqlite(m_db, table));
            return;
        }
        // The check is plain SQLite text, not Jet, so it runs without translation.
        const Result r = run(m_db, check);
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        QCOMPARE(r.values, expected);
    }

    // Operators, functions and precedence, each as the one value of "select <expr> from log".
    void expressions_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("type");
        // serverType: where the server gives a value of another kind, for it gives every
        // expression one type (a number and a text added are a text there).
        auto row = [](const char* expression, const char* value, const char* type, const char* serverType = nullptr) {
            // serverType replaces type only on server rows, and only where it is given. For
            // example, '1' + 2 is integer 3 on SQLite but text 3 on the server.
            for (const int engine : {kSqlite, kServer})
                engineRow(engine, expression)
                    << QString::fromUtf8(expression) << QString::fromUtf8(value)
                    << QString::fromLatin1(engine == kServer && serverType ? serverType : type);
        };
        row("cstr(2)", "2", "text");
        row("cstr(2.0)", "2", "text");
        row("cstr(-0.25)", "-0.25", "text");
        row("cstr(0.1 + 0.2)", "0.30000000000000004", "text");
        row("cstr('abc')", "abc", "text");
        row("cstr(null)", "NULL", "null");
        // The rows show halves rounding to the even integer: 2.5 gives 2, 3.5 gives 4 and -2.5
        // gives -2. Anything past the half, such as 2.51, rounds away, giving 3.
        row("cint(2.5)", "2", "integer");
        row("cint(3.5)", "4", "integer");
        row("cint(-2.5)", "-2", "integer");
        row("cint(2.51)", "3", "integer");
        row("cint('7.6')", "8", "integer");
        row("cint(null)", "NULL", "null");
        row("year('2026-03-05 08:30:00')", "2026", "integer");
        row("month('2026-03-05 08:30:00')", "3", "integer");
        row("day('2026/3/5')", "5", "integer");
        row("month(#10/15/2026 2:05 PM#)", "10", "integer");
        row("month('2026-13-01')", "NULL", "null");
        row("day('yesterday')", "NULL", "null");
        row("year(null)", "NULL", "null");
        row("1 + 2", "3", "integer");
        // + joins two texts, giving '12', but adds a text and a number as numbers, giving 3. &
        // joins any two values as text and treats null as empty.
        row("'1' + '2'", "12", "text");
        row("'1' + 2", "3", "integer", "text");
        row("1.5 + 1", "2.5", "real");
        row("'a' + 1", "a1", "text");
        row("null + 'a'", "NULL", "null");
        row("'0' + cstr(3)", "03", "text");
        row("'a' & null", "a", "text");
        row("1 & 2", "12", "text");
        row("'a' & 1 + 2", "a3", "text");
        row("7 / 2", "3.5", "real");
        row("2 + 3 * 4", "14", "integer");
        row("(2 + 3) * 4", "20", "integer");
        row("-2 + 5", "3", "integer");
        row("10 - 2 - 3", "5", "integer");
        row("iif(1 > 2, 'x', 'y')", "y", "text");
        row("iif(null, 'x', 'y')", "y", "text");
        row("isnull(null)", "1", "integer");
        row("isnull('')", "0", "integer");
        row("true", "1", "integer");
        row("not true", "0", "integer");
        row("not 1 = 2", "1", "integer");
        row("1 = 1 or 1 = 2 and 1 = 2", "1", "integer");
        row("#2026-03-05#", "2026-03-05 00:00:00", "text");
        row("'ABC' = 'abc'", "1", "integer");
        row("iif(true, 'ABC', '') = 'abc'", "1", "integer");
        row("cstr(1) + 'X' >= '1x'", "1", "integer");
        row("'B' > 'a'", "1", "integer");
        row("'a' in ('A', 'b')", "1", "integer");
        row("'b' not in ('A', 'B')", "0", "integer");
        row("'b' between 'A' and 'C'", "1", "integer");
        row("'Hello' like 'h%'", "1", "integer");
        row("'' like '%%'", "1", "integer");
        row("null like '%'", "NULL", "null");
        row("not (null like '%')", "NULL", "null");
        row("'a' not like '%'", "0", "integer");
        row("'Ärger' like 'äR_er'", "1", "integer");
        row("'ΩMEGA' like 'ωm%'", "1", "integer");
        row("'张三丰' like '%三%'", "1", "integer");
        row("'50%' like '50[%]'", "1", "integer");
        row("'500' like '50[%]'", "0", "integer");
        row("'a_c' like 'a[_]c'", "1", "integer");
        row("'a[b' like 'a[[]b'", "1", "integer");
        row("'abc' like 'a[_]c'", "0", "integer");
        row("'B' like '[a-c]'", "1", "integer");
        row("'d' like '[a-c]'", "0", "integer");
        row("'d' like '[!a-c]'", "1", "integer");
        row("'-' like '[a-]'", "1", "integer");
        row("'abc' like 'a*c'", "0", "integer");
        row("'[x' like '[x'", "1", "integer");
        row("'ab' like 'a_c'", "0", "integer");
        row("'abcbc' like '%bc'", "1", "integer");
        row("'' like '%'", "1", "integer");
        row("'ab' not like 'a%'", "0", "integer");
        row("null like '%'", "NULL", "null");
        row("123 like '1%'", "1", "integer");

        // Letter case: comparisons and sorting ignore it for ASCII letters only; like ignores it
        // in every script.
        row("'Ａ' = 'ａ'", "0", "integer");
        row("'É' = 'é'", "0", "integer");
        row("'É' < 'é'", "1", "integer");
        row("'_' < 'a'", "1", "integer");
        row("'[' < 'A'", "1", "integer");
        row("'ａ' in ('Ａ', 'b')", "0", "integer");
        row("'Ａ' like 'ａ'", "1", "integer");
        row("'É' like 'é%'", "1", "integer");
        // Jet's other wildcards and the regular expressions' characters are literal here.
        row("'abc' like 'a?c'", "0", "integer");
        row("'a?c' like 'a?c'", "1", "integer");
        row("'a*c' like 'a*c'", "1", "integer");
        row("'abc' like 'a.c'", "0", "integer");
        row("'a.c' like 'a.c'", "1", "integer");
        row("'a+(b)|c$^' like 'a+(b)|c$^'", "1", "integer");
        row("'a\\b' like 'a\\b'", "1", "integer");
        row("'a]' like '[]]'", "0", "integer");
        row("']' like '[]]'", "1", "integer");
        row("'x' like '[z-a]'", "0", "integer");
        row("'x' like '[!z-a]'", "1", "integer");
        row("'!' like '[!]'", "1", "integer");
        row("'a' like '[!]'", "0", "integer");
        row("'x' like '[]x'", "1", "integer");
        // Numbers as texts and texts as numbers.
        row("cstr(0.00001)", "1E-05", "text");
        row("cstr(1e15)", "1E+15", "text");
        row("cstr(1.5e20)", "1.5E+20", "text");
        row("cstr(123456.789)", "123456.789", "text");
        row("cstr(1 / 3)", "0.3333333333333333", "text");
        row("cstr(-7)", "-7", "text");
        row("cstr(1 = 1)", "1", "text");
        row("cstr(#2026-03-05 14:05#)", "2026-03-05 14:05:00", "text");
        row("cint(' 12 ')", "12", "integer");
        row("cint('-0.5')", "0", "integer");
        row("cint('1e3')", "1000", "integer");
        row("cint('x')", "NULL", "null");
        row("cint(#2026-03-05#)", "NULL", "null");
        row("cint(1.5) + cint(0.5)", "2", "integer");
        row("cstr(cint(2.5)) + 'x'", "2x", "text");
        row("year(45000)", "2023", "integer");
        row("day('2026-02-29')", "NULL", "null");
        row("day('2024-02-29 10:00:00')", "29", "integer");
        row("month('2026/12/1x')", "12", "integer");
        row("month('2026-123-1')", "NULL", "null");
        // Division by zero gives a null here rather than an error.
        row("1 / 0", "NULL", "null");
        row("'5' * 2", "10", "integer", "real");
        row("iif(1 = 1, 1, 'x')", "1", "integer", "text");
        row("'a' & #2026-03-05#", "a2026-03-05 00:00:00", "text");
    }

    // Checks both the value and its storage class. Because log holds one row, exactly one value is
    // expected.
    void expressions()
    {
        QFETCH(int, engine);
        QFETCH(QString, expression);
        QFETCH(QString, value);
        QFETCH(QString, type);
        SERVER_ROW(engine);
        // Every expression is wrapped as "select <expr> from log" and sent through the same
        // translation as the windows' statements.
        const Result r = runJet(QStringLiteral("select ") + expression + QStringLiteral(" from log"), engine);
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        QCOMPARE(r.values, QStringList{value});
        QCOMPARE(r.types, QStringList{type});
    }

    // Texts that tell SQLite's NOCASE from other ways of ignoring case, sorted and searched.
    void caselessTexts_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<QString>("jet");
        QTest::addColumn<QStringList>("expected");
        for (const int engine : {kSqlite, kServer}) {
            engineRow(engine, "sorted as SQLite's NOCASE, nulls first")
                << "select tablename from maxvalue where id >= 100 order by tablename, id"
                << QStringList{"NULL", "[x", "_x", "a", "b", "B", "É", "é", "Ａ", "ａ"};
            engineRow(engine, "sorted down, nulls last")
                << "select tablename from maxvalue where id >= 100 order by tablename desc, id"
                << QStringList{"ａ", "Ａ", "é", "É", "b", "B", "a", "_x", "[x", "NULL"};
            engineRow(engine, "expression sorted as the column")
                << "select tablename from maxvalue where id >= 100 order by iif(isnull(tablename), '', tablename), id"
                << QStringList{"NULL", "[x", "_x", "a", "b", "B", "É", "é", "Ａ", "ａ"};
            engineRow(engine, "ASCII letter in other case is equal")
                << "select tablename from maxvalue where tablename = 'A' or tablename = 'b' order by id"
                << QStringList{"b", "a", "B"};
            engineRow(engine, "full-width and accented letters are not")
                << "select tablename from maxvalue where tablename in ('ａ', 'é') order by id"
                << QStringList{"ａ", "é"};
            engineRow(engine, "like with a class and a wildcard")
                << "select tablename from maxvalue where tablename like '[_[]%' order by id" << QStringList{"_x", "[x"};
            engineRow(engine, "like ignores case in every script")
                << "select tablename from maxvalue where tablename like 'ａ' or tablename like 'É' order by id"
                << QStringList{"Ａ", "É", "ａ", "é"};
        }
    }

    // The ten rows have ids 100 to 109, with 'é' as 108 and 'B' as 109. So rows equal under the
    // ordering, such as b and B, appear in id order: b (100) before B (109).
    void caselessTexts()
    {
        QFETCH(int, engine);
        QFETCH(QString, jet);
        QFETCH(QStringList, expected);
        SERVER_ROW(engine);
        // Inserted with raw SQL on the engine under test, so the stored texts are exactly these.
        const QString insert = "INSERT INTO maxvalue(tablename, id) VALUES ('b', 100), ('Ａ', 101), ('É', 102),"
                               " ('_x', 103), ('a', 104), (NULL, 105), ('ａ', 106), ('[x', 107), ('B', 109),"
                               " ('é', 108)";
        const Result inserted = engine == kSqlite ? run(m_db, insert) : onServer(insert);
        QVERIFY2(inserted.error.isEmpty(), qPrintable(inserted.error));
        Result r = runJet(jet, engine);
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        // Compared unsorted, because the row order is the point of each case.
        QCOMPARE(r.values, expected);
    }

    // A row-addressable select splits into pieces that, put together again, give its rows.
    void pieces_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<QString>("jet");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("addressable");
        const int select = int(JetStatement::Kind::Select);
        for (const int engine : {kSqlite, kServer}) {
            engineRow(engine, "star") << "select * from baseinfo where flag=4" << select << "baseinfo" << true;
            engineRow(engine, "list, order, no where")
                << "select id, xm from [client_into] order by fwcode desc, id;" << select << "client_into" << true;
            engineRow(engine, "like and expression order")
                << "select * from client_into where iif(isnull(xm),'',xm) like '%三%' order by cstr(id)" << select
                << "client_into" << true;
            engineRow(engine, "distinct")
                << "select distinct fwcode from client_into" << select << "client_into" << false;
            engineRow(engine, "aggregate")
                << "select max(id) from maxvalue where tablename = 'baseinfo'" << select << "maxvalue" << false;
            engineRow(engine, "grouped") << "select flag, count(*) from baseinfo group by flag" << select << "baseinfo"
                                         << false;
            engineRow(engine, "insert") << "insert into log(code) values('x')" << int(JetStatement::Kind::Insert)
                                        << "log" << false;
            engineRow(engine, "update") << "update tf1 set hj = 0" << int(JetStatement::Kind::Update) << "tf1" << false;
            engineRow(engine, "delete") << "delete from maxvalue" << int(JetStatement::Kind::Delete) << "maxvalue"
                                        << false;
        }
    }

    // Rows not addressable by row stop after the kind, table and flag checks. The addressable ones
    // are rebuilt from their parts and must return the same rows as the whole statement.
    void pieces()
    {
        QFETCH(int, engine);
        QFETCH(QString, jet);
        QFETCH(int, kind);
        QFETCH(QString, table);
        QFETCH(bool, addressable);
        SERVER_ROW(engine);
        // The int is cast back to the dialect, so the server row checks the Postgres translation's
        // parts.
        const JetStatement s = translateJet(jet, SqlDialect(engine));
        QCOMPARE(int(s.kind), kind);
        QCOMPARE(s.table, table);
        QCOMPARE(s.rowAddressable, addressable);
        if (!addressable)
            return;
        // On SQLite * stays as written. On the server it becomes the table's listed columns, as
        // serverColumns gives them.
        if (jet.startsWith(QLatin1String("select *")))
            QCOMPARE(s.selectList, engine == kSqlite ? QStringLiteral("*") : serverColumns(table));
        // Rebuilt only from selectList, table, where and orderBy, so any clause outside these
        // parts would make the rows differ.
        QString rebuilt = QStringLiteral("SELECT ") + s.selectList + QStringLiteral(" FROM ") + s.table;
        if (!s.where.isEmpty())
            rebuilt += QStringLiteral(" WHERE ") + s.where;
        if (!s.orderBy.isEmpty())
            rebuilt += QStringLiteral(" ORDER BY ") + s.orderBy;
        const Result whole = engine == kSqlite ? run(m_db, s.sql) : onServer(s.sql);
        const Result parts = engine == kSqlite ? run(m_db, rebuilt) : onServer(rebuilt);
        QVERIFY2(whole.error.isEmpty(), qPrintable(whole.error));
        QVERIFY2(parts.error.isEmpty(), qPrintable(parts.error));
        // An empty result would make the comparison prove nothing, so each addressable case must
        // return at least one row.
        QVERIFY(!whole.values.isEmpty());
        QCOMPARE(parts.values, whole.values);
    }

    // Comparing a column keeps the index on (flag, code) in use: no collation is forced on it.
    void columnComparisonsUseIndex_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<QString>("jet");
        for (const int engine : {kSqlite, kServer}) {
            engineRow(engine, "code taken") << "select * from baseinfo where flag = 4 and code = 'a101'";
            engineRow(engine, "login") << login("system", "");
        }
    }

    // Reads each engine's plan and requires the index on flag and code to be used for both
    // conditions.
    void columnComparisonsUseIndex()
    {
        QFETCH(int, engine);
        QFETCH(QString, jet);
        SERVER_ROW(engine);
        if (engine == kServer) {
            // The planner would take the index on (flag, main_tree) for so few rows.
            QVERIFY(onServer("SET LOCAL enable_seqscan = off").error.isEmpty());
            // Dropping the other index leaves the planner only the one under test. The drop is
            // undone by the same rollback.
            QVERIFY(onServer("DROP INDEX baseinfo_flag_tree").error.isEmpty());
            const ServerDatabase::Rows plan = m_server.run("EXPLAIN " + translateJet(jet, SqlDialect::Postgres).sql);
            QVERIFY2(plan.error.isEmpty(), qPrintable(plan.error));
            const QString detail = plan.firstColumn.join(u'\n');
            // Either flag can appear, depending on the case: 9 for login and 4 for code taken.
            QVERIFY2(detail.contains(QLatin1String("Index Cond: ((flag = 9) AND (code =")) ||
                         detail.contains(QLatin1String("Index Cond: ((flag = 4) AND (code =")),
                     qPrintable(detail));
            QVERIFY2(detail.contains(QLatin1String("baseinfo_bed_mark")), qPrintable(detail));
            return;
        }
        sqlite3_stmt* stmt = nullptr;
        const QByteArray sql = ("EXPLAIN QUERY PLAN " + translateJet(jet).sqlite).toUtf8();
        QCOMPARE(sqlite3_prepare_v2(m_db, sql.constData(), -1, &stmt, nullptr), SQLITE_OK);
        QString detail;
        while (sqlite3_step(stmt) == SQLITE_ROW)
            detail += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3)));
        sqlite3_finalize(stmt);
        QVERIFY2(detail.contains(QLatin1String("baseinfo_bed_mark (flag=? AND code=?)")), qPrintable(detail));
    }

    // Translation alone is tested here, for the default dialect only, and no statement reaches a
    // database.
    void rejected_data()
    {
        QTest::addColumn<QString>("jet");
        QTest::newRow("empty") << "";
        QTest::newRow("not a statement") << "drop table log";
        QTest::newRow("misspelt keyword") << "select * frm baseinfo";
        QTest::newRow("unknown function") << "select * from baseinfo where left(code, 1) = 'A'";
        QTest::newRow("iif with two arguments") << "select iif(flag = 4, 'y') from baseinfo";
        QTest::newRow("second statement") << "select * from baseinfo; delete from baseinfo";
        QTest::newRow("trailing word") << "select * from baseinfo where flag=4 garbage";
        QTest::newRow("comment") << "select * from baseinfo -- all rows";
        QTest::newRow("unknown operator") << "select * from baseinfo where flag != 4";
        // O'Neil pasted without doubling leaves an unbalanced quote. hostileValues shows that the
        // same value passes once q() has doubled it.
        QTest::newRow("quote in a value") << login("O'Neil", "");
        QTest::newRow("unterminated text") << "select * from baseinfo where code = 'abc";
        QTest::newRow("unterminated bracket") << "select * from [baseinfo where flag = 4";
        QTest::newRow("missing parenthesis") << "select * from baseinfo where (flag = 4";
        QTest::newRow("keyword as column") << "select * from baseinfo where from = 1";
        QTest::newRow("number glued to a name") << "select * from baseinfo where flag = 4abc";
        QTest::newRow("invalid date") << "select * from baseinfo where expand9 > #2026-02-30#";
        QTest::newRow("two tables") << "select * from baseinfo, client_into";
        QTest::newRow("aggregate in condition") << "select * from baseinfo where max(id) = 1";
        QTest::newRow("values do not match columns") << "insert into maxvalue(tablename, id) values('x')";
        QTest::newRow("update without assignment") << "update baseinfo set where id = 1";
        QTest::newRow("null character in a text")
            << QStringLiteral("select * from baseinfo where code = 'a") + QChar(0) + QStringLiteral("b'");
        QTest::newRow("null character in a bracketed name")
            << QStringLiteral("select [co") + QChar(0) + QStringLiteral("de] from baseinfo");
        QTest::newRow("aggregate in an assignment") << "update maxvalue set id = max(id) + 1";
        QTest::newRow("aggregate in inserted values") << "insert into maxvalue(tablename, id) values('x', count(*))";
        QTest::newRow("aggregate order of a plain select") << "select * from baseinfo order by count(*)";
        QTest::newRow("aggregate order of a distinct select") << "select distinct flag from baseinfo order by max(id)";
        QTest::newRow("aggregate in group by") << "select count(*) from baseinfo group by max(id)";
        QTest::newRow("having without group by") << "select count(*) from baseinfo having count(*) > 1";
        QTest::newRow("column number in order by") << "select code, id from baseinfo order by 1";
        QTest::newRow("column number in parentheses") << "select code, id from baseinfo order by (2) desc";
        QTest::newRow("negative column number") << "select * from baseinfo order by -1";
        QTest::newRow("column number in group by") << "select flag, count(*) from baseinfo group by 1";
        // These inputs go deeper than the nesting loop below reaches. Each must still end in a
        // DatabaseError that carries the statement.
        QTest::newRow("2500 parentheses") << QStringLiteral("select ") + QString(2500, u'(');
        QTest::newRow("50000 nots") << QStringLiteral("select ") + QStringLiteral("not ").repeated(50000) +
                                           QStringLiteral("1 from log");
        QTest::newRow("50000 minus signs")
            << QStringLiteral("select ") + QStringLiteral("- ").repeated(50000) + QStringLiteral("1 from log");
    }

    // Each text must throw a DatabaseError that carries the exact statement and whose message
    // contains it. Returning from translateJet fails the row.
    void rejected()
    {
        QFETCH(QString, jet);
        try {
            translateJet(jet);
            QFAIL("the statement was accepted");
        } catch (const DatabaseError& e) {
            QCOMPARE(e.statement(), jet);
            QVERIFY2(e.message().contains(jet), qPrintable(e.message()));
        }
    }

    // Nesting each construct deeper and deeper: the translator refuses before SQLite would, and
    // the deepest statement it accepts is one SQLite prepares.
    void nestingIsRefusedBeforeSqliteWould_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("parentheses") << "("
                                     << ")";
        QTest::newRow("not") << "not "
                             << "";
        QTest::newRow("minus signs") << "- "
                                     << "";
        QTest::newRow("function") << "cstr("
                                  << ")";
        QTest::newRow("iif condition") << "iif("
                                       << ", 1, 2)";
        QTest::newRow("iif result") << "iif(true, 1, "
                                    << ")";
        QTest::newRow("in list") << "1 in (2, "
                                 << ")";
        QTest::newRow("between") << "1 between 0 and ("
                                 << ")";
        QTest::newRow("parenthesised comparison") << "(1 = "
                                                  << ")";
        QTest::newRow("comparison chain") << "1 = "
                                          << "";
        QTest::newRow("plus and minus in turn") << "1 + 1 - "
                                                << "";
        QTest::newRow("additions") << "1 + "
                                   << "";
        QTest::newRow("times and division in turn") << "2 * 3 / "
                                                    << "";
        QTest::newRow("joined texts") << "'a' & "
                                      << "";
        QTest::newRow("and chain") << "1 = 1 and "
                                   << "";
        QTest::newRow("and and or in turn") << "1 = 1 and 1 = 1 or "
                                            << "";
        QTest::newRow("not in parentheses") << "(not "
                                            << ")";
        QTest::newRow("iif in addition") << "1 + iif(true, "
                                         << ", 0)";
    }
    // Nests the construct n times in the select list, the where and the order by, for n = 1, 2,
    // and so on. It stops at the first n the translator refuses, then runs the last accepted
    // translation on SQLite.
    void nestingIsRefusedBeforeSqliteWould()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, suffix);
        // Each level adds one prefix and one suffix around the innermost 1 or oprdate. For
        // example, with "(" and ")" and n = 2, it gives ((1)).
        auto statement = [&](int n) {
            return QStringLiteral("select ") + prefix.repeated(n) + u'1' + suffix.repeated(n) +
                   QStringLiteral(" from log where ") + prefix.repeated(n) + u'1' + suffix.repeated(n) +
                   QStringLiteral(" order by ") + prefix.repeated(n) + QStringLiteral("oprdate") + suffix.repeated(n);
        };
        int n = 1;
        QString deepest;
        // deepest keeps the last translation that succeeded. After a refusal at n it therefore
        // holds the statement for n - 1.
        for (; n < 5000; ++n) {
            try {
                deepest = translateJet(statement(n)).sqlite;
            } catch (const DatabaseError& e) {
                // The refused statement is checked to be the one at the depth where translation
                // stopped.
                QCOMPARE(e.statement(), statement(n));
                break;
            }
        }
        QVERIFY2(n < 5000, "never refused");
        // Being refused at 3 or below would mean ordinary nesting is rejected. The test requires
        // at least three levels to pass.
        QVERIFY2(n > 3, qPrintable(QStringLiteral("refused at %1").arg(n)));
        // The deepest accepted text must prepare and run on SQLite, so the translator's limit lies
        // below SQLite's own.
        const Result r = run(m_db, deepest);
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    }

    // A value quoted by doubling its quotes is matched, stored and read back as typed.
    void hostileValues_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<QString>("value");
        for (const int engine : {kSqlite, kServer})
            hostileRows(engine);
    }
    void hostileValues()
    {
        QFETCH(int, engine);
        QFETCH(QString, value);
        SERVER_ROW(engine);
        const bool server = engine == kServer;
        // Adds row 100 to SQLite through bound parameters, so the value is stored exactly as typed
        // with no quoting. This happens even on a server row, but such a row's Jet statements then
        // run only on the server.
        QVERIFY(run(m_db, "INSERT INTO baseinfo(id, flag, code, expand1) VALUES (100, 9, ?, ?)", {value, value})
                    .error.isEmpty());
        // A server row needs the same row on the server, bound through $1 and $2.
        if (server)
            QVERIFY(onServer("INSERT INTO baseinfo(id, flag, code, expand1) VALUES (100, 9, $1, $2)", {value, value})
                        .error.isEmpty());
        // Shadows the member runJet, so every Jet statement below goes to the row's engine.
        auto runJet = [&](const QString& jet) { return this->runJet(jet, engine); };

        // Equality on both code and the iif-mapped expand1 must find exactly row 100. A value that
        // broke out of its quotes would change which rows match.
        Result r = runJet(QStringLiteral("select * from baseinfo where flag = 9 and code = ") + q(value) +
                          QStringLiteral(" and iif(isnull(expand1),'',expand1) =") + q(value));
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        QCOMPARE(r.values, QStringList{"100"});

        // Inside like, a typed % or _ acts as a wildcard. So other rows may also match, and the
        // check asks only that row 100 is among them.
        r = runJet(QStringLiteral("select * from baseinfo where flag = 9 and iif(isnull(code),'',code) like ") +
                   q(u'%' + value + u'%'));
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        QVERIFY(r.values.contains("100"));

        // Inserting through q() must store the value exactly. The check reads row 101 back by
        // bound parameters, not by Jet.
        r = runJet(QStringLiteral("insert into baseinfo(id,code,name,flag) values(101,") + q(value) + u',' + q(value) +
                   QStringLiteral(",33)"));
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        if (server) {
            r = onServer("SELECT id FROM baseinfo WHERE code = $1 AND name = $2 AND flag = 33", {value, value});
            QCOMPARE(r.values, QStringList{"101"});
            // 11 fixture rows plus rows 100 and 101 make 13. A value that added or deleted rows
            // would change this count.
            QCOMPARE(onServer("SELECT count(*) FROM baseinfo").values, QStringList{"13"});
            return;
        }
        // The SQLite read-back uses bound parameters, so it compares against the value exactly as
        // typed.
        r = run(m_db, "SELECT id FROM baseinfo WHERE code = ? AND name = ? AND flag = 33", {value, value});
        QCOMPARE(r.values, QStringList{"101"});
        QCOMPARE(run(m_db, "SELECT count(*) FROM baseinfo").values, QStringList{"13"});
    }
};

// Runs the test object under a QCoreApplication, which needs no window system.
QTEST_GUILESS_MAIN(JetSqlTest)
#include "tst_jetsql.moc"
