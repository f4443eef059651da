/*
 * Writes one row to the record of changes for an event that is not a row change. On SQLite the row
 * is inserted directly with the working operator and computer. On any other dialect a server
 * function receives only the kind and the detail.
 */
#include "data/ChangeEvents.h"

#include "data/engine/DatabaseEngine.h"
#include "data/engine/WorkingOperator.h"

namespace ChangeEvents {

QString storedKind(Kind kind)
{
    switch (kind) {
    case Kind::Settings: return QStringLiteral("SETTINGS");
    case Kind::Import: return QStringLiteral("IMPORT");
    case Kind::Restore: return QStringLiteral("RESTORE");
    }
    // Reached only for a value outside the three enumerators, which is then stored as an empty
    // kind.
    return {};
}

void record(DatabaseEngine& engine, Kind kind, const QString& detail)
{
    if (engine.dialect() != SqlDialect::Sqlite) {
        // Only the server's function may write the record, under the session's own role.
        const auto event = engine.prepare(QStringLiteral("SELECT qitang_record_event(?1, ?2)"));
        event->bind(1, storedKind(kind));
        event->bind(2, detail);
        event->step();
        return;
    }
    const auto event =
        engine.prepare(QStringLiteral("INSERT INTO changes(changed, operatorcode, computer, tablename, kind, detail)"
                                      " VALUES (datetime('now', 'localtime'), ?1, ?2, '', ?3, ?4)"));
    event->bind(1, WorkingOperator::code());
    event->bind(2, WorkingOperator::computer());
    event->bind(3, storedKind(kind));
    event->bind(4, detail);
    event->step();
}

} // namespace ChangeEvents
