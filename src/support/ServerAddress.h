#pragma once

#include <QString>

// The address of a PostgreSQL database as the settings hold it: a libpq connection URI
// ("postgresql://clerk@dorm-server:5432/qitang?sslmode=verify-full") without a password, which
// stays where libpq users keep it (~/.pgpass, PGPASSFILE, a service file).
namespace ServerAddress {

// Whether the text names a server rather than a database file.
bool isServerAddress(const QString& text);

// Why the text cannot be a server's address, in Chinese; empty when it can (or is empty).
QString problemWith(const QString& text);

} // namespace ServerAddress
