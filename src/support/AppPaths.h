#pragma once

#include <QString>

namespace AppPaths {

// The folder of the executable, always ending with "/".
QString applicationFolder();

// A folder path with exactly one trailing "/".
QString withTrailingSeparator(const QString& folder);

} // namespace AppPaths
