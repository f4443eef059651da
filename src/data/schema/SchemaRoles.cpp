// The server's operators as roles of their own, and the rights the server enforces for them.
//
// Every operator logs in as a role named by the operator's code. The roles belong to two group
// roles named after the database, so that several databases can share a server: "<db>_clerk"
// (every operator) and "<db>_admin" (administrators, also members of the first). The clerks'
// group may read and write the register's rows but not the operators' (row security on
// baseinfo), may add to the log but never change it, and has no right on the record of
// changes; the administrators' group may read the record. Operators and their roles are
// managed through functions that run as the tables' owner and check who calls them, so that
// no operator's role needs the right to create roles. No role made here owns anything or may
// create objects beyond a session's temporary tables.
//
// Roles the groups do not hold (the tables' owner, a shared role of an earlier installation)
// are not restricted by the row security: they keep the rights they were granted.

#include "data/schema/Schema.h"

namespace Schema {

namespace {

// Declarations every operator function starts with: the groups' names.
const QString groupNames = QStringLiteral(" clerk text := qitang_group_name('clerk');"
                                          " admin text := qitang_group_name('admin');");

// Refuses a caller who is neither an administrator nor the tables' owner.
const QString managerCheck =
    QStringLiteral(" IF NOT (pg_has_role(session_user, admin, 'MEMBER') OR pg_has_role(session_user, current_user,"
                   " 'MEMBER')) THEN RAISE EXCEPTION '只有管理员才能使用此功能！' USING ERRCODE = '42501'; END IF;");

// Refuses a role that is not one of this database's operators (a group, the owner, a role of
// another database or with rights of its own), so that no call reaches beyond them.
const QString operatorCheck = QStringLiteral(
    " IF operator_code IN (clerk, admin) OR NOT EXISTS (SELECT 1 FROM pg_roles r WHERE r.rolname = operator_code"
    " AND pg_has_role(r.oid, clerk, 'MEMBER') AND NOT (r.rolsuper OR r.rolcreaterole OR r.rolcreatedb OR"
    " r.rolreplication OR r.rolbypassrls)) THEN RAISE EXCEPTION '数据库服务器上没有操作员 % 的角色', operator_code"
    " USING ERRCODE = '42704'; END IF;");

// Refuses a code that cannot name a new role of its own: a role name is the code in lower case,
// not a name the server keeps for itself, within its 63 bytes, and no role of that name exists
// (a role of another database or of the server's own is never taken over).
const QString newRoleCheck =
    QStringLiteral(" IF operator_code = '' OR operator_code <> lower(operator_code) OR operator_code LIKE 'pg\\_%'"
                   " OR operator_code LIKE 'qitang\\_%' OR operator_code ~ '_(clerk|admin)$'"
                   " OR octet_length(operator_code) > 63 THEN RAISE EXCEPTION '操作员编号 % 不能用作数据库角色',"
                   " operator_code USING ERRCODE = '22023'; END IF;"
                   " IF EXISTS (SELECT 1 FROM pg_roles WHERE rolname = operator_code) THEN RAISE EXCEPTION"
                   " '数据库服务器上已有角色 %，请换一个操作员编号', operator_code USING ERRCODE = '42710'; END IF;");

// Refuses a password sent in clear text: only a verifier made on the client is stored.
const QString verifierCheck =
    QStringLiteral(" IF verifier IS NOT NULL AND verifier !~"
                   " '^SCRAM-SHA-256\\$[0-9]+:[A-Za-z0-9+/=]+\\$[A-Za-z0-9+/]{43}=:[A-Za-z0-9+/]{43}=$' THEN"
                   " RAISE EXCEPTION '密码必须在客户端加密后传送' USING ERRCODE = '22023'; END IF;");

// Refuses a change that leaves no enabled administrator who can log in; two such changes at
// once take turns.
const QString administratorKept =
    QStringLiteral(" PERFORM pg_advisory_xact_lock(hashtext('qitang operators'));"
                   " IF NOT EXISTS (SELECT 1 FROM pg_roles r WHERE r.rolcanlogin AND NOT r.rolsuper AND r.rolname NOT "
                   "IN (clerk, admin) AND"
                   " pg_has_role(r.oid, admin, 'MEMBER')) THEN RAISE EXCEPTION '系统中至少要有一个可以登录的管理员'"
                   " USING ERRCODE = '23514'; END IF;");

QString operatorFunction(const QString& signature, const QString& declarations, const QString& body)
{
    return QStringLiteral("CREATE OR REPLACE FUNCTION %1 RETURNS void LANGUAGE plpgsql SECURITY DEFINER"
                          " SET search_path = pg_catalog, public, pg_temp AS $$DECLARE%2%3 BEGIN%4 END$$")
        .arg(signature, groupNames, declarations, body);
}

} // namespace

QStringList operatorFunctionNames()
{
    return {QStringLiteral("qitang_operator_add(operator_id bigint, operator_code text, operator_name text,"
                           " verifier text, administrator boolean)"),
            QStringLiteral("qitang_operator_adopt(operator_code text)"),
            QStringLiteral("qitang_operator_password(operator_code text, verifier text)"),
            QStringLiteral("qitang_operator_state(operator_code text, disabled boolean)"),
            QStringLiteral("qitang_operator_group(operator_code text, administrator boolean)"),
            QStringLiteral("qitang_operator_rename(operator_code text, operator_name text)")};
}

QStringList serverRoleStatements()
{
    const QStringList functions = operatorFunctionNames();
    QStringList statements{
        // A group's name: "<database>_clerk" or "<database>_admin", within the server's 63
        // bytes (a long database name gives way to its digest).
        QStringLiteral(
            "CREATE OR REPLACE FUNCTION qitang_group_name(kind text) RETURNS text LANGUAGE sql STABLE"
            " SET search_path = pg_catalog, pg_temp AS $$SELECT CASE WHEN octet_length(current_database()) <= 56"
            " THEN current_database() ELSE 'qitang_' || md5(current_database()) END || '_' || kind$$"),
        // The groups, made where the tables' owner may make roles; without them the database
        // is used as before, through roles given the tables (grantUse). A restore's database
        // makes none (qitang.groups off): it takes the live one's name, and its groups, after.
        QStringLiteral(
            "DO $$DECLARE%1 BEGIN"
            " IF NOT (SELECT rolsuper OR rolcreaterole FROM pg_roles WHERE rolname = current_user) OR"
            " current_setting('qitang.groups', true) = 'off' THEN RETURN; END IF;"
            " IF EXISTS (SELECT 1 FROM pg_roles WHERE rolname IN (clerk, admin) AND (rolcanlogin OR rolsuper OR"
            " rolcreaterole OR rolcreatedb)) THEN RAISE EXCEPTION '数据库服务器上的角色 % 或 % 不是本程序的操作员组',"
            " clerk, admin; END IF;"
            " IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = clerk) THEN"
            " EXECUTE format('CREATE ROLE %I NOLOGIN', clerk); END IF;"
            " IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = admin) THEN"
            " EXECUTE format('CREATE ROLE %I NOLOGIN', admin); END IF;"
            " IF NOT pg_has_role(admin, clerk, 'MEMBER') THEN EXECUTE format('GRANT %I TO %I', clerk, admin); END IF;"
            " END$$")
            .arg(groupNames),
        // Operators' rows are written by the functions below alone; every other row of
        // baseinfo as before. The row security binds only the groups' members, asked by the
        // database's name at each statement (a restored database is renamed after).
        QStringLiteral(
            "DO $$BEGIN"
            " IF NOT (SELECT relrowsecurity FROM pg_class WHERE oid = 'baseinfo'::regclass) THEN"
            " ALTER TABLE baseinfo ENABLE ROW LEVEL SECURITY; END IF;"
            " IF NOT EXISTS (SELECT 1 FROM pg_policy WHERE polrelid = 'baseinfo'::regclass AND polname ="
            " 'baseinfo_read') THEN CREATE POLICY baseinfo_read ON baseinfo FOR SELECT USING (true); END IF;"
            " IF NOT EXISTS (SELECT 1 FROM pg_policy WHERE polrelid = 'baseinfo'::regclass AND polname ="
            " 'baseinfo_not_operators') THEN CREATE POLICY baseinfo_not_operators ON baseinfo USING (flag IS"
            " DISTINCT FROM 9) WITH CHECK (flag IS DISTINCT FROM 9); END IF;"
            " IF NOT EXISTS (SELECT 1 FROM pg_policy WHERE polrelid = 'baseinfo'::regclass AND polname ="
            " 'baseinfo_outside_groups') THEN CREATE POLICY baseinfo_outside_groups ON baseinfo USING (NOT EXISTS"
            " (SELECT 1 FROM pg_roles g WHERE g.rolname = qitang_group_name('clerk') AND pg_has_role(current_user,"
            " g.oid, 'MEMBER'))) WITH CHECK (NOT EXISTS (SELECT 1 FROM pg_roles g WHERE g.rolname ="
            " qitang_group_name('clerk') AND pg_has_role(current_user, g.oid, 'MEMBER'))); END IF;"
            " END$$"),
        operatorFunction(
            functions[0], QString(),
            managerCheck + verifierCheck + newRoleCheck +
                QStringLiteral(
                    " EXECUTE format('CREATE ROLE %I LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE INHERIT"
                    " NOREPLICATION NOBYPASSRLS PASSWORD %L IN ROLE %I', operator_code, verifier, clerk);"
                    " IF administrator THEN EXECUTE format('GRANT %I TO %I', admin, operator_code); END IF;"
                    " INSERT INTO baseinfo(id, flag, code, name, expand1, expand2) VALUES (operator_id, 9,"
                    " operator_code, operator_name, '', CASE WHEN administrator THEN '管理员' ELSE '操作员' END);")),
        // An operator's row without a role (a copy of a file's, the first operator of a new
        // database): a role that cannot log in until it is given a password, the row's password
        // left behind.
        operatorFunction(
            functions[1], QStringLiteral(" existing record; marked boolean;"),
            managerCheck +
                QStringLiteral(
                    " SELECT code, expand2, expand3 INTO existing FROM baseinfo WHERE flag = 9 AND code = operator_code"
                    " LIMIT 1;"
                    " IF NOT FOUND THEN RAISE EXCEPTION '没有操作员 %', operator_code USING ERRCODE = '42704'; END "
                    "IF;") +
                newRoleCheck +
                QStringLiteral(
                    " marked := EXISTS (SELECT 1 FROM baseinfo WHERE flag = 9 AND trim(expand2) IN ('管理员', "
                    "'操作员'));"
                    " EXECUTE format('CREATE ROLE %I %s NOSUPERUSER NOCREATEDB NOCREATEROLE INHERIT NOREPLICATION"
                    " NOBYPASSRLS PASSWORD NULL IN ROLE %I', operator_code, 'NOLOGIN', clerk);"
                    " IF NOT marked OR trim(existing.expand2) = '管理员' THEN"
                    " EXECUTE format('GRANT %I TO %I', admin, operator_code); END IF;"
                    " UPDATE baseinfo SET expand1 = '', expand2 = CASE WHEN NOT marked OR trim(expand2) = '管理员'"
                    " THEN '管理员' ELSE '操作员' END WHERE flag = 9 AND code = operator_code;")),
        // An operator changes their own password; an administrator anyone's.
        operatorFunction(
            functions[2], QString(),
            QStringLiteral(" IF session_user <> operator_code THEN") + managerCheck + QStringLiteral(" END IF;") +
                operatorCheck + verifierCheck +
                QStringLiteral(" IF verifier IS NULL THEN RAISE EXCEPTION '密码不能为空' USING ERRCODE = '22023';"
                               " END IF; EXECUTE format('ALTER ROLE %I PASSWORD %L', operator_code, verifier);"
                               // A role waiting for its first password may log in now, unless disabled.
                               " IF NOT EXISTS (SELECT 1 FROM baseinfo WHERE flag = 9 AND code = operator_code AND"
                               " trim(expand3) = '停用') THEN EXECUTE format('ALTER ROLE %I LOGIN', operator_code);"
                               " END IF;")),
        operatorFunction(
            functions[3], QString(),
            managerCheck + operatorCheck +
                QStringLiteral(" EXECUTE format('ALTER ROLE %I %s', operator_code, CASE WHEN disabled THEN 'NOLOGIN'"
                               " ELSE 'LOGIN' END);") +
                administratorKept +
                QStringLiteral(" UPDATE baseinfo SET expand3 = CASE WHEN disabled THEN '停用' END WHERE flag = 9 AND"
                               " code = operator_code;")),
        operatorFunction(
            functions[4], QString(),
            managerCheck + operatorCheck +
                QStringLiteral(" IF administrator THEN EXECUTE format('GRANT %I TO %I', admin, operator_code);"
                               " ELSE EXECUTE format('REVOKE %I FROM %I', admin, operator_code); END IF;") +
                administratorKept +
                QStringLiteral(" UPDATE baseinfo SET expand2 = CASE WHEN administrator THEN '管理员' ELSE '操作员'"
                               " END WHERE flag = 9 AND code = operator_code;")),
        operatorFunction(functions[5], QString(),
                         managerCheck + QStringLiteral(" UPDATE baseinfo SET name = operator_name WHERE flag = 9 AND"
                                                       " code = operator_code;")),
    };
    // The groups' rights, given again at each upgrade (a table added since gets its own).
    QStringList executable;
    for (const QString& function : functions + QStringList{QStringLiteral("qitang_record_event(event_kind text,"
                                                                          " event_detail text)")}) {
        const qsizetype open = function.indexOf(u'(');
        QStringList types;
        for (const QString& argument : function.mid(open + 1).chopped(1).split(u','))
            types << argument.trimmed().section(u' ', 1);
        executable << function.left(open) + u'(' + types.join(QStringLiteral(", ")) + u')';
    }
    statements << QStringLiteral(
                      "DO $$DECLARE%1 BEGIN"
                      " REVOKE ALL ON FUNCTION %2 FROM PUBLIC;"
                      // Nobody may create in the tables' schema: a function of the same name
                      // there could stand in for the server's own.
                      " BEGIN REVOKE CREATE ON SCHEMA public FROM PUBLIC; EXCEPTION WHEN OTHERS THEN NULL; END;"
                      " IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = clerk) THEN RETURN; END IF;"
                      " EXECUTE format('GRANT CONNECT, TEMPORARY ON DATABASE %I TO %I', current_database(), clerk);"
                      " EXECUTE format('GRANT USAGE ON SCHEMA public TO %I', clerk);"
                      " EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON baseinfo, client_into, tf1, maxvalue"
                      " TO %I', clerk);"
                      " EXECUTE format('GRANT SELECT, INSERT ON log TO %I', clerk);"
                      // Posted charge sheets, moves and payments are only added to, never changed.
                      " EXECUTE format('GRANT SELECT, INSERT ON chargemonths, chargelines, moves, payments"
                      " TO %I', clerk);"
                      " EXECUTE format('GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA public TO %I', clerk);"
                      " EXECUTE format('GRANT SELECT ON changes TO %I', admin);"
                      " EXECUTE format('GRANT EXECUTE ON FUNCTION %3 TO %I', clerk);"
                      " END$$")
                      .arg(groupNames, executable.join(QStringLiteral(", ")),
                           QString(executable.join(QStringLiteral(", "))).replace(u'%', QLatin1String("%%")));
    return statements;
}

} // namespace Schema
