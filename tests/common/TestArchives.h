#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// Writes an archive with libarchive ("zip", "7z" or "tar.gz") holding the members given by name
// and content; false when libarchive refused.
bool writeArchive(const QString& path, const QList<QPair<QString, QByteArray>>& members,
                  const QString& format = QStringLiteral("zip"));
