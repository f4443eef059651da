#pragma once

#include "support/FileDialogService.h"

#include <QList>
#include <QStringList>

// Records every file question the program asks and answers with the next name of a queue
// (cancelled, an empty name, when the queue is empty). Installed for the life of the object;
// the service it replaced comes back when it goes.
class ScriptedFileDialogs : public FileDialogService {
public:
    enum class Kind { Save, Open, Folder };
    struct Asked {
        Kind kind;
        QString title;
        QString start; // the suggested name of a save, the folder of an open or a folder's choice
        QString filter;
        ReplaceQuestion replace = ReplaceQuestion::Ask; // of a save
    };

    ScriptedFileDialogs();
    ~ScriptedFileDialogs() override;
    ScriptedFileDialogs(const ScriptedFileDialogs&) = delete;
    ScriptedFileDialogs& operator=(const ScriptedFileDialogs&) = delete;

    QString saveFileName(const QString& title, const QString& suggested, const QString& filter,
                         ReplaceQuestion replace = ReplaceQuestion::Ask) override;
    QString openFileName(const QString& title, const QString& folder, const QString& filter) override;
    QString folderName(const QString& title, const QString& folder) override;

    // The answer to the next question; an empty name answers as the user cancelling.
    void answerNext(const QString& path) { m_answers << path; }
    const QList<Asked>& asked() const { return m_asked; }

private:
    QString answer(const Asked& asked);

    QList<Asked> m_asked;
    QStringList m_answers;
    FileDialogService* m_previous;
};
