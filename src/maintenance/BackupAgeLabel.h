#pragma once

#include <QLabel>
#include <QTimer>

// The status bar's panel with the age of the newest backup ("最近备份：今天 14:05",
// "最近备份：3天前", "尚无备份"), red after a week without one. It looks again after every
// backup and once a minute, so that the days count on in a program left running. The look
// lists the backup folder off the user-interface thread: a shared folder that answers slowly,
// or not at all, never holds the window.
class BackupAgeLabel : public QLabel {
    Q_OBJECT
public:
    explicit BackupAgeLabel(QWidget* parent = nullptr);

    // Starts a look (or asks for one more when one is under way); the text changes when it ends.
    void refresh();
    bool looking() const { return m_looking; }
    bool overdue() const { return m_overdue; }

signals:
    void looked();

private:
    QTimer m_timer;
    bool m_overdue = false;
    bool m_looking = false;
    bool m_lookAgain = false;
};
