#pragma once

#include <QByteArray>
#include <QString>

// A statement of the data layer as the server reads it: the parameters ?1, ?2, ... written
// $1, $2, ... wherever they stand outside quoted texts, quoted identifiers and comments.
struct PostgresText {
    QByteArray text;
    // The highest parameter number used.
    int parameters = 0;
};
PostgresText postgresText(const QString& sql);

// The statement's first word in upper case (BEGIN, COMMIT, SELECT, ...), comments skipped.
QByteArray firstKeyword(const QByteArray& text);
// Whether the statement begins, ends or marks a transaction itself.
bool controlsTransaction(const QByteArray& keyword);
