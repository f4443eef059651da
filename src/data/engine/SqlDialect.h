#pragma once

// The SQL an engine speaks: the translator writes statements for one of these, and the
// schema's tables, indexes and functions are created in it.
enum class SqlDialect { Sqlite, Postgres };
