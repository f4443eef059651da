// Copying files and making them durable, and clearing what an interrupted backup or restore left.
#pragma once

#include <QString>
#include <functional>

class QFile;

namespace FileCopy {

// Makes what was written to the file durable before it gets its real name.
bool syncFile(const QString& path);
// The same, a piece at a time, telling how far it is in percent: a large file's sync takes long
// enough that progress should not stall meanwhile.
bool syncFileInPieces(const QString& path, const std::function<void(int)>& progress);
// Makes a rename in the folder durable.
void syncFolder(const QString& folder);
QString folderOf(const QString& path);
// Copies the first `length` bytes of `in` to `out` (both open unbuffered). Each piece is
// handed to the disk as soon as it is written, so the closing sync finds little left to do;
// `progress` hears the bytes copied after every piece; `stop`, asked before every piece, ends
// the copy early ("已停止"). Empty when done, else why not.
QString copyBytes(QFile& in, QFile& out, qint64 length, const std::function<void(qint64)>& progress,
                  const std::function<bool()>& stop = {});
// Removes what an interrupted backup or restore left in the folder: files (or folders of an
// extraction) named by the pattern and not written to for a while.
void sweepLeftovers(const QString& folder, const QString& pattern);
// Reserves the file a backup is written into beside its final name (`<name>-XXXXXX.part`), so
// that the finished file is renamed in the same folder, after clearing what interrupted backups
// left there. Its name, or empty with `failure` saying why.
QString reserveBackupPartial(const QString& backup, QString& failure);
// Removes an unfinished backup and the files a database engine may have left beside it.
void removeBackupPartial(const QString& partial);

} // namespace FileCopy
