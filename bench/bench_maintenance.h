#pragma once

// Backup and restore of a 200 MB database against a plain file copy, how often the backup
// reports progress, and the login against a hashed password.
void runMaintenanceBench();
