#include "data/schema/Schema.h"

#include <QRegularExpression>
#include <QSet>

namespace Schema {

// Declared types map to field kinds in Dataset: INTEGER, DOUBLE, TEXT(n), LONGTEXT (memo),
// BOOLEAN, DATETIME.
QStringList firstTableNames()
{
    return {QStringLiteral("baseinfo"), QStringLiteral("client_into"), QStringLiteral("tf1"),
            QStringLiteral("maxvalue"), QStringLiteral("log")};
}

QStringList tableNames()
{
    return firstTableNames() << changesTable() << chargeMonthsTable() << chargeLinesTable() << movesTable()
                             << paymentsTable();
}

namespace {

// The record of changes (操作记录): one row for each insert, update and delete of a recorded
// table's row, and for each event that changes more than rows (settings, imports, restores).
const QString changesTableStatement = QStringLiteral(
    "CREATE TABLE changes (changed DATETIME, operatorcode TEXT(50) COLLATE NOCASE,"
    " computer TEXT(255) COLLATE NOCASE, tablename TEXT(50) COLLATE NOCASE, flag INTEGER, recordid INTEGER,"
    " rowkey INTEGER, kind TEXT(20) COLLATE NOCASE, detail LONGTEXT COLLATE NOCASE)");
// The record by time, and one row's history: a resident's or a reference row's by its
// identifier, a check-out's (which has none) by its row key.
const QStringList changesIndexColumns{QStringLiteral("changes_changed ON changes(changed)"),
                                      QStringLiteral("changes_record ON changes(tablename, recordid)"),
                                      QStringLiteral("changes_row ON changes(tablename, rowkey)")};

// The monthly charge sheets posted (确认入账): one row per month posted, which the unique index
// keeps to one however many clerks post at once, and the sheet's lines as posted with the
// adjustments made since. Rows are only ever added.
const QStringList chargeTableStatements{
    QStringLiteral("CREATE TABLE chargemonths (period TEXT(7) COLLATE NOCASE, settlementday INTEGER,"
                   " posted DATETIME, operatorcode TEXT(50) COLLATE NOCASE, linecount INTEGER, total DOUBLE)"),
    QStringLiteral("CREATE TABLE chargelines (period TEXT(7) COLLATE NOCASE, kind TEXT(10) COLLATE NOCASE,"
                   " clientid INTEGER, dw TEXT(100) COLLATE NOCASE, bm TEXT(100) COLLATE NOCASE,"
                   " cph TEXT(50) COLLATE NOCASE, xm TEXT(50) COLLATE NOCASE, fwcode TEXT(50) COLLATE NOCASE,"
                   " yhzh TEXT(50) COLLATE NOCASE, days INTEGER, zj DOUBLE, fields1 DOUBLE, fields2 DOUBLE,"
                   " fields3 DOUBLE, fields4 DOUBLE, field5 DOUBLE, field6 DOUBLE, hj DOUBLE,"
                   " reason TEXT(255) COLLATE NOCASE, posted DATETIME, operatorcode TEXT(50) COLLATE NOCASE,"
                   " fkfs TEXT(10) COLLATE NOCASE)"),
    // Moves of residents between beds (调宿): the bed, rent and charges before and after.
    QStringLiteral("CREATE TABLE moves (clientid INTEGER, movedate DATETIME, fromcode TEXT(50) COLLATE NOCASE,"
                   " tocode TEXT(50) COLLATE NOCASE, oldzj DOUBLE, newzj DOUBLE, oldzdy1 DOUBLE, oldzdy2 DOUBLE,"
                   " oldzdy3 DOUBLE, oldzdy4 DOUBLE, newzdy1 DOUBLE, newzdy2 DOUBLE, newzdy3 DOUBLE, newzdy4 DOUBLE,"
                   " operatorcode TEXT(50) COLLATE NOCASE, moved DATETIME)"),
    // Money paid in cash (收款), one row per receipt; the unique index keeps receipt numbers apart.
    QStringLiteral("CREATE TABLE payments (clientid INTEGER, paydate DATETIME, amount DOUBLE,"
                   " receipt TEXT(20) COLLATE NOCASE, operatorcode TEXT(50) COLLATE NOCASE,"
                   " memo TEXT(255) COLLATE NOCASE, recorded DATETIME)")};
const QStringList chargeIndexColumns{QStringLiteral("UNIQUE INDEX %1chargemonths_period ON chargemonths(period)"),
                                     QStringLiteral("INDEX %1chargelines_period ON chargelines(period, clientid)"),
                                     QStringLiteral("INDEX %1chargelines_client ON chargelines(clientid, period)"),
                                     QStringLiteral("INDEX %1moves_client ON moves(clientid, movedate)"),
                                     QStringLiteral("INDEX %1moves_date ON moves(movedate)"),
                                     QStringLiteral("UNIQUE INDEX %1payments_receipt ON payments(receipt)"),
                                     QStringLiteral("INDEX %1payments_client ON payments(clientid, paydate)")};

} // namespace

QString chargeMonthsTable()
{
    return QStringLiteral("chargemonths");
}

QString chargeLinesTable()
{
    return QStringLiteral("chargelines");
}

QString movesTable()
{
    return QStringLiteral("moves");
}

QString paymentsTable()
{
    return QStringLiteral("payments");
}

QStringList keptTables()
{
    return {chargeMonthsTable(), chargeLinesTable(), movesTable(), paymentsTable()};
}

QStringList addedTableStatements(bool ifMissing)
{
    QStringList statements = changesStatements(ifMissing);
    for (QString table : chargeTableStatements) {
        if (ifMissing)
            table.replace(QLatin1String("CREATE TABLE"), QLatin1String("CREATE TABLE IF NOT EXISTS"));
        statements << table;
    }
    for (const QString& index : chargeIndexColumns)
        statements << QStringLiteral("CREATE ") + index.arg(ifMissing ? QStringLiteral("IF NOT EXISTS ") : QString());
    return statements;
}

QStringList createStatements()
{
    return QStringList{
               "CREATE TABLE baseinfo ("
               " id INTEGER, flag INTEGER,"
               " code TEXT(255) COLLATE NOCASE, name TEXT(255) COLLATE NOCASE,"
               " expand1 TEXT(255) COLLATE NOCASE, expand2 TEXT(255) COLLATE NOCASE,"
               " expand3 TEXT(255) COLLATE NOCASE, expand4 TEXT(255) COLLATE NOCASE,"
               " expand9 DATETIME,"
               " expand10 BOOLEAN NOT NULL DEFAULT 0, expand11 BOOLEAN NOT NULL DEFAULT 0,"
               " expand12 DOUBLE, expand13 DOUBLE,"
               " expand20 LONGTEXT COLLATE NOCASE, expand30 LONGTEXT COLLATE NOCASE,"
               " field1 DOUBLE, field2 DOUBLE, field3 DOUBLE, field4 DOUBLE, field5 DOUBLE, field6 DOUBLE,"
               " main_tree INTEGER, bm_id INTEGER)",
               // Rows of a kind by code; for beds also their mark, so the overview counts them from it.
               "CREATE INDEX baseinfo_bed_mark ON baseinfo(flag, code, expand10)",
               "CREATE INDEX baseinfo_flag_tree ON baseinfo(flag, main_tree)",
               "CREATE INDEX baseinfo_id ON baseinfo(id)",

               "CREATE TABLE client_into ("
               " id INTEGER, istrue BOOLEAN NOT NULL DEFAULT 1,"
               " fwcode TEXT(50) COLLATE NOCASE, xm TEXT(50) COLLATE NOCASE, cph TEXT(50) COLLATE NOCASE,"
               " dw TEXT(100) COLLATE NOCASE, bm_id INTEGER, xb TEXT(10) COLLATE NOCASE,"
               " hj TEXT(255) COLLATE NOCASE, xl TEXT(50) COLLATE NOCASE, zw TEXT(50) COLLATE NOCASE,"
               " sfzh TEXT(30) COLLATE NOCASE, lxdh TEXT(50) COLLATE NOCASE, yhzh TEXT(50) COLLATE NOCASE,"
               " rzrq DATETIME, mzrq DATETIME, csrq DATETIME,"
               " yjqk TEXT(20) COLLATE NOCASE, fyqk TEXT(20) COLLATE NOCASE,"
               " yj DOUBLE, zj DOUBLE, zdy1 DOUBLE, zdy2 DOUBLE, zdy3 DOUBLE, zdy4 DOUBLE,"
               " flxz TEXT(20) COLLATE NOCASE, memo1 LONGTEXT COLLATE NOCASE, grqkbz LONGTEXT COLLATE NOCASE,"
               " gzxz TEXT(50) COLLATE NOCASE, wx DOUBLE, fk DOUBLE, wyls_gtf DOUBLE, fkfs TEXT(10) COLLATE NOCASE)",
               "CREATE INDEX client_into_id ON client_into(id)",
               "CREATE INDEX client_into_fwcode ON client_into(fwcode)",
               // The stay of a check-out row: its name, bed and check-in date.
               "CREATE INDEX client_into_xm_fwcode_rzrq ON client_into(xm, fwcode, rzrq)",
               // Check-ins per month and by day; the current residents (partial indexes under the
               // condition istrue<>0 that "istrue=true" reads as, small beside the whole history) by
               // bed, and by unit and department with every amount the overview sums.
               "CREATE INDEX client_into_rzrq ON client_into(rzrq)",
               "CREATE INDEX client_into_current_bed ON client_into(fwcode, istrue, rzrq) WHERE istrue<>0",
               "CREATE INDEX client_into_current ON client_into(dw, bm_id, rzrq, istrue, yjqk, yj, zj, zdy1, zdy2, "
               "zdy3,"
               " zdy4) WHERE istrue<>0",

               "CREATE TABLE tf1 ("
               " xm TEXT(50) COLLATE NOCASE, fwcode TEXT(50) COLLATE NOCASE, cph TEXT(50) COLLATE NOCASE,"
               " flxz TEXT(20) COLLATE NOCASE, dw TEXT(100) COLLATE NOCASE, yhzh TEXT(50) COLLATE NOCASE,"
               " bm TEXT(100) COLLATE NOCASE, rzrq DATETIME, tfrq DATETIME, zj DOUBLE,"
               " fields1 DOUBLE, fields2 DOUBLE, fields3 DOUBLE, fields4 DOUBLE,"
               " yj DOUBLE, hj DOUBLE, memo1 LONGTEXT COLLATE NOCASE, jsdh TEXT(20) COLLATE NOCASE, qf DOUBLE)",
               // The check-outs of a range of dates, with what the overview sums without reading the rows.
               "CREATE INDEX tf1_tfrq_stay ON tf1(tfrq, rzrq, hj, dw, bm, fwcode)",
               // The slip numbers given on a day, for the next one.
               "CREATE INDEX tf1_jsdh ON tf1(jsdh)",

               "CREATE TABLE maxvalue (tablename TEXT(50) COLLATE NOCASE, id INTEGER)",
               "CREATE INDEX maxvalue_table_id ON maxvalue(tablename, id)",

               "CREATE TABLE log (code TEXT(50) COLLATE NOCASE, gn TEXT(100) COLLATE NOCASE, oprdate DATETIME)",
               // Also lets the log's row set be fixed from this small index instead of the whole table.
               "CREATE INDEX log_oprdate ON log(oprdate)",
           } +
           addedTableStatements(false);
}

QStringList changesStatements(bool ifMissing)
{
    QString table = changesTableStatement;
    const QString index = ifMissing ? QStringLiteral("CREATE INDEX IF NOT EXISTS ") : QStringLiteral("CREATE INDEX ");
    if (ifMissing)
        table.replace(QLatin1String("CREATE TABLE"), QLatin1String("CREATE TABLE IF NOT EXISTS"));
    QStringList statements{table};
    for (const QString& columns : changesIndexColumns)
        statements << index + columns;
    return statements;
}

QStringList upgradeStatements()
{
    return QStringList{
               QStringLiteral("CREATE INDEX IF NOT EXISTS client_into_xm_fwcode_rzrq ON client_into(xm, fwcode, rzrq)"),
               QStringLiteral("CREATE INDEX IF NOT EXISTS baseinfo_bed_mark ON baseinfo(flag, code, expand10)"),
               QStringLiteral("CREATE INDEX IF NOT EXISTS client_into_rzrq ON client_into(rzrq)"),
               QStringLiteral("CREATE INDEX IF NOT EXISTS client_into_current_bed ON client_into(fwcode, istrue, rzrq)"
                              " WHERE istrue<>0"),
               QStringLiteral(
                   "CREATE INDEX IF NOT EXISTS client_into_current ON client_into(dw, bm_id, rzrq, istrue, yjqk,"
                   " yj, zj, zdy1, zdy2, zdy3, zdy4) WHERE istrue<>0"),
               QStringLiteral("CREATE INDEX IF NOT EXISTS tf1_tfrq_stay ON tf1(tfrq, rzrq, hj, dw, bm, fwcode)"),
               QStringLiteral("CREATE INDEX IF NOT EXISTS tf1_jsdh ON tf1(jsdh)"),
           } +
           addedTableStatements(true);
}

QList<AddedColumn> addedColumns()
{
    return {
        {QStringLiteral("tf1"), QStringLiteral("jsdh"), QStringLiteral("TEXT(20) COLLATE NOCASE")},
        {QStringLiteral("tf1"), QStringLiteral("qf"), QStringLiteral("DOUBLE")},
        {QStringLiteral("client_into"), QStringLiteral("fkfs"), QStringLiteral("TEXT(10) COLLATE NOCASE")},
        {QStringLiteral("chargelines"), QStringLiteral("fkfs"), QStringLiteral("TEXT(10) COLLATE NOCASE")},
    };
}

QList<SupersededIndex> supersededIndexes()
{
    return {
        {QStringLiteral("baseinfo_flag_code"), QStringLiteral("baseinfo_bed_mark")},
        // "istrue=true" reads "istrue<>0", which the partial indexes of the current residents serve.
        {QStringLiteral("client_into_istrue"), QStringLiteral("client_into_current_bed")},
        {QStringLiteral("client_into_istrue_rzrq"), QStringLiteral("client_into_current_bed")},
        {QStringLiteral("tf1_tfrq"), QStringLiteral("tf1_tfrq_stay")},
    };
}

namespace {

// "table.column", lower case, of every column declared with the type, read from the statements
// above.
QSet<QString> columnsDeclaredAs(const QString& type)
{
    QSet<QString> columns;
    static const QRegularExpression tableForm(QStringLiteral(R"(^CREATE TABLE (\w+) \((.*)\)$)"));
    const QRegularExpression columnForm(QStringLiteral(R"((\w+) %1\b)").arg(type));
    for (const QString& statement : createStatements()) {
        const QRegularExpressionMatch t = tableForm.match(statement);
        if (!t.hasMatch())
            continue;
        for (const QRegularExpressionMatch& c : columnForm.globalMatch(t.captured(2)))
            columns.insert((t.captured(1) + u'.' + c.captured(1)).toLower());
    }
    return columns;
}

bool isDeclaredAs(const QSet<QString>& columns, const QString& table, const QString& column)
{
    return columns.contains((table + u'.' + column).toLower());
}

} // namespace

QList<TableColumn> columnsOf(const QString& table)
{
    static const QRegularExpression tableForm(QStringLiteral(R"(^CREATE TABLE (\w+) \((.*)\)$)"));
    static const QRegularExpression columnForm(QStringLiteral(R"(^\s*(\w+)\s+(\S+).*?(?:DEFAULT (\S+))?$)"));
    QList<TableColumn> columns;
    for (const QString& statement : createStatements()) {
        const QRegularExpressionMatch t = tableForm.match(statement);
        if (!t.hasMatch() || t.captured(1).compare(table, Qt::CaseInsensitive) != 0)
            continue;
        for (const QString& declaration : t.captured(2).split(u',')) {
            const QRegularExpressionMatch c = columnForm.match(declaration);
            columns.append({c.captured(1), c.captured(2), c.captured(3)});
        }
    }
    return columns;
}

bool isDateColumn(const QString& table, const QString& column)
{
    static const QSet<QString> dateColumns = columnsDeclaredAs(QStringLiteral("DATETIME"));
    return isDeclaredAs(dateColumns, table, column);
}

bool isYesNoColumn(const QString& table, const QString& column)
{
    static const QSet<QString> yesNoColumns = columnsDeclaredAs(QStringLiteral("BOOLEAN"));
    return isDeclaredAs(yesNoColumns, table, column);
}

QStringList initialRowStatements()
{
    return {
        QStringLiteral("INSERT INTO maxvalue(tablename, id) VALUES ('baseinfo', 1)"),
        QStringLiteral("INSERT INTO baseinfo(id, flag, code, name, expand1, expand2)"
                       " VALUES (1, 9, 'system', '系统管理员', '', '管理员')"),
    };
}

} // namespace Schema
