#pragma once

#include <QString>

// Every choice of a file to save or open goes through this one service, so that windows never
// open a file dialog themselves and tests can answer with the next name. A filter is written
// as Qt writes it: "工作簿 (*.xlsx);;所有文件 (*)".
class FileDialogService {
public:
    // Whether the save dialog asks before a chosen file that exists is replaced. `DontAsk` is
    // for a caller that never replaces a file and tells the user so itself: one question, not two.
    enum class ReplaceQuestion { Ask, DontAsk };

    virtual ~FileDialogService() = default;
    // The file to write, or an empty text when the user cancelled. `suggested` is the name (or
    // path) offered at first; a name typed without a suffix gets the first filter's suffix.
    virtual QString saveFileName(const QString& title, const QString& suggested, const QString& filter,
                                 ReplaceQuestion replace = ReplaceQuestion::Ask) = 0;
    // An existing file to read, or an empty text when the user cancelled. `folder` is where
    // the dialog starts.
    virtual QString openFileName(const QString& title, const QString& folder, const QString& filter) = 0;
    // An existing folder, or an empty text when the user cancelled. `folder` is where the
    // dialog starts.
    virtual QString folderName(const QString& title, const QString& folder) = 0;
};

// The service in use; until one is installed, every question is answered as cancelled.
FileDialogService& fileDialogs();
void setFileDialogService(FileDialogService* service);
