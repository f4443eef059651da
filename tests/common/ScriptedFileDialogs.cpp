#include "common/ScriptedFileDialogs.h"

ScriptedFileDialogs::ScriptedFileDialogs() : m_previous(&fileDialogs())
{
    setFileDialogService(this);
}

ScriptedFileDialogs::~ScriptedFileDialogs()
{
    setFileDialogService(m_previous);
}

QString ScriptedFileDialogs::saveFileName(const QString& title, const QString& suggested, const QString& filter)
{
    return answer(Kind::Save, title, suggested, filter);
}

QString ScriptedFileDialogs::openFileName(const QString& title, const QString& folder, const QString& filter)
{
    return answer(Kind::Open, title, folder, filter);
}

QString ScriptedFileDialogs::answer(Kind kind, const QString& title, const QString& start, const QString& filter)
{
    m_asked << Asked{kind, title, start, filter};
    return m_answers.isEmpty() ? QString() : m_answers.takeFirst();
}
