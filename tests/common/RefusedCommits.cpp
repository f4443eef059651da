#include "common/RefusedCommits.h"

#include "data/Schema.h"

#include <sqlite3.h>

RefusedCommits::RefusedCommits(Connection& connection) : m_connection(connection)
{
    if (sqlite3* db = connection.handle()) {
        sqlite3_commit_hook(
            db, [](void* left) { return (*static_cast<int*>(left))-- > 0 ? 1 : 0; }, &m_left);
        return;
    }
    connection.execute(QStringLiteral(
        "CREATE SEQUENCE test_refused_commits;"
        " CREATE FUNCTION test_refuse_commit() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
        " IF nextval('test_refused_commits') = 1 THEN RAISE EXCEPTION 'commit refused by the test'; END IF;"
        " RETURN NULL; END $$"));
    for (const QString& table : Schema::tableNames())
        connection.execute(QStringLiteral("CREATE CONSTRAINT TRIGGER test_refuse_commit AFTER INSERT OR UPDATE OR "
                                          "DELETE ON %1 DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE "
                                          "FUNCTION test_refuse_commit()")
                               .arg(table));
}

RefusedCommits::~RefusedCommits()
{
    if (sqlite3* db = m_connection.handle()) {
        sqlite3_commit_hook(db, nullptr, nullptr);
        return;
    }
    m_connection.execute(
        QStringLiteral("DROP FUNCTION test_refuse_commit() CASCADE; DROP SEQUENCE test_refused_commits"));
}
