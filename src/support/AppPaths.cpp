/*
 * Turns folder paths into forward-slash form with exactly one trailing "/", and gives the
 * executable's folder that way.
 */
#include "support/AppPaths.h"

#include <QCoreApplication>
#include <QDir>

namespace AppPaths {

QString withTrailingSeparator(const QString& folder)
{
    QString path = QDir::fromNativeSeparators(folder);
    // Stops at one character so that "/" alone stays the root. "a//" is cut to "a" and gets one
    // "/" back.
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    return path.endsWith('/') ? path : path + '/';
}

QString applicationFolder()
{
    return withTrailingSeparator(QCoreApplication::applicationDirPath());
}

} // namespace AppPaths
