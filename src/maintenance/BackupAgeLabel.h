#pragma once

#include <QLabel>
#include <QTimer>

// The status bar's panel with the age of the newest backup ("最近备份：今天 14:05",
// "最近备份：3天前", "尚无备份"), red after a week without one. It looks again after every
// backup and once a minute, so that the days count on in a program left running.
class BackupAgeLabel : public QLabel {
    Q_OBJECT
public:
    explicit BackupAgeLabel(QWidget* parent = nullptr);

    void refresh();
    bool overdue() const { return m_overdue; }

private:
    QTimer m_timer;
    bool m_overdue = false;
};
