#pragma once

#include <QTimer>
#include <QWidget>

// The picture that moves while a backup runs: sheets travel from the database drum into the
// backup folder. Painted by the program itself, a frame every 60 ms while it plays.
class BackupAnimation : public QWidget {
    Q_OBJECT
public:
    explicit BackupAnimation(QWidget* parent = nullptr);

    void play();
    void stop();
    bool playing() const { return m_timer.isActive(); }
    int frame() const { return m_frame; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer m_timer;
    int m_frame = 0;
};
