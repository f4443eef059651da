#pragma once

#include "support/FileDialogService.h"

// File dialogs on screen, parented to the active window. The only place of the program that
// opens a QFileDialog.
class WidgetFileDialogService : public FileDialogService {
public:
    QString saveFileName(const QString& title, const QString& suggested, const QString& filter,
                         ReplaceQuestion replace = ReplaceQuestion::Ask) override;
    QString openFileName(const QString& title, const QString& folder, const QString& filter) override;
    QString folderName(const QString& title, const QString& folder) override;

    // The suffix of the filter's first pattern without its dot ("xlsx" for "工作簿 (*.xlsx *.xls)");
    // empty when that pattern names no single suffix ("*", "*.*", "book*").
    static QString defaultSuffix(const QString& filter);
};
