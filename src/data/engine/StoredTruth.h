#pragma once

#include <QVariant>

// Whether a stored yes/no value means yes. Yes/no columns hold 1 and 0 (Jet wrote -1 for
// yes); text read from elsewhere may say "True"/"False", "1"/"0"/"-1" or "是"/"否".
// A null, an empty text or anything unknown is no.
bool isStoredTrue(const QVariant& value);
