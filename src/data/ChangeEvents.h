#pragma once

#include <QString>

class DatabaseEngine;

// The events of the record of changes that change more than rows: settings, imports and
// restores. Each is one row beside the rows' own records, naming the operator and computer as
// they do (WorkingOperator; on a server the session's role, written by qitang_record_event()).
namespace ChangeEvents {

enum class Kind { Settings, Import, Restore };

// The kind as the record keeps it ("SETTINGS", "IMPORT", "RESTORE").
QString storedKind(Kind kind);

// Adds the event with its description (what changed, from which file, how many rows). Inside
// the caller's transaction when one is open. Throws DatabaseError.
void record(DatabaseEngine& engine, Kind kind, const QString& detail);

} // namespace ChangeEvents
