/*
 * Holds the single shared BackupNotices, made on first use.
 */
#include "maintenance/BackupNotices.h"

BackupNotices& backupNotices()
{
    static BackupNotices notices;
    return notices;
}
