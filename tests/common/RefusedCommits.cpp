#include "common/RefusedCommits.h"

#include "data/schema/Schema.h"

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

RefusedWrites::RefusedWrites(Connection& connection, const QString& table, const QString& event, const QString& message)
    : m_connection(connection)
{
    if (connection.handle()) {
        connection.execute(QStringLiteral("CREATE TRIGGER test_refused_writes BEFORE %1 ON %2 BEGIN SELECT "
                                          "RAISE(ABORT, '%3'); END")
                               .arg(event, table, message));
        return;
    }
    connection.execute(QStringLiteral("CREATE FUNCTION test_refuse_write() RETURNS trigger LANGUAGE plpgsql AS $$ "
                                      "BEGIN RAISE EXCEPTION '%1'; END $$; CREATE TRIGGER test_refused_writes BEFORE "
                                      "%2 ON %3 FOR EACH ROW EXECUTE FUNCTION test_refuse_write()")
                           .arg(message, event, table));
}

void RefusedWrites::drop()
{
    if (!m_armed)
        return;
    m_armed = false;
    m_connection.execute(m_connection.handle() ? QStringLiteral("DROP TRIGGER test_refused_writes")
                                               : QStringLiteral("DROP FUNCTION test_refuse_write() CASCADE"));
}
