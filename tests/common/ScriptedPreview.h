#pragma once

#include "papers/PaperPreview.h"

#include <QList>

// Records the papers a window asks to preview instead of opening Qt's modal print preview.
// Installed for the life of the object.
class ScriptedPreview : public Papers::PaperPreview {
public:
    ScriptedPreview() { Papers::setPaperPreview(this); }
    ~ScriptedPreview() override { Papers::setPaperPreview(nullptr); }
    ScriptedPreview(const ScriptedPreview&) = delete;
    ScriptedPreview& operator=(const ScriptedPreview&) = delete;

    void show(QWidget* parent, const Papers::PaperJob& job) override
    {
        m_parents << parent;
        m_jobs << job;
    }

    const QList<Papers::PaperJob>& jobs() const { return m_jobs; }
    const QList<QWidget*>& parents() const { return m_parents; }

private:
    QList<Papers::PaperJob> m_jobs;
    QList<QWidget*> m_parents;
};
