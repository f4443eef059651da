#include "common/ScriptedFileDialogs.h"

ScriptedFileDialogs::ScriptedFileDialogs() : m_previous(&fileDialogs())
{
    setFileDialogService(this);
}

ScriptedFileDialogs::~ScriptedFileDialogs()
{
    setFileDialogService(m_previous);
}

QString ScriptedFileDialogs::saveFileName(const QString& title, const QString& suggested, const QString& filter,
                                          ReplaceQuestion replace)
{
    return answer({Kind::Save, title, suggested, filter, replace});
}

QString ScriptedFileDialogs::openFileName(const QString& title, const QString& folder, const QString& filter)
{
    return answer({Kind::Open, title, folder, filter});
}

QString ScriptedFileDialogs::folderName(const QString& title, const QString& folder)
{
    return answer({Kind::Folder, title, folder, {}});
}

QString ScriptedFileDialogs::answer(const Asked& asked)
{
    m_asked << asked;
    return m_answers.isEmpty() ? QString() : m_answers.takeFirst();
}
