#include "data/QueryRunner.h"

#include "data/dataset/Dataset.h"
#include "data/engine/DatabaseError.h"
#include "support/IniAndLogFiles.h"
#include "support/SharedHelpers.h"
#include "support/SharedValues.h"

QString QueryRunner::logFolder() const
{
    return m_logFolder.isEmpty() ? Shared().rootFolder : m_logFolder;
}

void QueryRunner::openQuery(const QString& sql, Dataset& query) const
{
    query.close();
    query.setSql(sql);
    try {
        query.open();
    } catch (const DatabaseError& error) {
        const QString text = sql + QStringLiteral("\r\n");
        QString fileError;
        const bool logged = SharedHelpers::get<IniAndLogFiles>().appendToDailyLog(logFolder(), text, &fileError);
        // A lost connection to the server is told as it is: the clerk learns that the program
        // reconnects, not a statement.
        if (error.connectionLost())
            throw;
        if (!logged)
            throw DatabaseError(fileError, sql);
        throw DatabaseError(text, sql);
    }
}

bool QueryRunner::queryHasRows(const QString& sql, Dataset& query) const
{
    openQuery(sql, query);
    return query.recordCount() > 0;
}

bool QueryRunner::execQuery(const QString& sql, Dataset& query) const
{
    query.close();
    query.setSql(sql);
    try {
        query.execute();
        return true;
    } catch (const DatabaseError&) {
        // Nothing is shown, but no failure goes without a trace.
        SharedHelpers::get<IniAndLogFiles>().appendToDailyLog(logFolder(), sql + QStringLiteral("\r\n"));
        return false;
    }
}
