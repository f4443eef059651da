// The record of changes: the triggers that write a row into it for every insert, update and
// delete of a recorded table, on a file and on the server.
//
// A row's detail is a JSON object naming each column that changed with [old, new]: for an
// insert the columns given a value ([null, new]), for a delete the columns that had one
// ([old, null]), for an update those whose value differs (letter case counts). An update that
// changes nothing is not recorded. An operator's password is never written into the record:
// its values read "（密码）".

#include "data/schema/Schema.h"

namespace Schema {

namespace {

// Shown in place of an operator's stored password.
const QString passwordShown = QStringLiteral("（密码）");

QString sqlText(const QString& text)
{
    return u'\'' + QString(text).replace(u'\'', QLatin1String("''")) + u'\'';
}

bool hasColumn(const QString& table, QLatin1String name)
{
    for (const TableColumn& column : columnsOf(table))
        if (column.name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The tables whose rows carry an identifier (baseinfo's and client_into's "id").
bool hasIdentifier(const QString& table)
{
    return hasColumn(table, QLatin1String("id"));
}

// The table whose rows are of several kinds (baseinfo's "flag": bed, department, operator ...).
bool hasFlag(const QString& table)
{
    return hasColumn(table, QLatin1String("flag"));
}

// A column's value in the record: the row's (OLD or NEW) value, an operator's password masked.
QString shownValue(const QString& table, const QString& row, const QString& column)
{
    if (table == u"baseinfo" && column == u"expand1")
        return QStringLiteral("CASE WHEN %1.flag = 9 AND coalesce(%1.expand1, '') <> '' THEN %2 ELSE %1.expand1 END")
            .arg(row, sqlText(passwordShown));
    return row + u'.' + column;
}

QString fileTrigger(const QString& table, const QString& kind)
{
    const bool hasOld = kind != u"INSERT";
    const bool hasNew = kind != u"DELETE";
    const QString row = hasNew ? QStringLiteral("NEW") : QStringLiteral("OLD");
    QStringList columns;
    for (const TableColumn& column : columnsOf(table)) {
        const QString& name = column.name;
        columns << QStringLiteral("SELECT '%1' AS c, %2 AS ro, %3 AS rn, %4 AS o, %5 AS n")
                       .arg(name, hasOld ? QStringLiteral("OLD.") + name : QStringLiteral("NULL"),
                            hasNew ? QStringLiteral("NEW.") + name : QStringLiteral("NULL"),
                            hasOld ? shownValue(table, QStringLiteral("OLD"), name) : QStringLiteral("NULL"),
                            hasNew ? shownValue(table, QStringLiteral("NEW"), name) : QStringLiteral("NULL"));
    }
    // Values compare as stored: a change of letter case is a change.
    return QStringLiteral("CREATE TRIGGER %1_recorded_%2 AFTER %3 ON %1 WHEN qitang_recording() BEGIN"
                          " INSERT INTO changes(changed, operatorcode, computer, tablename, flag, recordid, rowkey,"
                          " kind, detail) SELECT datetime('now', 'localtime'), qitang_operator(), qitang_computer(),"
                          " '%1', %4, %5, %6.rowid, '%3', d FROM (SELECT json_group_object(c, json_array(o, n)) AS d,"
                          " count(*) AS k FROM (%7) WHERE ro IS NOT rn COLLATE BINARY) WHERE k > 0; END")
        .arg(table, kind.toLower(), kind, hasFlag(table) ? row + QStringLiteral(".flag") : QStringLiteral("NULL"),
             hasIdentifier(table) ? row + QStringLiteral(".id") : QStringLiteral("NULL"), row,
             columns.join(QStringLiteral(" UNION ALL ")));
}

} // namespace

QString changesTable()
{
    return QStringLiteral("changes");
}

QStringList recordedTables()
{
    return QStringList{QStringLiteral("baseinfo"), QStringLiteral("client_into"), QStringLiteral("tf1")} + keptTables();
}

QList<RecordingTrigger> fileRecordingTriggers()
{
    QList<RecordingTrigger> triggers;
    for (const QString& table : recordedTables())
        for (const QString& kind : {QStringLiteral("INSERT"), QStringLiteral("UPDATE"), QStringLiteral("DELETE")})
            triggers.append({table + QStringLiteral("_recorded_") + kind.toLower(), fileTrigger(table, kind)});
    // Posted charges are only added to: a statement that would change or delete them is refused
    // (a copy of a whole database, which runs unrecorded, may still empty its target).
    for (const QString& table : keptTables()) {
        const QString what = table == movesTable()      ? QStringLiteral("调宿记录")
                             : table == paymentsTable() ? QStringLiteral("收款记录")
                                                        : QStringLiteral("已入账的月度收费");
        for (const QString& kind : {QStringLiteral("UPDATE"), QStringLiteral("DELETE")})
            triggers.append({table + QStringLiteral("_kept_") + kind.toLower(),
                             QStringLiteral("CREATE TRIGGER %1_kept_%2 BEFORE %3 ON %1 WHEN qitang_recording() BEGIN"
                                            " SELECT RAISE(ABORT, '%4不能修改或删除'); END")
                                 .arg(table, kind.toLower(), kind, what)});
    }
    return triggers;
}

QStringList serverRecordingStatements()
{
    // Both functions run as the tables' owner (SECURITY DEFINER) and write the session's own
    // role: no other role may write the record, so nobody can write it in another's name. The
    // owner alone may leave its own bulk work unrecorded (a copy), by "SET qitang.recording = off".
    // The computer is the name the program gives its session and the address the server sees.
    const QString computer = QStringLiteral("concat_ws(' ', nullif(current_setting('qitang.computer', true), ''),"
                                            " '(' || host(inet_client_addr()) || ')')");
    QStringList statements{
        QStringLiteral(
            "CREATE OR REPLACE FUNCTION qitang_record_change() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER"
            " SET search_path = pg_catalog, public, pg_temp SET TimeZone FROM CURRENT AS $$"
            "DECLARE"
            " before jsonb := CASE WHEN TG_OP <> 'INSERT' THEN to_jsonb(OLD) END;"
            " after jsonb := CASE WHEN TG_OP <> 'DELETE' THEN to_jsonb(NEW) END;"
            " whole jsonb := coalesce(after, before);"
            " operator_before boolean := TG_TABLE_NAME = 'baseinfo' AND before->>'flag' = '9';"
            " operator_after boolean := TG_TABLE_NAME = 'baseinfo' AND after->>'flag' = '9';"
            " detail jsonb;"
            " BEGIN"
            " IF current_setting('qitang.recording', true) = 'off' AND pg_has_role(session_user, current_user,"
            " 'MEMBER') THEN RETURN NULL; END IF;"
            " SELECT jsonb_object_agg(k, jsonb_build_array("
            " CASE WHEN operator_before AND k = 'expand1' AND coalesce(before->>k, '') <> '' THEN to_jsonb(%1::text)"
            " ELSE coalesce(before->k, 'null') END,"
            " CASE WHEN operator_after AND k = 'expand1' AND coalesce(after->>k, '') <> '' THEN to_jsonb(%1::text)"
            " ELSE coalesce(after->k, 'null') END))"
            " INTO detail FROM jsonb_object_keys(whole) AS k"
            // A row's key moved is recorded too: a check-out's history follows it.
            " WHERE (k <> '%2' OR TG_OP = 'UPDATE') AND coalesce(before->k, 'null') IS DISTINCT FROM"
            " coalesce(after->k, 'null');"
            " IF detail IS NULL THEN RETURN NULL; END IF;"
            " INSERT INTO changes(changed, operatorcode, computer, tablename, flag, recordid, rowkey, kind, detail)"
            " VALUES (localtimestamp(0), session_user, %3, TG_TABLE_NAME, (whole->>'flag')::bigint,"
            " (whole->>'id')::bigint, (whole->>'%2')::bigint, TG_OP,"
            " detail::text);"
            " RETURN NULL;"
            " END$$")
            .arg(sqlText(passwordShown), serverRowKey(), computer),
        // Events that change more than rows; a row's own kinds are the triggers' alone.
        QStringLiteral("CREATE OR REPLACE FUNCTION qitang_record_event(event_kind text, event_detail text) RETURNS"
                       " void LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp"
                       " SET TimeZone FROM CURRENT AS $$BEGIN"
                       " IF event_kind NOT IN ('SETTINGS', 'IMPORT', 'RESTORE') THEN"
                       " RAISE EXCEPTION 'not an event of the record: %', event_kind; END IF;"
                       " INSERT INTO changes(changed, operatorcode, computer, tablename, kind, detail)"
                       " VALUES (localtimestamp(0), session_user, %1, '', event_kind, event_detail);"
                       " END$$")
            .arg(computer)};
    // Only the triggers call it: no role may fire it on a table of its own.
    statements << QStringLiteral("REVOKE ALL ON FUNCTION qitang_record_change() FROM PUBLIC");
    for (const QString& table : recordedTables())
        statements << QStringLiteral("DO $$BEGIN IF to_regclass('%1') IS NOT NULL AND NOT EXISTS "
                                     "(SELECT 1 FROM pg_trigger WHERE tgname = '%1_recorded' AND tgrelid = "
                                     "to_regclass('%1')) THEN CREATE TRIGGER %1_recorded AFTER INSERT OR UPDATE "
                                     "OR DELETE ON %1 FOR EACH ROW EXECUTE FUNCTION qitang_record_change(); "
                                     "END IF; END$$")
                          .arg(table);
    return statements;
}

} // namespace Schema
