#pragma once

#include "common/ServerDatabase.h"
#include "data/engine/SqlDialect.h"

#include <QtTest>

// A test class whose every test runs on both engines, with the same rows expected: its
// initTestCase_data() calls TestEngines::addRows(), its init() starts with
// QITANG_ENGINE_OR_SKIP(), and its tests ask TestEngines::current() where the rows live. The
// server's half is skipped without a test server, as the other server tests are.
namespace TestEngines {

inline void addRows()
{
    QTest::addColumn<int>("engine");
    QTest::newRow("sqlite") << int(SqlDialect::Sqlite);
    QTest::newRow("server") << int(SqlDialect::Postgres);
}

inline SqlDialect current()
{
    QFETCH_GLOBAL(int, engine);
    return SqlDialect(engine);
}

inline bool onServer()
{
    return current() == SqlDialect::Postgres;
}

} // namespace TestEngines

#define QITANG_ENGINE_OR_SKIP()                                                                                        \
    do {                                                                                                               \
        if (TestEngines::onServer())                                                                                   \
            QITANG_SERVER_OR_SKIP();                                                                                   \
    } while (false)
